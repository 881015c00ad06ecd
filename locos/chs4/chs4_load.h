// The ChS4's load: what its load hook registers into the shared model tables (netlist, air system,
// breakers, terminals, fault candidates, sheets, controls, pages, machines, doors, running gear),
// its cab models and its sounds. Called once by the load hook on the engine thread at init; the
// free hook releases the cab models.
//
// Everything that differs between the ChS4 and a variant built on it (the ChS4KVR) is a table
// reached through TChs4Variant: file names, positions, counts and pictures.
#pragma once

#include <cstdint>
#include <span>

inline constexpr uint16_t VkSpace = 0x20;

// A control of the control table. Pictures by position are files, or copies of an earlier row's
// pictures (CopyFrom, the 1-based row, with CopyMap[position] the position copied; -1 none).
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
  int8_t CopyFrom = 0;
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
};
struct TChs4IndicatorGroup {
  uint8_t CanSetOn, CanSetOff, ResetOnClick;
  const char* Pictures[5];  // states -2..2
  int32_t ColourKey;
  TIndicatorRule Rule;
  uint8_t ForceOpenDraw;  // Random(20) = 0 after each member forces it open
};
struct TChs4IndicatorRow {
  int32_t Element;
  uint8_t Page;
  int16_t X, Y;
  float Scale;
  uint8_t Group;  // 1-based into the group table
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
};

// A block of terminals registered column by column, top to bottom.
struct TChs4TerminalGrid {
  uint8_t Page, Radius;
  std::span<const int16_t> Xs, Ys;
  std::span<const int32_t> Wires;  // column after column
};

// A strip whose wires are exchanged when Random(5) = 3.
struct TChs4SwapGroup {
  uint8_t Page, Radius;
  std::span<const int16_t> Xs, Ys;
  std::span<const int32_t> Wires, Swapped;
};

// The terminals in registration order: grids, then runs of single terminals, each followed by a
// swap group or none.
struct TChs4TerminalRun {
  std::span<const TChs4TerminalRow> Rows;
  int8_t SwapGroup;  // 0-based into the swap groups, -1 none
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

struct TChs4Variant {
  const char* CabFolderWord;                    // "Data\chs4\", then LocNum
  std::span<const char* const> CabModelFiles;   // the 13 models, in handle order
  const char* PssModelFile;                     // cab model 1 of the common list
  const char* BodyTexture;
  const char* ConsoleTexture;
  const char* InsideTexture;
  std::span<const char* const> LampTextures;    // 16, the last with the blue key
  std::span<const TChs4SoundRow> Sounds;
  std::span<const char* const> DrivePictures;   // 8
  std::span<const TChs4ControlRow> Controls;    // 35
  int32_t FirstBatchEnd, SecondBatchEnd;        // controls 1..21, 22..33, then the rest in step 11
  std::span<const TChs4PageRow> Pages;
  std::span<const TChs4AuxMachineRow> AuxMachines;
  std::span<const TChs4IndicatorGroup> IndicatorGroups;
  std::span<const TChs4IndicatorRow> Indicators;
  std::span<const TChs4DoorRow> Doors;
  std::span<const TChs4WheelsetRow> Wheelsets;
  std::span<const TChs4MachineRow> Machines;
  std::span<const TChs4CockRow> Cocks;
  std::span<const TChs4VolumeRow> Volumes;
  std::span<const TChs4ValveRow> Valves;
  std::span<const TChs4BreakerRow> Breakers;
  std::span<const TChs4TerminalGrid> TerminalGrids;
  std::span<const TChs4TerminalRun> TerminalRuns;
  std::span<const TChs4SwapGroup> SwapGroups;
  std::span<const TChs4FaultRow> Faults;
  const char* BogiePicture;
  const char* WheelPicture;
  const char* HandBrakePictures[2];
  int16_t ReturnToCab[4];  // left, top, right, bottom on page 1
  int16_t StepOut[4];
  TChs4StepFigures Steps;
};

// The ChS4's tables.
const TChs4Variant& Chs4Variant();

struct TChs4Model;
struct TChs4State;

// The whole load of a family model, and its parts in the order the load calls them.
void Chs4LoadModel(const TChs4Model& M);
void Chs4LoadCabModels(const TChs4Model& M);
void Chs4LoadSounds(const TChs4Variant& V);
void Chs4LoadPneumatics(const TChs4Model& M);
void Chs4LoadBreakers(const TChs4Variant& V);
void Chs4LoadTerminals(const TChs4Variant& V);
void Chs4RegisterFaults(const TChs4Variant& V);
void Chs4FreeCabModels(const TChs4State& State);
