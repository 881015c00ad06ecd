// Whole runs in real time with the overlays on: F1's debug block and F9's information lines for part
// of the run, and the walk pages with the model's page overlays shown, while the simulation thread's
// stages write what the overlays read. Built with ThreadSanitizer too (realtime_tsan_tests), where a
// value an overlay reads that is not a shared field stops the run with a report.
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/tessaroth_header.h"
#include "core/cab_controls.h"
#include "locos/loco_models.h"
#include "tests/app/run_fixture.h"
#include "tests/core/test_locomotive.h"

namespace run_test {
namespace {

constexpr uint8_t F1 = 0x70, F9 = 0x78, Ctrl = 17, Delete = 46, Shift = 16;
constexpr uint8_t LeftBracket = 0xDB, Quote = 0xDE, Semicolon = 0xBA;

// The frames' 2D text, as "x y text" (engine thread only).
std::vector<std::string> TextsDrawn;
void RecordText(uint32_t, double X, double Y, const char* Text, uint32_t, int32_t, double) {
  TextsDrawn.push_back(std::to_string(static_cast<int>(X)) + " " + std::to_string(static_cast<int>(Y)) + " " +
                       (Text != nullptr ? Text : ""));
}
bool Drawn(const std::string& Start) {
  for (const std::string& t : TextsDrawn)
    if (t.rfind(Start, 0) == 0) return true;
  return false;
}

struct TOverlayPage {
  int32_t Page;
  const char* Text;  // the start of a text its overlay draws ("x y text"), or nullptr
};

struct TOverlayRunCase {
  const char* Name;
  const char* Settings;
  void (*Install)(const std::filesystem::path& Root);
  std::vector<TKeyHold> DriverKeys;
  std::vector<TOverlayPage> Pages;
};

// F1 and F9 on at ticks 100 and 200 and off again at 1300 and 1400; from tick 400 each page in turn
// for 100 ticks, then the cab again.
constexpr int RunTicks = 1500, PagesFrom = 400, TicksPerPage = 100;
const std::vector<TKeyHold> OverlayKeys = {{100, 101, {F1}}, {200, 201, {F9}}, {1300, 1301, {F1}}, {1400, 1401, {F9}}};

// The brakes applied and released while the overlays show them: the driver's brake valve cut in,
// to service, lap and back to the train position (the same keys on every model).
const std::vector<TKeyHold> Chs4FamilyBrakeKeys = {
    {10, 12, {Ctrl, Delete}}, {40, 41, {Shift, 'L'}}, {80, 110, {LeftBracket}},
    {450, 472, {Quote}},      {700, 708, {Semicolon}}, {900, 930, {LeftBracket}},
};

const TOverlayRunCase OverlayRuns[] = {
    {"TestLocomotive", "WagonsAmount=5\r\nStartMeter=3\r\n",
     [](const std::filesystem::path& Root) {
       test_loco::InstallTestLocomotive(slChs4);
       test_loco::WriteTestLocomotivePictures(Root);
     },
     {{10, 20, {test_loco::KeySwitchOn}}, {40, 120, {test_loco::KeyTapUp}}, {500, 520, {test_loco::KeyTapDown}}},
     {{1, nullptr}, {2, nullptr}}},
    // The tap changer's position on page 9 and the energy counter on page 21.
    {"Chs4", "WagonsAmount=5\r\nStartMeter=3\r\n", [](const std::filesystem::path&) { InstallLocoHooks(); },
     Chs4FamilyBrakeKeys, {{1, nullptr}, {3, nullptr}, {9, "140 635 "}, {21, nullptr}}},
    {"Chs4kvr", "LocomotiveType=524\r\nWagonsAmount=5\r\nStartMeter=3\r\n",
     [](const std::filesystem::path&) { InstallLocoHooks(); }, Chs4FamilyBrakeKeys,
     {{1, nullptr}, {3, nullptr}, {9, "140 635 "}, {21, nullptr}}},
    // The M62's one walk page, the machine room; its overlay draws on the cab view only.
    {"M62", "LocomotiveType=1462\r\nWagonsAmount=5\r\nStartMeter=3\r\n",
     [](const std::filesystem::path&) { InstallLocoHooks(); }, Chs4FamilyBrakeKeys, {{1, nullptr}}},
};

class RealTimeOverlays : public RealTimeRun, public ::testing::WithParamInterface<TOverlayRunCase> {};

TEST_P(RealTimeOverlays, DebugAndInformationLinesAndPageOverlaysDrawWhileTheStagesRun) {
  const TOverlayRunCase& c = GetParam();
  WriteWorld({30, 2.0, {}});
  c.Install(Root);
  DrawText2D = RecordText;  // before the simulation thread starts
  Start(c.Settings);
  ASSERT_EQ(SimulationThreadMode(), TSimThreadMode::RealTime);

  std::vector<TKeyHold> keys = c.DriverKeys;
  keys.insert(keys.end(), OverlayKeys.begin(), OverlayKeys.end());
  SetKeyScript(keys, 0);
  bool debugSeen = false, infoSeen = false;
  std::vector<std::string> missing;
  for (int i = 0; i < RunTicks; ++i) {
    SetKeyScript(i);
    ProcessProc();
    const int shown = (i - PagesFrom) / TicksPerPage;
    const bool onPage = i >= PagesFrom && shown < static_cast<int>(c.Pages.size());
    CabControls.CurrentPage = onPage ? c.Pages[static_cast<size_t>(shown)].Page : 0;
    TextsDrawn.clear();
    DrawProc();
    debugSeen = debugSeen || Drawn("5 115 Ускорение= ");
    infoSeen = infoSeen || Drawn("5 200 Поршень ");
    // The page's own overlay, once the page has been up a few frames.
    if (onPage && (i - PagesFrom) % TicksPerPage == TicksPerPage / 2) {
      const char* text = c.Pages[static_cast<size_t>(shown)].Text;
      if (text != nullptr && !Drawn(text)) missing.push_back(text);
    }
    std::this_thread::sleep_for(TickPause);
  }
  SetKeyScript({}, 0);
  // Both off again at the end.
  TextsDrawn.clear();
  ProcessProc();
  DrawProc();
  EXPECT_FALSE(Drawn("5 115 Ускорение= "));
  EXPECT_FALSE(Drawn("5 200 Поршень "));
  FreeProc();

  EXPECT_TRUE(debugSeen) << "F1's debug block";
  EXPECT_TRUE(infoSeen) << "F9's information lines";
  EXPECT_EQ(missing, std::vector<std::string>{}) << "page overlays not drawn";
}

INSTANTIATE_TEST_SUITE_P(Runs, RealTimeOverlays, ::testing::ValuesIn(OverlayRuns),
                         [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
}  // namespace run_test
