// The ChS4's load: what its load hook registers into the shared model tables (netlist, air system,
// breakers, terminals, fault candidates, sheets, controls, pages, machines, doors, running gear),
// its cab models and its sounds. Called once by the load hook on the engine thread at init; the
// free hook releases the cab models.
//
// Everything that differs between the ChS4 and a variant built on it (the ChS4KVR) is a table
// reached through TChs4Variant: file names, positions, counts and pictures. A variant's table may
// be the ChS4's with changes (rows that replace the base's row of the same key, or follow the row
// of a named key); Chs4Tables resolves them.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "locos/chs4/chs4_state.h"
#include "locos/common/load_rows.h"

inline constexpr uint16_t VkSpace = 0x20;

// Figures of the drive steps that differ within the family; the steps read them here instead of
// testing the locomotive type.
struct TChs4StepFigures {
  float MainSwitchOnGain, MainSwitchOffGain, AuxCompressorGain;  // sound slots 20, 21, 24
  float CompressorGains[2];        // compressor 2 (element 2480) alone, then compressor 1 (2430)
  int32_t MainSwitchFollower;      // a contact that follows the main switch's element 6; 0 none
  bool AmmeterNeedsCharging;      // the ammeter follows the load only while the battery charges
  // Line voltage a fan needs, in the order of the fan steps: 2390, 2400, 2440, 2450 (traction
  // motors and reactors), then 2410, 2420, 2460, 2470 (rectifiers).
  float FanVoltageLimits[8];
  float FanGainSteps[2];           // gain per running fan: sound slot 18, slot 19
  double MotorSoundDivisor;        // traction-motor sound gain = (I1 + I6) / divisor
  int8_t TyphonPanelInput;         // panel input that sounds the typhon (control 538); -1 none
};

// A file of the 3D cab: a model, a texture, the console's TGA texture, or cab model 1 of the
// common list; loaded in table order into its handle.
enum TChs4CabFileKind : uint8_t { cfModel, cfTexture, cfTgaTexture, cfCommonModel };
struct TChs4CabFile {
  const char* File;
  TChs4CabFileKind Kind;
  uint32_t TChs4CabModels::*Handle;  // nullptr for the common model
};

// --- The 3D cab (chs4_cab.cpp) ---------------------------------------------------------------

// A meter needle of the panel, at X 1.034 and AngleY -20: AngleX = Base - Factor x its value.
enum TChs4MeterValue : uint8_t {
  mvGauge8,        // motor current, wheelset 1
  mvGauge9,        // motor current, wheelset 6
  mvGauge10,       // kilovoltmeter
  mvMotorVoltage,  // gauge 7 while element 50 was last seen fed
  mvAmmeter,       // the model's ammeter value
  mvBattery,       // section 1's battery current shown, the angle clamped at Base
  mvControlVoltage,
  mvBatteryVoltage,
  mvEptCurrent,    // the electro-pneumatic brake's current
};
struct TChs4Meter {
  TChs4MeterValue Value;
  double Y, Z, Base, Factor;
};

// The speed recorder both variants' cabs draw: the 225 km/h instrument (kind 1 of
// DrawSpeedRecorder); the sample face of their cab folders is printed for it.
inline constexpr uint8_t Chs4SpeedRecorderKind = 1;

// The pressure gauges' needles on the same panel: AngleX = 130 - PerBar x the gauge's shown
// value; the first two lit by the cab light. The same on both variants.
inline constexpr double Chs4NeedleX = 1.034, Chs4PointerX = 1.035, Chs4NeedleZ = -0.457, Chs4NeedleAngleY = -20;
struct TChs4PressureNeedle {
  int32_t Gauge;
  double Y;
  uint8_t Lit;
  double PerBar;
};
// A pressure needle's AngleX = Chs4GaugeBase - PerBar x the pressure it shows.
inline constexpr double Chs4GaugeBase = 130;
inline constexpr TChs4PressureNeedle Chs4PressureNeedles[] = {
    {1, 0.045, 1, 16.4}, {2, -0.1, 1, 24.5}, {3, -0.244, 0, 25.8}, {4, -0.385, 0, 25.8}};
// The main switch's dial on the console: its frame shows the switch's state.
inline constexpr double Chs4MainSwitchDialX = 0.926, Chs4MainSwitchDialY = 0.55, Chs4MainSwitchDialZ = -0.592;
// The tap-position pointer: AngleX = 141 - 9.9 x the position it shows.
inline constexpr double Chs4PointerBase = 141, Chs4PointerPerPosition = 9.9;

// A lamp part: model, lamp texture, place, the cab lamp level whose brightness it shows.
enum TChs4LampModel : uint8_t { lmLamp, lmScaleLight, lmPss };
struct TChs4LampPart {
  TChs4LampModel Model;
  int8_t Texture;  // index into the lamp textures; -1 the console texture, -2 the last lamp texture
  double X, Y, Z, AngleY;
  int32_t Level;
};

struct TChs4CabFigures {
  double BodyY, PantographY;
  std::span<const double> WheelsetXs;  // drawn right after the body; none on the ChS4
  double WheelsetY, WheelsetZ;
  float SignalX, SignalY, SignalZ, SignalTilt, SignalScale;  // the cab-signal lamp
  bool LightOffBeforeConsole;  // the console drawn under a fresh cab light
  bool TapScale;               // the tap-position scale beside the console
  double PointerY;             // the tap-position pointer
  std::span<const TChs4Meter> Meters;  // after the pointer, in drawing order
  std::span<const std::span<const TChs4LampPart>> LampParts;  // in drawing order
};

// --- The page overlays (chs4_overlays.cpp) ----------------------------------------------------

struct TChs4OverlayFigures {
  int32_t ProtectionDotsPage;  // the page that shows the tripped earth relays as red dots
  double CounterOffset;        // added to the energy before rounding on page 21
};

struct TChs4Variant {
  const char* CabFolderWord;                    // "Data\chs4\", then LocNum
  std::span<const TChs4CabFile> CabFiles;       // models and textures in load order
  std::span<const char* const> LampTextures;    // the last with the blue key
  // The folder of the model's pictures: a picture named in the ChS4's folder is loaded from here.
  const char* PictureFolder;
  std::span<const TSoundRow> Sounds;
  std::span<const TChange<TSoundRow>> SoundChanges;  // keyed by slot
  std::span<const char* const> DrivePictures;   // 8
  std::span<const TControlRow> Controls;
  std::span<const TChange<TControlRow>> ControlChanges;  // keyed by id
  int32_t FirstBatchEnd, SecondBatchEnd;  // ends of the first two batches of the changed controls
  std::span<const TPageRow> Pages;
  std::span<const TAuxMachineRow> AuxMachines;
  std::span<const TIndicatorGroup> IndicatorGroups;
  std::span<const TChange<TIndicatorGroup>> IndicatorGroupChanges;  // keyed by number
  std::span<const TIndicatorRow> Indicators;
  std::span<const TChange<TIndicatorRow>> IndicatorChanges;  // keyed by element
  std::span<const TDoorRow> Doors;
  std::span<const TDoorRow> MoreDoors;  // registered after Doors
  std::span<const TWheelsetRow> Wheelsets;
  std::span<const TMachineRow> Machines;
  std::span<const TCockRow> Cocks;
  std::span<const TVolumeRow> Volumes;
  std::span<const TValveRow> Valves;
  std::span<const TBreakerRow> Breakers;
  std::span<const TTerminalRun> TerminalRuns;
  std::span<const TFaultRow> Faults;
  std::span<const TChange<TFaultRow>> FaultChanges;  // keyed by id * 16 + kind
  const char* BogiePicture;
  const char* WheelPicture;
  const char* HandBrakePictures[2];
  int16_t ReturnToCab[4];  // left, top, right, bottom on page 1
  int16_t StepOut[4];
  void (*BuildCircuit)();
  int16_t BogieThresholdBase;  // + Random(100)
  bool ReseedBeforeBogies;
  TChs4CabFigures Cab;
  TChs4OverlayFigures Overlays;
  TChs4StepFigures Steps;
};

// The ChS4's tables.
const TChs4Variant& Chs4Variant();

// A variant's tables with its changes applied, in registration order.
struct TChs4Tables {
  std::vector<TSoundRow> Sounds;
  std::vector<TControlRow> Controls;
  std::vector<TIndicatorGroup> IndicatorGroups;
  std::vector<TIndicatorRow> Indicators;
  std::vector<TDoorRow> Doors;
  std::vector<TFaultRow> Faults;
};
TChs4Tables Chs4Tables(const TChs4Variant& V);
// A picture of the model: a file in the ChS4's folder is taken from the variant's folder.
std::string Chs4Picture(const TChs4Variant& V, const char* File);

// The whole load of a family model, and its parts in the order the load calls them.
void Chs4LoadModel(const TChs4Model& M);
void Chs4LoadCabModels(const TChs4Model& M);
void Chs4LoadSounds(const TChs4Variant& V);
void Chs4LoadPneumatics(const TChs4Model& M);
void Chs4LoadBreakers(const TChs4Variant& V);
void Chs4LoadTerminals(const TChs4Variant& V);
void Chs4RegisterFaults(const TChs4Variant& V);
void Chs4FreeCabModels(const TChs4Model& M);
