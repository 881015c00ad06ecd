// The one rule for a cab file that does not load: absent, refused by the engine or over the
// handle cap, it is named once in the load errors, its slot is appended all the same and the load
// goes on.
#include "locos/common/load_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/load_errors.h"
#include "engine/paths.h"
#include "core/resources.h"
#include "tests/app/run_fixture.h"

namespace {

namespace fs = std::filesystem;

class LoadFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    run_test::ResetEverything();
    run_test::BindNoOpEngine();
    // The engine refuses every file whose name says so and loads the others as handle 7.
    LoadModel = [](const char* File, int32_t, int32_t) -> uint32_t {
      return std::string(File).find("refused") != std::string::npos ? 0 : 7;
    };
    LoadTextureFromFile = LoadModel;
    GetLoadFault = nullptr;  // an engine that gives no reason: the file's own state tells it
    std::string pattern = (fs::temp_directory_path() / "cabsim-files-XXXXXX").string();
    Root = mkdtemp(pattern.data());
    SetDataRoot(Root);
    for (const char* f : {"present.bmp", "refused.bmp", "present.dmd", "refused.dmd"}) {
      fs::create_directories(Root / "data" / "x");
      std::ofstream(Root / "data" / "x" / f) << "x";
    }
  }
  void TearDown() override {
    SetDataRoot(".");
    std::error_code ec;
    fs::remove_all(Root, ec);
    run_test::UnbindEngine();
    run_test::ResetEverything();
  }
  fs::path Root;
};

TEST_F(LoadFilesTest, OneErrorForAFileThatIsAbsentRefusedOrOverTheCap) {
  const struct {
    const char* File;
    uint32_t Handle;
    bool Error;
    uint32_t Kept;
  } cases[] = {
      {"data\\x\\present.bmp", 7, false, 7},
      {"data\\x\\absent.bmp", 7, true, 7},      // the engine hands back a handle even so
      {"data\\x\\refused.bmp", 0, false, 0},  // a 0 handle: the checked load named it already
      {"data\\x\\absent.bmp", 0, false, 0},
      {"data\\x\\present.bmp", 0x10000, true, 0},  // over the 16 bits the tables keep
      {"data\\x\\present.bmp", 0xFFFF, false, 0xFFFF},
      {"", 0, false, 0},                       // a record that takes the previous picture
  };
  for (const auto& c : cases) {
    ClearLoadErrors();
    EXPECT_EQ(CheckLoaded(c.File, c.Handle), c.Kept) << c.File << " " << c.Handle;
    const std::vector<std::string> expected =
        c.Error ? std::vector<std::string>{std::string("не найден файл ") + c.File} : std::vector<std::string>{};
    EXPECT_EQ(LoadErrorList(), expected) << c.File << " " << c.Handle;
  }
}

TEST_F(LoadFilesTest, CabModelsAndTexturesKeepTheirSlotsWhenTheyDoNotLoad) {
  LoadCheckedCabModel("data\\x\\present.dmd");
  LoadCheckedCabModel("data\\x\\absent.dmd");
  LoadCheckedCabModel("data\\x\\refused.dmd");
  LoadCheckedCabModel("data\\x\\present.dmd");
  LoadCheckedCabTexture("data\\x\\refused.bmp", -1);
  LoadCheckedCabTexture("data\\x\\present.bmp", -1);
  EXPECT_EQ(LoadErrorList(), (std::vector<std::string>{"не найден файл data\\x\\absent.dmd",
                                                        "не удалось загрузить модель data\\x\\refused.dmd",
                                                        "не удалось загрузить текстуру data\\x\\refused.bmp"}));
  ASSERT_EQ(Res.CabModels.Count(), 4);
  EXPECT_EQ(Res.CabModels[3], 0);
  EXPECT_EQ(Res.CabModels[4], 7);  // the later indexes hold
  ASSERT_EQ(Res.CabTextures.Count(), 2);
  EXPECT_EQ(Res.CabTextures[1], 0);
  EXPECT_EQ(Res.CabTextures[2], 7);
}

}  // namespace
