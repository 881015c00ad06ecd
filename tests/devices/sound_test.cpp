/*
 * Checks the sound slots by the exact backend operations they cause, with a recorder installed in
 * place of an audio device. SetUp puts the shared slot, train, world and gear state back to its
 * start, writes stub files, installs the recorder and then runs InitSound, so a test begins with
 * loaded slots and an empty log. The tests set train or world values, call the sound functions and
 * compare rec::Log or Sounds.SoundState. All that state is global, so cases inside one test reset
 * what they need themselves.
 */
#include "devices/sound.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <string>
#include <vector>

#include "base/load_errors.h"
#include "core/train_state.h"
#include "tests/devices/sound_recorder.h"
#include "tests/world/temp_data_root.h"
#include "core/gear_tables.h"
#include "world/instructor_events.h"
#include "core/world_state.h"

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
namespace rec = sound_recorder;

const char* const CommonFiles[] = {
    "395_1.wav",     "395_2.wav",      "epk_svistok.wav", "curve.wav",     "395_5.wav",
    "skorostemer.wav", "ezda.wav",     "Petarda.wav",     "Polzun.wav",    "Perestuk.wav",
    "relay.wav",     "brake_slipp.wav", "brake_scr.wav",  "395_vypusk.wav", "395_vpusk.wav"};

class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSoundSlots();
    ResetTrainState();
    ResetWorldState();
    ClearLoadErrors();
    ResetGearTables();
    for (int i = 1; i <= 70; ++i) World.InstructorEvents.Append();
    // Four bytes are enough: the recorder's FillBuffer looks at the file name and never opens the
    // file.
    for (const char* f : CommonFiles) Root.WriteBytes(std::string("Data/sound/") + f, "RIFF");
    // The recorder's flag is global and one test leaves it false, so it is set again before
    // InitSound asks for the device.
    rec::DeviceAvailable = true;
    SetSoundBackend(&rec::Backend);
    InitSound();
    rec::Log.clear();
  }
  void TearDown() override {
    DoneSound();
    SetSoundBackend(nullptr);
  }
  TempDataRoot Root;
};

struct CallCase {
  const char* Name;
  std::function<void()> Calls;
  std::vector<std::string> Log;
};

void CheckCases(const std::vector<CallCase>& Cases) {
  for (const CallCase& c : Cases) {
    SCOPED_TRACE(c.Name);
    ResetSoundSlots();
    rec::Log.clear();
    c.Calls();
    EXPECT_THAT(rec::Log, ElementsAreArray(c.Log));
  }
}

// The gain is written before the play, and a volume of -1 writes no gain line. States other than 1
// count as stopping: going from 2 to 0 is a change and stops slot 20 again, while 2 to 2 is none.
TEST_F(SoundTest, SetSoundTouchesASourceOnlyWhenItsStateChanges) {
  CheckCases({
      {"started once, gain set every time", [] { SetSound(1, 20, 0.5); SetSound(1, 20, 0.5); },
       {"gain 20 0.5", "play 20", "gain 20 0.5"}},
      {"stopping a slot never started does nothing", [] { SetSound(0, 20, -1); }, {}},
      {"any state but 1 stops, and is kept",
       [] { SetSound(2, 20, 0.3); SetSound(2, 20, -1); SetSound(0, 20, -1); SetSound(1, 20, -1); },
       {"gain 20 0.3", "stop 20", "stop 20", "play 20"}},
      {"slots outside 1..30 are ignored",
       [] { SetSound(1, 0, 1); SetSound(1, 31, 1); SetSound(1, -5, 1); PlaySound(99); }, {}},
      {"PlaySound restarts without state", [] { PlaySound(8); PlaySound(8); },
       {"play 8", "play 8"}},
      {"relay click", [] { PlayRelayClick(0.4); PlayRelayClick(0.4); },
       {"gain 11 0.4", "play 11", "gain 11 0.4", "play 11"}},
  });
  SetSound(1, 25, 1);
  EXPECT_EQ(Sounds.SoundState[25], 1);
}

// Shoe gain is the pressure over 20: 0.5 gives 0.025 and 0.2 gives 0.01. A speed of -0.5 screeches
// on slot 13, so running backwards sounds too, while 5 rubs on slot 12.
TEST_F(SoundTest, SafetyDeviceBrakeValveAndShoeSounds) {
  CheckCases({
      {"epk whistle, then venting, then silence",
       [] { SetEpkSound(1, 0.7); SetEpkSound(1, 0.7); SetEpkSound(2, 0.6); SetEpkSound(0, 1); },
       {"play 3", "stop 14", "gain 14 0.6", "stop 3", "play 14", "stop 3", "stop 14"}},
      {"brake valve mode 0 is the start state: no play",
       [] { SetBrakeValveSound(0, 0.9); }, {"gain 1 0.9"}},
      {"brake valve train position, then 5A venting",
       [] { SetBrakeValveSound(1, 1); SetBrakeValveSound(4, 1); SetBrakeValveSound(5, 1); },
       {"gain 5 1", "stop 1", "play 2", "stop 5", "gain 5 0.2", "stop 1", "stop 2", "play 5",
        "gain 5 0.8", "stop 1", "stop 2", "play 5"}},
      {"brake valve back to release", [] { SetBrakeValveSound(6, 1); SetBrakeValveSound(0, 0.5); },
       {"gain 5 1", "stop 1", "stop 2", "play 5", "gain 1 0.5", "play 1", "stop 2", "stop 5"}},
      {"shoes: too slow to sound", [] { SetWheelBrakeSound(0.5, 0.1); }, {"gain 12 0.025"}},
      {"shoes: screech in the last metre per second", [] { SetWheelBrakeSound(0.5, -0.5); },
       {"gain 12 0.025", "stop 12", "play 13"}},
      {"shoes: rubbing", [] { SetWheelBrakeSound(0.5, 5); SetWheelBrakeSound(0.5, 5); },
       {"gain 12 0.025", "play 12", "stop 13", "gain 12 0.025"}},
      {"shoes: too little pressure", [] { SetWheelBrakeSound(0.2, 5); }, {"gain 12 0.01"}},
  });
}

// The level is Round(km/h / 20) + 1 and slot 7's gain is the level over 15: 70 km/h gives 3.5,
// rounded to 4, so level 5 and gain 0.333. A failed speedometer drive adds 2, so 30 km/h gives 3 +
// 2 = 5.
TEST_F(SoundTest, RollingFollowsTheSpeedInLevels) {
  struct Case {
    const char* Name;
    double Kmh;
    int8_t DriveFailed;
    int32_t Level;
    std::vector<std::string> Log;
  };
  const Case cases[] = {
      {"30 km/h: Round(1.5) + 1", 30, 0, 3, {"gain 7 0.2", "play 6", "play 7"}},
      {"50 km/h: Round(2.5) + 1, ties to even", 50, 0, 3, {"gain 7 0.2", "play 6", "play 7"}},
      {"70 km/h: Round(3.5) + 1", 70, 0, 5, {"gain 7 0.333", "play 6", "play 7"}},
      {"failed speedometer drive: louder, and its own sound silent", 30, 1, 5,
       {"gain 7 0.333", "play 6", "play 7", "stop 6"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ResetSoundSlots();
    rec::Log.clear();
    Train.SpeedKmh = c.Kmh;
    Train.SpeedMs = c.Kmh / 3.6;
    World.InstructorEvents[EventPrivodSkor].State = c.DriveFailed;
    UpdateRunningSounds();
    EXPECT_EQ(Sounds.SoundState[7], c.Level);
    EXPECT_THAT(rec::Log, ElementsAreArray(c.Log));
    rec::Log.clear();
    UpdateRunningSounds();  // the same level again: nothing restarts
    EXPECT_THAT(rec::Log, IsEmpty());
  }

  World.InstructorEvents[EventPrivodSkor].State = 0;
  // The formula alone would still give level 1 here (1.44 / 20 rounds to 0, plus 1); the expected
  // 0 shows that a train this slow counts as standing.
  Train.SpeedMs = 0.4;
  Train.SpeedKmh = 1.44;
  rec::Log.clear();
  UpdateRunningSounds();
  EXPECT_EQ(Sounds.SoundState[7], 0);
  EXPECT_THAT(rec::Log, ElementsAre("gain 7 0", "stop 6", "stop 7"));
}

// Squealing needs more than 20 km/h: 20 stays silent, and 21 gives Round(1.05) + 1 = 2, so gain
// 0.2. Segment 99 lies past the four appended ones and must simply be silent.
TEST_F(SoundTest, CurveSquealOnTheNamedRadiiAbove20Kmh) {
  World.Track1.Append().Radius = "750";
  World.Track1.Append().Radius = "1+22";
  World.Track1.Append().Radius = "300";
  World.Track1.Append().Radius = "0";
  struct Case {
    int32_t Segment;
    double Kmh;
    bool Squeals;
    const char* Gain;  // level / 10, set at every call while squealing
  };
  const Case cases[] = {{1, 30, true, "gain 4 0.3"}, {1, 20, false, ""},
                        {2, 21, true, "gain 4 0.2"}, {3, 80, false, ""},
                        {4, 80, false, ""},         {99, 80, false, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Segment);
    SCOPED_TRACE(c.Kmh);
    ResetSoundSlots();
    Train.TrackPos = c.Segment;
    Train.SpeedKmh = c.Kmh;
    Train.SpeedMs = c.Kmh / 3.6;
    UpdateRunningSounds();
    rec::Log.clear();
    UpdateRunningSounds();
    EXPECT_EQ(Sounds.SoundState[4], c.Squeals ? 1 : 0);
    if (c.Squeals) {
      EXPECT_THAT(rec::Log, ElementsAre(c.Gain));  // already playing: not started again
    } else {
      EXPECT_THAT(rec::Log, IsEmpty());
    }
  }
  // Slowing down on the curve stops the squeal once.
  Train.TrackPos = 1;
  Train.SpeedKmh = 30;
  Train.SpeedMs = 30 / 3.6;
  UpdateRunningSounds();
  Train.SpeedKmh = 15;
  Train.SpeedMs = 15 / 3.6;
  rec::Log.clear();
  UpdateRunningSounds();
  // The drop from level 3 to 2 restarts the rolling sound at 2 / 15 = 0.133 and stops the squeal;
  // this second call must add nothing.
  UpdateRunningSounds();
  EXPECT_THAT(rec::Log, ElementsAre("gain 7 0.133", "play 6", "play 7", "stop 4"));
}

// Distance of every click and its gain while the train runs at 0.5 m per call.
std::vector<std::string> JointClicks(double From, double Step, int Calls) {
  std::vector<std::string> clicks;
  for (int n = 0; n < Calls; ++n) {
    Train.Distance = From + n * Step;
    rec::Log.clear();
    UpdateRunningSounds();
    // The click's gain is written just before its play, so the preceding log line holds it.
    // Cutting the distance to five characters turns 50.500000 into 50.50 and 118.500000 into
    // 118.5.
    for (size_t i = 0; i < rec::Log.size(); ++i)
      if (rec::Log[i] == "play 10")
        clicks.push_back(std::to_string(Train.Distance).substr(0, 5) + " " + rec::Log[i - 1]);
  }
  return clicks;
}

TEST_F(SoundTest, RailJointsClickOncePerAxle) {
  Train.StripMark = 1;
  Gear.Bogies.Append(TBogie{})->AxleCount = 3;
  Gear.Bogies.Append(TBogie{})->AxleCount = 3;
  // Two bogies of three axles give six clicks per joint, 3 m apart in a bogie and 5.5 m across the
  // gap; the seventh belongs to the next joint, 68 m after the first. The gains fit 0.25 + 1/n for
  // axle n, such as 0.583 for the third, with the first at 1.
  EXPECT_THAT(JointClicks(0, 0.5, 240),
              ElementsAre("50.50 gain 10 1", "53.50 gain 10 0.75", "56.50 gain 10 0.583",
                          "62.00 gain 10 0.5", "65.00 gain 10 0.45", "68.00 gain 10 0.417",
                          "118.5 gain 10 1"));

  // Backing up clicks the same way.
  ResetSoundSlots();
  EXPECT_EQ(JointClicks(0, -0.5, 240).size(), 7u);

  for (auto [mark, bogies] : {std::pair{0, 2}, std::pair{1, 0}}) {
    ResetSoundSlots();
    Train.StripMark = mark;
    ResetGearTables();
    for (int b = 0; b < bogies; ++b) Gear.Bogies.Append(TBogie{})->AxleCount = 3;
    EXPECT_THAT(JointClicks(0, 0.5, 240), IsEmpty());
  }
}

TEST_F(SoundTest, DetonatorAndWheelFlat) {
  World.InstructorEvents[EventPetarda].State = 1;
  // UpdateRunningSounds uses up the event by clearing its state, so the detonator sounds once
  // however many calls follow.
  UpdateRunningSounds();
  EXPECT_EQ(World.InstructorEvents[EventPetarda].State, 0);
  UpdateRunningSounds();
  EXPECT_THAT(rec::Log, ElementsAre("play 8"));

  rec::Log.clear();
  World.InstructorEvents[EventPolzun].State = 1;
  Train.SpeedMs = 0.3;  // below the rolling sound
  Train.StepDistance = 0.25;
  std::vector<int> thumps;
  for (int call = 1; call <= 8; ++call) {
    rec::Log.clear();
    UpdateRunningSounds();
    // Any line counts as a thump, because at this speed the rolling sounds write nothing. With a
    // StepDistance of 0.25 one comes on every fourth call.
    if (!rec::Log.empty()) thumps.push_back(call);
  }
  EXPECT_THAT(thumps, ElementsAre(4, 8));  // one thump per 4 m
}

TEST_F(SoundTest, InitLoadsTheCommonSlotsAndReportsMissingFiles) {
  DoneSound();
  std::filesystem::remove(Root.Path() / "Data/sound/Polzun.wav");
  std::filesystem::remove(Root.Path() / "Data/sound/395_vypusk.wav");
  rec::Log.clear();
  InitSound();
  // The slot 14 and 16 file is missing once, not twice.
  EXPECT_THAT(LoadErrorList(), ElementsAre("не найден звук Data\\sound\\Polzun.wav",
                                           "не найден звук Data\\sound\\395_vypusk.wav"));
  const std::vector<std::string>& log = rec::Log;
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[0], "open");
  EXPECT_EQ(log[1], "create 31");
  auto has = [&](const std::string& op) { return std::count(log.begin(), log.end(), op); };
  // A missing file skips the fill for slot 9 but not the attach that follows it.
  EXPECT_EQ(has("fill 9"), 0);
  EXPECT_EQ(has("fill 10"), 1);
  for (const char* op : {"attach 9", "gain 2 0.5", "loop 2", "gain 12 0.1", "loop 12",
                         "gain 4 0.75", "gain 11 0.75", "still+origin 1", "still 12"})
    EXPECT_EQ(has(op), 1) << op;
  for (const char* op : {"loop 1", "loop 8", "gain 5 1", "gain 7 1", "gain 16 1"})
    EXPECT_EQ(has(op), 0) << op;
}

TEST_F(SoundTest, LoadSoundFillsALocomotiveSlot) {
  Root.WriteBytes("Data/sound/chs4/kompressor.wav", "RIFF");
  // The word "broken" in the name, not the contents, makes the recorder's FillBuffer fail.
  Root.WriteBytes("Data/sound/chs4/broken.wav", "junk");
  LoadSound("Data\\sound\\chs4\\kompressor.wav", 17, true, 0.6);
  LoadSound("Data\\sound\\chs4\\tifon.wav", 18, false, 1);
  LoadSound("Data\\sound\\chs4\\broken.wav", 19, false, 1);
  LoadSound("Data\\sound\\chs4\\kompressor.wav", 31, false, 1);
  // A missing or unreadable file still gets its slot attached and its gain set; the slot number 31
  // ends the load before the device is asked for anything.
  EXPECT_THAT(rec::Log, ElementsAre("fill 17", "attach 17", "gain 17 0.6", "loop 17", "attach 18",
                                    "gain 18 1", "fill 19", "attach 19", "gain 19 1"));
  EXPECT_THAT(LoadErrorList(),
              ElementsAre("не найден звук Data\\sound\\chs4\\tifon.wav",
                          "неверный звук Data\\sound\\chs4\\broken.wav",
                          "неверный номер звука 31 Data\\sound\\chs4\\kompressor.wav"));
}

TEST_F(SoundTest, WithoutADeviceTheRunGoesOnSilent) {
  DoneSound();
  rec::DeviceAvailable = false;
  rec::Log.clear();
  std::filesystem::remove(Root.Path() / "Data/sound/curve.wav");
  // Files are checked even with no device, so the missing one is still reported; after the refused
  // open no slots are created.
  InitSound();
  EXPECT_FALSE(SoundDeviceOpen());
  EXPECT_THAT(rec::Log, ElementsAre("open"));
  EXPECT_THAT(LoadErrorList(), ElementsAre("не найден звук Data\\sound\\curve.wav"));

  // The slots keep their states; nothing reaches the device.
  SetSound(1, 20, 0.5);
  SetEpkSound(1, 1);
  Train.SpeedKmh = 60;
  Train.SpeedMs = 60 / 3.6;
  UpdateRunningSounds();
  LoadSound("Data\\sound\\395_1.wav", 17, true, 1);
  DoneSound();
  EXPECT_EQ(Sounds.SoundState[20], 1);
  EXPECT_EQ(Sounds.SoundState[3], 1);
  EXPECT_EQ(Sounds.SoundState[7], 4);
  EXPECT_THAT(rec::Log, ElementsAre("open"));
}

TEST_F(SoundTest, BothThreadsMayPlayTheSameSlot) {
  // The engine thread and the simulation thread switch one looping sound on and off: every
  // change of state reaches the source exactly once, so it is never started twice in a row.
  auto toggle = [] {
    for (int i = 0; i < 2000; ++i) {
      SetSound(1, 20, -1);
      SetSound(0, 20, -1);
      UpdateRunningSounds();
    }
  };
  // The recorder's log is a plain vector with no lock, so this also depends on the sound calls
  // passing operations to the backend one at a time. The log is read after the join, when the
  // other thread can no longer write.
  std::thread other(toggle);
  toggle();
  other.join();
  std::string last;
  int repeats = 0;
  for (const std::string& op : rec::Log) {
    if (op != "play 20" && op != "stop 20") continue;
    // Two equal operations in a row would mean that both threads acted on one change of state; the
    // empty start value matches neither.
    repeats += op == last;
    last = op;
  }
  EXPECT_EQ(repeats, 0);
}

TEST_F(SoundTest, DoneSoundReleasesOnceAndSilencesLaterCalls) {
  DoneSound();
  // This second call, like TearDown's later one, finds nothing left to release.
  DoneSound();
  SetSound(1, 20, 1);
  PlayRelayClick(1);
  EXPECT_THAT(rec::Log, ElementsAre("delete", "close"));
}

}  // namespace
