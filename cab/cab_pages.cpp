// The walk-around pages in 2D, drawn once per frame on the engine thread while a page is shown:
// the plan under every page, the running gear and pantographs on it, then the page's items with the
// yellow highlight under the cursor and their hints. The highlight uses the cab mouse's own hit
// boxes (core/cab_boxes.h). Of the tables it writes only the indicators' shown state and the
// auxiliary machines' animation counters.
#include "cab/cab_pages.h"

#include "core/air.h"
#include "core/cab_boxes.h"
#include "core/circuit_tables.h"
#include "core/gear_tables.h"
#include "cab/input.h"
#include "base/pascal.h"
#include "core/registry_support.h"
#include "core/resources.h"
#include "base/settings.h"
#include "core/breakers.h"
#include "core/stage_states.h"
#include "base/tessaroth_header.h"
#include "core/view_state.h"
#include "core/cab_controls.h"

namespace {

// Red sits in the low byte and blue in the high one, hence yellow as 0x00FFFF; the brake shoe tint
// in DrawRunningGear2D relies on this order.
constexpr uint32_t White = 0xFFFFFF, Yellow = 0x00FFFF, Red = 0x0000FF, Black = 0x000000, DarkGrey = 0x555555;

uint16_t Common(int32_t Index) { return Res.CommonTextures[Index]; }

TPictureSize Size(uint16_t Picture) { return TablePictureSize(Picture); }

// A picture in its box; a missing picture (handle 0) draws nothing rather than a plain quad.
void Picture(uint16_t Texture, const TBox& Box, uint32_t Colour, int32_t Alpha = 255, double Angle = 0,
             int32_t Flag = 0) {
  if (Texture == 0) return;
  DrawTexture2D(Texture, Box.X, Box.Y, Box.W, Box.H, Angle, Alpha, Colour, 0, 0, Flag);
}

// White, or yellow when the cursor is in the box.
uint32_t HoverColour(const TBox& Box, TCursor C) { return Inside(Box, C.X, C.Y) ? Yellow : White; }

// Narrows for the drawing calls that take 16-bit coordinates; the value has to lie within
// -32768..32767 to keep its place on the screen.
int16_t I16(int32_t v) { return static_cast<int16_t>(v); }

void DrawPantographs(TOffsets Plan) {
  for (const TSection& s : Gear.Sections) {
    // A pantograph whose plan X is 0 or less has no place on the plan and is skipped, even if it
    // is fitted.
    if (s.Pantograph1 > 0 && s.Pantograph1X > 0)
      DrawPantograph2D(I16(s.Pantograph1X + Plan.X), I16(s.Pantograph1Y + Plan.Y), s.Pantograph1Position,
                       s.Pantograph1Scale);
    if (s.Pantograph2 > 0 && s.Pantograph2X > 0)
      DrawPantograph2D(I16(s.Pantograph2X + Plan.X), I16(s.Pantograph2Y + Plan.Y), s.Pantograph2Position,
                       s.Pantograph2Scale);
  }
}

// Draws each machine's current frame first, then advances its counter, so the animation runs at
// the frame rate and only while its page is shown.
void DrawAuxMachines(int32_t Page, TOffsets O) {
  for (TAuxMachine& m : Cab.AuxMachines) {
    if (m.Page != Page) continue;
    // The counter divided by ten picks the frame: 10 gives frame 1, 19 gives 2, 28 gives 3.
    const uint16_t frame = m.Frames[Round(m.AnimCounter / 10.0)];
    // Sized by frame 1 whatever frame is shown, so the machine keeps its place and size if the
    // pictures differ.
    const TBox box = PictureBox(m.Frames[1], m.X + O.X, m.Y + O.Y, m.Scale);
    Picture(frame, box, White, m.Alpha);
    // Without potential the counter stays put and the picture freezes on its last frame.
    if (ElementById(m.ElementId).Potential == 1) {
      m.AnimCounter = static_cast<uint8_t>(m.AnimCounter + 3);
      // From 10 the counter goes 13, 16 and so on to 28; 31 returns to 10, which keeps the frame
      // index above at 3 or less.
      if (m.AnimCounter > 30) m.AnimCounter = 10;
    }
  }
}

void DrawControls(int32_t Page, TOffsets O, TCursor C) {
  for (const TSwitch& s : Cab.Switches) {
    if (s.Page != Page) continue;
    const uint16_t picture = s.Pictures[s.Position];
    if (picture == 0) continue;  // a position without a picture has no box and draws nothing
    const TBox box = SwitchBox(s, O);
    Picture(picture, box, HoverColour(box, C));
  }
}

void DrawHandBrakes(int32_t Page, TOffsets O, TCursor C) {
  for (const THandBrake& b : Gear.HandBrakes) {
    if (b.Page != Page) continue;
    const TBox box = HandBrakeBox(b, O);
    if (Inside(box, C.X, C.Y))
      DrawLabel(b.Applied == 1 ? "Ручной тормоз закручен" : "Ручной тормоз откручен", I16(C.X), I16(C.Y), 0, 0.5);
    Picture(b.Pictures[b.Applied], box, HoverColour(box, C));
  }
}

// Chooses each indicator's picture from its circuit element and the user's setting, and stores the
// choice in DisplayState. The picture table is indexed from negative numbers: -2 closed with
// current, -1 closed, 0 not closed, above 0 the state set by a click.
void DrawIndicators(int32_t Page, TOffsets O, TCursor C) {
  // While the circuits are not ready the elements are not consulted, and the indicators keep the
  // DisplayState they had.
  const bool ready = Stages.CircuitsReady.load(std::memory_order_acquire) != 0;
  for (TIndicator& ind : Cab.Indicators) {
    if (ind.Page != Page) continue;
    if (ready) {
      const TCircuitElement& e = ElementById(ind.ElementId);
      int32_t s = e.Closed == 1 ? -1 : 0;
      // A user state overrides the element: with UserState 2, a closed element carrying current
      // still shows picture 2, because the test for -2 below needs s to be -1.
      if (ind.UserState > 0) s = ind.UserState;
      if (ind.Pictures[-2] != 0 && s == -1 && e.ReturnState >= 1) s = -2;  // current flows through it
      ind.DisplayState = static_cast<int8_t>(s);
    }
    const uint16_t picture = ind.Pictures[ind.DisplayState];
    if (picture == 0) continue;
    // The highlight follows the box that ClickIndicator's caller tests, while the picture is drawn
    // in a box of its own size, which may change with the state.
    const TBox hit = IndicatorBox(ind, O);
    const TBox shown = PictureBox(picture, ind.X + O.X, ind.Y + O.Y, ind.Scale);
    Picture(picture, shown, HoverColour(hit, C));
  }
}

void DrawAirValves(int32_t Page, TOffsets O, TCursor C) {
  for (const TAirPipe& v : Air.AirPipes) {
    if (v.Page != Page) continue;
    const TBox box = AirValveBox(v, O);
    // Common picture 9 is the valve at rest and 10 the active one; both are turned by the pipe's
    // own angle.
    Picture(Common(9 + (v.Active ? 1 : 0)), box, HoverColour(box, C), 255, v.Angle);
  }
}

void DrawTerminals(int32_t Page, TOffsets O, TCursor C) {
  for (const TTerminal& t : Cab.Terminals) {
    // Terminals are invisible until the cursor is on them. Where several overlap, each is marked
    // here, whereas the jumper tool takes the last in the table.
    if (t.Page != Page || !OnTerminal(t, O, C.X, C.Y)) continue;
    DrawCircle2D_Fill(t.X + O.X, t.Y + O.Y, t.Radius, Red, 150);
    if (View.DebugMode == 1) DrawLabel(std::to_string(t.WireId), I16(C.X + 5), I16(C.Y + 5), 0, 0.5);
  }
}

void DrawJumpers(int32_t Page, TOffsets O, TCursor C) {
  const int32_t n = Cab.Jumpers.Count();
  for (int32_t k = 1; k <= n; ++k) {
    const TJumper& j = Cab.Jumpers[k];
    if (j.Page != Page || j.FromTerminal == 0) continue;
    // The newest jumper is red because it is the one the remove button takes off; the older ones
    // are grey.
    const uint32_t colour = k == n ? Red : DarkGrey;
    const TTerminal& a = Cab.Terminals[j.FromTerminal];
    const double x1 = a.X + O.X, y1 = a.Y + O.Y;
    if (j.ToTerminal != 0) {
      const TTerminal& b = Cab.Terminals[j.ToTerminal];
      DrawLine2D(x1, y1, b.X + O.X, b.Y + O.Y, colour, 255, 5.0, 0);
      // The thin white line must come after the wide coloured one, leaving the colour as an edge
      // on both sides.
      DrawLine2D(x1, y1, b.X + O.X, b.Y + O.Y, White, 255, 2.0, 0);
    } else {
      // No second terminal yet: the wire is still being pulled, so its free end follows the
      // cursor.
      DrawLine2D(x1, y1, C.X, C.Y, colour, 255, 5.0, 0);
    }
  }
}

void DrawGauges(int32_t Page, TOffsets O) {
  for (const TGauge& g : Cab.Gauges) {
    if (g.Page != Page || g.Kind != 2) continue;
    Picture(Common(11), PictureBox(Common(11), g.X + O.X, g.Y + O.Y, g.Scale), White);
    // The needle turns with the shown value, upright at the middle of its range: 0 gives -130, 5
    // gives 0 and 10 gives 130.
    Picture(Common(12), PictureBox(Common(12), g.X + O.X, g.Y + O.Y, g.Scale), White, 255,
            static_cast<double>(Round(26 * g.Shown - 130)));
  }
}

void DrawDoors(int32_t Page, TOffsets O, TCursor C) {
  for (const TDoor& d : Cab.Doors) {
    if (d.Page != Page) continue;
    const TBox box = DoorBox(d, O);
    Picture(d.Picture, box, HoverColour(box, C), 254, 0, 1);
  }
}

void DrawJumperButtons(TCursor C) {
  const TBox add = JumperAddButtonBox();
  // The add button stays lit while the tool is armed. The remove button needs no such test, as
  // JumperTool resets mode -1 within the same tick.
  if (Inside(add, C.X, C.Y) || CabInput.JumperMode == 1) {
    Picture(Common(5), add, Yellow, 255);
    DrawLabel("Поставить перемычку", I16(C.X + 10), I16(C.Y - 10), 0, 0.5);
  } else {
    Picture(Common(5), add, White, 196);
  }
  const TBox remove = JumperRemoveButtonBox();
  if (Inside(remove, C.X, C.Y)) {
    Picture(Common(6), remove, Yellow, 255);
    DrawLabel("Убрать перемычку", I16(C.X + 10), I16(C.Y - 10), 0, 0.5);
  } else {
    Picture(Common(6), remove, White, 196);
  }
}

void HoverRectangle(const TBox& Box, const std::string& Label, TCursor C) {
  if (!Inside(Box, C.X, C.Y)) return;
  DrawRectangle2D(Box.X, Box.Y, Box.W, Box.H, Yellow, 100, 1);
  DrawLabel(Label, I16(C.X + 10), I16(C.Y + 10), 0, 0.5);
}

}  // namespace

// Paints from back to front, so the order of the calls decides what covers what: the plan with its
// gear, a dimming layer and the page's picture, then the items, and last the buttons and hover
// areas.
void DrawCabView() {
  const int32_t page = CabControls.CurrentPage;
  if (page <= 0 || !DrawTexture2D) return;
  const TCursor c = CursorPosition();
  const TOffsets plan = PageOffsets(1);
  const TOffsets o = PageOffsets(page);
  const TWalkPage& p1 = Cab.WalkPages[1];
  Picture(p1.Picture, {static_cast<double>(plan.X), static_cast<double>(plan.Y), static_cast<double>(p1.Width),
                       static_cast<double>(p1.Height)},
          White);
  DrawRunningGear2D(I16(plan.X), I16(plan.Y));
  DrawPantographs(plan);
  if (page > 1) {
    // The plan stays visible but darkened behind a page that does not fill the screen.
    DrawRectangle2D(0, 0, Cfg.ScreenWidth, Cfg.ScreenHeight, Black, 100, 1);
    const TWalkPage& shown = Cab.WalkPages[page];
    Picture(shown.Picture, {static_cast<double>(o.X), static_cast<double>(o.Y), static_cast<double>(shown.Width),
                            static_cast<double>(shown.Height)},
            White);
  }
  DrawAuxMachines(page, o);
  DrawControls(page, o, c);
  DrawHandBrakes(page, o, c);
  DrawIndicators(page, o, c);
  DrawAirValves(page, o, c);
  DrawTerminals(page, o, c);
  DrawJumpers(page, o, c);
  DrawGauges(page, o);
  DrawCocks(I16(o.X), I16(o.Y));
  DrawBreakers(I16(o.X), I16(o.Y));
  DrawDoors(page, o, c);
  DrawJumperButtons(c);
  // Child pages are marked with the same HotSpotBox that EnterPages tests, so a lit rectangle is
  // the one a click opens.
  for (const TWalkPage& child : Cab.WalkPages)
    if (child.ParentPage == page) HoverRectangle(HotSpotBox(child, o), child.Title, c);
  if (page == 1) {
    HoverRectangle(AreaBox(CabControls.ReturnToCabArea, plan), "Вернуться в кабину", c);
    HoverRectangle(AreaBox(CabControls.StepOutArea, plan), "Выйти из локомотива", c);
  }
}

void DrawRunningGear2D(int16_t OX, int16_t OY) {
  if (CabControls.CurrentPage <= 0 || !DrawTexture2D) return;
  const uint16_t shoe = Common(14);
  const TPictureSize s = Size(shoe);
  // Counted by index because WheelsetHandBrake is a parallel table: entry k belongs to wheelset k,
  // and 0 there means no hand brake.
  for (int32_t k = 1; k <= Gear.Wheelsets.Count(); ++k) {
    const TWheelset& w = Gear.Wheelsets[k];
    const double r = w.Radius;
    Picture(w.Picture, {w.X + OX - r, w.Y + OY - r, 2 * r, 2 * r}, White, 255,
            static_cast<double>(-Round(w.Angle * 90.0)));
    const int32_t brake = Gear.WheelsetHandBrake[k];
    const bool braked = VolumeById(w.BrakeCylinder).Pressure > 0.2f || (brake > 0 && Gear.HandBrakes[brake].Applied == 1);
    const int32_t b = braked ? 1 : 0;
    // Heat is added to the low byte only, so a hot shoe reddens: BrakeHeat 50 adds 100 and gives
    // 0x323296. The byte has room for 205 more before the sum carries into green.
    const uint32_t colour = 0x323232 + static_cast<uint32_t>(Round(w.BrakeHeat * 2.0));
    const double top = w.Y + OY - s.Height / 2;
    // A released shoe just touches the wheel's box; a braked one moves 4 pixels inwards. The right
    // shoe is the same picture turned by 180.
    Picture(shoe, {w.X + OX - r - s.Width + 4 * b, top, static_cast<double>(s.Width), static_cast<double>(s.Height)},
            colour);
    Picture(shoe, {w.X + OX + r - 4 * b, top, static_cast<double>(s.Width), static_cast<double>(s.Height)}, colour,
            255, 180);
  }
  // Drawn after the wheelsets so that the bogie frames lie over the wheels and shoes.
  for (const TBogie& b : Gear.Bogies) {
    const TPictureSize bs = Size(b.Picture);
    Picture(b.Picture, {static_cast<double>(b.X + OX), static_cast<double>(b.Y + OY), static_cast<double>(bs.Width),
                        static_cast<double>(bs.Height)},
            White);
  }
  if (FireState.SmokeLevel > 90) {
    const TCursor c = CursorPosition();
    const TPictureSize es = Size(Common(13));
    for (const TMachine& m : Cab.Machines) {
      // ExtinguishFires tests these boxes at the plan's offsets, so the caller has to pass those
      // for the cursor picture to match the click.
      if (m.Page != CabControls.CurrentPage || !Inside(MachineBox(m, {OX, OY}), c.X, c.Y)) continue;
      Picture(Common(13), {static_cast<double>(c.X), static_cast<double>(c.Y), static_cast<double>(es.Width),
                           static_cast<double>(es.Height)},
              White);
    }
  }
}

void DrawPantograph2D(int16_t X, int16_t Y, double Raise, float Scale) {
  if (!DrawPolygon2D) return;
  const double x = X, y = Y, s = Scale, r = Raise;
  // Screen Y grows downwards, so raising subtracts. At scale 1 the knees go from y - 10 to y - 30
  // and the top from y - 20 to y - 60, twice as far.
  const double a = y - 10 * s - 20 * s * r;
  const double u1 = y - 20 * s - 40 * s * r, u2 = y - 15 * s - 40 * s * r;
  // Four arms and the head. X does not depend on Raise, so the outline only stretches upwards; the
  // head is a triangle pointing down, its last corner repeated to fill four points.
  const double corners[5][4][2] = {
      {{x + 5 * s, y}, {x, y + 5 * s}, {x - 30 * s, a}, {x - 25 * s, a}},
      {{x - 25 * s, a}, {x - 30 * s, a}, {x + 20 * s, u1}, {x + 20 * s, u2}},
      {{x + 20 * s, u1}, {x + 20 * s, u2}, {x + 65 * s, a}, {x + 70 * s, a}},
      {{x + 65 * s, a}, {x + 70 * s, a}, {x + 40 * s, y + 5 * s}, {x + 35 * s, y}},
      {{x + 15 * s, u1}, {x + 25 * s, u1}, {x + 20 * s, y - 5 * s - 40 * s * r}, {x + 20 * s, y - 5 * s - 40 * s * r}},
  };
  for (const auto& polygon : corners) {
    TPoint2D points[4];
    for (int i = 0; i < 4; ++i)
      points[i] = {static_cast<int32_t>(Round(polygon[i][0])), static_cast<int32_t>(Round(polygon[i][1]))};
    DrawPolygon2D(points, 3, 0xBB, 255);
  }
}

// Filters by the current page itself, so the offsets passed in must be those of that page.
void DrawBreakers(int16_t OX, int16_t OY) {
  if (!DrawTexture2D) return;
  const TCursor c = CursorPosition();
  for (const TBreaker& b : Cab.Breakers) {
    if (b.Page != CabControls.CurrentPage) continue;
    const TBox hit = BreakerBox(b, {OX, OY});
    // Takes only the position from the hit box; the size comes from the scale, 64 by 159 at scale
    // 1.
    const TBox shown{hit.X, hit.Y, static_cast<double>(Round(64.0 * b.Scale)),
                     static_cast<double>(Round(159.0 * b.Scale))};
    const uint32_t colour = HoverColour(hit, c);
    // Stays 0 for a kind or state without a picture, and such a breaker is skipped.
    int32_t texture = 0;
    if (b.Kind == 1 && b.On <= 1) texture = b.On ? 4 : 3;
    if (b.Kind == 2 && b.On <= 1) texture = b.On ? 16 : 15;
    if (b.Kind == 3 && b.On <= 1) texture = b.On ? 24 : 23;
    if (texture == 0) continue;
    Picture(Common(texture), shown, colour);
    // Laid over the picture just drawn: a breaker of kind 2 that is on but not latched gets
    // picture 16 and then 17 in the same box.
    if (b.Kind == 2 && b.On == 1 && b.Latched == 0) Picture(Common(17), shown, colour);  // the tripped mark
  }
}
