// The real cabsim program started against stand-in engine libraries: what it says and how it ends
// when the library is missing or unfit, and the order of its calls into a fit one.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

struct RunResult {
  int ExitCode = -1;
  std::string Out;
  std::string Err;
};

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// A folder holding a copy of cabsim (and, optionally, an engine library beside it), from which
// the program is started with another folder as its current directory.
class ProgramFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    Root = fs::temp_directory_path() /
           ("cabsim_binding_" + std::to_string(getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(Root);
    fs::create_directories(Root / "bin");
    fs::create_directories(Root / "work");
    fs::copy_file(CABSIM_PROGRAM, Root / "bin" / "cabsim");
    fs::create_directories(Root / "work" / "routes" / "r");
    for (const char* track : {"route1.trk", "route2.trk"}) std::ofstream(Root / "work" / "routes" / "r" / track);
    WriteSettings("ScreenWidth=1024\r\nScreenHeight=768\r\nScreenFrequency=60\r\n");
  }
  void TearDown() override { fs::remove_all(Root); }

  // Each test's settings after a built model and a route with its track files, without which the
  // program stops before it binds the engine.
  void WriteSettings(const std::string& text) {
    std::ofstream(Root / "work" / "Settings.ini", std::ios::binary) << "LocomotiveType=523\r\nRoutePath=r\r\n" << text;
  }
  void PlaceEngine(const char* library, const fs::path& folder) {
    fs::copy_file(library, folder / "Tessaroth.so", fs::copy_options::overwrite_existing);
  }

  // Runs bin/cabsim in work/ with no display, so a message box can never wait for a click.
  RunResult Run() {
    const fs::path out = Root / "stdout", err = Root / "stderr";
    const pid_t pid = fork();
    if (pid == 0) {
      if (chdir((Root / "work").c_str()) != 0) _exit(127);
      const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(o, 1);
      dup2(e, 2);
      unsetenv("DISPLAY");
      unsetenv("WAYLAND_DISPLAY");
      const std::string program = (Root / "bin" / "cabsim").string();
      execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadAll(out), ReadAll(err)};
  }

  fs::path Root;
};

TEST_F(ProgramFolder, UnfitLibrariesAreReportedAndTheProgramEndsNormally) {
  struct Case {
    std::string Library;  // empty: none at all; "garbage": a file that is no library
    const char* Message;
  };
  const std::vector<Case> cases = {
      {"", "Tessaroth DLL (\"Tessaroth.so\") not found!\n"},
      {"garbage", "Couldn't load Tessaroth DLL for unknown reason!\n"},
      {FAKE_ENGINE_NO_VERSION, "Corrupted Tessaroth DLL!\n"},
      {FAKE_ENGINE_VERSION1,
       "Application was compiled for Tessaroth version 1.1!\rPlease, upgrade your Tessaroth DLL.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Message);
    fs::remove(Root / "bin" / "Tessaroth.so");
    if (c.Library == "garbage")
      std::ofstream(Root / "bin" / "Tessaroth.so") << "not a library";
    else if (!c.Library.empty())
      PlaceEngine(c.Library.c_str(), Root / "bin");
    const RunResult r = Run();
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_EQ(r.Err, c.Message);
    EXPECT_EQ(r.Out, "");  // nothing of the engine ran
  }
}

TEST_F(ProgramFolder, LibraryInTheCurrentDirectoryIsNeverLoaded) {
  PlaceEngine(FAKE_ENGINE_RECORDING, Root / "work");
  const RunResult r = Run();
  EXPECT_EQ(r.ExitCode, 0);
  EXPECT_EQ(r.Err, "Tessaroth DLL (\"Tessaroth.so\") not found!\n");
  EXPECT_EQ(r.Out, "");
}

TEST_F(ProgramFolder, FitLibraryIsSetUpInOrderAndStarted) {
  PlaceEngine(FAKE_ENGINE_RECORDING, Root / "bin");
  const RunResult r = Run();
  EXPECT_EQ(r.ExitCode, 0);
  EXPECT_EQ(r.Err, "");
  EXPECT_EQ(r.Out,
            "SetViewAngle 57\n"
            "SetCutingPlanes 0.1 1500\n"
            "SetGameProcessInterval 25\n"
            "RegProcedure 0 set\n"
            "RegProcedure 1 set\n"
            "RegProcedure 2 set\n"
            "RegProcedure 3 set\n"
            "SetEngineInitParametrs 1024 768 16 60 0 0 0 1\n"
            "StartEngine\n");
}

TEST_F(ProgramFolder, ScreenModeComesFromTheSettings) {
  PlaceEngine(FAKE_ENGINE_RECORDING, Root / "bin");
  struct Case {
    const char* Settings;
    const char* Mode;
  };
  const std::vector<Case> cases = {
      {"FullScreen=1\r\nScreenWidth=800\r\nScreenHeight=600\r\nScreenFrequency=75\r\n",
       "SetEngineInitParametrs 800 600 16 75 1 0 0 1\n"},
      {"FullScreen=2\r\n", "SetEngineInitParametrs 0 0 16 0 0 0 0 1\n"},  // only 1 is full screen
      {"", "SetEngineInitParametrs 0 0 16 0 0 0 0 1\n"},                  // missing keys pass 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Settings);
    WriteSettings(c.Settings);
    const RunResult r = Run();
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_NE(r.Out.find(c.Mode), std::string::npos) << r.Out;
  }
}

TEST_F(ProgramFolder, MissingSettingsStopTheProgramBeforeTheEngine) {
  PlaceEngine(FAKE_ENGINE_RECORDING, Root / "bin");
  fs::remove(Root / "work" / "Settings.ini");
  const RunResult r = Run();
  // The same text goes into a message box, which without a display cannot open.
  EXPECT_EQ(r.ExitCode, 2);
  EXPECT_NE(r.Err.find("cabsim: Не удалось прочитать Settings.ini в текущей папке " + (Root / "work").string() + "\n"),
            std::string::npos)
      << r.Err;
  EXPECT_EQ(r.Out, "");
}

}  // namespace
