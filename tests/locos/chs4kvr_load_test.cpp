// The ChS4KVR's load on the no-op engine: its registries against the ChS4's, its random starts and
// reseeds against the draw log (the relay-supply draws of its netlist and the marked terminals of
// its page-4 board included), its cab files, sounds and the pictures its records share.
#include "locos/chs4kvr/chs4kvr_load.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "base/pascal.h"
#include "core/cab_controls.h"
#include "locos/chs4/chs4_family.h"
#include "locos/chs4kvr/chs4kvr_hooks.h"
#include "locos/chs4kvr/chs4kvr_state.h"
#include "tests/app/run_fixture.h"
#include "tests/devices/sound_recorder.h"
#include "tests/locos/chs4_fixture.h"

namespace {

using loco_test::Loaded;
using loco_test::TerminalsOnPage;

// The KVR's cab files from its first individual locomotive.
class Chs4kvrLoadTest : public loco_test::TModelLoadTest<chs4_test::TChs4kvr> {
 protected:
  void SetUp() override {
    TModelLoadTest::SetUp();
    SetLocNum("001");
  }
};

int32_t SwitchRow(int32_t Id) {
  for (int32_t i = 1; i <= Cab.Switches.Count(); ++i)
    if (Cab.Switches[i].Id == Id) return i;
  return 0;
}

// The Nth indicator of the element; an empty record (and a failure) when there is none.
const TIndicator* IndicatorOf(int32_t Element, int32_t Nth = 1) {
  for (const TIndicator& i : Cab.Indicators)
    if ((i.Inverted ? -i.ElementId : i.ElementId) == Element && --Nth == 0) return &i;
  ADD_FAILURE() << "no indicator " << Element;
  static const TIndicator none{};
  return &none;
}

TEST_F(Chs4kvrLoadTest, RegistriesHoldTheModelsCountsAndFixedStarts) {
  Chs4kvrLoad();
  EXPECT_EQ(Circuit.Elements.Count(), 679);
  EXPECT_EQ(Cab.Switches.Count(), 36);
  EXPECT_EQ(Cab.WalkPages.Count(), 24);
  EXPECT_EQ(Cab.AuxMachines.Count(), 11);
  EXPECT_EQ(Cab.Indicators.Count(), 66);
  EXPECT_EQ(Cab.Doors.Count(), 9);
  EXPECT_EQ(Cab.Breakers.Count(), 50);
  EXPECT_EQ(Cab.Machines.Count(), 19);
  EXPECT_EQ(Cab.Gauges.Count(), 10);
  EXPECT_EQ(Air.Cocks.Count(), 37);
  EXPECT_EQ(Faults.FaultCandidates.Count(), 104);
  EXPECT_EQ(Circuit.SchemePages.Count(), 2);
  EXPECT_EQ(Res.CabModels.Count(), 1);
  EXPECT_EQ(Res.CabTextures.Count(), 8);

  // Control 7001 right after 201, every later control one place later; it starts closed.
  EXPECT_EQ(SwitchRow(7001), SwitchRow(201) + 1);
  EXPECT_EQ(SwitchRow(201), 19);
  EXPECT_EQ(SwitchRow(32), 36);
  const TSwitch& heating = SwitchById(7001);
  EXPECT_EQ(std::vector<int>({heating.Position, heating.HotKey, heating.MaxPosition, heating.Page, heating.X, heating.Y}),
            std::vector<int>({1, 0, 1, 9, 681, 426}));
  EXPECT_EQ(ElementById(153).ControlId, 7001);
  EXPECT_EQ(std::vector<int>({SwitchById(850).Page, SwitchById(860).Page, SwitchById(606).X, SwitchById(8193).X}),
            std::vector<int>({4, 4, 309, 397}));

  // Breakers: all of kind 1; 6000, 6030 and the battery start off in every run.
  for (const TBreaker& b : Cab.Breakers) EXPECT_EQ(b.Kind, 1) << b.ElementId;
  for (int32_t id : {6000, 6030, 8010}) EXPECT_EQ(BreakerById(id).On, 0) << id;
  EXPECT_EQ(std::vector<int>({BreakerById(15010).Page, BreakerById(15010).X, BreakerById(8010).Page}),
            std::vector<int>({4, 726, 11}));

  // Terminals: 80 on page 4, 39 on page 5, 144 on page 8, none elsewhere.
  EXPECT_EQ(Cab.Terminals.Count(), 263);
  const std::map<int, int32_t> perPage = {{4, 80}, {5, 39}, {8, 144}, {3, 0}, {11, 0}, {12, 0}};
  for (const auto& [page, count] : perPage) EXPECT_EQ(TerminalsOnPage(page), count) << "page " << page;
  EXPECT_EQ(Cab.Terminals[1].WireId, 484);
  EXPECT_EQ(Cab.Terminals[263].WireId, 85046);
  // The page-8 grid after the board: its first column, then 331 again at column 2.
  EXPECT_EQ(std::vector<int>({Cab.Terminals[114].X, Cab.Terminals[114].Y, Cab.Terminals[114].WireId}),
            std::vector<int>({36, 63, 331}));
  EXPECT_EQ(Cab.Terminals[126].WireId, 331);

  // Indicators: the new ones, the display-only relays and the page-4 blocks.
  EXPECT_EQ(IndicatorOf(701212)->Page, 4);
  EXPECT_EQ(Cab.Indicators[Cab.Indicators.Count()].ElementId, 85046);
  for (int32_t id : {-26312, 37112}) {
    const TIndicator& i = *IndicatorOf(id);
    EXPECT_EQ(std::vector<int>({i.Page, i.CanSetOn, i.CanSetOff, i.ResetOnClick, i.Pictures[1]}),
              std::vector<int>({5, 0, 0, 0, 0}))
        << id;
  }
  EXPECT_EQ(IndicatorOf(4311, 2)->X, 604);

  // Fault 700 (earth) between 9116/3 and 484/0.
  EXPECT_EQ(Faults.FaultCandidates[100].Id, 9116);
  EXPECT_EQ(Faults.FaultCandidates[101].Id, 700);
  EXPECT_EQ(Faults.FaultCandidates[101].Kind, tkEarth);
  EXPECT_EQ(Faults.FaultCandidates[102].Id, 484);
  EXPECT_EQ(Faults.FaultCandidates[104].Id, 22);

  EXPECT_EQ(CabControls.ReturnToCabArea.Top, 316);
  EXPECT_EQ(CabControls.ReturnToCabArea.Right, 80);
  EXPECT_EQ(CabControls.ReturnToCabArea.Bottom, 382);
  EXPECT_EQ(CabControls.StepOutArea.Left, 127);
  for (int b = 1; b <= 2; ++b) {
    EXPECT_GE(Gear.Bogies[b].Threshold, 720);
    EXPECT_LE(Gear.Bogies[b].Threshold, 819);
  }
  EXPECT_EQ(MachineById(153).ElementId, 153);
  // Door 8, the large one on page 4; door 9 on page 9 with its interlock.
  EXPECT_EQ(std::vector<int>({Cab.Doors[8].Page, Cab.Doors[8].X1, Cab.Doors[9].InterlockElement}),
            std::vector<int>({4, 96, 3730}));
}

// The load's draws, each reseed 0, walked against the log: the netlist's delay and supply draws,
// the pneumatics, breakers, swap groups and marked terminals, controls, indicators, doors and
// running gear. Over many seeds, so that every branch (the supply's second draws, a swapped
// second group, 330's second draw) comes up; the starts follow the values drawn.
TEST_F(Chs4kvrLoadTest, DrawsAndReseedsComeInTheirOrderAndStartsFollowThem) {
  int32_t supplyBranches = 0, swappedSecond = 0;
  for (uint32_t seed = 1; seed <= 120 * 7919; seed += 7919) {
    SCOPED_TRACE(seed);
    run_test::ResetEverything();
    ResetChs4State(Chs4kvrState);
    SetRandomizeFixedSeed(true, seed);
    SetRandomLog(true);
    Chs4kvrLoad();
    const std::vector<TRandomLogEntry> log = TakeRandomLog();
    size_t at = 0;
    auto take = [&](int32_t N) -> int32_t {
      if (at >= log.size()) {
        ADD_FAILURE() << "log ends at " << at;
        return 0;
      }
      const TRandomLogEntry& e = log[at++];
      EXPECT_EQ(e.Reseed ? 0 : e.N, N) << "entry " << at - 1;
      return e.Result;
    };
    // The netlist: reseed, relay 3710's delay, its supply, and in one run in fifteen two more.
    take(0);
    take(20);
    int32_t supply = 822;
    if (take(15) == 3) {
      ++supplyBranches;
      supply = 660;
      if (take(3) == 1) supply = 664;
      take(3);  // the dead draw: 3 never comes
    }
    EXPECT_EQ(Circuit.RelayTable[3710].Supply, supply);
    take(0);  // pneumatics
    for (int n : {10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 20, 20,
                  20, 10, 20, 10, 10, 10, 10, 20, 20, 10})
      take(n);
    // Breakers: eighteen Random(20) up to 6010 (6000 and 6030 draw none), then 6050 .. 8300.
    for (int k = 0; k < 18; ++k) take(20);
    for (int n : {10, 20, 20, 10, 20, 20}) take(n);
    // Swap group 1 between two reseeds; group 2 without a reseed before, with one when swapped.
    take(0);
    const int32_t swap1 = take(5);
    take(0);
    const int32_t swap2 = take(5);
    if (swap2 == 3) {
      ++swappedSecond;
      take(0);
    }
    EXPECT_EQ(Cab.Terminals[9].WireId, swap1 == 3 ? 320 : 551);
    EXPECT_EQ(Cab.Terminals[33].WireId, swap2 == 3 ? 817 : 816);
    // The seven marked wires of the page-4 board, which starts at terminal 54.
    const struct {
      int32_t Terminal, Wire;
    } marked[] = {{54, 500}, {58, 477}, {61, 483}, {62, 484}, {73, 404}, {88, 823}, {105, 547}};
    for (const auto& m : marked) {
      const bool cut = take(20) == 0;
      EXPECT_EQ(Cab.Terminals[m.Terminal].WireId, cut ? 0 : m.Wire) << m.Terminal;
      EXPECT_EQ(Cab.Terminals[m.Terminal].Page, 4);
    }
    take(0);  // after the terminals and faults
    for (int k = 0; k < 4; ++k) take(20);  // 8191, 201, 35, 36
    if (take(10) == 0) take(2);             // 330
    take(10);                               // 8191 again
    take(0);
    take(2);                    // 8193
    take(20);                   // 1503
    take(0);                    // after indicator group 4
    const int draws5[] = {20, 30, 20, 20, 30, 20};  // 710212, 710112, 710312, 1710212, 1710112, 1710312
    const int32_t group5[] = {710212, 710112, 710312, 1710212, 1710112, 1710312};
    for (int k = 0; k < 6; ++k) {
      const bool open = take(draws5[k]) == 0;
      EXPECT_EQ(IndicatorOf(group5[k])->UserState, open ? 2 : 0) << group5[k];
    }
    take(20);
    take(20);  // controls 31, 32
    for (int k = 0; k < 5; ++k) take(20);  // doors 1, 2, 4, 5, 9
    take(0);
    const int32_t bogie1 = take(100);
    take(100);
    EXPECT_EQ(Gear.Bogies[1].Threshold, 720 + bogie1);
    take(0);
    take(3);
    take(3);  // hand brakes
    EXPECT_EQ(at, log.size());
  }
  EXPECT_GT(supplyBranches, 0);
  EXPECT_GT(swappedSecond, 0);
}

TEST_F(Chs4kvrLoadTest, CabFilesComeFromTheKvrFolderInTheirOrder) {
  Chs4kvrLoadCabModels();
  const std::string f = "Data\\chs4kvr\\001";
  const std::vector<std::string> first(Loaded.begin(), Loaded.begin() + std::min<size_t>(Loaded.size(), 15));
  EXPECT_EQ(first, (std::vector<std::string>{
                       f + "\\cab_chs_kontroller.dmd", f + "\\cab_strelka_man.dmd", f + "\\Cab_chs_paketnik.dmd",
                       f + "\\Cab_chs_limb_gv.dmd", f + "\\Cab_chs_reversivka.dmd", f + "\\lamp.dmd",
                       f + "\\cab_stenki.dmd", f + "\\cab_chs4_inside.bmp", f + "\\pult_only.dmd",
                       f + "\\ukaz_ps.dmd", f + "\\strelka_amp.dmd", f + "\\chs4kvr.dmd", f + "\\chs4kvr.bmp",
                       f + "\\podsvetka_rs.dmd", f + "\\pss.dmd"}));
  ASSERT_EQ(Loaded.size(), 15u + 17u);
  EXPECT_EQ(Loaded[15 + 15], f + "\\lamp_zamedl_hod_ps.bmp");
  EXPECT_EQ(Loaded.back(), f + "\\podsvetka_rs.bmp");
  EXPECT_EQ(Chs4kvrCabModels.TapScale, 0u);  // the KVR has no tap-position scale
  EXPECT_EQ(Chs4State.CabModels.Walls, 0u);  // nor does it touch the ChS4's handles
}

TEST_F(Chs4kvrLoadTest, FreeReleasesItsOwnHandles) {
  Chs4kvrLoad();
  static std::vector<uint32_t> models, textures;
  models.clear();
  textures.clear();
  FreeModel = [](uint32_t m) { models.push_back(m); };
  FreeTexture = [](uint32_t t) { textures.push_back(t); };
  Chs4kvrFree();
  EXPECT_EQ(models.size(), 12u);
  EXPECT_EQ(textures.size(), 20u);
  EXPECT_EQ(models.front(), Chs4kvrCabModels.ControllerHandle);
  EXPECT_EQ(textures.back(), Chs4kvrCabModels.LampTextures[16]);
}

TEST_F(Chs4kvrLoadTest, PicturesComeFromTheKvrFolderExceptTheFuses) {
  Chs4kvrLoad();
  const std::vector<std::string> errors = LoadErrorList();
  auto has = [&](const std::string& Text) { return std::find(errors.begin(), errors.end(), Text) != errors.end(); };
  for (const char* file : {"data\\chs4kvr\\machinnoe.bmp", "data\\chs4kvr\\p157_45.bmp", "data\\chs4kvr\\chs4_silov.bmp",
                           "data\\chs4kvr\\v40e-1.bmp", "data\\chs4kvr\\cable0.bmp", "data\\chs4kvr\\telega.bmp",
                           "data\\chs4kvr\\fuse-1.bmp", "data\\chs4\\fuse-1.bmp", "data\\chs4kvr\\door5.bmp"})
    EXPECT_EQ(has(std::string("не найден файл ") + file),
              std::string(file) != "data\\chs4kvr\\fuse-1.bmp")
        << file;
  for (const std::string& e : errors) {
    if (e.find("data\\chs4\\") != std::string::npos) {
      EXPECT_NE(e.find("fuse"), std::string::npos) << e;
    }
  }
  EXPECT_TRUE(has("не найден звук Data\\sound\\chs4kvr\\tifon.wav"));
}

TEST_F(Chs4kvrLoadTest, RecordsSharePicturesAsTheTablesSay) {
  Chs4kvrLoad();
  // Group 2's six followers copy 40612's pictures; group 12 shows one set of pictures.
  const TIndicator& first2 = *IndicatorOf(40612);
  for (int32_t id : {40656, 81012, -26278, 26212, 26234, 80312})
    for (int s = -1; s <= 1; ++s) EXPECT_EQ(IndicatorOf(id)->Pictures[s], first2.Pictures[s]) << id;
  const TIndicator& wires = *IndicatorOf(8221);
  EXPECT_EQ(wires.Pictures[0], wires.Pictures[2]);
  EXPECT_EQ(wires.Pictures[1], wires.Pictures[-1]);
  for (int32_t id : {85011, 85027, 85032, 85038, 85046})
    for (int s = -1; s <= 2; ++s) EXPECT_EQ(IndicatorOf(id)->Pictures[s], wires.Pictures[s]) << id;
  // The blinker relays of group 11, 701212 and 84412 included, show group 10's picture.
  const TIndicator& blinker = *IndicatorOf(261612);
  for (int32_t id : {252112, 701212, 8212, 84412}) EXPECT_EQ(IndicatorOf(id)->Pictures[-1], blinker.Pictures[0]) << id;
  EXPECT_EQ(SwitchById(36).Pictures[0], SwitchById(35).Pictures[0]);
  EXPECT_NE(SwitchById(7001).Pictures[1], 0);
}

TEST_F(Chs4kvrLoadTest, SoundsDifferInTheirFiveSlots) {
  namespace rec = sound_recorder;
  for (int i = 1; i <= 70; ++i) World.InstructorEvents.Append();
  rec::DeviceAvailable = true;
  SetSoundBackend(&rec::Backend);
  InitSound();
  rec::Log.clear();
  Chs4kvrLoadSounds();
  std::vector<std::string> gains, loops;
  for (const std::string& e : rec::Log) {
    if (e.rfind("gain ", 0) == 0) gains.push_back(e);
    if (e.rfind("loop ", 0) == 0) loops.push_back(e);
  }
  EXPECT_EQ(gains, (std::vector<std::string>{"gain 17 1", "gain 18 0", "gain 19 0", "gain 20 0.15",
                                             "gain 21 0.4", "gain 22 1", "gain 23 0.02", "gain 24 1",
                                             "gain 25 0.15", "gain 26 0.75", "gain 27 1"}));
  EXPECT_EQ(loops, (std::vector<std::string>{"loop 17", "loop 18", "loop 19", "loop 22", "loop 24",
                                             "loop 25", "loop 26", "loop 27"}));
  EXPECT_EQ(Sounds.SoundState[21], 1);
  DoneSound();
  SetSoundBackend(&run_test::NoAudioDevice);
}

}  // namespace
