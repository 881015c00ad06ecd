// The VL82 console's frames without a line: every output byte at points of its formula (floors,
// wraps, rounding), the cab-signal and lamp bytes and their one-step lag, every input bit and field
// with the checks of its range, and random frames through the decoder and the controls hook.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/air_tables.h"
#include "core/brake_valves.h"
#include "core/cab_tables.h"
#include "core/circuit_tables.h"
#include "core/gear_tables.h"
#include "core/train_state.h"
#include "core/cab_controls.h"
#include "base/settings.h"
#include "locos/vl82/vl82_console.h"
#include "tests/locos/vl82_fixture.h"

namespace vl82_test {
namespace {

// --- Output bytes --------------------------------------------------------------------------------

TEST(Vl82ConsoleRound, RoundsHalvesToEvenSaturatesAndKeepsTheLowEightBits) {
  // Large magnitudes saturate before the low byte is taken: the greatest integer ends in 255 and
  // the least in 0, which is why both 1e30 and infinity give 255. Within range the byte simply
  // wraps: 255.6 rounds to 256 and gives 0, 300 gives 300 - 256 = 44, and -12.5 rounds to -12 and
  // gives 256 - 12 = 244.
  const struct {
    double V;
    int Byte;
  } cases[] = {
      {0.0, 0},      {12.5, 12},   {13.5, 14},   {-12.5, 244},  {255.4, 255}, {255.6, 0},
      {258.85, 3},   {300.0, 44},  {-1.0, 255},  {-5.007, 251}, {1e30, 255},  {-1e30, 0},
      {std::numeric_limits<double>::infinity(), 255}, {-std::numeric_limits<double>::infinity(), 0},
      {std::numeric_limits<double>::quiet_NaN(), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(ConsoleRound(c.V), c.Byte) << c.V;
}

// Index into the 15 data bytes (frame byte minus 1) and the value at one reading.
struct TByteCase {
  const char* What;
  TConsoleReadings R;
  int Index, Byte;
};

// Starts from default readings and changes only what the lambda sets, so a row tests one needle
// with the others at rest. The parameter is a plain function pointer, so the lambdas passed here
// cannot capture anything.
TConsoleReadings With(void (*Set)(TConsoleReadings&)) {
  TConsoleReadings r;
  Set(r);
  return r;
}

TEST(Vl82ConsoleOutput, EveryNeedleByteAtPointsOfItsFormula) {
  // The remarks on the rows give the value before rounding. Both voltmeters stop at 0, but a motor
  // current below zero wraps: -200 on motor 8 comes to about -5 and is sent as 251. Speed is sent
  // as a magnitude, so -61.6 gives 62. High readings wrap too: 327.93 rounds to 328, and 328 - 256
  // = 72.
  const TByteCase cases[] = {
      {"speed", With([](TConsoleReadings& r) { r.SpeedKmh = 61.4; }), 0, 61},
      {"speed backwards", With([](TConsoleReadings& r) { r.SpeedKmh = -61.6; }), 0, 62},
      {"speed wraps", With([](TConsoleReadings& r) { r.SpeedKmh = 300.0; }), 0, 44},
      {"ac 0 floored", With([](TConsoleReadings& r) { r.AcVoltmeter = 0.0; }), 5, 0},
      {"ac just below 0", With([](TConsoleReadings& r) { r.AcVoltmeter = 1.6; }), 5, 0},  // -0.0902
      {"ac 25", With([](TConsoleReadings& r) { r.AcVoltmeter = 25.0; }), 5, 186},         // 186.08
      {"ac 31 wraps", With([](TConsoleReadings& r) { r.AcVoltmeter = 31.0; }), 5, 6},     // 262.04
      {"dc 0 floored", With([](TConsoleReadings& r) { r.DcVoltmeter = 0.0; }), 6, 0},
      {"dc 3", With([](TConsoleReadings& r) { r.DcVoltmeter = 3.0; }), 6, 154},            // 154.11
      {"dc 5 wraps", With([](TConsoleReadings& r) { r.DcVoltmeter = 5.0; }), 6, 72},       // 327.93
      {"byte 8 always 0", With([](TConsoleReadings& r) { r.SpeedKmh = 50; }), 7, 0},
      {"motor 8 at 0", TConsoleReadings{}, 8, 36},
      {"motor 8 at 1000", With([](TConsoleReadings& r) { r.MotorCurrent8 = 1000; }), 8, 244},
      {"motor 8 wraps", With([](TConsoleReadings& r) { r.MotorCurrent8 = 1500; }), 8, 92},  // 347.57
      {"motor 8 below 0", With([](TConsoleReadings& r) { r.MotorCurrent8 = -200; }), 8, 251},
      {"motor 1 at 0", TConsoleReadings{}, 9, 35},
      {"motor 1 at 500", With([](TConsoleReadings& r) { r.MotorCurrent1 = 500; }), 9, 139},  // 139.48
      {"cylinders 0", TConsoleReadings{}, 10, 40},
      {"cylinders 4", With([](TConsoleReadings& r) { r.BrakeCylinders = 4.0; }), 10, 132},  // 131.74
      {"reservoir 9", With([](TConsoleReadings& r) { r.MainReservoir = 9.0; }), 11, 171},   // 170.625
      {"pipe 5", With([](TConsoleReadings& r) { r.BrakePipe = 5.0; }), 12, 163},            // 163.21
      {"pipe 9 wraps", With([](TConsoleReadings& r) { r.BrakePipe = 9.0; }), 12, 3},        // 258.85
      {"equalising 5", With([](TConsoleReadings& r) { r.EqualisingReservoir = 5.0; }), 13, 157},
      {"ept 0", TConsoleReadings{}, 14, 41},
      {"ept 2", With([](TConsoleReadings& r) { r.EptCurrent = 2.0; }), 14, 89},  // 89.19
      {"nan needle", With([](TConsoleReadings& r) { r.BrakePipe = std::nan(""); }), 12, 0},
  };
  for (const TByteCase& c : cases) {
    // New lamps for each row, because the call can change them: it stores the cab-signal bits of a
    // known code there for later frames.
    TConsoleLamps lamps;
    EXPECT_EQ(ConsoleOutputBytes(c.R, lamps)[static_cast<size_t>(c.Index)], c.Byte) << c.What;
  }
}

TEST(Vl82ConsoleOutput, CabSignalByteByLampCodeAndAnUnknownCodeKeepsTheLast) {
  const struct {
    int Lamp, Byte;
  } cases[] = {{0, 0x00}, {1, 0x80}, {2, 0x40}, {3, 0x20}, {4, 0x10}, {5, 0x08}, {6, 0x08}, {-1, 0x08}, {0, 0}};
  // One lamps object serves all the rows, so their order matters. Codes 6 and -1 are unknown and
  // repeat the 0x08 left by code 5; the closing 0 shows that a known code still replaces the kept
  // value.
  TConsoleLamps lamps;
  for (const auto& c : cases) {
    TConsoleReadings r;
    r.AlsnLamp = c.Lamp;
    EXPECT_EQ(ConsoleOutputBytes(r, lamps)[4], c.Byte) << c.Lamp;
  }
  // Before any known code the string is empty and the byte 0.
  TConsoleLamps fresh;
  TConsoleReadings r;
  r.AlsnLamp = 6;
  EXPECT_EQ(ConsoleOutputBytes(r, fresh)[4], 0);
  EXPECT_EQ(fresh.AlsnBits, "");
}

size_t LampIndex(int32_t Id) {
  for (size_t i = 0; i < ConsoleLampElementIds.size(); ++i)
    if (ConsoleLampElementIds[i] == Id) return i;
  // An id missing from the table marks the test as failed but does not stop it; the 0 returned
  // keeps the caller's index inside the array.
  ADD_FAILURE() << Id;
  return 0;
}

TEST(Vl82ConsoleOutput, LampBitsByTheirConditions) {
  // Byte1 and Byte2 are the expected values of output indices 1 and 2. One element carries at a
  // time, so a bit leaking into a neighbouring lamp would show as a wrong byte.
  const struct {
    int32_t Element;
    int Byte1, Byte2;
  } elements[] = {{131910, 0x01, 0}, {131990, 0x02, 0}, {131950, 0x04, 0}, {131920, 0x08, 0},
                  {131960, 0x20, 0}, {131930, 0x40, 0}, {131970, 0, 0x01}, {131940, 0, 0x02},
                  {24101, 0, 0x04},  {131980, 0, 0x08}, {131914, 0, 0x10}, {1319120, 0, 0x20}};
  for (const auto& e : elements) {
    TConsoleLampInputs in;
    in.Carries[LampIndex(e.Element)] = true;
    TConsoleLamps lamps;
    // Two steps make a lamp byte: the rebuild turns the inputs into strings of bits, and
    // ConsoleOutputBytes packs those strings into the frame.
    RebuildConsoleLamps(in, lamps);
    const TConsoleOutput out = ConsoleOutputBytes(TConsoleReadings{}, lamps);
    EXPECT_EQ(out[1], e.Byte1) << e.Element;
    EXPECT_EQ(out[2], e.Byte2) << e.Element;
    EXPECT_EQ(out[3], 0) << e.Element;
  }
  struct TCase {
    const char* What;
    bool EptLive;
    int EptCommand;
    bool Latch, Alarm;
    int Byte3;
  };
  // With 8963 live, bit 0x10 is lit and the command adds one more: lap 0x08, giving 0x18, or brake
  // 0x04, giving 0x14. With 8963 dead the command lights nothing. The vigilance bits do not depend
  // on 8963.
  const TCase cases[] = {
      {"none", false, 0, false, false, 0},
      {"8963 live, release", true, 0, false, false, 0x10},
      {"8963 live, lap", true, 1, false, false, 0x18},
      {"8963 live, brake", true, 2, false, false, 0x14},
      {"8963 dead, lap", false, 1, false, false, 0},
      {"8963 dead, brake", false, 2, false, false, 0},
      {"vigilance latch", false, 0, true, false, 0x20},
      {"vigilance alarm", false, 0, false, true, 0x40},
  };
  for (const TCase& c : cases) {
    TConsoleLampInputs in;
    in.EptLive = c.EptLive;
    in.EptCommand = c.EptCommand;
    in.VigilanceLatch = c.Latch;
    in.VigilanceAlarm = c.Alarm;
    TConsoleLamps lamps;
    RebuildConsoleLamps(in, lamps);
    const TConsoleOutput out = ConsoleOutputBytes(TConsoleReadings{}, lamps);
    EXPECT_EQ(out[1], 0) << c.What;
    EXPECT_EQ(out[2], 0) << c.What;
    EXPECT_EQ(out[3], c.Byte3) << c.What;
  }
  // Everything at once: bits 4 and 7 of lamp byte 1, 6 and 7 of lamp byte 2 and 0, 1, 7 of lamp
  // byte 3 have no source.
  TConsoleLampInputs all;
  all.Carries.fill(true);
  all.EptLive = all.VigilanceAlarm = all.VigilanceLatch = true;
  // Lap and brake are values of one command, so they cannot be lit together. With lap chosen here,
  // bit 2 of lamp byte 3 stays 0 although it does have a source.
  all.EptCommand = 1;
  TConsoleLamps lamps;
  RebuildConsoleLamps(all, lamps);
  // The leftmost character is bit 0. This string is therefore 1 + 2 + 4 + 8 + 32 + 64 = 0x6F, the
  // sum of the Byte1 values in the element table above.
  EXPECT_EQ(lamps.Bits1, "11110110");
  EXPECT_EQ(lamps.Bits2, "11111100");
  EXPECT_EQ(lamps.Bits3, "00011110");
}

// --- Input fields --------------------------------------------------------------------------------

TConsoleBytes Frame(std::initializer_list<std::pair<int, uint8_t>> Bytes) {
  TConsoleBytes f{};
  f[1] = 2;  // a frame that is valid everywhere: field handle 0
  // Zero is out of range for both valve fields, so the base frame needs values here: 2 decodes to
  // position 0 of valve 254, and 1 to handle 0 of valve 395.
  f[5] = 2;
  f[6] = 1;
  f[10] = ConsoleMarker;
  // The overrides come last, so a test can replace the defaults too. A value replaces the whole
  // byte and is not merged into it: setting a flag in byte 5 must repeat the valve's bits, as 0x82
  // does.
  for (const auto& [i, v] : Bytes) f[static_cast<size_t>(i)] = v;
  return f;
}

int ToggleOf(const TConsolePositions& P, int32_t Id) {
  for (const TConsoleToggle& t : P.Toggles)
    if (t.Id == Id) return t.Position;
  ADD_FAILURE() << "no toggle " << Id;
  // A value that no row expects, so a missing toggle also fails the comparison at the caller.
  return -99;
}

TEST(Vl82ConsoleInput, EveryControlBitSetsItsControlAloneAndTheUnreadBitsNothing) {
  struct TBit {
    int Byte, Bit;
    int32_t Control;
    int Set, Clear;
  };
  // Two rows differ from the pattern. 2248 is inverted: its bit set gives 0 and its bit clear
  // gives 1. 2234 appears twice, because bit 7 of byte 3 puts it at 1 and bit 7 of byte 5 at 2.
  const TBit bits[] = {
      {3, 7, 2234, 1, 0},   {3, 5, 2238, 1, 0},   {3, 4, 22310, 1, 0}, {3, 3, 22312, 1, 0},
      {3, 2, 22314, 1, 0},  {3, 1, 22316, 1, 0},  {3, 0, 22318, 1, 0}, {4, 6, 2244, 1, 0},
      {4, 5, 2248, 0, 1},   {4, 4, 22410, 1, 0},  {4, 3, 22412, 1, 0}, {4, 2, 22414, 1, 0},
      {4, 1, 22416, 1, 0},  {4, 0, 22418, 1, 0},  {5, 7, 2234, 2, 0},  {8, 4, 8192, 1, 0},
      {9, 2, 2286, 1, 0},   {9, 1, 2284, 1, 0},   {9, 0, 2282, 1, 0},
  };
  const TConsolePositions clear = DecodeConsolePositions(Frame({}));
  for (const TBit& b : bits) {
    SCOPED_TRACE(testing::Message() << "byte " << b.Byte << " bit " << b.Bit);
    // The bit is added to the byte's valid base value. For byte 5 that makes 2 | 0x80 = 0x82, so
    // the valve field in its low bits stays in range while the flag is tested.
    const uint8_t base = Frame({})[static_cast<size_t>(b.Byte)];
    const TConsolePositions set = DecodeConsolePositions(Frame({{b.Byte, static_cast<uint8_t>(base | (1u << b.Bit))}}));
    EXPECT_EQ(ToggleOf(set, b.Control), b.Set);
    EXPECT_EQ(ToggleOf(clear, b.Control), b.Clear);
    // Comparing by index relies on both decodes listing the toggles in the same order, which the
    // end of this test pins down.
    for (size_t i = 0; i < set.Toggles.size(); ++i)
      if (set.Toggles[i].Id != b.Control) {
        EXPECT_EQ(set.Toggles[i].Position, clear.Toggles[i].Position) << set.Toggles[i].Id;
      }
  }
  // The three keys are plain fields rather than entries of Toggles, so they are reached through
  // member pointers. Their bytes are 0 in the base frame, and the single bit can stand as the
  // whole byte.
  const struct {
    int Byte, Bit;
    uint8_t TConsolePositions::*Key;
  } keys[] = {{8, 3, &TConsolePositions::SlashKey}, {7, 7, &TConsolePositions::VigilanceZ},
              {7, 0, &TConsolePositions::VigilanceM}};
  for (const auto& k : keys) {
    EXPECT_EQ(clear.*k.Key, 0);
    EXPECT_EQ(DecodeConsolePositions(Frame({{k.Byte, static_cast<uint8_t>(1u << k.Bit)}})).*k.Key, 1);
  }
  // The bits nobody reads change nothing.
  const TConsolePositions unread =
      DecodeConsolePositions(Frame({{3, 0x40}, {4, 0x80}, {7, 0x7E}, {8, 0xE5}, {9, 0xF8}}));
  // The 0xE5 sent in byte 8 leaves out bits 1, 3 and 4: bits 4 and 1 together set 8192, and bit 3
  // is the slash key. Likewise 0x7E in byte 7 spares the two vigilance bits at its ends.
  for (size_t i = 0; i < unread.Toggles.size(); ++i) EXPECT_EQ(unread.Toggles[i].Position, clear.Toggles[i].Position);
  EXPECT_EQ(unread.SlashKey + unread.VigilanceZ + unread.VigilanceM, 0);
  // The order the hook sets them in.
  const int32_t order[] = {2234,  2238,  22310, 22312, 22314, 22316, 22318, 2244, 2248,
                           22410, 22412, 22414, 22416, 22418, 8192,  2286,  2284, 2282};
  for (size_t i = 0; i < clear.Toggles.size(); ++i) EXPECT_EQ(clear.Toggles[i].Id, order[i]);
}

TEST(Vl82ConsoleInput, CabSignalControlFromBytesThreeAndFiveAndEptSwitchDoubled) {
  // The flag in byte 5 wins over the one in byte 3: with both set the position is 2, the same as
  // with byte 5 alone.
  const struct {
    uint8_t B3, B5;
    int Position;
  } cabSignal[] = {{0, 2, 0}, {0x80, 2, 1}, {0, 0x82, 2}, {0x80, 0x82, 2}};
  for (const auto& c : cabSignal)
    EXPECT_EQ(ToggleOf(DecodeConsolePositions(Frame({{3, c.B3}, {5, c.B5}})), 2234), c.Position) << int(c.B3) << " " << int(c.B5);
  // Bit 4 switches 8192 on and bit 1 doubles the result: 0x10 gives 1, 0x12 gives 2, and 0x02
  // alone doubles zero and stays 0.
  const struct {
    uint8_t B8;
    int Position;
  } ept[] = {{0x00, 0}, {0x10, 1}, {0x02, 0}, {0x12, 2}};
  for (const auto& c : ept) EXPECT_EQ(ToggleOf(DecodeConsolePositions(Frame({{8, c.B8}})), 8192), c.Position) << int(c.B8);
}

TEST(Vl82ConsoleInput, HandleFieldsInRangeAreDecodedAndOutOfRangeOnesNotGiven) {
  // Given tells whether the decoder accepts the value. When it is false, Position is only a filler
  // and is not compared, so nothing is demanded of the decoded field beside a false Has flag.
  struct TField {
    int Byte;
    uint8_t Value;
    bool Given;
    int Position;
  };
  // Values 0 to 38 are the position itself and 39 stands for -1; from 40 on the field is refused.
  const TField controller[] = {{0, 0, true, 0}, {0, 25, true, 25}, {0, 38, true, 38}, {0, 39, true, -1},
                               {0, 40, false, 0}, {0, 255, false, 0}};
  for (const TField& f : controller) {
    const TConsolePositions p = DecodeConsolePositions(Frame({{f.Byte, f.Value}}));
    EXPECT_EQ(p.HasController, f.Given) << int(f.Value);
    if (f.Given) {
      EXPECT_EQ(p.Controller, f.Position) << int(f.Value);
    }
  }
  // The position is the byte minus 2, so the accepted bytes 1 to 6 give -1 to 4. A zero byte is
  // refused, not read as -2.
  const TField field[] = {{1, 0, false, 0}, {1, 1, true, -1}, {1, 2, true, 0}, {1, 6, true, 4}, {1, 7, false, 0},
                          {1, 200, false, 0}};
  for (const TField& f : field) {
    const TConsolePositions p = DecodeConsolePositions(Frame({{f.Byte, f.Value}}));
    EXPECT_EQ(p.HasFieldHandle, f.Given) << int(f.Value);
    if (f.Given) {
      EXPECT_EQ(p.FieldHandle, f.Position) << int(f.Value);
    }
  }
  // Bytes 0 and 1 are swapped on the way to the reverser: 0 gives position 1, 1 gives position 0,
  // and 2 stays 2.
  const TField reverser[] = {{2, 0, true, 1}, {2, 1, true, 0}, {2, 2, true, 2}, {2, 3, false, 0}, {2, 12, false, 0}};
  for (const TField& f : reverser) {
    const TConsolePositions p = DecodeConsolePositions(Frame({{f.Byte, f.Value}}));
    EXPECT_EQ(p.HasReverser, f.Given) << int(f.Value);
    if (f.Given) {
      EXPECT_EQ(p.Reverser, f.Position) << int(f.Value);
    }
  }
  // The valves: byte 5's low seven bits 1..6 (bit 7 is the cab-signal flag), byte 6 1..7.
  const struct {
    // Valve 254 is the low seven bits minus 2 and valve 395 is byte 6 minus 1. In 0x83 the flag is
    // masked off, 3 remains and the position is 1; in 0x87 the remaining 7 is refused, flag or
    // not.
    uint8_t B5, B6;
    bool Has254;
    int V254;
    bool Has395;
    int Handle;
  } valves[] = {{1, 1, true, -1, true, 0}, {6, 7, true, 4, true, 6}, {0x83, 4, true, 1, true, 3},
                {0, 0, false, 0, false, 0}, {7, 8, false, 0, false, 0}, {0x87, 10, false, 0, false, 0}};
  for (const auto& v : valves) {
    const TConsoleValves d = DecodeConsoleValves(Frame({{5, v.B5}, {6, v.B6}}));
    EXPECT_EQ(d.Has254, v.Has254) << int(v.B5);
    EXPECT_EQ(d.Has395, v.Has395) << int(v.B6);
    if (v.Has254) {
      EXPECT_EQ(d.Valve254Position, v.V254) << int(v.B5);
    }
    if (v.Has395) {
      EXPECT_EQ(d.Valve395Handle, v.Handle) << int(v.B6);
    }
  }
}

// --- Applied by the controls hook ----------------------------------------------------------------

class Vl82ConsoleApply : public loco_test::TModelStepTest<TVl82> {
 protected:
  void SetUp() override {
    loco_test::TModelStepTest<TVl82>::SetUp();
    ResetVl82Console();
    Load();
    // Set directly instead of through SwitchConsoleOn, so no port is made and the tests hand their
    // frames to AcceptConsoleFrame themselves.
    Vl82Console.ConsoleActive = 1;
  }
  void TearDown() override {
    ResetVl82Console();
    // The settle time is a global that SetCom3Missing sets to 0, so it is put back here for the
    // tests that follow.
    CommPortSettleMs = 100;
    loco_test::TModelStepTest<TVl82>::TearDown();
  }
  static int Position(int32_t Id) { return SwitchById(Id).Position; }
  static void SetCom3Missing() {
    CommPortSettleMs = 0;
    TSettingRec& r = Settings.Append();
    r.Name = "COM3";
    r.Value = "/dev/cabsim-no-such-line";
  }
};

TEST_F(Vl82ConsoleApply, AnOutOfRangeFieldKeepsItsControlsLastPosition) {
  // Places the controls away from zero first, so that a refused field read as 0 would be noticed:
  // field handle byte 5 gives position 3.
  AcceptConsoleFrame(Frame({{0, 30}, {1, 5}, {2, 2}}));
  Vl82ProcessControls();
  ASSERT_EQ(Vl82ControllerPosition(), 30);
  ASSERT_EQ(Position(341), 3);
  ASSERT_EQ(Position(340), 2);
  // All three bytes lie beyond their ranges, so the hook must leave the handles where the first
  // frame put them.
  AcceptConsoleFrame(Frame({{0, 40}, {1, 12}, {2, 10}}));
  Vl82ProcessControls();
  EXPECT_EQ(Vl82ControllerPosition(), 30);
  EXPECT_EQ(Position(341), 3);
  EXPECT_EQ(Position(340), 2);
  AcceptConsoleFrame(Frame({{0, 39}, {1, 1}, {2, 0}}));
  Vl82ProcessControls();
  EXPECT_EQ(Vl82ControllerPosition(), -1);
  // The same -1 held as an unsigned byte.
  EXPECT_EQ(Vl82.ControllerPos, 255);
  EXPECT_EQ(Position(341), -1);
  EXPECT_EQ(Position(340), 1);
}

// Whatever bytes arrive, every control the frame reaches stays within its positions and nothing
// outside the frame's controls moves.
TEST_F(Vl82ConsoleApply, RandomFramesKeepEveryControlInRange) {
  // The fixed seed repeats the same frames on each run with a given library, so a failure can be
  // reproduced. The distribution is over int because the standard does not allow it over
  // byte-sized types.
  std::mt19937 random(82);
  std::uniform_int_distribution<int> byte(0, 255);
  std::vector<int8_t> before;
  for (const TSwitch& s : Cab.Switches) before.push_back(s.Position);
  const std::set<int32_t> reached = {341,   340,   2234,  2238,  22310, 22312, 22314, 22316, 22318, 2244,
                                     2248,  22410, 22412, 22414, 22416, 22418, 8192,  2286,  2284,  2282};
  // Every seventh frame gets one edge value in one of bytes 0 to 9. For n = 21 the byte is 21 % 10
  // = 1 and the value is entry 21 % 6 = 3 of the list, a 7, which is just past the field handle's
  // range.
  for (int n = 0; n < 20000; ++n) {
    TConsoleBytes f{};
    for (uint8_t& b : f) b = static_cast<uint8_t>(byte(random));
    // Now and then a byte at the edge of its range.
    if (n % 7 == 0) f[static_cast<size_t>(n % 10)] = static_cast<uint8_t>(std::array<int, 6>{0, 1, 6, 7, 38, 39}[n % 6]);
    // The frame is handed over directly, with even its marker byte random, so the range checks on
    // the fields are all that protects the controls here.
    AcceptConsoleFrame(f);
    Vl82ProcessControls();
    const TConsoleValves v = DecodeConsoleValves();
    ASSERT_GE(Vl82ControllerPosition(), -1);
    ASSERT_LE(Vl82ControllerPosition(), 38);
    ASSERT_GE(Position(341), -1);
    ASSERT_LE(Position(341), 4);
    ASSERT_GE(Position(340), 0);
    ASSERT_LE(Position(340), 2);
    // These two are the toggles with a third position, hence the limit of 2.
    for (int32_t id : {2234, 8192}) ASSERT_LE(Position(id), 2);
    if (v.Has254) {
      ASSERT_TRUE(v.Valve254Position >= -1 && v.Valve254Position <= 4);
    }
    if (v.Has395) {
      ASSERT_TRUE(v.Valve395Handle >= 0 && v.Valve395Handle <= 6);
    }
    ASSERT_LE(Vl82.SlashKeyHeld, 1);
    ASSERT_LE(CabControls.VigilanceKeyZ + CabControls.VigilanceKeyM, 2);
  }
  // Counts along with the switches to find each one's saved position, so it must advance for the
  // reached ones too.
  int i = 0;
  for (const TSwitch& s : Cab.Switches) {
    if (!reached.count(s.Id)) {
      EXPECT_EQ(s.Position, before[static_cast<size_t>(i)]) << s.Id;
    }
    ++i;
  }
}

// --- Through the stage's send, on the loaded model -----------------------------------------------

TEST_F(Vl82ConsoleApply, TheStageReadsItsGaugesByNumberAndTheLampsLagOneStep) {
  // The line cannot be opened, but the send still builds ConsoleOutput, and that is what this test
  // reads.
  SetCom3Missing();
  SwitchConsoleOn();
  Cab.Gauges[2].Shown = 5.0;    // brake pipe copy -> byte 13: 163
  Cab.Gauges[3].Shown = 9.0;    // main reservoir -> byte 12: 171
  Cab.Gauges[4].Shown = 4.0;    // cylinders -> byte 11: 132
  Cab.Gauges[7].Shown = 500.0;  // motor current, wheelset 1 -> byte 10: 139
  Cab.Gauges[8].Shown = 1000.0; // motor current, wheelset 8 -> byte 9: 244
  Cab.Gauges[9].Shown = 3.0;    // DC voltmeter -> byte 7: 154
  Cab.Gauges[10].Shown = 25.0;  // AC voltmeter -> byte 6: 186
  VolumeById(1).Pressure = 5.0f;  // equalising reservoir -> byte 14: 157
  Gear.Wheelsets[1].WheelSpeedKmh = -61.6f;
  Train.EptCurrent = 2.0;
  CabIndications.AlsnLamp = 3;
  // Checked before the writes by id below, so that a model lacking one of these elements stops the
  // test here.
  for (size_t i = 0; i < ConsoleLampElementIds.size(); ++i) ASSERT_TRUE(ElementExists(ConsoleLampElementIds[i])) << i;
  ASSERT_TRUE(ElementExists(8963));
  ElementById(131910).ReturnState = 1;
  ElementById(24101).ReturnState = 1;
  ElementById(8963).Potential = 1;
  CabIndications.EptCommand = 2;
  Safety.VigilanceAlarm = 1;

  Vl82ConsoleSend();
  // The cab-signal byte 0x20 is already in the first frame, since it comes straight from the
  // reading. Only the three lamp bytes before it wait for the rebuild at the end of a step.
  const TConsoleOutput first{62, 0, 0, 0, 0x20, 186, 154, 0, 244, 139, 132, 171, 163, 157, 89};
  EXPECT_EQ(Vl82Console.ConsoleOutput, first) << "the first frame of a run has no lamps yet";
  Vl82ConsoleSend();
  EXPECT_EQ(Vl82Console.ConsoleOutput[1], 0x01);
  EXPECT_EQ(Vl82Console.ConsoleOutput[2], 0x04);
  // 0x54 is the alarm 0x40, 8963 live 0x10 and the brake command 0x04. Once the alarm ends, 0x14
  // is left.
  EXPECT_EQ(Vl82Console.ConsoleOutput[3], 0x54);
  // The lamps follow the circuit one step late.
  ElementById(131910).ReturnState = 0;
  Safety.VigilanceAlarm = 0;
  // This frame is still built from the lamps gathered in the step before, so both changes appear
  // only after the next send.
  Vl82ConsoleSend();
  EXPECT_EQ(Vl82Console.ConsoleOutput[1], 0x01);
  EXPECT_EQ(Vl82Console.ConsoleOutput[3], 0x54);
  Vl82ConsoleSend();
  EXPECT_EQ(Vl82Console.ConsoleOutput[1], 0x00);
  EXPECT_EQ(Vl82Console.ConsoleOutput[3], 0x14);
  // Switched off and on again, the console starts from the lamps of the last step before.
  SwitchConsoleOff();
  ElementById(24101).ReturnState = 0;
  Vl82ConsoleSend();  // off: nothing is built
  SwitchConsoleOn();
  Vl82ConsoleSend();
  // The send made while the console was off did not rebuild the lamps either, so the bit of 24101
  // is still lit here and clears one step later.
  EXPECT_EQ(Vl82Console.ConsoleOutput[2], 0x04);
  Vl82ConsoleSend();
  EXPECT_EQ(Vl82Console.ConsoleOutput[2], 0x00);
}

}  // namespace
}  // namespace vl82_test
