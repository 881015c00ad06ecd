/*
 * Draws the signals, the placed objects and the trains, and carries out the instructor's placing
 * events on the way. DrawWorld draws the signals first and then passes the objects near section 1
 * to DrawPlacedObject, which calls ApplyObjectEffects for each. That call also handles the placing
 * events, so it may append to World.WorldObjects and no reference into that table may be held
 * across it. WorldFrame is the state the two share, ending the search for events once a pass has
 * placed nothing. DrawTrains works apart from this, from the positions kept in Gear and Traffic.
 * Transforms add up between BeginObj3D and EndObj3D, so the order of the calls inside a pair
 * matters.
 */
#include "world/world_draw.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>
#include <string>
#include <string_view>
#include <vector>

#include "core/gear_tables.h"
#include "core/resources.h"
#include "base/settings.h"
#include "base/run_values.h"
#include "core/sim_state.h"
#include "base/tessaroth_header.h"
#include "core/train_state.h"
#include "base/run_state.h"
#include "world/exterior_parts.h"
#include "world/instructor_events.h"
#include "world/object_index.h"
#include "world/objects.h"
#include "world/signals.h"
#include "world/traffic.h"
#include "core/world_state.h"

namespace {

constexpr double Pi = std::numbers::pi;
constexpr uint32_t White = 0xFFFFFF, Black = 0x000000;
constexpr uint32_t Untinted = 0xFFFFFFFF;  // -1: the texture as it is


int8_t State(int32_t Number) { return InstructorEventState(Number); }
// Only the value 1 counts as on. An event that has moved on to another state, as the runaway
// wagons go from 1 to 2 in MoveTrafficTrain, counts as off.
bool On(int32_t Number) { return State(Number) == 1; }

// ---------------------------------------------------------------------------------------------
// Placed objects.

const struct {
  std::string_view Name;
  TObjectRole Role;
} RoleNames[] = {
    {"ukaz_ponab", TObjectRole::UkazPonab},         {"1track1-2", TObjectRole::Track1Minus2},
    {"1track1+2", TObjectRole::Track1Plus2},        {"1track2-1", TObjectRole::Track2Minus1},
    {"1track2+1", TObjectRole::Track2Plus1},        {"2track2-2", TObjectRole::Track2Minus2},
    {"2track2+2", TObjectRole::Track2Plus2},        {"signalistStop", TObjectRole::SignalistStop},
    {"ks2", TObjectRole::Ks2},                      {"puteec", TObjectRole::Puteec},
    {"road100", TObjectRole::Road100},              {"road_cross", TObjectRole::RoadCross},
    {"plate_blue", TObjectRole::PlateBlue},         {"stolbik", TObjectRole::Stolbik},
    {"piket", TObjectRole::Piket},
};

// Compares whole names, not prefixes. A name outside the table gives Plain and not Unresolved, so
// DrawPlacedObject stores the answer and does not search the table again for that object.
TObjectRole RoleOf(const TWorldObject& O) {
  for (const auto& r : RoleNames)
    if (O.Name == r.Name) return r.Role;
  return TObjectRole::Plain;
}

// Measured from section 1 along the ground; a difference in height does not count.
double HorizontalDistance(double X, double Y) {
  const TSection& head = Gear.Sections[1];
  return std::sqrt((X - head.X) * (X - head.X) + (Y - head.Y) * (Y - head.Y));
}

// The head section's lamp, lighting what is drawn next at night.
void NightLight() {
  if (World.Night != 1) return;
  const TSection& head = Gear.Sections[1];
  SetLight(0, head.X, head.Y, head.Z + 3.0, White, 500 * Train.HeadlightLevel, 0, 0.1);
}

// Handles are the engine's 16-bit ones, kept in the object's 16-bit fields.
uint32_t Handle(int16_t Value) { return static_cast<uint16_t>(Value); }

// The object's model, looked up by its kind on its first draw and kept (0, drawing nothing, when
// the kind has none).
uint32_t ModelByName(TWorldObject& O) {
  // Resolving comes first, because it is what fills O.Model for the line below.
  ResolveObjectKind(O);
  return Handle(O.Model);
}

uint32_t FlashingTexture() {
  return static_cast<uint32_t>(ResolveNamedKind(World.FlashingKind, "flashing").Texture);
}

struct TModelFrame {
  uint32_t Model;
  int32_t Frame;
};

// Picks the frame that shows an object's present state. The turnout roles work in opposite pairs,
// and the route decides which value drives which pair. On route 1 with strelka 1, Track1Minus2
// shows frame 1 and Track1Plus2 frame 0. On route 2 the same two follow the crossover instead, and
// crossover 0 again gives 1 and 0.
TModelFrame ModelAndFrame(TWorldObject& O) {
  const bool route1 = Cfg.Route == 1;
  const int32_t strelka = State(EventStrelka), crossover = World.TrackCrossover;
  // Read without resolving the kind, so the roles that use it rely on DrawPlacedObject having
  // called ResolveObjectKind beforehand.
  const uint32_t own = Handle(O.Model);
  switch (O.Role) {
    case TObjectRole::UkazPonab: return {ModelByName(O), State(EventPonab)};
    case TObjectRole::Track1Minus2: return {own, route1 ? strelka : 1 - crossover};
    case TObjectRole::Track1Plus2: return {own, route1 ? 1 - strelka : crossover};
    case TObjectRole::Track2Minus1: return {own, route1 ? crossover : 1 - strelka};
    case TObjectRole::Track2Plus1: return {own, route1 ? 1 - crossover : strelka};
    case TObjectRole::Track2Minus2:
    case TObjectRole::Track2Plus2: return {own, 0};
    case TObjectRole::SignalistStop: return {ModelByName(O), Train.BlinkCounter};
    case TObjectRole::Ks2: return {ModelByName(O), State(EventUgolOgr)};
    case TObjectRole::Puteec: return {ModelByName(O), Train.WhistleOn != 0 || Train.TyphonOn != 0 ? 1 : 0};
    case TObjectRole::Road100:
    case TObjectRole::RoadCross: return {ModelByName(O), State(EventAvto)};
    default: return {ModelByName(O), 1};
  }
}

// A Tag that is a whole number, plus 1; empty when the Tag is not one.
std::string NextNumber(const std::string& Tag) {
  int32_t n = 0;
  const char* end = Tag.data() + Tag.size();
  const auto [ptr, ec] = std::from_chars(Tag.data(), end, n);
  // The number has to reach the end of the Tag, so "12a" is refused although it starts with
  // digits.
  if (ec != std::errc() || ptr != end || Tag.empty()) return {};
  // Added in 64 bits, so 2147483647 becomes 2147483648 instead of overflowing.
  return std::to_string(static_cast<int64_t>(n) + 1);
}

// One line of text standing upright in the object's XZ plane; Back turns it to face the other way.
void Inscription(uint32_t Colour, double X, double Y, double Z, bool Back, double Scale,
                 const std::string& Text, uint32_t Texture = 0) {
  // Leaves before BeginObj3D, so the pair stays balanced. This is also how the back of a post
  // stays blank when NextNumber finds no number in the Tag.
  if (Text.empty()) return;
  BeginObj3D();
  Position3D(X, Y, Z);
  RotateX(-90);
  if (Back) RotateY(180);
  Color3D(Colour, 255, 0, 0);
  // With 0 the text is written with whatever texture was set last.
  if (Texture != 0) SetTexture(Texture);
  Scale3D(Scale);
  Write3D(Res.Font3D, Text.c_str());
  EndObj3D();
}

// Runs inside the object's own transform, so the offsets are relative to the object. Posts and
// pickets carry the Tag on one face and the next number on the opposite one: Tag "127" reads 127
// in front and 128 behind. The blue plate has text on one side only.
void DrawInscriptions(const TWorldObject& O) {
  switch (O.Role) {
    case TObjectRole::PlateBlue:
      Inscription(White, 0, -0.1, 2.1, false, 0.5, O.Tag, FlashingTexture());
      break;
    case TObjectRole::Stolbik:
      Inscription(Black, 0, -0.2, 1.55, false, 0.45, O.Tag);
      Inscription(Black, 0, 0.2, 1.55, true, 0.45, NextNumber(O.Tag));
      break;
    case TObjectRole::Piket:
      Inscription(Black, 0, -0.2, 0.15, false, 0.45, O.Tag);
      Inscription(Black, 0, 0.2, 0.15, true, 0.45, NextNumber(O.Tag));
      break;
    default: break;
  }
}

void DrawPlacedObject(size_t Index) {
  BeginObj3D();
  {
    // This reference must not outlive the block, since the call after it can move the table.
    const TWorldObject& o = World.WorldObjects[Index];
    // An object with a night texture of its own is not lit by the lamp as well.
    if (o.NightTexture == 0) NightLight();
    Position3D(o.X, o.Y, o.Z);
  }
  // Called after the object's position and before its rotations, so a sway shifts it along the
  // world's axes and not along its own turned ones.
  ApplyObjectEffects(static_cast<int32_t>(Index));
  // Fetched again: the effects may have appended objects and moved the table.
  TWorldObject& o = World.WorldObjects[Index];
  RotateZ(o.RotZ);
  RotateX(o.RotX);
  RotateY(o.RotY);
  Color3D(Untinted, 254, 0, 0);
  // Has to come before the texture and the model are read below, as both belong to the resolved
  // kind.
  ResolveObjectKind(o);
  SetTexture(World.Night == 1 && o.NightTexture != 0 ? Handle(o.NightTexture) : Handle(o.Texture));
  // Worked out once and kept in the object, so the comparison of names is not repeated in later
  // frames.
  if (o.Role == TObjectRole::Unresolved) o.Role = RoleOf(o);
  const TModelFrame mf = ModelAndFrame(o);
  DrawModel(mf.Model, mf.Frame, 0);
  if (!Cfg.WeakComputer) DrawInscriptions(o);
  DeactiveLight(-1);
  EndObj3D();
}

// ---------------------------------------------------------------------------------------------
// The instructor's placing events.

// An object an event places: Ahead metres beyond the train's length, Side metres to the right.
struct TPlacement {
  std::string_view Kind;  // "s_board" is followed by the route number
  double Ahead = 0;
  double Side = 0;
  bool NotOnCurve = false;  // taken away again when its segment is curved
  bool DefectPoint = false;  // the track defect lies at its point
};

// Obstacle records the point of the row's first object as the obstacle. TrackDefect records the
// point of the object marked DefectPoint. None places the objects and records no point.
enum class TPlacingEffect : uint8_t { None, Obstacle, TrackDefect };

struct TPlacingEvent {
  int32_t Event;
  // Handled only when the events before it in its chain are off (an else-if of the previous row).
  bool ElseOfPrevious;
  TPlacingEffect Effect;
  // An empty Kind ends the list before the fourth entry.
  TPlacement Objects[4];
};

// In the order they are handled.
const TPlacingEvent PlacingEvents[] = {
    {EventRail1500, false, TPlacingEffect::Obstacle, {{"bad_track", 1500, 0}}},
    {EventRail750, true, TPlacingEffect::Obstacle, {{"bad_track", 750, 0}}},
    {EventUgolOgr, false, TPlacingEffect::TrackDefect,
     {{"bad_track2", 1000, 0},
      {"opk_curvedR", 1000, 0, true, true},
      {"nachalo_board", 900, 3.0},
      {"konec_board", 1100, 3.0}}},
    {EventUgol, false, TPlacingEffect::TrackDefect, {{"bad_track2", 1000, 0}, {"opk_curvedR", 1000, 0, false, true}}},
    {EventPerekosOpor, false, TPlacingEffect::None, {{"opk_curvedR", 1000, 0}}},
    {EventUgolSosed, false, TPlacingEffect::None, {{"bad_track2", 1000, -5.0, true}}},
    {EventYellowBoard, false, TPlacingEffect::None, {{"yellow_board", 1000, 3.0}}},
    {EventNachalo, false, TPlacingEffect::None, {{"nachalo_board", 1000, 3.0}}},
    {EventKonec, false, TPlacingEffect::None, {{"konec_board", 1000, 3.0}}},
    {EventZnakSvistok, false, TPlacingEffect::None, {{"s_board", 1000, 3.0}}},
    {EventHuman, false, TPlacingEffect::None, {{"puteec", 1000, 0}}},
    {EventPuteec, true, TPlacingEffect::None, {{"puteec", 1000, 3.0}, {"puteec", 1005, 3.0}}},
    {EventWagon1500, true, TPlacingEffect::Obstacle, {{"prep_wagon", 1500, 0}}},
    {EventWagon750, true, TPlacingEffect::Obstacle, {{"prep_wagon", 750, 0}}},
    {EventTpDownUp, false, TPlacingEffect::None, {{"prepTPdown", 1000, -2.5}, {"TPdown", 1300, -2.5}, {"TPup", 1500, -2.5}}},
    {EventTpDown, true, TPlacingEffect::None, {{"TPdown", 1000, -2.5}}},
    {EventTpUp, true, TPlacingEffect::None, {{"TPup", 1000, -2.5}}},
    {EventZaraza, false, TPlacingEffect::None, {{"zaraza", 1000, 3.0}}},
    {EventSignalistYellow, false, TPlacingEffect::None, {{"signalistY", 1000, 2.0}}},
    {EventSignalistRed, true, TPlacingEffect::None, {{"signalistR", 1000, 2.0}}},
    {EventSignalistStop, true, TPlacingEffect::None, {{"signalistStop", 1000, -3.0}}},
};

// Only an empty radius or "0" is straight. Any other text counts as curved, including junction
// marks such as "2-1". The track read is the route's own, whatever the crossover.
bool CurvedSegment(int32_t Segment) {
  const auto& track = Cfg.Route == 1 ? World.Track1 : World.Track2;
  const std::string& radius = track[Segment].Radius;
  return !radius.empty() && radius != "0";
}

// Places the objects of one row in order and notes the obstacle, the defect and the farthest
// distance as it goes. World.LastPlaced... holds only the latest object, so it has to be read
// before the next one is added.
void PlaceEventObjects(const TPlacingEvent& E) {
  bool defect = false;
  double defectX = 0, defectY = 0;
  bool first = true;
  double farthest = -1;  // the farthest of the objects that stay, metres beyond the head
  for (const TPlacement& p : E.Objects) {
    if (p.Kind.empty()) break;
    std::string kind(p.Kind);
    if (kind == "s_board") kind += std::to_string(Cfg.Route);
    // Counts 25 m for each car. With 10 cars an object 1500 m ahead goes to 1750 m, or to -1750 m
    // when TravelDirection is -1.
    const double ahead = RunValues.WagonsAmount * 25.0 + p.Ahead;
    AddStaticObject(kind, Train.TravelDirection * ahead, p.Side);
    if (first && E.Effect == TPlacingEffect::Obstacle) {
      Obstacles.ObstacleX = World.LastPlacedX;
      Obstacles.ObstacleY = World.LastPlacedY;
      Obstacles.ObstacleSegment = World.LastPlacedSegment;
      Obstacles.ObstaclePlaced = 1;
    }
    first = false;
    // Taken before the curve check below, so the defect point is kept even when its object is then
    // removed, as can happen to "opk_curvedR" in the EventUgolOgr row.
    if (p.DefectPoint) {
      defect = true;
      defectX = World.LastPlacedX;
      defectY = World.LastPlacedY;
    }
    if (p.NotOnCurve && CurvedSegment(World.LastPlacedSegment)) {
      // Relies on AddStaticObject having put the new object last in the table.
      World.WorldObjects.pop_back();
    } else {
      farthest = std::max(farthest, ahead);
    }
  }
  // Still -1 when no object stayed, as for EventUgolSosed on a curve, and then no entry is made.
  // EventUgolOgr with 10 cars gives 1350 m, from the board at 1100 m.
  if (farthest >= 0) World.PlacedAhead.push_back({E.Event, Train.Distance + farthest});
  if (defect && E.Effect == TPlacingEffect::TrackDefect) {
    Obstacles.TrackDefectX = defectX;
    Obstacles.TrackDefectY = defectY;
    Obstacles.TrackDefectPlaced = 1;
  }
}

// Whether any event was placed.
bool HandlePlacingEvents() {
  // A pass handles at most one event of a chain. With EventRail1500 and EventRail750 both on, the
  // first pass places and clears the 1500 m one, and the other stays on for the next pass. That is
  // why a frame counts as settled only after a pass that placed nothing.
  bool chainHandled = false, placed = false;
  for (const TPlacingEvent& e : PlacingEvents) {
    if (!e.ElseOfPrevious) chainHandled = false;
    if (chainHandled || !On(e.Event)) continue;
    chainHandled = true;
    placed = true;
    PlaceEventObjects(e);
    // Cleared here so that the next pass does not place the same objects again.
    InstructorEventState(e.Event) = 0;
  }
  return placed;
}

// Within one frame of the world the events' states change only by their placing (the process tick
// that switches them does not run during the frame, and the stages in lockstep neither), so once a
// pass over the placing events places nothing, the frame's later objects need not look again. In
// real time an event the simulation thread switches on mid-frame is placed at the next frame.
struct TWorldFrame {
  // True only while DrawWorld runs. ApplyObjectEffects called at another time looks at the placing
  // events on every call.
  bool Drawing = false;
  bool PlacingSettled = false;
};
TWorldFrame WorldFrame;

// A raised pantograph that has worn through touches the wire.
bool BurntPantographUp() {
  const TSection& first = Gear.Sections[1];
  const int32_t count = Gear.Sections.Count();
  // With two or more sections the second pantograph is the first one of the last section; a single
  // section carries both itself.
  const double second = count >= 2 ? Gear.Sections[count].Pantograph1Position : first.Pantograph2Position;
  return (On(EventPantograph1Burn) && first.Pantograph1Position > 0.9) ||
         (On(EventPantograph2Burn) && second > 0.9);
}

// A sideways shift of Amount metres across the camera's heading.
void Sway(double Amount) {
  // The yaw is in degrees. At yaw 0 a positive Amount shifts along +Y, at yaw 90 along -X.
  const double yaw = Train.CameraYaw * Pi / 180;
  Position3D(-std::sin(yaw) * Amount, std::cos(yaw) * Amount, 0);
}

// ---------------------------------------------------------------------------------------------
// Signals.

constexpr double SignalRange = 1000;  // lamps are seen this far
constexpr double MastRange = 300;     // mast and plates this far
// These numbers are also the indexes into Res.SignalLampTextures, and DrawSignalLamp ignores
// values outside 1 to 4.
constexpr int32_t RedLamp = 1, YellowLamp = 2, GreenLamp = 3, WhiteLamp = 4;
constexpr uint8_t Steady = 255;

// The mast model of a signal by its Kind; 0 for a kind without one.
uint32_t SignalModel(const TSvetofor& S) {
  const char fourth = KindChar(S.Kind, 4), fifth = KindChar(S.Kind, 5);
  // Has to stand before the plain 'l' test, which would otherwise take these signals too. In the
  // same way a fourth character 'l' decides before the fifth is looked at.
  if (fourth == 'l' && (S.PlateText == "1" || S.PlateText == "2"))
    return static_cast<uint32_t>(Signalling.SignalPredModel);
  if (fourth == 'l') return static_cast<uint32_t>(Signalling.SignalLineModel);
  if (fifth == 'n') return static_cast<uint32_t>(Signalling.SignalEnterModel);
  if (fifth == 'x' || fifth == 'o') return static_cast<uint32_t>(Signalling.SignalExitModel);
  return 0;
}

// The characters of a UTF-8 text, each as its own string (a Cyrillic letter is one character).
std::vector<std::string> Characters(const std::string& Text) {
  std::vector<std::string> out;
  for (size_t i = 0; i < Text.size();) {
    // Starts at 1, so even a stray continuation byte moves the loop on. Bytes of the form 10xxxxxx
    // belong to the character before them: a Cyrillic letter gives n = 2, a Latin one n = 1.
    size_t n = 1;
    while (i + n < Text.size() && (static_cast<unsigned char>(Text[i + n]) & 0xC0) == 0x80) ++n;
    out.push_back(Text.substr(i, n));
    i += n;
  }
  return out;
}

// Draws in the signal's transform, which DrawSignals has set up. The plates and then the letters
// start again from the mast, each in a pair of their own, so that the steps down one column do not
// shift the other.
void DrawMastAndPlates(const TSvetofor& S) {
  Color3D(Untinted, 254, 0, 0);
  SetTexture(static_cast<uint32_t>(Signalling.SignalTexture));
  if (const uint32_t model = SignalModel(S); model != 0) DrawModel(model, 0, 0);
  const std::vector<std::string> chars = Characters(S.PlateText);
  const TWorldState::TNamedKind& plate = ResolveNamedKind(World.PlateKind, "plate");
  BeginObj3D();
  Position3D(0, 0.07, 3.25);
  for (size_t i = 0; i < chars.size(); ++i) {
    SetTexture(static_cast<uint32_t>(plate.Texture));
    DrawModel(static_cast<uint32_t>(plate.Model), 0, 0);
    // The shift stays in force for the next plate, so three characters get plates at heights 3.25,
    // 2.90 and 2.55.
    Position3D(0, 0, -0.35);
  }
  EndObj3D();
  if (Cfg.WeakComputer) return;
  BeginObj3D();
  Color3D(Black, 255, 0, 0);
  Position3D(0, 0, 3.25);
  RotateX(-90);
  for (const std::string& c : chars) {
    // Each letter scaled on its own, so the scale does not compound down the column.
    BeginObj3D();
    Scale3D(0.3);
    Write3D(Res.Font3D, c.c_str());
    EndObj3D();
    // After the turn about X the column runs along Y, and the letters step by the same 0.35 as the
    // plates do along Z, which keeps each letter on its plate.
    Position3D(0, -0.35, 0);
  }
  EndObj3D();
}

void DrawSignalLamps(const TSvetofor& S, double Distance) {
  const char fourth = KindChar(S.Kind, 4);
  const bool tall = fourth == 'e' || fourth == 'r';
  const double h1 = tall ? 6.4 : 5.13, h2 = tall ? 6.7 : 5.47, h3 = tall ? 5.5 : 4.78, h4 = 5.14;
  // The absolute value keeps the result within 0 to 255, so it fits the byte. A cosine of -0.5
  // gives 128. The peaks come each time TimeOfDay advances by pi/3, about 1.05.
  const uint8_t flashing = static_cast<uint8_t>(std::lround(std::abs(std::cos(Run.TimeOfDay * 3)) * 255));
  auto lamp = [Distance](int32_t Lamp, uint8_t Alpha, double Height) {
    DrawSignalLamp(Lamp, Alpha, Height, Distance);
  };
  // These two lamps come on top of those of the signal's aspect, which the switch below still
  // draws.
  if (On(EventAbnormalSignal)) {
    lamp(RedLamp, Steady, h1);
    lamp(GreenLamp, Steady, h3);
  }
  if (On(EventPriglasitelniy) && KindChar(S.Kind, 5) == 'n') lamp(WhiteLamp, flashing, 4.4);
  switch (S.State) {
    case AspectRed: lamp(RedLamp, Steady, h1); break;
    case AspectYellow: lamp(YellowLamp, Steady, h2); break;
    case AspectGreenYellow:
      lamp(GreenLamp, Steady, h3);
      // The yellow lamp joins the green one only for route letter "4"; with other letters this
      // aspect shows green alone.
      if (S.RouteLetter == "4") lamp(YellowLamp, Steady, h2);
      break;
    case AspectGreen: lamp(GreenLamp, Steady, h3); break;
    case AspectTwoYellows:
      lamp(YellowLamp, Steady, h2);
      lamp(YellowLamp, Steady, h4);
      break;
    case AspectUpperFlashing:
      lamp(YellowLamp, flashing, h2);
      lamp(YellowLamp, Steady, h4);
      break;
    case AspectYellowFlashing: lamp(YellowLamp, flashing, h2); break;
    default: break;
  }
}

// ---------------------------------------------------------------------------------------------
// Trains.

void VehicleTransform(double X, double Y, double Z, double Heading, double Pitch, bool Derailed = false) {
  // Heading is in degrees and Pitch in radians, so only Pitch is converted. A heading of 90, along
  // +Y, needs no turn, while a heading of 0 turns the model by 90 degrees.
  Position3D(X, Y, Z);
  RotateZ(90 - Heading);
  // Added before the pitch, so a derailed car is turned a further 30 degrees about the vertical.
  if (Derailed) RotateZ(30);
  RotateX(-Pitch * 180 / Pi);
}

// The flashing arc under a car: frames 1..8 follow the frame counter.
void Sparks() {
  // Brings the counter down to the last frame or below: 8 stays 8, 9 becomes 1 and 17 becomes 1.
  int32_t f = Train.FrameCounter;
  while (f > 8) f -= 8;
  Position3D(0, 0, 0.5);
  const TWorldState::TNamedKind& flashing = ResolveNamedKind(World.FlashingKind, "flashing");
  SetTexture(static_cast<uint32_t>(flashing.Texture));
  DrawModel(static_cast<uint32_t>(flashing.Model), f, 1);
}

// Opens no pair of its own and leaves the car's transform in force. The caller supplies BeginObj3D
// and EndObj3D, and what it draws between them afterwards, such as sparks or pantographs, sits on
// the car.
void DrawVehicle(const TWagon& W, uint32_t Texture, bool Derailed = false) {
  VehicleTransform(W.X, W.Y, W.Z, W.Heading, W.Pitch, Derailed);
  SetTexture(Texture);
  DrawModel(static_cast<uint32_t>(W.Model), 0, 1);
}

uint32_t CarTexture(const TWagon& W) {
  return static_cast<uint32_t>(World.Night == 1 ? W.NightTexture : W.Texture);
}

}  // namespace

void DrawSignals() {
  int32_t first = 0, last = 0;
  SignalRouteRange(first, last);
  // Keeps the index inside Signals whatever the count says.
  const int32_t count = std::clamp<int32_t>(Signalling.SignalCount, 0, MaxSignals);
  for (int32_t i = 1; i <= count; ++i) {
    const TSvetofor& s = Signalling.Signals[static_cast<size_t>(i)];
    const double d = HorizontalDistance(s.X, s.Y);
    if (d >= SignalRange) continue;
    BeginObj3D();
    NightLight();
    Position3D(s.X, s.Y, s.Z);
    RotateZ(s.Yaw);
    RotateX(s.Pitch);
    RotateY(s.Roll);
    if (d < MastRange) DrawMastAndPlates(s);
    // The headlight is ended before the lamps are drawn, so it serves the mast and plates only.
    DeactiveLight(-1);
    // A signal outside the range given by SignalRouteRange still gets its mast and plates, but no
    // lamps.
    if (i >= first && i <= last) DrawSignalLamps(s, d);
    EndObj3D();
  }
}

void DrawSignalLamp(int32_t Lamp, uint8_t Alpha, double Height, double Distance) {
  // Guards the index into the lamp textures below.
  if (Lamp < 1 || Lamp > 4) return;
  BeginObj3D();
  SetTexture(static_cast<uint32_t>(Res.SignalLampTextures[static_cast<size_t>(Lamp)]));
  Position3D(0, 0, Height);
  // The size is 1 at 12 m, 5 at 300 m and about 9 at 1000 m. It grows more slowly than the
  // distance, so a far lamp still looks smaller: at 300 m it appears a fifth as large as at 12 m.
  Scale3D(std::sqrt(Distance / 12));  // far lamps stay visible
  Color3D(White, Alpha, 0, 0);
  DrawModel(static_cast<uint32_t>(Res.SignalLampModel), 0, 1);
  EndObj3D();
}

void DrawWorld() {
  // Begins unsettled, so the first object drawn looks at the placing events afresh. The reset at
  // the end closes the frame for calls made outside it.
  WorldFrame = {true, false};
  DrawSignals();
  const TSection& head = Gear.Sections[1];
  ForObjectsWithin(head.X, head.Y, Sim.DrawDistance, DrawPlacedObject);
  WorldFrame = {};
}

void ApplyObjectEffects(int32_t Index) {
  // An index outside the table only skips the sway; the placing events below are handled all the
  // same.
  if (Index >= 0 && static_cast<size_t>(Index) < World.WorldObjects.size()) {
    const std::string& name = World.WorldObjects[static_cast<size_t>(Index)].Name;
    if (name.starts_with("wi")) {
      if (On(EventKsRock)) Sway(std::sin(Train.Distance * Pi / 15) / 2);  // 0.5 m, once per 30 m
      // Route 1 sways the names ending in 'r', route 2 those ending in 'l'. With another route
      // number a burnt pantograph moves nothing.
      const char side = Cfg.Route == 1 ? 'r' : Cfg.Route == 2 ? 'l' : '\0';
      if (side != '\0' && name.back() == side && BurntPantographUp())
        Sway(std::sin(Train.Distance * Pi / 5) / 4);  // 0.25 m, once per 10 m
    }
  }
  if (WorldFrame.Drawing && WorldFrame.PlacingSettled) return;
  const bool placed = HandlePlacingEvents();
  if (WorldFrame.Drawing && !placed) WorldFrame.PlacingSettled = true;
}

void DrawTrains() {
  // Starts at 2, so section 1, the one the distances and the lamp are taken from, is not drawn
  // here.
  for (int32_t i = 2; i <= Gear.Sections.Count(); ++i) {
    const TSection& s = Gear.Sections[i];
    BeginObj3D();
    VehicleTransform(s.X, s.Y, s.Z, s.Heading, s.Pitch);
    NightLight();
    SetTexture(static_cast<uint32_t>(s.BodyTexture));
    DrawModel(static_cast<uint32_t>(s.BodyModel), 0, 1);
    DeactiveLight(-1);
    EndObj3D();
  }

  // Keeps the index within Traffic.Wagons, whose cars are numbered from 1.
  const int32_t cars = std::clamp(RunValues.WagonsAmount, 0, MaxWagons);
  const bool sparks = On(EventTrainSparks);
  for (int32_t w = 1; w <= cars; ++w) {
    const TWagon& car = Traffic.Wagons[w];
    BeginObj3D();
    // Only the last car is shown derailed.
    DrawVehicle(car, CarTexture(car), w == cars && Train.Derailed != 0);
    // The fifth car from the end: car 6 of 10, or car 1 of 5. A train of fewer than five cars
    // shows no sparks.
    if (sparks && w == cars - 4) Sparks();
    EndObj3D();
  }

  const TTrafficTrain& traffic = Traffic.TrafficTrain;
  if (traffic.VehicleCount >= 1) {
    BeginObj3D();
    DrawVehicle(traffic.Vehicles[1], CarTexture(traffic.Vehicles[1]));
    EndObj3D();
  }

  // In the released state the train is filled but not yet placed ahead, so it is drawn only once
  // it is running.
  if (State(EventOncoming) != OncomingRunning) return;
  const TTrafficTrain& oncoming = Traffic.OncomingTrain;
  const int32_t vehicles = std::clamp<int32_t>(oncoming.VehicleCount, 0, MaxTrafficVehicles);
  for (int32_t v = 1; v <= vehicles; ++v) {
    const TWagon& car = oncoming.Vehicles[static_cast<size_t>(v)];
    BeginObj3D();
    // The day texture serves when there is no night one. The multiple unit depends on this:
    // PrepareMultipleUnit puts its night texture into Texture and leaves NightTexture at 0.
    const bool night = World.Night == 1 && car.NightTexture > 0;
    DrawVehicle(car, static_cast<uint32_t>(night ? car.NightTexture : car.Texture));
    for (const auto& p : {car.Pantograph1, car.Pantograph2})
      if (p[2] > 0) DrawPantograph(0, p[0], p[1], 0, p[2], 1.0f);
    // Vehicle 3 is the middle car of the five-car multiple unit, the one whose pantograph is
    // raised highest.
    if (v == 3 && On(EventTrafIskrenie)) Sparks();
    EndObj3D();
  }
}
