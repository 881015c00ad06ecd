// The VL82 cab console on the serial port: a desk with the controller, the handles, both brake
// valves, the toggles and the needles and lamps, on COM3 at 115200 baud. Every stage B the model
// sends one 16-byte frame (marker 0xAA and 15 bytes of needles and lamps) and takes one 11-byte
// frame of control positions (its last byte the marker 0xAA). The cab's controls hook and the
// core's input step apply the last accepted frame every tick.
//
// Threads. `ConsoleActive` is switched by the input step (engine thread, F6/F7) and read by the
// stage (simulation thread): `TShared`. The port object is made and freed by the engine thread and
// used by the stage; the last accepted frame is written by the stage and read by the engine thread.
// Both go through one small lock (`HandOver`), so the engine thread always gets a whole frame and
// the stage never uses a port that F7 is freeing. The output bytes, the read buffer and the lamp
// strings are the stage's alone.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "base/shared_value.h"
#include "devices/comm_port.h"

inline constexpr int32_t ConsoleInputSize = 12;
inline constexpr int32_t ConsoleOutputSize = 15;
inline constexpr int32_t ConsoleInputFrameSize = 11;
inline constexpr uint8_t ConsoleMarker = 0xAA;
inline constexpr int32_t ConsoleComNumber = 3;
// Said once per F6 whose port does not open.
inline constexpr const char* ConsoleNotConnected = "Пульт машиниста не подключен (COM3)";

using TConsoleBytes = std::array<uint8_t, ConsoleInputSize>;
using TConsoleOutput = std::array<uint8_t, ConsoleOutputSize>;

// The lamp strings: eight '0'/'1' characters each, bit 0 first; empty at the start of a run.
struct TConsoleLamps {
  std::string Bits1, Bits2, Bits3, AlsnBits;
};

struct TVl82Console {
  // Set by the input step on F6, cleared on F7.
  TShared<uint8_t> ConsoleActive = 0;
  // Under HandOver once the stage runs: the port (made by F6, freed by F7), the last accepted input
  // frame (all 0 at the start), and whether a frame has been accepted since the last F6.
  std::mutex HandOver;
  std::shared_ptr<TCommPort> ConsolePort;
  TConsoleBytes ConsoleInput{};
  bool FrameSinceOn = false;
  // The stage's own.
  TConsoleOutput ConsoleOutput{};
  TConsoleBytes ConsoleReadBuffer{};
  TConsoleLamps Lamps;
  // Stage-B steps at which the input queue did not hold exactly one frame's 11 bytes.
  TShared<int32_t> ConsoleMissCount = 0;
};

extern TVl82Console Vl82Console;

// Back to the start of a run: inactive, no port, an empty frame, empty lamp strings, no misses.
void ResetVl82Console();

// --- Input frame ---------------------------------------------------------------------------------

// Whether byte Index of a frame holds a value the console can send: byte 0 0..39, byte 1 1..6,
// byte 2 0..2, byte 5's low seven bits 1..6, byte 6 1..7. Other bytes are not checked.
bool ConsoleByteValid(int32_t Index, uint8_t Value);

// The brake-valve handles of a frame. A value whose byte is out of range is not given, so the
// caller keeps its last good value. Live is false while the console is off or no frame has been
// accepted since it was switched on: the keys drive the valves then.
struct TConsoleValves {
  bool Live = false;
  bool Has254 = false;
  int32_t Valve254Position = 0;  // -1..4: byte 5's low seven bits minus 2 (bit 7 is another flag)
  bool Has395 = false;
  int32_t Valve395Handle = 0;  // 0..6: byte 6 minus 1
};
TConsoleValves DecodeConsoleValves(const TConsoleBytes& Frame);
// The same of the last accepted frame, for the input step (engine thread).
TConsoleValves DecodeConsoleValves();

// A frame as the engine thread takes it, whole: the bytes of the last accepted frame and whether
// one has been accepted since the console was last switched on.
struct TConsoleFrame {
  TConsoleBytes Bytes{};
  bool Live = false;
};
TConsoleFrame TakeConsoleFrame();
// The stage hands an accepted frame over (tests stand in for the stage with it).
void AcceptConsoleFrame(const TConsoleBytes& Frame);

// One desk control the frame sets: its id and position.
struct TConsoleToggle {
  int32_t Id = 0;
  int8_t Position = 0;
};
inline constexpr int32_t ConsoleToggleCount = 18;

// The cab controls of one frame, decoded and checked. A field out of range is not given (Has...
// false): its control keeps the position it has.
struct TConsolePositions {
  bool HasController = false;
  int8_t Controller = 0;  // -1..38 (byte 0, 39 giving -1)
  bool HasFieldHandle = false;
  int8_t FieldHandle = 0;  // control 341, -1..4 (byte 1 minus 2)
  bool HasReverser = false;
  int8_t Reverser = 0;  // control 340: byte 2 0 gives 1, 1 gives 0, 2 gives 2
  // In the order they are set: 2234, 2238, 22310..22318, 2244, 2248, 22410..22418, 8192, then
  // after the three keys below 2286, 2284, 2282.
  std::array<TConsoleToggle, ConsoleToggleCount> Toggles{};
  uint8_t SlashKey = 0, VigilanceZ = 0, VigilanceM = 0;
};
TConsolePositions DecodeConsolePositions(const TConsoleBytes& Frame);

// --- Output frame --------------------------------------------------------------------------------

// What the output frame shows. Gauges are their shown (smoothed) values.
struct TConsoleReadings {
  double SpeedKmh = 0.0;            // wheelset 1, km/h (its magnitude is sent)
  int32_t AlsnLamp = 0;             // the cab-signal lamp code
  double AcVoltmeter = 0.0;         // gauge 10, kV
  double DcVoltmeter = 0.0;         // gauge 9, kV
  double MotorCurrent8 = 0.0;       // gauge 8
  double MotorCurrent1 = 0.0;       // gauge 7
  double BrakeCylinders = 0.0;      // gauge 4
  double MainReservoir = 0.0;       // gauge 3
  double BrakePipe = 0.0;           // gauge 2
  double EqualisingReservoir = 0.0; // air volume 1 itself
  double EptCurrent = 0.0;
};

// A needle value as a byte: rounded to the nearest integer (halves to even; a value past the
// integer range saturates, NaN gives 0), then its low 8 bits, so a value above 255 or below 0 wraps.
uint8_t ConsoleRound(double V);

// The cab-signal string by lamp code: 0 all dark, 1..5 one bit from bit 7 down to bit 3; any other
// code leaves the string as it is.
void UpdateConsoleAlsnBits(int32_t AlsnLamp, std::string& Bits);

// The 15 data bytes: the lamp bytes from the strings as they stand (built at the step before), the
// cab signal after updating its string from the readings, then the needles.
TConsoleOutput ConsoleOutputBytes(const TConsoleReadings& R, TConsoleLamps& Lamps);

// The states the three lamp bytes are built from.
inline constexpr int32_t ConsoleLampElementCount = 12;
struct TConsoleLampInputs {
  std::array<bool, ConsoleLampElementCount> Carries{};  // by ConsoleLampElementIds
  bool EptLive = false;  // element 8963 live
  int32_t EptCommand = 0;
  bool VigilanceLatch = false, VigilanceAlarm = false;
};
// The elements whose current lights a lamp bit, in the order the strings are built.
extern const std::array<int32_t, ConsoleLampElementCount> ConsoleLampElementIds;
void RebuildConsoleLamps(const TConsoleLampInputs& In, TConsoleLamps& Lamps);

// --- The exchange (simulation thread, stage B) ---------------------------------------------------

// While the console is on: reopens a closed port, drops what is still queued, fills the output
// bytes, rebuilds the lamp strings from the circuits and queues the 16-byte frame.
void Vl82ConsoleSend();
// While the console is on and its port open: takes the waiting input when it is exactly one frame
// with its end marker, counts a miss when it is not 11 bytes, and drops whatever else waits.
void Vl82ConsoleReceive();

// --- Switching (engine thread) -------------------------------------------------------------------

// F6: a port is made and opened on COM3 at 115200 baud when none is held; a port that does not open
// says so in the message log and is retried by the stage. The console is active; its frames drive
// the cab from the first frame accepted from now on.
void SwitchConsoleOn();
// F7: inactive, the port closed and freed; the next switch-on makes a new one.
void SwitchConsoleOff();
