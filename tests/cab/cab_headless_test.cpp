// The cab's keys and mouse in whole runs on the headless engine: its loop, its key script and its
// console, with the test locomotive. The quit dialog's picture is 400 x 200, centred on the
// 1024 x 768 screen: left 312, top 284; "Да" is the lower-left quarter (312..512, 384..484), "Нет"
// the lower-right one (512..712).
#ifdef CABSIM_HEADLESS_ENGINE

#include <filesystem>

#include <gtest/gtest.h>

#include "cab/input.h"
#include "core/view_state.h"
#include "core/cab_controls.h"
#include "tests/app/headless_fixture.h"
#include "tests/core/test_locomotive.h"

namespace cab_test {
namespace {

using namespace test_loco;

class HeadlessCab : public run_test::HeadlessRun {
 protected:
  void SetUp() override {
    HeadlessRun::SetUp();
    InstallTestLocomotive();
    WriteWorld({30, 0.0, {}});
    WriteTestLocomotivePictures(Root);
  }

  // Runs the engine loop with the key script until quit or Limit ticks, with two cars and a
  // strip; returns the ticks run.
  int64_t RunEngine(const std::string& Script, int32_t Limit) {
    ReadRunSettings("WagonsAmount=2\r\nIsWriteStrip=1\r\n");  // the last line of a key wins
    return HeadlessRun::RunEngine(Script, Limit);
  }

  bool StripHasTrailer() {
    if (!std::filesystem::exists(Root / "strips")) return false;
    for (const auto& e : std::filesystem::directory_iterator(Root / "strips"))
      if (run_test::ReadBytes(e.path()).find(Utf8ToCp1251("Неисправности:")) != std::string::npos) return true;
    return false;
  }
};

TEST_F(HeadlessCab, QuitDialog) {
  struct TCase {
    const char* Name;
    const char* Script;
    int64_t Ticks;  // 60: the run went on to the limit
    int Dialog;
    int Page;
  };
  // The cursor rests in the middle of the screen, off every edge, until the script moves it.
  const TCase cases[] = {
      {"Esc, Enter", "1 mouse 512 300\n10 key Esc\n20 key Enter\n", 20, 2, 0},
      {"Esc, Да", "1 mouse 512 300\n10 key Esc\n20 mouse 412 434 left\n", 20, 2, 0},
      {"Esc, Нет", "1 mouse 512 300\n10 key Esc\n20 mouse 612 434 left\n21 mouse 612 434\n", 60, 0, 0},
      // The right click closes the dialog; the cab mouse also opens the plan with it.
      {"Esc, right click", "1 mouse 512 300\n10 key Esc\n20 mouse 512 300 right\n21 mouse 512 300\n", 60, 0, 1},
      {"Esc held: open, shut, open, shut", "1 mouse 512 300\n10-40 key Esc\n", 60, 0, 0},
      {"Enter alone", "1 mouse 512 300\n10 key Enter\n", 60, 0, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TearDown();
    SetUp();
    EXPECT_EQ(RunEngine(c.Script, 60), c.Ticks);
    EXPECT_EQ(CabControls.QuitDialogState, c.Dialog);
    EXPECT_EQ(CabControls.CurrentPage, c.Page);
    // Every run ends through the normal exit: the strip's trailer and errors.log.
    EXPECT_TRUE(StripHasTrailer());
    EXPECT_TRUE(std::filesystem::exists(Root / "errors.log"));
  }
}

TEST_F(HeadlessCab, FunctionKeysAndTabOnTheEngine) {
  EXPECT_EQ(RunEngine("1 mouse 512 300\n5 key F1\n30 key F9\n50 key Tab\n", 60), 60);
  EXPECT_EQ(View.DebugMode, 1);
  EXPECT_EQ(View.InfoMode, 1);
  EXPECT_EQ(Strip.StripDistanceOffset, 500);
}

}  // namespace
}  // namespace cab_test

#endif
