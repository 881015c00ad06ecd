/*
 * Links the simulation to a physical desk console over a serial port, in both directions. Going
 * out, the send step turns gauge readings, motor currents and lamp states into one block of bytes
 * behind a marker byte. Coming in, the receive step accepts only whole, marked frames and stores
 * the newest one, which is later decoded into control positions and brake valve handles. Switching
 * on must come before either step does anything, and decoding yields nothing live until a frame
 * has arrived since then.
 */
#include "locos/vl82/vl82_console.h"

#include <cmath>

#include "base/pascal.h"
#include "base/text_utils.h"
#include "core/air_tables.h"
#include "core/brake_valves.h"
#include "core/cab_tables.h"
#include "core/circuit_tables.h"
#include "core/gear_tables.h"
#include "core/train_state.h"
#include "core/cab_controls.h"
#include "devices/message_log.h"
#include "locos/vl82/vl82_hooks.h"

// HandOver guards the port pointer, the last accepted frame and FrameSinceOn; the code here
// touches these three only under that lock. The remaining fields are used without it.
TVl82Console Vl82Console;

void ResetVl82Console() {
  // The port is swapped into a local, so if this was the last reference the object is destroyed
  // after the lock is released, not while it is held.
  std::shared_ptr<TCommPort> port;
  {
    std::lock_guard<std::mutex> lock(Vl82Console.HandOver);
    port.swap(Vl82Console.ConsolePort);
    Vl82Console.ConsoleInput = {};
    Vl82Console.FrameSinceOn = false;
  }
  Vl82Console.ConsoleActive = 0;
  Vl82Console.ConsoleOutput = {};
  Vl82Console.ConsoleReadBuffer = {};
  Vl82Console.Lamps = {};
  Vl82Console.ConsoleMissCount = 0;
}

namespace {

// Lo and Hi are both inclusive and are compared after the mask is applied.
struct TByteRange {
  int32_t Index;
  uint8_t Mask, Lo, Hi;
};

// Byte 5 is masked with 0x7F because its top bit belongs to switch 2234, not to the valve handle
// sharing the byte.
constexpr TByteRange ConsoleByteRanges[] = {
    {0, 0xFF, 0, 39}, {1, 0xFF, 1, 6}, {2, 0xFF, 0, 2}, {5, 0x7F, 1, 6}, {6, 0xFF, 1, 7},
};

constexpr uint8_t ControllerMinusOne = 39;  // byte 0's code of controller position -1

bool Bit(uint8_t Byte, int32_t N) { return ((Byte >> N) & 1) != 0; }

// A desk control set from one bit of the frame: position 1 when it is set, 0 when clear (the other
// way round when Inverted).
struct TToggleBit {
  int32_t Id;
  uint8_t Byte, Bit;
  bool Inverted;
};
// Controls 2238..22418 in the order they are set; 2234 comes before them and 8192 after.
constexpr TToggleBit ToggleBits[] = {
    {2238, 3, 5, false},  {22310, 3, 4, false}, {22312, 3, 3, false}, {22314, 3, 2, false},
    {22316, 3, 1, false}, {22318, 3, 0, false}, {2244, 4, 6, false},  {2248, 4, 5, true},
    {22410, 4, 4, false}, {22412, 4, 3, false}, {22414, 4, 2, false}, {22416, 4, 1, false},
    {22418, 4, 0, false},
};
// Set after the slash and vigilance keys.
constexpr TToggleBit LateToggleBits[] = {{2286, 9, 2, false}, {2284, 9, 1, false}, {2282, 9, 0, false}};

constexpr int32_t CabSignalControl = 2234, EptSwitch = 8192;

}  // namespace

// A byte index without a row accepts every value. For byte 5, 0x83 masks to 3 and passes, while
// 0x80 masks to 0 and fails.
bool ConsoleByteValid(int32_t Index, uint8_t Value) {
  for (const TByteRange& r : ConsoleByteRanges) {
    if (r.Index != Index) continue;
    const uint8_t v = Value & r.Mask;
    return v >= r.Lo && v <= r.Hi;
  }
  return true;
}

// Each handle is judged on its own, so one byte out of range does not discard the other. Valid
// codes give -1 to 4 for the 254 and 0 to 6 for the 395: byte 5 at 0x86 masks to 6 and gives 4.
TConsoleValves DecodeConsoleValves(const TConsoleBytes& Frame) {
  TConsoleValves v;
  v.Live = true;
  const uint8_t b5 = Frame[5];
  const uint8_t b6 = Frame[6];
  if (ConsoleByteValid(5, b5)) {
    v.Has254 = true;
    v.Valve254Position = (b5 & 0x7F) - 2;
  }
  if (ConsoleByteValid(6, b6)) {
    v.Has395 = true;
    v.Valve395Handle = b6 - 1;
  }
  return v;
}

// Bytes and flag are copied under one lock, so a caller cannot pair the flag of one moment with
// the frame of another.
TConsoleFrame TakeConsoleFrame() {
  std::lock_guard<std::mutex> lock(Vl82Console.HandOver);
  return {Vl82Console.ConsoleInput, Vl82Console.FrameSinceOn};
}

void AcceptConsoleFrame(const TConsoleBytes& Frame) {
  std::lock_guard<std::mutex> lock(Vl82Console.HandOver);
  Vl82Console.ConsoleInput = Frame;
  Vl82Console.FrameSinceOn = true;
}

// Switching on clears FrameSinceOn but keeps the old bytes, so the flag has to be tested before
// they are decoded.
TConsoleValves DecodeConsoleValves() {
  if (Vl82Console.ConsoleActive == 0) return {};
  const TConsoleFrame f = TakeConsoleFrame();
  if (!f.Live) return {};
  return DecodeConsoleValves(f.Bytes);
}

TConsolePositions DecodeConsolePositions(const TConsoleBytes& Frame) {
  TConsolePositions p;
  if (ConsoleByteValid(0, Frame[0])) {
    p.HasController = true;
    // Codes 0 to 38 are the position itself; 39 stands for -1.
    p.Controller = Frame[0] == ControllerMinusOne ? int8_t{-1} : static_cast<int8_t>(Frame[0]);
  }
  if (ConsoleByteValid(1, Frame[1])) {
    p.HasFieldHandle = true;
    // Codes 1 to 6 become -1 to 4.
    p.FieldHandle = static_cast<int8_t>(Frame[1] - 2);
  }
  if (ConsoleByteValid(2, Frame[2])) {
    p.HasReverser = true;
    // Codes 0 and 1 trade places, and 2 stays 2.
    p.Reverser = Frame[2] == 0 ? int8_t{1} : Frame[2] == 1 ? int8_t{0} : static_cast<int8_t>(Frame[2]);
  }
  size_t k = 0;
  // 2234: 1 by byte 3 bit 7, 2 by byte 5 bit 7, which is taken after and wins.
  int8_t cabSignal = 0;
  if (Bit(Frame[3], 7)) cabSignal = 1;
  if (Bit(Frame[5], 7)) cabSignal = 2;
  // The running index fixes the order of the entries: 2234, the thirteen of ToggleBits, 8192, then
  // the three late ones, 18 in all. Toggles must have room for every row added to those tables.
  p.Toggles[k++] = {CabSignalControl, cabSignal};
  auto bitPosition = [&Frame](const TToggleBit& t) {
    const bool set = Bit(Frame[t.Byte], t.Bit);
    return static_cast<int8_t>(set != t.Inverted ? 1 : 0);
  };
  for (const TToggleBit& t : ToggleBits) p.Toggles[k++] = {t.Id, bitPosition(t)};
  // 8192: 1 by byte 8 bit 4, doubled by bit 1 (bit 1 alone leaves 0).
  int8_t ept = Bit(Frame[8], 4) ? int8_t{1} : int8_t{0};
  if (Bit(Frame[8], 1)) ept = static_cast<int8_t>(ept * 2);
  p.Toggles[k++] = {EptSwitch, ept};
  for (const TToggleBit& t : LateToggleBits) p.Toggles[k++] = {t.Id, bitPosition(t)};
  p.SlashKey = Bit(Frame[8], 3) ? 1 : 0;
  p.VigilanceZ = Bit(Frame[7], 7) ? 1 : 0;
  p.VigilanceM = Bit(Frame[7], 0) ? 1 : 0;
  return p;
}

// --- Output frame --------------------------------------------------------------------------------

uint8_t ConsoleRound(double V) { return static_cast<uint8_t>(static_cast<uint64_t>(Round(V))); }

// A code outside 0 to 5 keeps the previous lamp. Otherwise one character at most is set, counted
// from the right: lamp 1 gives "00000001", lamp 5 "00010000", and 0 leaves all dark.
void UpdateConsoleAlsnBits(int32_t AlsnLamp, std::string& Bits) {
  if (AlsnLamp < 0 || AlsnLamp > 5) return;
  Bits = "00000000";
  if (AlsnLamp > 0) Bits[static_cast<size_t>(8 - AlsnLamp)] = '1';
}

namespace {

// A line voltmeter's byte: R(v), 0 when v is not above 0.
uint8_t FlooredByte(double V) { return V > 0.0 ? ConsoleRound(V) : uint8_t{0}; }

}  // namespace

// The first three lamp bytes come from strings filled beforehand by RebuildConsoleLamps, whereas
// the signal lamp string is refreshed here, just before it is converted.
TConsoleOutput ConsoleOutputBytes(const TConsoleReadings& R, TConsoleLamps& Lamps) {
  TConsoleOutput out{};
  out[0] = ConsoleRound(std::fabs(R.SpeedKmh));
  out[1] = static_cast<uint8_t>(BinToInt(Lamps.Bits1));
  out[2] = static_cast<uint8_t>(BinToInt(Lamps.Bits2));
  out[3] = static_cast<uint8_t>(BinToInt(Lamps.Bits3));
  UpdateConsoleAlsnBits(R.AlsnLamp, Lamps.AlsnBits);
  out[4] = static_cast<uint8_t>(BinToInt(Lamps.AlsnBits));
  // Each gauge has its own linear scale with an offset, so zero is not sent as 0: a brake cylinder
  // reading of 0 gives 40, and 5 gives 154.779, sent as 155. ConsoleRound keeps only the low eight
  // bits, so changed coefficients must keep results within 0 to 255.
  out[10] = ConsoleRound(23.044 * R.BrakeCylinders + 39.559);
  out[11] = ConsoleRound(13.918 * R.MainReservoir + 45.363);
  out[12] = ConsoleRound(23.91 * R.BrakePipe + 43.66);
  out[13] = ConsoleRound(23.727 * R.EqualisingReservoir + 38.853);
  out[9] = ConsoleRound(0.2091 * R.MotorCurrent1 + 34.926);
  out[8] = ConsoleRound(0.2074 * R.MotorCurrent8 + 36.473);
  const double dc = 10.0 * R.DcVoltmeter;
  // The voltmeters follow a quadratic whose constant is negative, hence the floor. A DC reading of
  // 1 makes dc 10 and gives 34.2, sent as 34; a reading of 0 gives -5.5 and is sent as 0.
  out[6] = FlooredByte(0.0674 * dc * dc + 3.2991 * dc - 5.5249);
  const double ac = R.AcVoltmeter;
  out[5] = FlooredByte(0.16 * ac * ac + 3.7 * ac - 6.4198);
  out[14] = ConsoleRound(2.3954 * 10.0 * R.EptCurrent + 41.281);
  out[7] = 0;
  return out;
}

namespace {

// Which lamp byte (1 or 2) and bit each of ConsoleLampElementIds lights.
struct TLampBit {
  uint8_t Byte, Bit;
};
// Paired by index with ConsoleLampElementIds, so reorder or extend both together.
constexpr TLampBit LampBits[ConsoleLampElementCount] = {
    {1, 2}, {1, 1}, {1, 0}, {1, 5}, {1, 3}, {2, 0}, {1, 6}, {2, 3}, {2, 1}, {2, 4}, {2, 5}, {2, 2},
};

// N counts characters from the left: 2 yields "00100000", the opposite direction to a bit number.
void SetLampBit(std::string& Bits, int32_t N) { Bits[static_cast<size_t>(N)] = '1'; }

}  // namespace

const std::array<int32_t, ConsoleLampElementCount> ConsoleLampElementIds = {
    131950, 131990, 131910, 131960, 131920, 131970, 131930, 131980, 131940, 131914, 1319120, 24101,
};

// Starts from all dark each time, so a lamp goes out simply by not being set again. Command lamps
// need a live feed: live with command 2 gives Bits3 "00101000".
void RebuildConsoleLamps(const TConsoleLampInputs& In, TConsoleLamps& Lamps) {
  Lamps.Bits1 = "00000000";
  Lamps.Bits2 = Lamps.Bits1;
  Lamps.Bits3 = Lamps.Bits1;
  if (In.EptLive) {
    SetLampBit(Lamps.Bits3, 4);
    if (In.EptCommand == 1) SetLampBit(Lamps.Bits3, 3);
    if (In.EptCommand == 2) SetLampBit(Lamps.Bits3, 2);
  }
  if (In.VigilanceAlarm) SetLampBit(Lamps.Bits3, 6);
  if (In.VigilanceLatch) SetLampBit(Lamps.Bits3, 5);
  for (size_t i = 0; i < ConsoleLampElementIds.size(); ++i)
    if (In.Carries[i]) SetLampBit(LampBits[i].Byte == 1 ? Lamps.Bits1 : Lamps.Bits2, LampBits[i].Bit);
}

// --- The exchange --------------------------------------------------------------------------------

namespace {

constexpr int32_t EptFeed = 8963;
constexpr int32_t EqualisingReservoir = 1;
// Gauges by registration number.
constexpr int32_t BrakePipeGauge = 2, MainReservoirGauge = 3, BrakeCylinderGauge = 4;
constexpr int32_t MotorCurrent1Gauge = 7, MotorCurrent8Gauge = 8, DcVoltmeterGauge = 9, AcVoltmeterGauge = 10;

// A gauge that is not registered reads as 0.
double Shown(int32_t Gauge) { return Cab.Gauges.Contains(Gauge) ? Cab.Gauges[Gauge].Shown.Load() : 0.0; }

TConsoleReadings Readings() {
  TConsoleReadings r;
  r.SpeedKmh = Gear.Wheelsets[1].WheelSpeedKmh;
  r.AlsnLamp = CabIndications.AlsnLamp;
  r.AcVoltmeter = Shown(AcVoltmeterGauge);
  r.DcVoltmeter = Shown(DcVoltmeterGauge);
  r.MotorCurrent8 = Shown(MotorCurrent8Gauge);
  r.MotorCurrent1 = Shown(MotorCurrent1Gauge);
  r.BrakeCylinders = Shown(BrakeCylinderGauge);
  r.MainReservoir = Shown(MainReservoirGauge);
  r.BrakePipe = Shown(BrakePipeGauge);
  // Taken straight from the air volume's pressure, not from a gauge's shown value like the other
  // pressures.
  r.EqualisingReservoir = VolumeById(EqualisingReservoir).Pressure;
  r.EptCurrent = Train.EptCurrent;
  return r;
}

TConsoleLampInputs LampInputs() {
  TConsoleLampInputs in;
  for (size_t i = 0; i < ConsoleLampElementIds.size(); ++i)
    in.Carries[i] = ElementById(ConsoleLampElementIds[i]).ReturnState == 1;
  in.EptLive = ElementById(EptFeed).Potential == 1;
  in.EptCommand = CabIndications.EptCommand;
  in.VigilanceLatch = Safety.VigilanceLatch == 1;
  in.VigilanceAlarm = Safety.VigilanceAlarm == 1;
  return in;
}

// The port F6 made, kept alive for the step even when F7 frees it meanwhile.
std::shared_ptr<TCommPort> HeldPort() {
  std::lock_guard<std::mutex> lock(Vl82Console.HandOver);
  return Vl82Console.ConsolePort;
}

}  // namespace

void Vl82ConsoleSend() {
  if (Vl82Console.ConsoleActive == 0) return;
  const std::shared_ptr<TCommPort> port = HeldPort();
  if (!port) return;
  if (!port->GetOpen()) port->SetOpen(true);
  // Drops what is still unsent, so old frames cannot queue up ahead of the current one.
  port->PurgeOut();
  // The bytes are made before the lamp strings are rebuilt, so lamp bytes 1 to 3 carry the states
  // gathered at the preceding send.
  Vl82Console.ConsoleOutput = ConsoleOutputBytes(Readings(), Vl82Console.Lamps);
  RebuildConsoleLamps(LampInputs(), Vl82Console.Lamps);
  // Strictly greater, because the marker takes one byte on top of the block. Without room the
  // frame is skipped, and the next step sends a newer one.
  if (port->OutFree() > ConsoleOutputSize) {
    port->WriteByte(ConsoleMarker);
    port->Write(Vl82Console.ConsoleOutput.data(), ConsoleOutputSize);
  }
}

void Vl82ConsoleReceive() {
  if (Vl82Console.ConsoleActive == 0) return;
  const std::shared_ptr<TCommPort> port = HeldPort();
  if (!port || !port->GetOpen()) return;
  // Only an exact frame length is read; a shorter or longer backlog counts as a miss.
  if (port->InCount() == ConsoleInputFrameSize) {
    TConsoleBytes& buffer = Vl82Console.ConsoleReadBuffer;
    // Cleared first so that a short read cannot be completed by bytes of the previous frame.
    buffer = {};
    port->Read(buffer.data(), ConsoleInputFrameSize);
    if (buffer[10] == ConsoleMarker) AcceptConsoleFrame(buffer);
  } else {
    ++Vl82Console.ConsoleMissCount;
  }
  // Runs on hits and misses alike, so leftovers do not shift the start of the next frame.
  port->PurgeIn();
}

// --- Switching -----------------------------------------------------------------------------------

void SwitchConsoleOn() {
  // Switching on again reuses the held port instead of making a second one.
  std::shared_ptr<TCommPort> port = HeldPort();
  if (!port) {
    port = std::make_shared<TCommPort>();
    port->SetBaud(BaudRateValues[cbr115200]);
    port->SetBaudRate(cbr115200);
    port->SetComNumber(ConsoleComNumber);
  }
  // A port that does not open stays closed; the stage retries it every step.
  port->SetOpen(true);
  if (!port->GetOpen()) AddMessage(ConsoleNotConnected);
  {
    std::lock_guard<std::mutex> lock(Vl82Console.HandOver);
    Vl82Console.ConsolePort = std::move(port);
    Vl82Console.FrameSinceOn = false;
  }
  // Set last, once the port is in place, since this flag is what lets the send and receive steps
  // through.
  Vl82Console.ConsoleActive = 1;
}

void SwitchConsoleOff() {
  // Cleared first, so steps starting from now on return before asking for the port.
  Vl82Console.ConsoleActive = 0;
  std::shared_ptr<TCommPort> port;
  {
    std::lock_guard<std::mutex> lock(Vl82Console.HandOver);
    port.swap(Vl82Console.ConsolePort);
  }
  // Closed here even while a stage still holds the object for its last step.
  if (port) port->SetOpen(false);
}

void Vl82Free() {
  if (Vl82Console.ConsoleActive != 0) SwitchConsoleOff();
}
