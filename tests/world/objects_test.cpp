/*
 * Writes small route and traffic files under a temporary data root, runs the loading and placing
 * functions on them, and compares the World tables and the exact, ordered list of load errors. The
 * fixture swaps the engine's two load pointers for fakes that number files by name, so a test can
 * ask through HandleOf which file a model or texture came from. World, Train, Gear, the error list
 * and the fakes' containers are globals, so the fixture resets them around each test.
 */
#include "world/objects.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/load_errors.h"
#include "base/settings.h"
#include "base/tessaroth_header.h"
#include "engine/paths.h"
#include "core/train_state.h"
#include "tests/world/temp_data_root.h"
#include "core/gear_tables.h"
#include "world/track.h"
#include "core/world_state.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// The engine stand-in: one handle per file, 0 for a file that is not there, as the engine does; it
// finds the name it is given under the data root by the same rules.
std::map<std::string, uint32_t> Handles;
// Holds the names handed to the fake engine, in call order, so a test can tell a name refused
// before the call from one the engine failed to find.
std::vector<std::string> EnginePaths;

// Handles are keyed by the bare file name, without its folder: two files of the same name in
// different folders would share one, so the tests' files need distinct names.
uint32_t FakeLoad(const char* FileName) {
  EnginePaths.emplace_back(FileName);
  const std::optional<std::filesystem::path> file = ResolvePath(FileName);
  // A file the real engine would refuse (not OBJ, a damaged picture) is there but gives 0.
  if (!file || !std::filesystem::exists(*file) || file->filename().string().starts_with("broken")) return 0;
  // The size is read before the insertion, so the first file gets 1, the second 2, and 0 stays
  // free to mean failure. A file loaded again keeps its first number.
  auto [it, added] = Handles.try_emplace(file->filename().string(), Handles.size() + 1);
  return it->second;
}
// Models and textures draw on one number sequence, so a model stored where a texture belongs shows
// up as a wrong handle.
uint32_t FakeLoadModel(const char* FileName, int32_t, int32_t) { return FakeLoad(FileName); }
uint32_t FakeLoadTexture(const char* FileName, int32_t, int32_t) { return FakeLoad(FileName); }

// Gives -1, not 0, for a file that was not loaded, so comparing it with a field left at 0 fails
// instead of matching by accident.
int32_t HandleOf(const std::string& Name) {
  auto it = Handles.find(Name);
  return it == Handles.end() ? -1 : static_cast<int32_t>(it->second);
}

class ObjectsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetWorldState();
    ResetTrainState();
    ClearLoadErrors();
    Handles.clear();
    EnginePaths.clear();
    LoadModel = &FakeLoadModel;
    LoadTextureFromFile = &FakeLoadTexture;
  }
  void TearDown() override {
    LoadModel = nullptr;
    LoadTextureFromFile = nullptr;
    ResetGearTables();
  }
  // One byte is enough content, because the fake engine looks only at a file's name and whether it
  // exists.
  void Touch(std::initializer_list<const char*> Files) {
    for (const char* f : Files) Root.WriteBytes(f, "x");
  }
  TempDataRoot Root;
};

TEST_F(ObjectsTest, KindsAndPlacedObjectsResolveByName) {
  // The comment and the blank line make no kind, so this file gives three: cup_wagon is 1,
  // plac_wagon 2 and lost 3. The kinds of objects.ref follow from 4.
  Root.WriteText("data/traffic/traffic.ref",
                 "; vehicles of other trains\r\n"
                 "cup_wagon\tcup.dmd\tcup.bmp\tcup_night.bmp\r\n"
                 "\r\n"
                 "plac_wagon\tplac.dmd\tplac.bmp\r\n"
                 "lost\tmissing.dmd\tplac.bmp\r\n");
  Touch({"data/traffic/cup.dmd", "data/traffic/cup.bmp", "data/traffic/cup_night.bmp",
         "data/traffic/plac.dmd", "data/traffic/plac.bmp"});
  Root.WriteText("routes/r/objects.ref",
                 "tree\tmodels\\tree.dmd\ttextures\\tree.bmp\r\n"
                 "twin\tnone.dmd\ttwin1.bmp\ttwin1_night.bmp\r\n"
                 "twin\ttwin2.dmd\ttwin2.bmp\ttwin2_night.bmp\r\n"
                 "bare\tbare.dmd\tbare.bmp\r\n"
                 "bare\tbare.dmd\tbare.bmp\tbare_night.bmp\r\n"
                 "abcdefghijklmnopqrstuvwxyz\tlong.dmd\tlong.bmp\r\n"
                 "пост\tpost.dmd\tpost.bmp\r\n"
                 "empty\t\t\r\n");
  Touch({"routes/r/models/tree.dmd", "routes/r/textures/tree.bmp", "routes/r/twin1.bmp",
         "routes/r/twin1_night.bmp", "routes/r/twin2.dmd", "routes/r/twin2.bmp",
         "routes/r/twin2_night.bmp", "routes/r/bare.dmd", "routes/r/bare.bmp",
         "routes/r/bare_night.bmp", "routes/r/long.dmd", "routes/r/long.bmp", "routes/r/post.dmd",
         "routes/r/post.bmp"});
  // An object takes two lines, its fields and then its tag, and a blank second line means an empty
  // tag. Commas and semicolons both separate fields. The last object has no tag line at all and is
  // still placed.
  Root.WriteText("routes/r/route1.map",
                 "tree,1,2,3,0,0,90,\r\nkm\r\n"
                 "twin;4;5;6;1.5;2;3;ignored\r\n1234567\r\n"
                 "bare,0,0,0,0,0,0,\r\n\r\n"
                 "abcdefghijklmnopqrstuvwxyz,7,8,9,0,0,0,\r\n\r\n"
                 "ghost,1,1,1,0,0,0,\r\nx\r\n"
                 "ghost,2,2,2,0,0,0,\r\ny\r\n"
                 "пост,0,0,0,0,0,0,\r\nПК5\r\n"
                 "cup_wagon,0,0,0,0,0,0,\r\n");

  LoadTrafficRef("data\\traffic\\");
  // Loads objects.ref as well, which is why the test does not call LoadObjectsRef and still finds
  // its kinds.
  LoadRouteMap("routes\\r");

  // A kind with an empty name field for its files reports the bare folder. The two ghosts give one
  // error between them.
  EXPECT_THAT(LoadErrorList(), ElementsAre("не найдена модель траффика data\\traffic\\missing.dmd",
                                           "не найдена модель routes\\r\\none.dmd",
                                           "не найдена модель routes\\r\\",
                                           "не найдена текстура routes\\r\\",
                                           "не найдена модель abcdefghijklmnopqrst",
                                           "не найдена модель ghost"));
  // Three traffic kinds and eight from objects.ref; repeated names and kinds whose files are
  // missing keep their own entries.
  ASSERT_EQ(World.ObjectTypes.Count(), 11);
  EXPECT_EQ(World.ObjectTypes[1].NightTexture, HandleOf("cup_night.bmp"));
  EXPECT_EQ(World.ObjectTypes[2].NightTexture, 0);  // three fields: no night texture

  const std::vector<TWorldObject>& o = World.WorldObjects;
  ASSERT_EQ(o.size(), 8u);
  EXPECT_EQ(o[0].Name, "tree");
  EXPECT_EQ(o[0].Model, HandleOf("tree.dmd"));
  EXPECT_EQ(o[0].Texture, HandleOf("tree.bmp"));
  EXPECT_EQ(o[0].RotZ, 90.0f);
  EXPECT_EQ(o[0].Tag, "km");
  // The first twin has no model: the second's model, but the first's texture and night texture.
  EXPECT_EQ(o[1].Model, HandleOf("twin2.dmd"));
  EXPECT_EQ(o[1].Texture, HandleOf("twin1.bmp"));
  EXPECT_EQ(o[1].NightTexture, HandleOf("twin1_night.bmp"));
  EXPECT_EQ(o[1].RotX, 1.5f);
  // Tags are cut to five characters: "1234567" becomes "12345".
  EXPECT_EQ(o[1].Tag, "12345");
  EXPECT_EQ(o[2].NightTexture, 0);  // decided by the first "bare", which has none
  EXPECT_EQ(o[2].Tag, "");
  // The placed name is cut to 20 characters, a to t, and no longer matches its kind's 26-letter
  // name. So the model is 0 although long.dmd exists.
  EXPECT_EQ(o[3].Name, "abcdefghijklmnopqrst");
  EXPECT_EQ(o[3].Model, 0);
  EXPECT_EQ(o[6].Model, HandleOf("post.dmd"));
  EXPECT_EQ(o[6].Tag, "ПК5");
  EXPECT_EQ(o[7].Model, HandleOf("cup.dmd"));  // the traffic kinds serve placed objects too
}

TEST_F(ObjectsTest, NamesThatLeaveTheirFolderAreRefused) {
  Root.WriteText("routes/r/objects.ref",
                 "evil\t..\\..\\..\\etc\\passwd\t/etc/passwd\tC:\\night.bmp\r\n"
                 "up\tmodels\\..\\..\\x.dmd\tok.bmp\r\n");
  // routes/x.dmd is where models\..\..\x.dmd leads from routes/r. As it exists, the error for it
  // comes from the refusal and not from a missing file.
  Touch({"routes/r/ok.bmp", "routes/x.dmd"});
  LoadObjectsRef("routes\\r");
  EXPECT_THAT(LoadErrorList(),
              ElementsAre("не найдена модель routes\\r\\..\\..\\..\\etc\\passwd",
                          "не найдена текстура routes\\r\\/etc/passwd",
                          "не найдена текстура routes\\r\\C:\\night.bmp",
                          "не найдена модель routes\\r\\models\\..\\..\\x.dmd"));
  for (const std::string& path : EnginePaths) EXPECT_THAT(path, Not(HasSubstr("..")));
  EXPECT_EQ(World.ObjectTypes[1].Model, 0);
  // A refused model does not stop the same kind's texture from loading.
  EXPECT_EQ(World.ObjectTypes[2].Texture, HandleOf("ok.bmp"));
}

TEST_F(ObjectsTest, BrokenMapLinesAndMissingFilesAreLoadErrors) {
  Root.WriteText("routes/r/route1.map",
                 "tree,1,x,3,0,0,0,\r\ntag\r\n"
                 "tree,1,2\r\ntag\r\n"
                 "tree,1,2,3,0,0,0,\r\nok\r\n");
  LoadRouteMap("routes\\r");
  EXPECT_THAT(LoadErrorList(), ElementsAre("routes\\r\\route1.map, строка 1: неверное поле 3",
                                           "routes\\r\\route1.map, строка 3: мало полей",
                                           "не найден файл routes\\r\\objects.ref",
                                           "не найдена модель tree"));
  ASSERT_EQ(World.WorldObjects.size(), 1u);
  // A rejected object line still uses up its tag line; otherwise "tag" would be read as an object
  // and the pairs would slip.
  EXPECT_EQ(World.WorldObjects[0].Tag, "ok");

  ClearLoadErrors();
  LoadTrafficRef("data\\traffic\\");
  EXPECT_THAT(LoadErrorList(), ElementsAre("не найден файл data\\traffic\\traffic.ref"));
}

// A coordinate beyond single precision would become an infinity; a file that is there but that
// the engine refuses names itself, apart from a file that is missing.
TEST_F(ObjectsTest, OverlargeNumbersAndRefusedFilesAreLoadErrors) {
  // Single precision ends near 3.4028e38, so 1e39 is rejected and 3.4e38 is kept. An infinity
  // written out as -inf is rejected too.
  Root.WriteText("routes/r/route1.map",
                 "tree,1,2,1e39,0,0,0,\r\ntag\r\n"
                 "tree,1,2,3,0,-inf,0,\r\ntag\r\n"
                 "tree,1,2,3.4e38,0,0,0,\r\nok\r\n");
  Root.WriteText("routes/r/objects.ref", "tree\tbroken.dmd\tbroken.bmp\tbroken_night.bmp\r\n");
  Touch({"routes/r/broken.dmd", "routes/r/broken.bmp", "routes/r/broken_night.bmp"});
  LoadRouteMap("routes\\r");
  // Each refused file has its own error, and the placed tree adds one more because its only kind
  // has no model.
  EXPECT_THAT(LoadErrorList(), ElementsAre("routes\\r\\route1.map, строка 1: неверное поле 4",
                                           "routes\\r\\route1.map, строка 3: неверное поле 6",
                                           "не удалось загрузить модель routes\\r\\broken.dmd",
                                           "не удалось загрузить текстуру routes\\r\\broken.bmp",
                                           "не удалось загрузить текстуру routes\\r\\broken_night.bmp",
                                           "не найдена модель tree"));
  ASSERT_EQ(World.WorldObjects.size(), 1u);
  EXPECT_FLOAT_EQ(World.WorldObjects[0].Z, 3.4e38f);
}

TEST_F(ObjectsTest, AMissingKindIsReportedOnce) {
  for (int frame = 0; frame < 3; ++frame) EXPECT_EQ(KindModel("kamaz"), 0);
  // An empty name gives 0 without adding an error.
  EXPECT_EQ(KindModel(""), 0);
  EXPECT_THAT(LoadErrorList(), ElementsAre("не найдена модель kamaz"));
}

// Segment 1 runs along +X from (0,0) to (100,0), and segment 2 turns along +Y to (100,100). Route
// 2 is the same shape moved 5 in Y, so taking the wrong track would show in the coordinates.
TEST_F(ObjectsTest, ObjectsArePlacedAlongTheTrainsTrack) {
  Root.WriteText("routes/r/route1.trk",
                 "0,0,0,100,0,0,-1,2,0,3,\r\n100,0,0,100,100,0,1,-2,0,3,\r\n");
  Root.WriteText("routes/r/route2.trk",
                 "0,5,0,100,5,0,-1,2,0,3,\r\n100,5,0,100,105,0,1,-2,0,3,\r\n");
  LoadTracks("routes\\r");
  Cfg.Route = 1;
  Train.TrackPos = 1;
  // Distances ahead are counted from this X: 50 + 30 gives 80 on segment 1, while 50 + 60 gives
  // 110, which is 10 into segment 2. There the right-hand side is +X, so a Side of 2 gives X 102.
  Gear.Sections.Append(TSection{})->X = 50;

  struct Case {
    const char* Name;
    double Ahead, Side;
    double X, Y, RotZ, PlacedX, PlacedY;
    int32_t PlacedSegment;
  };
  const Case cases[] = {
      {"on the track", 30, 0, 80, 0, 90, 80, 0, 1},
      {"to the right of +X is -Y", 30, 2, 80, -2, 90, 80, 0, 1},
      {"on the next segment, with its heading", 60, 2, 102, 10, 0, 100, 10, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    AddStaticObject("kamaz", c.Ahead, c.Side);
    // Taken afresh on each pass, since adding to the vector may move its elements and leave an
    // older reference dangling.
    const TWorldObject& o = World.WorldObjects.back();
    EXPECT_EQ(o.Name, "kamaz");
    EXPECT_NEAR(o.X, c.X, 1e-4);
    EXPECT_NEAR(o.Y, c.Y, 1e-4);
    EXPECT_NEAR(o.RotZ, c.RotZ, 1e-4);
    EXPECT_EQ(o.RotX, 0.0f);
    EXPECT_EQ(World.LastPlacedSegment, c.PlacedSegment);
    // The last placed point stays on the track: the sideways offset moves the object but not this
    // point.
    EXPECT_NEAR(World.LastPlacedX, c.PlacedX, 1e-4);
    EXPECT_NEAR(World.LastPlacedY, c.PlacedY, 1e-4);
  }

  // Placed by segment number instead of distance from the train. A negative offset goes left of
  // the heading, so on segment 2 the X is 100 - 3 = 97.
  AddTracksideObject("board", 2, -3);
  const TWorldObject& board = World.WorldObjects.back();
  EXPECT_NEAR(board.X, 97, 1e-4);
  EXPECT_NEAR(board.Y, 1, 1e-4);
  EXPECT_NEAR(board.RotZ, 0, 1e-4);
  EXPECT_EQ(World.LastPlacedSegment, 2);

  const size_t placed = World.WorldObjects.size();
  AddTracksideObject("board", 9, 0);
  EXPECT_EQ(World.WorldObjects.size(), placed);
  // An unknown segment adds no object, only this error. The list holds nothing else, so placing
  // kamaz and board without any kinds loaded reports no missing model.
  EXPECT_THAT(LoadErrorList(), ElementsAre("нет отрезка 9 для board"));
}

}  // namespace
