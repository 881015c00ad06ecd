// The sample page writer on a model of its own: what a new model's sample file passes (its load,
// its state reset, its element names) is all the writer needs for its pages and pictures.
#include "tools/sample/model_pages.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <unistd.h>
#include <vector>

#include "core/cab_tables.h"
#include "core/resources.h"
#include "tests/app/run_fixture.h"

namespace {

namespace fs = std::filesystem;

int Resets = 0;

// A plan with a cabinet whose lid opens page 2; on page 2 two two-position controls, the second
// named by the model's rows.
void TinyLoad() {
  AddWalkPage(0, 0, 0, 0, 0, "data\\tiny\\plan.bmp", "План");
  AddWalkPage(1, 100, 100, 300, 200, "data\\tiny\\panel.bmp", "Щит");
  AddMachine(1, 100, 210, 300, 300, 0, 0, 55, 0);
  // Both take the same pictures; the second AddSwitch may move the table, so no reference to the
  // first is held across it.
  const auto s0 = static_cast<uint16_t>(LoadTextureAuto("data\\tiny\\s0.bmp", 0, -1));
  const auto s1 = static_cast<uint16_t>(LoadTextureAuto("data\\tiny\\s1.bmp", 0, -1));
  for (const auto& [id, x] : {std::pair{7, 400}, std::pair{8, 600}}) {
    TSwitch& s = AddSwitch(id, 0, 0, 1, 2, static_cast<int16_t>(x), 300, 1.0f);
    s.Pictures[0] = s0;
    s.Pictures[1] = s1;
  }
}

const THoverRow Names[] = {{1, "Выпрямитель", "54 55"}, {2, "Рубильник", "8"}};

sample::TModelPages Tiny() {
  return {TinyLoad, [] { ++Resets; }, Names};
}

class ModelPages : public ::testing::Test {
 protected:
  void SetUp() override {
    run_test::ResetEverything();
    Resets = 0;
    ASSERT_TRUE(sample::LoadLabelFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
  }
  void TearDown() override { run_test::ResetEverything(); }
};

TEST_F(ModelPages, DrawsEachPageFromTheModelsOwnLoad) {
  const auto drawings = sample::ModelPageDrawings(Tiny());
  ASSERT_EQ(drawings.size(), 2u);
  EXPECT_EQ(drawings[0].first, "data\\tiny\\plan.bmp");
  EXPECT_EQ(drawings[0].second.Title, "План");
  // The plan: page 2's hot spot and the machine, named by the model's rows.
  ASSERT_EQ(drawings[0].second.Marks.size(), 2u);
  EXPECT_EQ(drawings[0].second.Marks[0].Label, "Щит");
  EXPECT_EQ(drawings[0].second.Marks[1].Label, "Выпрямитель");
  // Page 2: the control at its place, by its id, at its picture's natural size; the other by the
  // name the model's rows give it.
  ASSERT_EQ(drawings[1].second.Marks.size(), 2u);
  EXPECT_EQ(drawings[1].second.Marks[1].Label, "Рубильник");
  const sample::TPageMark& control = drawings[1].second.Marks[0];
  EXPECT_EQ(control.Label, "7");
  EXPECT_EQ(control.X1, 400);
  EXPECT_EQ(control.Y1, 300);
  EXPECT_EQ(control.X2, 464);
  EXPECT_EQ(control.Y2, 396);
  // The tables are left empty, the model's state reset, the engine as it was.
  EXPECT_EQ(Cab.WalkPages.Count(), 0);
  EXPECT_EQ(Resets, 1);
  EXPECT_EQ(LoadTextureFromFile, nullptr);
}

TEST_F(ModelPages, WritesThePagesAndEveryPictureTheRecordsShow) {
  const fs::path root = fs::temp_directory_path() / ("cabsim-model-pages-" + std::to_string(::getpid()));
  sample::WriteModelPages(root, Tiny());
  for (const char* file : {"plan.bmp", "panel.bmp", "s0.bmp", "s1.bmp"})
    EXPECT_TRUE(fs::is_regular_file(root / "Data/tiny" / file)) << file;
  EXPECT_EQ(Resets, 1);
  fs::remove_all(root);
}

}  // namespace
