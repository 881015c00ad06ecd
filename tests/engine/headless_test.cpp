// The headless engine: the loop's order of procedures, the tick limit, scripted input, the console
// and the draw log, seen through the binding cabsim uses.
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "tests/engine/engine_fixture.h"

namespace {

// The order of procedure calls, shared by the recorders below. It only grows while the engine
// runs, so a test that starts the engine more than once clears it before each start.
std::vector<std::string> Calls;

void RecordInit() { Calls.push_back("init"); }
void RecordProcess() { Calls.push_back("process"); }
void RecordDraw() { Calls.push_back("draw"); }
void RecordFree() { Calls.push_back("free"); }

// The library is bound once for the whole program, so what one test sets in it is still set for
// the next. SetUp therefore clears the script, the recording, the frame interval and the four
// procedures. The tick limit is not reset: each test that starts the engine here sets its own
// first.
class HeadlessEngine : public ScratchFolder {
 protected:
  void SetUp() override {
    ScratchFolder::SetUp();
    BindEngineOnce(HEADLESS_ENGINE);
    SetTickLimit = EngineExtra<void (*)(int32_t)>("HeadlessSetTickLimit");
    SetDrawEvery = EngineExtra<void (*)(int32_t)>("HeadlessSetDrawEvery");
    LoadScript = EngineExtra<int32_t (*)(const char*)>("HeadlessLoadScript");
    ClearScript = EngineExtra<void (*)()>("HeadlessClearScript");
    RecordDraws = EngineExtra<void (*)(int32_t)>("HeadlessRecordDraws");
    DrawLog = EngineExtra<const char* (*)()>("HeadlessDrawLog");
    TicksRun = EngineExtra<int64_t (*)()>("HeadlessTicksRun");
    // dlsym gives null for a name the library lacks. A fatal failure in SetUp keeps the test body
    // from running, so no test calls through a null pointer.
    ASSERT_TRUE(SetTickLimit && SetDrawEvery && LoadScript && ClearScript && RecordDraws && DrawLog && TicksRun);
    ClearScript();
    RecordDraws(0);
    SetDrawEvery(1);
    Calls.clear();
    // Slot 0 is drawing, 1 the tick, 2 the start and 3 the end. Tests replace single slots after
    // this and keep the recorders in the others.
    RegProcedure(0, RecordDraw);
    RegProcedure(1, RecordProcess);
    RegProcedure(2, RecordInit);
    RegProcedure(3, RecordFree);
    SetEngineInitParametrs(800, 600, 16, 60, 0, 0, 0, 1);
  }
  // LoadScript returns 1 for a script it takes and 0 for one it refuses.
  void UseScript(const std::string& text) {
    Write("keys.txt", text);
    ASSERT_EQ(LoadScript((Root / "keys.txt").c_str()), 1);
  }

  void (*SetTickLimit)(int32_t) = nullptr;
  void (*SetDrawEvery)(int32_t) = nullptr;
  int32_t (*LoadScript)(const char*) = nullptr;
  void (*ClearScript)() = nullptr;
  void (*RecordDraws)(int32_t) = nullptr;
  const char* (*DrawLog)() = nullptr;
  int64_t (*TicksRun)() = nullptr;
};

TEST_F(HeadlessEngine, RunsInitThenTicksAndFramesThenFree) {
  struct Case {
    int32_t Ticks, DrawEvery;
    std::vector<std::string> Expected;
  };
  // A frame follows each tick whose number divides by DrawEvery: with 5 ticks and 2, frames come
  // after ticks 2 and 4, and tick 5 ends the run without one. An interval of 0 draws nothing.
  const std::vector<Case> cases = {
      {3, 1, {"init", "process", "draw", "process", "draw", "process", "draw", "free"}},
      {5, 2, {"init", "process", "process", "draw", "process", "process", "draw", "process", "free"}},
      {2, 0, {"init", "process", "process", "free"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Ticks << " ticks, a frame every " << c.DrawEvery);
    Calls.clear();
    SetTickLimit(c.Ticks);
    SetDrawEvery(c.DrawEvery);
    StartEngine();
    EXPECT_EQ(Calls, c.Expected);
    // The count is of the last run alone: the second case expects 5, not 3 + 5.
    EXPECT_EQ(TicksRun(), c.Ticks);
  }
}

// Compared with the number of "process" entries in Calls, so it means a tick of the current run
// only if Calls was cleared before the start.
int QuitAtTick = 0;
void ProcessThenQuit() {
  Calls.push_back("process");
  if (static_cast<int>(std::count(Calls.begin(), Calls.end(), "process")) == QuitAtTick) QuitEngine();
}

TEST_F(HeadlessEngine, QuitEngineEndsTheLoopAfterTheProcedureAndRunsFree) {
  RegProcedure(1, ProcessThenQuit);
  QuitAtTick = 2;
  SetTickLimit(100);
  StartEngine();
  // Frames are due after every tick, yet the second "process" has no "draw" after it: quitting
  // skips that tick's frame but still runs free. The limit of 100 only stops a run whose quit
  // fails.
  EXPECT_EQ(Calls, (std::vector<std::string>{"init", "process", "draw", "process", "free"}));
  // The engine starts again after a quit.
  Calls.clear();
  QuitAtTick = 1;
  StartEngine();
  EXPECT_EQ(Calls, (std::vector<std::string>{"init", "process", "free"}));
}

// Fonts loaded by init measure in every start: the engine releases FreeType and fontconfig when it
// shuts down, and sets them up again for the next start; the old handles measure nothing.
struct TFontsSeen {
  uint32_t File = 0, Family = 0;
  int32_t FileWidth = 0, FamilyWidth = 0;
};
TFontsSeen FontsSeen;
void LoadFontsAndMeasure() {
  // The test writes this file as Data/font.dft, so loading it also needs the engine to take a
  // backslash as a folder separator.
  FontsSeen.File = LoadFontFromFile("Data\\font.dft");
  FontsSeen.Family = CreateFont3D("DejaVu Sans");
  FontsSeen.FileWidth = GetTextWidth(FontsSeen.File, "Скорость", 1.0);
  FontsSeen.FamilyWidth = GetTextWidth(FontsSeen.Family, "Скорость", 1.0);
}

TEST_F(HeadlessEngine, FontsAreReleasedAtShutdownAndLoadAgainInTheNextStart) {
  std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
  ASSERT_TRUE(in) << "fonts-dejavu-core is needed";
  Write("Data/font.dft", std::string(std::istreambuf_iterator<char>(in), {}));
  RegProcedure(2, LoadFontsAndMeasure);
  SetTickLimit(1);
  std::vector<TFontsSeen> starts;
  for (int start = 0; start < 2; ++start) {
    // Cleared so that handles and widths left from the first start cannot pass for those of the
    // second.
    FontsSeen = {};
    StartEngine();
    starts.push_back(FontsSeen);
    // StartEngine has returned, so the engine is shut down and the handle must measure 0 although
    // init measured text with it.
    EXPECT_EQ(GetTextWidth(FontsSeen.File, "Скорость", 1.0), 0) << "start " << start;
    EXPECT_EQ(GetTextWidth(FontsSeen.Family, "Скорость", 1.0), 0) << "start " << start;
  }
  for (const TFontsSeen& seen : starts) {
    EXPECT_NE(seen.File, 0u);
    EXPECT_NE(seen.Family, 0u);
    EXPECT_GT(seen.FileWidth, 40);
    EXPECT_GT(seen.FamilyWidth, 40);
  }
  // The exact width depends on the installed font, so the starts are compared with each other; the
  // bound of 40 above only rules out an empty or token measurement.
  EXPECT_EQ(starts[1].FileWidth, starts[0].FileWidth);
  EXPECT_EQ(starts[1].FamilyWidth, starts[0].FamilyWidth);
}

std::vector<std::string> InputSeen;
// Writes one line per tick: the keys held, a blank, the pointer, then the buttons and "moved". A
// comes first because the burst test counts its ticks by the first character; the blank is always
// written, so that character exists. The pointer starts at -1 so that a position never filled in
// would show.
void RecordInput() {
  int32_t x = -1, y = -1;
  GetMousePos(&x, &y);
  InputSeen.push_back(std::string(IsKeyPressed('A') ? "A" : "") + (IsKeyPressed(0x10) ? "Shift" : "") +
                      (IsKeyPressed(0xBA) ? ";" : "") + (IsKeyPressed(0x65) ? "Num5" : "") + " " +
                      std::to_string(x) + "," + std::to_string(y) +
                      (IsLeftMouseButtonPressed() ? " L" : "") + (IsRightMouseButtonPressed() ? " R" : "") +
                      (IsMouseMoveing() ? " moved" : ""));
}

TEST_F(HeadlessEngine, ScriptedInputIsSeenInItsTicks) {
  // Ticks count from 1 and ranges include both ends. The mixed line ends, the remark and the empty
  // line are part of the test.
  UseScript(
      "# keys and mouse by tick\r\n"
      "2-3 key A Shift\r\n"
      "3 key 0xBA\n"
      "\n"
      "4 key num5\n"
      "3-4 mouse 10 20 left\n"
      "4 mouse 10 20 right\n");
  RegProcedure(1, RecordInput);
  InputSeen.clear();
  SetTickLimit(5);
  StartEngine();
  // "moved" shows in tick 3 alone, since tick 4 names the same point. In tick 5 the buttons are
  // up, but the pointer stays at 10,20.
  EXPECT_EQ(InputSeen, (std::vector<std::string>{
                           " 0,0",
                           "AShift 0,0",
                           "AShift; 10,20 L moved",
                           "Num5 10,20 L R",
                           " 10,20",
                       }));
}

// On the wall clock at a low frame rate the ticks run in bursts, several after each frame's pump;
// every tick is still shown its own input, as a lockstep run shows it: the entries in ticks at their
// ticks (presses shorter than a burst, clicks written out of order), the keys in seconds at the
// ticks their times cover (a 0.6 s hold 24 ticks, a tap shorter than a tick one).
TEST_F(HeadlessEngine, EachTickOfABurstOnTheWallClockSeesItsOwnInput) {
  const auto setWallClock = EngineExtra<void (*)(int32_t)>("HeadlessSetWallClock");
  const auto setFps = EngineExtra<void (*)(int32_t)>("HeadlessSetFps");
  ASSERT_TRUE(setWallClock && setFps);
  const struct {
    const char* Script;
    // In the last script the press at 0.40s lies inside the one from 0.26s to 0.86s, so it adds no
    // ticks to the 24. The 0 of the second script also shows that loading a script drops the one
    // before.
    int HeldA;  // ticks that see A
  } cases[] = {
      {"7 key A\n8-10 key Shift\n7-12 key 0xBA\n", 1},
      {"7-8 mouse 300 400 left\n9 mouse 10 20 right\n2-3 mouse 10 20\n", 0},
      {"0.26s-0.86s key A\n0.301s-0.302s key Shift\n0.51s-0.52s key num5\n0.40s-0.45s key A\n", 24},
  };
  RegProcedure(1, RecordInput);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Script);
    UseScript(c.Script);
    std::vector<std::vector<std::string>> runs;
    // The lockstep run comes first and is the reference for the wall clock run.
    for (int wall : {0, 1}) {
      setWallClock(wall);
      // The ticks come 40 a second (0.6 s is 24 ticks), so 15 frames a second leave two or three
      // ticks to each frame. The 40 ticks of a run cover one second, past the last key time of
      // 0.86 s.
      setFps(15);
      InputSeen.clear();
      SetTickLimit(40);
      StartEngine();
      runs.push_back(InputSeen);
    }
    // SetUp does not reset these two, so they are put back here for the tests that follow.
    setWallClock(0);
    setFps(60);
    ASSERT_EQ(runs[0].size(), 40u);
    EXPECT_EQ(runs[1], runs[0]);
    EXPECT_EQ(std::count_if(runs[0].begin(), runs[0].end(), [](const std::string& s) { return s[0] == 'A'; }),
              c.HeldA);
  }
}

TEST_F(HeadlessEngine, MalformedScriptsAreRefused) {
  // Each line has one fault, among them a range running backwards, tick 0, a key code beyond one
  // byte, a missing coordinate and a mouse entry timed in seconds, which only keys may have.
  for (const char* text : {"1 press A\n", "3-1 key A\n", "0 key A\n", "1 key NoSuchKey\n", "1 key 256\n",
                           "1 mouse 10\n", "1 mouse 1 2 middle\n", "x key A\n", "1 key\n", "1s mouse 1 2\n", "2s-1s key A\n"}) {
    SCOPED_TRACE(text);
    Write("bad.txt", text);
    EXPECT_EQ(LoadScript((Root / "bad.txt").c_str()), 0);
  }
  EXPECT_EQ(LoadScript((Root / "missing.txt").c_str()), 0);
}

int32_t Speed = 0, Hour = 0;
std::vector<std::pair<int32_t, int32_t>> ValuesSeen;
// The console runs before the values are noted, so a line given for tick 2 already shows in the
// second pair.
void ProcessWithConsole() {
  ProcessConsole();
  ValuesSeen.emplace_back(Speed, Hour);
}
void InitConsole() {
  CreateConsole(0, 0.5, 0);
  RegisterCommandProcedure("quit", QuitEngine);
  // The upper bound comes before the lower, and both are allowed: -2000 is taken in tick 6. The
  // console writes through the pointer, so the variable has to outlive the run.
  RegisterCommandValue("speed", &Speed, 2000, -2000);
  RegisterCommandValue("hour", &Hour, 24, 1);
}

TEST_F(HeadlessEngine, ConsoleLinesSetValuesInRangeAndRunCommands) {
  UseScript(
      "2 console speed 100\n"
      "3 console speed 5000\n"      // out of range: refused
      "4 console HOUR   7  \n"      // names ignore case, blanks around are dropped
      "5 console hour seven\n"      // not a number: refused
      "6 console speed -2000\n"
      "7 console nosuch 1\n"
      "8 console quit\n");
  RegProcedure(1, ProcessWithConsole);
  RegProcedure(2, InitConsole);
  Speed = Hour = 0;
  ValuesSeen.clear();
  SetTickLimit(100);
  SetDrawEvery(0);
  StartEngine();
  // The quit in tick 8 ends the run long before the limit, but the procedure still finishes, which
  // is why there is an eighth pair.
  EXPECT_EQ(TicksRun(), 8);
  EXPECT_EQ(ValuesSeen, (std::vector<std::pair<int32_t, int32_t>>{
                            {0, 0}, {100, 0}, {100, 0}, {100, 7}, {100, 7}, {-2000, 7}, {-2000, 7}, {-2000, 7}}));
}

void DrawSomething() {
  BeginObj3D();
  Position3D(1, 2.5, -3);
  Color3D(0xFF00FF, 128, 0, 0);
  // No model is loaded in this test: the log holds the call and its arguments, whether or not the
  // handle names anything.
  DrawModel(7, 1, 0);
  EndObj3D();
  Begin2D();
  DrawText2D(0, 10, 20, "Скорость", 0xFFFFFF, 250, 0.75);
  DrawRectangle2D(0, 0, 800, 150, 0, 128, 1);
  End2D();
}

TEST_F(HeadlessEngine, DrawCallsAreLoggedPerFrameWhileRecording) {
  RegProcedure(0, DrawSomething);
  RecordDraws(1);
  SetTickLimit(2);
  SetDrawEvery(2);
  StartEngine();
  // Made a std::string so that the text is compared, not the pointers. With a frame every 2 ticks
  // and a limit of 2 there is one frame, at tick 2.
  EXPECT_EQ(std::string(DrawLog()),
            "frame 1 tick 2\n"
            "BeginObj3D\n"
            "Position3D 1 2.5 -3\n"
            "Color3D 0xFF00FF 128\n"
            "DrawModel 7 1 0\n"
            "EndObj3D\n"
            "Begin2D\n"
            "DrawText2D 0 10 20 0xFFFFFF 250 0.75 \"Скорость\"\n"
            "DrawRectangle2D 0 0 800 150 0x000000 128 1\n"
            "End2D\n");
  RecordDraws(0);
  StartEngine();
  EXPECT_EQ(std::string(DrawLog()), "");
}

// The simulation thread asks for keys while the engine thread publishes them.
std::atomic<bool> ReaderStop{false};
TEST_F(HeadlessEngine, InputCanBeQueriedFromAnotherThreadDuringARun) {
  UseScript("1-5000 key A\n1-5000 mouse 3 4\n");
  RegProcedure(0, nullptr);
  RegProcedure(1, nullptr);
  SetTickLimit(5000);
  ReaderStop = false;
  // A plain integer is enough: only the reader writes it, and it is read after the join.
  int32_t bad = 0;
  std::thread reader([&] {
    while (!ReaderStop) {
      int32_t x = 0, y = 0;
      GetMousePos(&x, &y);
      // The pointer is at 0,0 before the script moves it and at 3,4 after. A mixed pair such as
      // 3,0 would mean the position was read halfway through a change.
      if (!((x == 0 && y == 0) || (x == 3 && y == 4))) ++bad;
      (void)IsKeyPressed('A');
    }
  });
  StartEngine();
  // Set before the join, or the reader would loop forever and the join never return.
  ReaderStop = true;
  reader.join();
  EXPECT_EQ(bad, 0);
}

// The real program, started from its folder beside the headless library, runs to the tick limit
// set in its environment and ends normally.
TEST_F(HeadlessEngine, CabsimRunsOnTheHeadlessLibraryToATickLimit) {
  // A built model and a route with its track files: what the program needs to start at all.
  Write("Settings.ini", "LocomotiveType=523\r\nRoutePath=r\r\nScreenWidth=800\r\nScreenHeight=600\r\n");
  Write("routes/r/route1.trk", "");
  Write("routes/r/route2.trk", "");
  // The scratch folder is the current directory, so the program finds Settings.ini and leaves
  // draws.log there. The empty DISPLAY and SDL's dummy driver let it run without a screen.
  const std::string command = "TESSAROTH_TICKS=25 TESSAROTH_DRAW_EVERY=5 TESSAROTH_DRAW_LOG=draws.log "
                              "DISPLAY= SDL_VIDEODRIVER=dummy " HEADLESS_CABSIM " > out.txt 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0);
  std::ifstream log(Root / "draws.log");
  std::string line, frames;
  while (std::getline(log, line))
    if (line.rfind("frame ", 0) == 0) frames += line + ";";
  EXPECT_EQ(frames, "frame 1 tick 5;frame 2 tick 10;frame 3 tick 15;frame 4 tick 20;frame 5 tick 25;");
}

TEST(EngineLibraries, ExportEveryEntryPointAndVersionTwo) {
  for (const char* file : {HEADLESS_ENGINE, REAL_ENGINE}) {
    SCOPED_TRACE(file);
    // RTLD_NOW makes an unresolved symbol fail here and not at a later call; RTLD_LOCAL keeps the
    // names of the two libraries from resolving into each other.
    void* library = dlopen(file, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
#define TESSAROTH_CHECK_EXPORT(ret, name, params) EXPECT_NE(dlsym(library, #name), nullptr) << #name;
    // The list expands to one check per entry point, so a name added to it is checked in both
    // libraries with no change here.
    TESSAROTH_ENTRY_POINTS(TESSAROTH_CHECK_EXPORT)
#undef TESSAROTH_CHECK_EXPORT
    const auto version = reinterpret_cast<TDllVerProc>(dlsym(library, TESSAROTH_VERSION_EXPORT));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version(), 2);
    // Nothing of the library's insides is exported for a host to clash with.
    EXPECT_EQ(dlsym(library, "ResolvePath"), nullptr);
    dlclose(library);
  }
}

}  // namespace
