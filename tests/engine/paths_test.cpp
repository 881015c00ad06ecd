/*
 * Checks how paths written the Windows way are turned into files under a data root, and which ones
 * are refused. A fixture builds a throwaway tree, with links that stay inside it and links that
 * lead out, and makes it the data root before each test that resolves paths. The check of single
 * path components needs no tree and runs without the fixture.
 */
#include "engine/paths.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

class DataRootFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's folders.
    Root = fs::temp_directory_path() / ("cabsim_paths_" + std::to_string(getpid()));
    // Clears what an interrupted run may have left; making a link throws if its name is already
    // taken.
    fs::remove_all(Root);
    fs::create_directories(Root / "data" / "loc");
    fs::create_directories(Root / "routes" / "Маршрут");
    std::ofstream(Root / "data" / "loc" / "kran.jpg") << "x";
    std::ofstream(Root / "routes" / "Маршрут" / "route1.trk") << "x";
    fs::create_directories(Root.parent_path() / ("cabsim_outside_" + std::to_string(getpid())));
    fs::create_directory_symlink(Root.parent_path() / ("cabsim_outside_" + std::to_string(getpid())),
                                 Root / "escape");
    // Links deeper down: one to a folder of the root, one out of it.
    fs::create_directory_symlink(Root / "routes", Root / "data" / "inside");
    fs::create_directory_symlink(Root.parent_path() / ("cabsim_outside_" + std::to_string(getpid())),
                                 Root / "data" / "loc" / "out");
    SetDataRoot(Root);
  }
  void TearDown() override {
    // The data root outlives the test, so it is put back before the tree goes. Removing the tree
    // deletes the links but not what they point to, so the outside folder is removed by itself.
    SetDataRoot(".");
    fs::remove_all(Root);
    fs::remove_all(Root.parent_path() / ("cabsim_outside_" + std::to_string(getpid())));
  }
  fs::path Root;
};

TEST_F(DataRootFixture, WindowsPathsFindTheirFiles) {
  struct Case {
    const char* Path;
    const char* Expected;  // relative to the root
  };
  const std::vector<Case> cases = {
      {"Data\\loc\\kran.jpg", "data/loc/kran.jpg"},  // another case than on disk
      {"data\\\\LOC\\KRAN.JPG", "data/loc/kran.jpg"},  // doubled separator
      {"data/loc/kran.jpg", "data/loc/kran.jpg"},
      {"ROUTES\\маршрут\\Route1.trk", "routes/Маршрут/route1.trk"},  // Cyrillic case
      {"strips\\new.dat", "strips/new.dat"},                        // not there yet: kept as written
      {".\\data\\loc\\kran.jpg", "data/loc/kran.jpg"},
      {"data\\inside\\Маршрут\\route1.trk", "data/inside/Маршрут/route1.trk"},  // a link that stays
      {"DATA\\Inside\\маршрут\\ROUTE1.TRK", "data/inside/Маршрут/route1.trk"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Path);
    const auto p = ResolvePath(c.Path);
    // Stops the test here, since the next line reads the path.
    ASSERT_TRUE(p.has_value());
    // Compares by text without following links, so a path through data/inside must keep that name
    // and not turn into routes.
    EXPECT_EQ(p->lexically_relative(Root).generic_string(), c.Expected);
  }
}

TEST_F(DataRootFixture, PathsThatLeaveTheRootDoNotResolve) {
  // A missing file alone is no ground for refusal, as strips\new.dat above resolves; these fail
  // because they climb out, are absolute, name a drive, pass through a link that leaves the root,
  // or are empty.
  for (const char* path : {"..\\Settings.ini", "data\\..\\..\\etc\\passwd", "/etc/passwd",
                           "\\etc\\passwd", "C:\\Windows\\win.ini", "escape\\file", "data\\loc\\out\\file",
                           "DATA\\LOC\\OUT", ""}) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(ResolvePath(path).has_value());
  }
}

TEST(PlainComponent, OnlySingleNamesPass) {
  for (const char* ok : {"Kursk", "0042", "Маршрут 1", "s.txt"}) EXPECT_TRUE(IsPlainComponent(ok)) << ok;
  for (const char* bad : {"", ".", "..", "a\\b", "a/b", "C:", "/abs"})
    EXPECT_FALSE(IsPlainComponent(bad)) << bad;
}

}  // namespace
