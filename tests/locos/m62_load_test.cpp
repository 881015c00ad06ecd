// The M62's load: every record it registers, in order, with its fields; the cab files by LocNum;
// the random starts; the ready-to-run preset.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/paths.h"
#include "core/cab_controls.h"
#include "m62_fixture.h"

namespace m62_test {
namespace {

// Every cab file and picture the load opens, present as an empty file under a temporary data root
// for the life of the object (the sounds stay absent): the load then names only what the engine
// refuses. Made after LocNum is set.
class TM62Files {
 public:
  // The file names depend on LocNum, so they are built with the same M62CabFile as the load uses.
  // The data root is switched over last, when the files are in place.
  TM62Files() {
    std::string pattern = (std::filesystem::temp_directory_path() / "cabsim-m62-XXXXXX").string();
    // mkdtemp replaces the six X's inside the string it is given and returns a pointer to that
    // same buffer, so pattern must be writable and Root takes a copy.
    Root = mkdtemp(pattern.data());
    for (const char* f : M62CabModelFiles) Write(M62CabFile(f));
    for (const char* f : M62CabTextureFiles) Write(M62CabFile(f));
    for (const THandBrakeRow& h : M62HandBrakes) {
      Write(h.Released);
      Write(h.Applied);
    }
    for (const char* f : {M62BogiePicture, M62WheelsetKind.Picture, M62MachineRoomPicture}) Write(f);
    SetDataRoot(Root);
  }
  ~TM62Files() {
    // The root goes back to the working directory before the files disappear, so later tests do
    // not search a deleted directory. Removal reports through an error code because a destructor
    // should not throw.
    SetDataRoot(".");
    std::error_code ec;
    std::filesystem::remove_all(Root, ec);
  }

 private:
  // Data names use backslashes, which are no separators on a POSIX system, so the path is built
  // piece by piece. Empty pieces are skipped: with an empty LocNum, "data\m62\\pss.dmd" lands in
  // data/m62 as pss.dmd.
  void Write(const std::string& Name) const {
    std::filesystem::path file = Root;
    size_t start = 0;
    while (start <= Name.size()) {
      size_t end = Name.find('\\', start);
      // The last piece has no backslash after it. Ending it at the size makes the next start one
      // past the size, which ends the loop.
      if (end == std::string::npos) end = Name.size();
      if (end > start) file /= Name.substr(start, end - start);
      start = end + 1;
    }
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << "x";
  }
  std::filesystem::path Root;
};

// Tables count from 1 in order of registration, while the Ids have gaps. The index arrays lead
// from one to the other: volume Id 17 is the fourth record, so VolumeIndex[17] is 4.
TEST_F(M62Test, AirRecordsInOrderWithTheirFields) {
  Load();
  struct {
    int32_t Id;
    float Volume, Pressure;
  } volumes[] = {{1, 20, 5}, {2, 10, 5}, {8, 1800, 7}, {17, 40, 0}, {91, 40, 0}, {92, 40, 0}};
  ASSERT_EQ(Air.AirVolumes.Count(), 6);
  for (int i = 0; i < 6; ++i) {
    const TAirVolume& v = Air.AirVolumes[i + 1];
    EXPECT_EQ(v.Id, volumes[i].Id);
    EXPECT_EQ(v.Volume, volumes[i].Volume);
    EXPECT_EQ(v.Pressure, volumes[i].Pressure);
    EXPECT_EQ(Air.VolumeIndex[volumes[i].Id], i + 1);
  }
  struct {
    int32_t Id;
    int16_t X, Y;
    uint8_t Page;
    float Scale;
  } cocks[] = {{1, 0, 0, 0, 1.0f}, {2, 64, 376, 1, 0.15f}, {3, 1555, 376, 1, 0.15f}};
  ASSERT_EQ(Air.Cocks.Count(), 3);
  for (int i = 0; i < 3; ++i) {
    const TCock& c = Air.Cocks[i + 1];
    EXPECT_EQ(c.Id, cocks[i].Id);
    EXPECT_EQ(c.X, cocks[i].X);
    EXPECT_EQ(c.Y, cocks[i].Y);
    EXPECT_EQ(c.Page, cocks[i].Page);
    EXPECT_FLOAT_EQ(c.Scale, cocks[i].Scale);
    EXPECT_EQ(c.Kind, 0);
    EXPECT_EQ(c.MaxPosition, 1);
    EXPECT_EQ(Air.CockIndex[cocks[i].Id], i + 1);
  }
  // Cock 2 is left out because its starting position is drawn at random.
  EXPECT_EQ(Air.Cocks[1].Position, 0);
  EXPECT_EQ(Air.Cocks[3].Position, 0);
  // Gauges follow volumes 1, 2, 8 and 17, through their records.
  const int32_t bound[] = {1, 2, 8, 17};
  ASSERT_EQ(Cab.Gauges.Count(), 4);
  for (int i = 0; i < 4; ++i) {
    const TGauge& g = Cab.Gauges[i + 1];
    EXPECT_EQ(g.Kind, 2);
    EXPECT_EQ(g.Page, 0);
    EXPECT_EQ(g.X, 0);
    EXPECT_EQ(g.Y, 0);
    EXPECT_EQ(g.Scale, 0.5f);
    EXPECT_EQ(g.Rate, 15);
    // A pressure written after the load must show through the gauge, which proves that the gauge
    // reads the volume itself and holds no copy from load time.
    VolumeById(bound[i]).Pressure = 1.5f + i;
    EXPECT_EQ(g.Value.Read(), 1.5f + i);
  }
  AddAirVolume(500, 1, 0);  // the table grows and moves; the gauges still follow their volumes
  VolumeById(8).Pressure = 8.25f;
  EXPECT_EQ(Cab.Gauges[3].Value.Read(), 8.25f);
}

TEST_F(M62Test, RunningGearPagesAndControls) {
  Load();
  EXPECT_EQ(View.CabEyeOffsetZ, -3.45f);
  EXPECT_EQ(View.DefaultEyeX, -0.055);
  EXPECT_EQ(View.DefaultEyeXWide, 0.15);
  EXPECT_EQ(View.DefaultViewYaw, -288);

  ASSERT_EQ(Gear.Sections.Count(), 1);
  const TSection& s = Gear.Sections[1];
  EXPECT_EQ(s.EnergyDivisor, 2);
  EXPECT_EQ(s.FeedElement, 0);
  EXPECT_EQ(s.BatteryElement, 0);
  EXPECT_EQ(s.ChargerElement, 0);
  EXPECT_EQ(s.BatteryCapacity, 5760000.0f);
  EXPECT_EQ(s.Pantograph1, 0);
  EXPECT_EQ(s.Pantograph2, 0);
  EXPECT_EQ(s.TapPosition, 0.0f);

  ASSERT_EQ(Gear.Bogies.Count(), 2);
  const int16_t bogieX[] = {148, 950};
  for (int i = 0; i < 2; ++i) {
    const TBogie& b = Gear.Bogies[i + 1];
    EXPECT_EQ(b.X, bogieX[i]);
    EXPECT_EQ(b.Y, 347);
    EXPECT_EQ(b.AxleCount, 3);
    EXPECT_EQ(b.Section, 1);
    EXPECT_EQ(b.Scale, 1.0f);
    EXPECT_EQ(b.Threshold, 0);
    EXPECT_EQ(b.VoltageRelay, 0);
  }
  EXPECT_EQ(Gear.Bogies[2].Picture, Gear.Bogies[1].Picture);
  EXPECT_EQ(Gear.Bogies[1].Direction, 0);  // neutral until the first controls tick copies it
  EXPECT_EQ(Gear.Bogies[2].Direction, 1);

  // BrakeCylinder holds the Id of an air volume, not its place in the table: 91 serves the three
  // wheelsets of bogie 1, and 92 the three of bogie 2.
  struct {
    int16_t X;
    uint8_t Bogie;
    int32_t Cylinder;
  } wheelsets[] = {{209, 1, 91}, {415, 1, 91}, {613, 1, 91}, {1011, 2, 92}, {1216, 2, 92}, {1416, 2, 92}};
  ASSERT_EQ(Gear.Wheelsets.Count(), 6);
  for (int i = 0; i < 6; ++i) {
    const TWheelset& w = Gear.Wheelsets[i + 1];
    EXPECT_EQ(w.X, wheelsets[i].X);
    EXPECT_EQ(w.Y, 411);
    EXPECT_EQ(w.MotorType, 1462);
    EXPECT_EQ(w.OverloadCurrent, 0);
    EXPECT_EQ(w.MotorElement, 0);
    EXPECT_EQ(w.OverloadElement, 0);
    EXPECT_EQ(w.BrakeCylinder, wheelsets[i].Cylinder);
    EXPECT_EQ(w.Bogie, wheelsets[i].Bogie);
    EXPECT_EQ(w.Scale, 0.8f);
    // The wheelsets share one picture handle, just as the bogies do, which is why each picture
    // appears once in the load order.
    EXPECT_EQ(w.Picture, Gear.Wheelsets[1].Picture);
  }

  ASSERT_EQ(Gear.HandBrakes.Count(), 2);
  // This array is indexed by wheelset and gives the number of the hand brake acting on it, so the
  // first and the last wheelset have different ones.
  EXPECT_EQ(Gear.WheelsetHandBrake[1], 1);
  EXPECT_EQ(Gear.WheelsetHandBrake[6], 2);
  const int16_t brakeX[] = {181, 1411};
  for (int i = 0; i < 2; ++i) {
    const THandBrake& h = Gear.HandBrakes[i + 1];
    EXPECT_EQ(h.X, brakeX[i]);
    EXPECT_EQ(h.Y, 233);
    EXPECT_EQ(h.Page, 1);
    EXPECT_EQ(h.Scale, 1.0f);
  }

  EXPECT_EQ(CabControls.ReturnToCabArea.Left, 97);
  EXPECT_EQ(CabControls.ReturnToCabArea.Top, 163);
  EXPECT_EQ(CabControls.ReturnToCabArea.Right, 205);
  EXPECT_EQ(CabControls.ReturnToCabArea.Bottom, 208);
  EXPECT_EQ(CabControls.StepOutArea.Left, 224);
  EXPECT_EQ(CabControls.StepOutArea.Top, 164);
  EXPECT_EQ(CabControls.StepOutArea.Right, 273);
  EXPECT_EQ(CabControls.StepOutArea.Bottom, 308);
  ASSERT_EQ(Cab.WalkPages.Count(), 1);
  EXPECT_EQ(Cab.WalkPages[1].Title, "");
  EXPECT_EQ(Cab.WalkPages[1].ParentPage, 0);

  // The Ids are not consecutive: 1505 sits in slot 5, and SwitchIndex must find it there. The keys
  // are key codes, such as 0x50 for P and 0x20 for the space bar.
  struct {
    int32_t Id;
    uint16_t Key;
    int16_t Max;
  } switches[] = {{1, 0x50, 1}, {2, 0x4B, 0}, {3, 0x42, 0}, {4, 0x20, 0}, {1505, 0x4E, 1}};
  ASSERT_EQ(Cab.Switches.Count(), 5);
  for (int i = 0; i < 5; ++i) {
    const TSwitch& w = Cab.Switches[i + 1];
    EXPECT_EQ(w.Id, switches[i].Id);
    EXPECT_EQ(w.HotKey, switches[i].Key);
    EXPECT_EQ(w.MaxPosition, switches[i].Max);
    EXPECT_EQ(w.Position, 0);
    EXPECT_EQ(w.Page, 0);
    EXPECT_EQ(w.X, 0);
    EXPECT_EQ(w.Y, 0);
    EXPECT_EQ(w.Scale, 1.0f);
    EXPECT_EQ(Cab.SwitchIndex[switches[i].Id], i + 1);
  }
  // No netlist.
  EXPECT_EQ(Circuit.Elements.Count(), 0);
}

TEST_F(M62Test, PicturesAndCabFilesInLoadOrder) {
  SetLocNum("001");
  Load();
  // The order matters as much as the names, because handles are numbered from 101 as the files
  // load. The hand brake pictures are entries 13 to 16 and so get the handles 113 to 116 tested
  // below.
  const std::vector<std::string> expected = {
      "model data\\m62\\001\\cab_pult.dmd",      "model data\\m62\\001\\kuzov.dmd",
      "model data\\m62\\001\\kontroller.dmd",    "model data\\m62\\001\\reversivka.dmd",
      "model data\\m62\\001\\tumb.dmd",          "model data\\m62\\001\\strelka_black.dmd",
      "model data\\m62\\001\\strelka_red.dmd",   "model data\\m62\\001\\pss.dmd",
      "tga data\\m62\\001\\cab_pult.tga",        "tga data\\m62\\001\\kuzov.tga",
      "texture data\\m62\\tel.bmp 16711680",     "texture data\\loc\\kolpara_tepl.bmp 16711680",
      "texture data\\vl82\\handbrake1_0.bmp -1", "texture data\\vl82\\handbrake1_1.bmp -1",
      "texture data\\vl82\\handbrake2_0.bmp -1", "texture data\\vl82\\handbrake2_1.bmp -1",
      "texture data\\m62\\machinnoe.bmp -1",
  };
  EXPECT_EQ(Loaded, expected);
  ASSERT_EQ(Res.CabModels.Count(), 8);
  ASSERT_EQ(Res.CabTextures.Count(), 2);
  for (int k = 1; k <= 8; ++k) EXPECT_EQ(Res.CabModels[k], 100 + k);
  EXPECT_EQ(Res.CabTextures[1], 109);
  EXPECT_EQ(Res.CabTextures[2], 110);
  EXPECT_EQ(Gear.HandBrakes[1].Pictures[0], 113);
  EXPECT_EQ(Gear.HandBrakes[1].Pictures[1], 114);
  EXPECT_EQ(Gear.HandBrakes[2].Pictures[0], 115);
  EXPECT_EQ(Gear.HandBrakes[2].Pictures[1], 116);
}

TEST_F(M62Test, FilesTheEngineCannotLoadAreNamedAndKeepTheirSlots) {
  SetLocNum("001");
  const TM62Files present;
  // A handle of 0 is how the engine refuses a file. One model and one texture are refused, and all
  // others get 1.
  LoadModel = [](const char* File, int32_t, int32_t) -> uint32_t {
    return std::string(File).find("pss") != std::string::npos ? 0 : 1;
  };
  LoadTextureFromFile = [](const char* File, int32_t, int32_t) -> uint32_t {
    return std::string(File).find("machinnoe") != std::string::npos ? 0 : 1;
  };
  GetLoadFault = nullptr;  // an engine that gives no reason: the file's own state tells it
  M62Load();
  std::vector<std::string> files;
  // The sounds are absent and leave errors of their own, so the list is narrowed to the two
  // messages about files: failed to load, and not found.
  for (const std::string& e : LoadErrorList())
    if (e.rfind("не удалось загрузить ", 0) == 0 || e.rfind("не найден файл ", 0) == 0) files.push_back(e);
  // Both files are there, so the engine's refusal is named as such, not as a missing file.
  EXPECT_EQ(files, (std::vector<std::string>{"не удалось загрузить модель data\\m62\\001\\pss.dmd",
                                             "не удалось загрузить текстуру data\\m62\\machinnoe.bmp"}));
  EXPECT_EQ(Res.CabModels.Count(), 8);
  // The refused model still takes slot 8, with handle 0, so a failure does not change the
  // numbering of the slots.
  EXPECT_EQ(Res.CabModels[8], 0);
}

TEST_F(M62Test, LocNumMissingOrUnsafeCountsAsEmpty) {
  for (const char* value : {"", "..", "..\\chs4", "a/b", "001\\..\\.."}) {
    SCOPED_TRACE(value);
    // Tables and settings are emptied on every pass, or the records and the LocNum of the last
    // value would carry over.
    ResetAll();
    Loaded.clear();
    // The empty string is not set at all, so the first pass covers a LocNum that is missing.
    if (*value != 0) SetLocNum(value);
    Load();
    ASSERT_GE(Loaded.size(), 10u);
    // The empty name leaves two backslashes in a row: the folder level is dropped, and the path
    // stays inside data\m62.
    EXPECT_EQ(Loaded[0], "model data\\m62\\\\cab_pult.dmd");
    EXPECT_EQ(Loaded[9], "tga data\\m62\\\\kuzov.tga");
  }
}

TEST_F(M62Test, SoundsBySlotWithLoopingAndGain) {
  // With the models and pictures present, the sounds are the only files left to report, so the
  // whole error list can be compared.
  const TM62Files present;
  ClearLoadErrors();
  sound_recorder::Log.clear();
  M62Load();
  // No files here: each sound is named once in the load errors, in slot-table order.
  std::vector<std::string> expected;
  for (const char* f : {"diesel0", "diesel1", "diesel2", "compressor", "topl_nasos", "diesel_beg", "diesel_end",
                        "diesel3", "svistok", "tifon"})
    expected.push_back(std::string("не найден звук Data\\sound\\m62\\") + f + ".wav");
  EXPECT_EQ(LoadErrorList(), expected);
  std::vector<std::string> gains;
  for (const std::string& line : sound_recorder::Log)
    if (line.rfind("gain", 0) == 0 || line.rfind("loop", 0) == 0) gains.push_back(line);
  // The slots run from 17 to 26 in the order of the names above. The sixth and seventh, diesel_beg
  // and diesel_end in slots 22 and 23, play at half gain and do not loop; the other eight loop at
  // full gain.
  const std::vector<std::string> wanted = {
      "gain 17 1",   "loop 17", "gain 18 1", "loop 18", "gain 19 1", "loop 19", "gain 20 1",
      "loop 20",     "gain 21 1", "loop 21", "gain 22 0.5", "gain 23 0.5", "gain 24 1",
      "loop 24",     "gain 25 1", "loop 25", "gain 26 1", "loop 26"};
  EXPECT_EQ(gains, wanted);
}

TEST_F(M62Test, RandomStartsDrawnAfterReseedingInOrder) {
  // Logging has to be on before the load, because the reseeding is the first entry expected.
  SetRandomLog(true);
  Load();
  const std::vector<TRandomLogEntry> log = TakeRandomLog();
  SetRandomLog(false);
  ASSERT_EQ(log.size(), 4u);
  EXPECT_TRUE(log[0].Reseed);
  EXPECT_EQ(log[0].Seed, 20261214u);
  EXPECT_EQ(log[1].N, 10);  // cock 2
  EXPECT_EQ(log[2].N, 3);   // hand brake 1
  EXPECT_EQ(log[3].N, 3);   // hand brake 2
  // The outcome is derived from the logged draw, so it holds for any number drawn: a 0 out of 10
  // opens the cock, and a 0 out of 3 applies a hand brake.
  EXPECT_EQ(Air.Cocks[2].Position, log[1].Result == 0 ? 1 : 0);
  EXPECT_EQ(Gear.HandBrakes[1].Applied, log[2].Result == 0 ? 1 : 0);
  EXPECT_EQ(Gear.HandBrakes[2].Applied, log[3].Result == 0 ? 1 : 0);
}

TEST_F(M62Test, RandomStartsOverManySeeds) {
  constexpr int Runs = 1000;
  int cockOpen = 0, brake1 = 0, brake2 = 0;
  for (uint32_t seed = 1; seed <= Runs; ++seed) {
    ResetAll();
    // The load reseeds, so the seed is fixed before it. The factor is odd, so its products modulo
    // 2^32 differ for each of the thousand seeds while lying far apart.
    SetRandomizeFixedSeed(true, seed * 2654435761u);
    Load();
    cockOpen += Air.Cocks[2].Position;
    brake1 += Gear.HandBrakes[1].Applied;
    brake2 += Gear.HandBrakes[2].Applied;
  }
  // 1 in 10 and 1 in 3, within a few standard deviations.
  EXPECT_NEAR(cockOpen, Runs / 10.0, 40);
  // One standard deviation is the root of 1000 x 1/3 x 2/3, about 15, so 60 allows four of them.
  // For the cock it is about 9.5 against a margin of 40. The seeds are fixed, so the counts repeat
  // from run to run.
  EXPECT_NEAR(brake1, Runs / 3.0, 60);
  EXPECT_NEAR(brake2, Runs / 3.0, 60);
}

TEST_F(M62Test, ReadyToRunClosesCock2AndReleasesHandBrakesTwice) {
  Load();
  Air.Cocks[2].Position = 1;
  Gear.HandBrakes[1].Applied = 1;
  Gear.HandBrakes[2].Applied = 1;
  // Cock 3 and the pressure of volume 8 are moved off their loaded values, so a preset that reset
  // them would be noticed.
  Air.Cocks[3].Position = 1;
  VolumeById(8).Pressure = 6.5f;
  M62PrepareToRun();
  EXPECT_EQ(Air.Cocks[2].Position, 1);  // the stage applies it
  ApplyRequests();
  // The first pass checks the call made above, and the second checks the repeat on a locomotive
  // that is already prepared, which must change nothing.
  for (int pass = 0; pass < 2; ++pass) {
    EXPECT_EQ(Air.Cocks[2].Position, 0);
    EXPECT_EQ(Gear.HandBrakes[1].Applied, 0);
    EXPECT_EQ(Gear.HandBrakes[2].Applied, 0);
    EXPECT_EQ(Air.Cocks[3].Position, 1);
    EXPECT_EQ(VolumeById(8).Pressure, 6.5f);
    M62PrepareToRun();
    ApplyRequests();
  }
}

}  // namespace
}  // namespace m62_test
