#include "tools/sample/m62.h"

#include <string>

#include "core/air_tables.h"
#include "core/cab_tables.h"
#include "core/gear_tables.h"
#include "core/model_tables.h"
#include "core/view_state.h"
#include "locos/m62/m62_hooks.h"
#include "locos/m62/m62_load.h"
#include "locos/m62/m62_state.h"
#include "tools/sample/media.h"
#include "tools/sample/model_pages.h"
#include "tools/sample/pages.h"

namespace sample {

namespace {

namespace fs = std::filesystem;

const Rgba Black{0, 0, 0, 255}, KeyBlue{0, 0, 255, 255}, Paper{236, 232, 220, 255};

// One mesh per model. Handles, the toggle and the needles pivot at the origin, where the cab
// drawing places and turns them.
void WriteModels(const fs::path& Folder) {
  const struct {
    const char* File;
    Vec3 Centre, Size;
  } parts[] = {
      {"cab_pult.dmd", {0.75, 7.7, 2.5}, {1.3, 0.5, 0.35}},         // the desk below the handles
      {"kuzov.dmd", {0.0, 7.0, 1.8}, {3.0, 0.05, 2.4}},             // the front wall of the cab
      {"kontroller.dmd", {0.0, 0.0, 0.06}, {0.015, 0.015, 0.12}},   // controller handle
      {"reversivka.dmd", {0.0, 0.0, 0.05}, {0.012, 0.012, 0.1}},    // reverser handle
      {"tumb.dmd", {0.0, 0.0, 0.015}, {0.006, 0.006, 0.03}},        // fuel-pump toggle
      {"strelka_black.dmd", {0.0, 0.0, 0.02}, {0.003, 0.001, 0.04}},  // black needle
      {"strelka_red.dmd", {0.0, 0.0, 0.02}, {0.003, 0.001, 0.04}},    // red needle
      {"pss.dmd", {0.0, 0.0, 0.0}, {0.03, 0.01, 0.03}},               // vigilance lamp
  };
  for (const auto& p : parts) {
    Model m;
    m.BeginFrame(p.File);
    m.Box(p.Centre, p.Size);
    m.Save(Folder / p.File);
  }
  Canvas desk(64, 64, Rgba{70, 90, 80, 255});
  desk.Speckle(300, 62);
  desk.SaveTga(Folder / "cab_pult.tga");
  Canvas body(64, 64, Rgba{150, 160, 150, 255});
  body.Speckle(300, 63);
  body.SaveTga(Folder / "kuzov.tga");
}

// Ten distinct tones, one per slot, by the load's sound table.
void WriteSounds(const fs::path& Root) {
  int k = 0;
  for (const TSoundRow& s : M62Sounds) {
    Sound wav;
    const double seconds = s.Looping ? 1.0 : 0.6;
    wav.Tone(0, seconds, 60.0 + 35.0 * k++, 0.3, 3);
    if (!s.Looping) wav.Envelope(0, seconds, 0.05, 0.4);
    wav.Save(DataFile(Root, s.File));
  }
}

void Label(Canvas& C, int X, int Y, const char* Text) { C.TextCentred(X, Y, Text, 16, Black); }

// The machine room: drawn from the records the load registered, so every hot spot sits where it
// is clicked. As high as the sample's screen (768), so the page has no black band below it; the
// title below the jumper buttons, which stay at the screen's top left while the page scrolls.
void WriteMachineRoom(const fs::path& Root) {
  Canvas c(1650, 768, Paper);
  c.Frame(20, 300, 1610, 80, 3, Rgba{90, 90, 90, 255});  // the frame of the body
  c.TextCentred(825, 90, "Машинное отделение М62", 26, Black);
  for (const TBogie& b : Gear.Bogies) c.Frame(b.X, b.Y, 500, 110, 2, Rgba{60, 60, 60, 255});
  int n = 1;
  for (const TWheelset& w : Gear.Wheelsets) {
    c.Ring(w.X, w.Y, 28, 4, Rgba{50, 50, 50, 255});
    Label(c, w.X, w.Y + 50, ("КП " + std::to_string(n++)).c_str());
  }
  for (const TCock& k : Air.Cocks)
    if (k.Page == 1) {
      c.FillCircle(k.X, k.Y, 10, Rgba{200, 40, 40, 255});
      Label(c, k.X, k.Y - 30, k.Id == 2 ? "Кран выпуска ТМ" : "Концевой кран");
    }
  for (const THandBrake& h : Gear.HandBrakes) Label(c, h.X + 24, h.Y - 20, "Ручной тормоз");
  const auto area = [&](const TPageArea& A, const char* Text, Rgba Colour) {
    c.Frame(A.Left, A.Top, A.Right - A.Left, A.Bottom - A.Top, 2, Colour);
    c.TextCentred((A.Left + A.Right) / 2.0, (A.Top + A.Bottom) / 2.0, Text, 14, Colour);
  };
  area(View.ReturnToCabArea, "В кабину", Rgba{30, 90, 200, 255});
  area(View.StepOutArea, "Выход", Rgba{30, 140, 60, 255});
  c.SaveBmp(DataFile(Root, RecordedFile(Cab.WalkPages[1].Picture)));
}

// The bogie on the blue key colour, so only the frame shows on the page.
void WriteBogie(const fs::path& Root) {
  Canvas c(500, 110, KeyBlue);
  c.FillRect(0, 30, 500, 30, Rgba{80, 80, 90, 255});
  c.FillRect(40, 60, 420, 12, Rgba{110, 110, 120, 255});
  c.SaveBmp(DataFile(Root, RecordedFile(Gear.Bogies[1].Picture)));
}

}  // namespace

void WriteM62(const fs::path& Root) {
  const fs::path folder = DataFile(Root, "Data\\m62\\001\\");
  fs::create_directories(folder);
  WriteModels(folder);
  WriteSounds(Root);
  // The machine room and the bogie from what the load registers; the wheelset's and the hand
  // brakes' pictures are the shared ones.
  LoadRecorded(M62Load);
  WriteBogie(Root);
  WriteMachineRoom(Root);
  ResetModelTables();
  ResetM62State();
}

}  // namespace sample
