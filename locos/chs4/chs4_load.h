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

inline constexpr uint16_t VkSpace = 0x20;

// A control of the control table. Pictures by position are files, or copies of an earlier
// control's pictures (CopyFrom, its id, with CopyMap[position] the position copied; -1 none).
enum TStartRule : uint8_t {
  srFixed,          // the given start
  srRandom20,       // Random(20), the registry cuts it to Max
  srRandom2,        // Random(2)
  srRandom20AboveZeroOne,  // Random(20), above 0 made 1
  srRandom20AboveOneOne,   // Random(20), above 1 made 1
};
struct TChs4ControlRow {
  int32_t Id = 0;
  int8_t Start = 0;
  TStartRule Rule = srFixed;
  uint16_t Key = 0;
  int8_t Max = 0;
  uint8_t Page = 0;
  int16_t X = 0, Y = 0;
  float Scale = 1.0f;
  const char* Pictures[3] = {nullptr, nullptr, nullptr};
  int32_t ColourKey = 0xFF0000;
  int32_t CopyFrom = 0;
  int8_t CopyMap[3] = {-1, -1, -1};
};

struct TChs4PageRow {
  int16_t HotX1, HotY1, HotX2, HotY2;
  const char* Picture;  // "" keeps the previous page's
  const char* Title;
};

struct TChs4AuxMachineRow {
  int32_t Element;
  int16_t X, Y;
  uint8_t Page;
  const char* Frames;  // "" the previous machine's
  float Scale;
};

// An indicator group: its flags and pictures by display state -2..2 (nullptr none). Rule says how
// the group's later members (and special members) take their pictures.
enum TIndicatorRule : uint8_t {
  irCopyPrevious,        // the first loads, each later one copies its predecessor's
  irBlinkerCopy,         // the first copies state 0 of the previous group's last into its -1
  irOwnWires,            // each loads its own, then 0 := 2 and 1 := -1
  irWiresThenCopy,       // the first as irOwnWires, each later one copies its predecessor's
};
struct TChs4IndicatorGroup {
  uint8_t CanSetOn, CanSetOff, ResetOnClick;
  const char* Pictures[5];  // states -2..2
  int32_t ColourKey;
  TIndicatorRule Rule;
  bool BaseFolder;  // its pictures stay in the ChS4's folder on a variant
  bool ReseedAfter;  // the generator is reseeded from the clock after the group's last member
};
struct TChs4IndicatorRow {
  int32_t Element;
  uint8_t Page;
  int16_t X, Y;
  float Scale;
  uint8_t Group;  // 1-based into the group table
  uint8_t ForceOpenDraw = 0;  // Random(n) = 0 after the member forces it open; 0 no draw
};

struct TChs4DoorRow {
  bool Random;  // State = Random(20), else closed
  uint8_t Page;
  int16_t X1, Y1, X2, Y2;
  int32_t Interlock;
  uint8_t HingeSide;
  const char* Picture;  // "" the previous door's
};

struct TChs4WheelsetRow {
  int16_t X, Y, OverloadCurrent;
  int32_t Motor, OverloadElement, BrakeCylinder;
  uint8_t Bogie;
};

struct TChs4MachineRow {
  int32_t Element;
  int16_t X1, Y1, X2, Y2;
  float HeatRate, CoolRate;
  int32_t Cooling;
};

struct TChs4SoundRow {
  int32_t Slot;
  const char* File;
  bool Looping;
  double Gain;
};

struct TChs4CockRow {
  int32_t Id;
  int8_t Start;      // fixed start, or the n of the draw when Draw is set
  int8_t Draw;       // 0 fixed, 1 Random(Start), -1 minus Random(Start)
  uint8_t Kind, Page;
  int16_t X, Y;
  float Scale;
};

struct TChs4VolumeRow {
  int32_t Id;
  float Volume, Pressure;
  int32_t SwitchElement;  // 0 none
  float OnPressure;
};

struct TChs4ValveRow {
  int32_t Id, Source, Cock;
  uint8_t Page;
  int16_t X, Y, Angle;
  float Scale;
};

struct TChs4BreakerRow {
  int32_t Element;
  uint8_t Page;
  int16_t X, Y;
  uint8_t Kind;
  float Scale;
  int8_t Draw;  // n of Random(n) for the start; 0 starts off
};

struct TChs4TerminalRow {
  int16_t X, Y;
  int32_t Wire;
  uint8_t Page, Radius;
  uint8_t Draw = 0;  // Random(Draw) = 0 just before it gives the terminal wire 0; 0 no draw
};

// A block of terminals registered column by column, top to bottom.
struct TChs4TerminalGrid {
  uint8_t Page, Radius;
  std::span<const int16_t> Xs, Ys;
  std::span<const int32_t> Wires;  // column after column
};

// A strip whose wires are exchanged when Random(5) = 3; the generator is reseeded from the clock
// before the draw and after the strip as the flags say.
enum TSwapReseed : uint8_t { srNeverAfter, srAlwaysAfter, srAfterSwap };
struct TChs4SwapGroup {
  uint8_t Page, Radius;
  std::span<const int16_t> Xs, Ys;
  std::span<const int32_t> Wires, Swapped;
  bool ReseedBefore = true;
  TSwapReseed ReseedAfter = srNeverAfter;
};

// The terminals in registration order: each run registers its grid, its single terminals, then its
// swap group (each optional).
struct TChs4TerminalRun {
  const TChs4TerminalGrid* Grid;
  std::span<const TChs4TerminalRow> Rows;
  const TChs4SwapGroup* Swap;
};

struct TChs4FaultRow {
  int32_t Id;
  uint8_t Kind;
};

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

// A variant's change of a base table: Row takes the place of the base row with its key, or, with
// After set, follows the row whose key is After.
template <class TRow>
struct TChs4Change {
  int64_t After;  // 0 replaces
  TRow Row;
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
  std::span<const TChs4SoundRow> Sounds;
  std::span<const TChs4Change<TChs4SoundRow>> SoundChanges;  // keyed by slot
  std::span<const char* const> DrivePictures;   // 8
  std::span<const TChs4ControlRow> Controls;
  std::span<const TChs4Change<TChs4ControlRow>> ControlChanges;  // keyed by id
  int32_t FirstBatchEnd, SecondBatchEnd;  // ends of the first two batches of the changed controls
  std::span<const TChs4PageRow> Pages;
  std::span<const TChs4AuxMachineRow> AuxMachines;
  std::span<const TChs4IndicatorGroup> IndicatorGroups;
  std::span<const TChs4Change<TChs4IndicatorGroup>> IndicatorGroupChanges;  // keyed by number
  std::span<const TChs4IndicatorRow> Indicators;
  std::span<const TChs4Change<TChs4IndicatorRow>> IndicatorChanges;  // keyed by element
  std::span<const TChs4DoorRow> Doors;
  std::span<const TChs4DoorRow> MoreDoors;  // registered after Doors
  std::span<const TChs4WheelsetRow> Wheelsets;
  std::span<const TChs4MachineRow> Machines;
  std::span<const TChs4CockRow> Cocks;
  std::span<const TChs4VolumeRow> Volumes;
  std::span<const TChs4ValveRow> Valves;
  std::span<const TChs4BreakerRow> Breakers;
  std::span<const TChs4TerminalRun> TerminalRuns;
  std::span<const TChs4FaultRow> Faults;
  std::span<const TChs4Change<TChs4FaultRow>> FaultChanges;  // keyed by id * 16 + kind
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
  std::vector<TChs4SoundRow> Sounds;
  std::vector<TChs4ControlRow> Controls;
  std::vector<TChs4IndicatorGroup> IndicatorGroups;
  std::vector<TChs4IndicatorRow> Indicators;
  std::vector<TChs4DoorRow> Doors;
  std::vector<TChs4FaultRow> Faults;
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
