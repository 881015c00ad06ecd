// What the driver sees and touches besides the netlist: cab controls, walk-around pages and the
// items on them (doors, indicators, jumper terminals and jumpers, breakers, animated auxiliary
// machines, machines that heat and burn, gauges). A model's load hook fills these tables once;
// the cab input, the page drawing, the solver and the steps then read and change their fields.
//
// `Page` fields hold a walk-page number: 0 the 3D cab, -1 the outside view, 1.. the walk pages.
// Positions are page pixels.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/fixed_table.h"
#include "base/id_map.h"
#include "base/shared_value.h"
#include "base/table.h"

inline constexpr int32_t MaxControlId = 900'000;
inline constexpr int32_t MaxBreakerElementId = 100'000;
inline constexpr int32_t MaxMachineElementId = 2'000'000;
inline constexpr int32_t MaxSwitches = 32'767;  // the id maps hold signed 16-bit indexes
inline constexpr int32_t MaxBreakers = 32'767;
inline constexpr int32_t MaxMachines = 32'767;
inline constexpr int32_t MaxAuxMachines = 15;
inline constexpr int32_t MaxJumpers = 30;
inline constexpr int32_t CabLampLevelCount = 35;

struct TSwitch {
  int32_t Id = 0;
  // Written by the cab input (engine thread), read by the solver and the model steps.
  TShared<int8_t> Position = 0;  // bound elements use positions -2..9
  uint16_t HotKey = 0;      // virtual-key code, 0 none
  int16_t MaxPosition = 0;  // 0 push button; >0 positions 0..Max; <0 positions 0..-Max, wrapping
  uint8_t Page = 0;
  int16_t X = 0;
  int16_t Y = 0;
  // One picture per position; a position outside 0..9 has no picture (0).
  TOffsetArray<uint16_t, 0, 9> Pictures;
  uint8_t RepeatDelay = 0;  // the control's own key-repeat countdown in ticks
  float Scale = 0.0f;
};

struct TWalkPage {
  uint16_t Picture = 0;
  std::string Title;       // at most 50 characters
  uint8_t ParentPage = 0;  // page holding this page's entry hot spot; 0 the cab
  int16_t HotX1 = 0;
  int16_t HotY1 = 0;
  int16_t HotX2 = 0;
  int16_t HotY2 = 0;
  TShared<int16_t> OffsetX = 0;  // scroll, 0 or negative
  TShared<int16_t> OffsetY = 0;
  uint16_t Width = 0;
  uint16_t Height = 0;
};

struct TDoor {
  uint16_t Picture = 0;
  uint8_t Closed = 0;  // 0 open, 1 closed
  uint8_t Page = 0;
  int16_t X1 = 0;
  int16_t Y1 = 0;
  int16_t X2 = 0;
  int16_t Y2 = 0;
  int32_t InterlockElement = 0;  // element whose Closed follows the door's, 0 none
  uint8_t HingeSide = 0;         // an open door stays clickable at the right (1) or left (0) edge
};

struct TIndicator {
  int32_t ElementId = 0;  // absolute value of the registered id
  uint8_t Page = 0;
  uint8_t CanSetOn = 0;      // the user may force the element closed
  uint8_t CanSetOff = 0;     // the user may force it open
  uint8_t ResetOnClick = 0;  // a click closes the element
  // Set by a click (engine thread), read by the solver: 0 follow, 1 forced closed, 2 forced open
  // (mirrored when Inverted).
  TShared<uint8_t> UserState = 0;
  int8_t DisplayState = 0;   // picture index -2..2 chosen by the page drawing
  TOffsetArray<uint16_t, -2, 2> Pictures;
  int16_t X = 0;
  int16_t Y = 0;
  float Scale = 0.0f;
  uint8_t Inverted = 0;  // 1 when the registered id was negative
};

struct TTerminal {
  int16_t X = 0;
  int16_t Y = 0;
  int32_t WireId = 0;  // the element the terminal is on
  uint8_t Radius = 0;  // half side of the square hit box
  uint8_t Page = 0;
};

struct TJumper {
  TShared<int32_t> FromTerminal = 0;  // indexes into Terminals
  TShared<int32_t> ToTerminal = 0;    // 0 while the jumper is being dragged
  TShared<uint8_t> Page = 0;
};

struct TBreaker {
  int32_t ElementId = 0;
  int16_t X = 0;
  int16_t Y = 0;
  TShared<uint8_t> On = 0;       // handle on
  TShared<uint8_t> Latched = 0;  // 1: the breaker's contact may close
  TShared<int16_t> Heat = 0;
  uint8_t Page = 0;
  uint8_t Kind = 0;        // 2 trips by clearing Latched, others by switching On off
  float Scale = 0.0f;      // picture and click box 64 x 159 pixels times Scale
  uint8_t ClickDelay = 0;  // click debounce in stage-B steps
};

struct TAuxMachine {
  int32_t ElementId = 0;  // runs while this element has potential
  int16_t X = 0;
  int16_t Y = 0;
  float Scale = 0.0f;
  uint8_t Page = 0;
  TOffsetArray<uint16_t, 1, 3> Frames;
  uint8_t AnimCounter = 0;  // 10..30; frame shown = Round(AnimCounter / 10)
  uint8_t Alpha = 0;
};

struct TMachine {
  uint8_t Page = 0;
  int16_t X1 = 0;  // click box for extinguishing, in page-1 coordinates
  int16_t X2 = 0;
  int16_t Y1 = 0;
  int16_t Y2 = 0;
  TShared<float> Heat = 0.0f;  // 0..100
  float HeatRate = 0.0f;       // heat per stage-A step while powered
  float CoolRate = 0.0f;       // heat removed per stage-A step while the cooling element is powered
  TShared<uint8_t> FireState = 0;  // 0 none, 1 burning, 2 extinguished
  int32_t ElementId = 0;       // the heated element; key of MachineIndex
  int32_t CoolingElement = 0;  // fan element, 0 none
};

// What a gauge shows. Loaders pass the address of the quantity, as they always have; an address
// inside the air-volume table (which may still grow and move) is kept as that record's index and
// field, so the gauge never holds a pointer into a table that can move. Any other address must be
// storage that lives for the whole run (a global, a field of a fixed table). The process tick reads
// it on the engine thread: a quantity a stage writes is a `TShared<float>`, read whole.
class TGaugeValue {
 public:
  TGaugeValue() = default;
  TGaugeValue(std::nullptr_t) {}  // NOLINT: no quantity, reads 0
  TGaugeValue(const TShared<float>* Value);  // NOLINT: implicit, loaders pass an address
  TGaugeValue(const float* Value);           // NOLINT: a value only the engine thread writes

  float Read() const;

 private:
  const TShared<float>* Shared = nullptr;
  const float* Stable = nullptr;
  int32_t VolumeRecord = -1;  // index into AirVolumes, -1 none
  uint32_t VolumeField = 0;   // byte offset of the float inside the record
};

struct TGauge {
  TGaugeValue Value;
  // Smoothed toward the value every process tick (engine thread); the VL82's console stage reads it.
  TShared<double> Shown = 0.0;
  uint8_t Page = 0;    // 0: a needle of the 3D cab only
  int16_t X = 0;
  int16_t Y = 0;
  float Scale = 0.0f;
  uint8_t Kind = 0;  // 2: a dial drawn on a 2D page
  int8_t Rate = 0;   // smoothing rate
};

struct TCabTables {
  TTable<TSwitch> Switches;
  TIdMap<int16_t, 0, MaxControlId> SwitchIndex;
  TTable<TWalkPage> WalkPages;  // a page's number is its index
  TTable<TDoor> Doors;
  TTable<TIndicator> Indicators;
  TTable<TTerminal> Terminals;
  TFixedTable<TJumper, MaxJumpers> Jumpers;  // placed and removed by the cab mouse
  TTable<TBreaker> Breakers;
  TIdMap<int16_t, 0, MaxBreakerElementId> BreakerIndex;
  TFixedTable<TAuxMachine, MaxAuxMachines> AuxMachines;
  TTable<TMachine> Machines;
  TIdMap<int16_t, 0, MaxMachineElementId> MachineIndex;
  TTable<TGauge> Gauges;  // numbered from 1 in registration order
  // Display slots of the 3D cab: entry 0 the cab-lamp level for the cab light, the others the
  // smoothing state of the model's cab drawing.
  std::array<TShared<double>, CabLampLevelCount> CabLampLevels{};
};

extern TCabTables Cab;

void ResetCabTables();

// Lookups by id; the zero record for an id that was never registered.
inline TSwitch& SwitchById(int64_t Id) { return Cab.Switches[Cab.SwitchIndex[Id]]; }
inline TBreaker& BreakerById(int64_t ElementId) {
  return Cab.Breakers[Cab.BreakerIndex[ElementId]];
}
inline TMachine& MachineById(int64_t ElementId) {
  return Cab.Machines[Cab.MachineIndex[ElementId]];
}

// Registries, called by the load hooks on the engine thread. Each returns the record it filled.

// Position above a positive MaxPosition is cut to it (push buttons and wrapping controls keep the
// given position). The loader sets Pictures afterwards.
TSwitch& AddSwitch(int32_t Id, int8_t Position, uint16_t HotKey, int8_t MaxPosition, uint8_t Page,
                   int16_t X, int16_t Y, float Scale);

// The picture is loaded without colour key; an empty name reuses the previous page's picture.
// Title is cut to 50 characters; the size comes from the picture.
TWalkPage& AddWalkPage(uint8_t ParentPage, int16_t HotX1, int16_t HotY1, int16_t HotX2,
                       int16_t HotY2, std::string_view Picture, std::string_view Title);

// A door created open opens its interlock element at once. The loader sets Picture.
TDoor& AddDoor(uint8_t State, uint8_t Page, int16_t X1, int16_t Y1, int16_t X2, int16_t Y2,
               int32_t InterlockElement, uint8_t HingeSide);

// A negative ElementId makes an inverted indicator of the element |ElementId|. The loader sets
// Pictures afterwards.
TIndicator& AddIndicator(int32_t ElementId, uint8_t Page, uint8_t CanSetOn, uint8_t CanSetOff,
                         uint8_t ResetOnClick, int16_t X, int16_t Y, float Scale);

TTerminal& AddTerminal(int16_t X, int16_t Y, int32_t WireId, uint8_t Page, uint8_t Radius);

// On when State > 0, latched; a registered element becomes the circuit's consumer (load weight
// 100), so the netlist must be registered first.
TBreaker& AddBreaker(int32_t ElementId, int16_t X, int16_t Y, uint8_t State, uint8_t Page,
                     uint8_t Kind, float Scale);

// Frames are FramePrefix + "1.bmp" .. "3.bmp" with the blue colour key; an empty prefix reuses
// the previous machine's frames.
TAuxMachine& AddAuxMachine(int32_t ElementId, int16_t X, int16_t Y, uint8_t Page,
                           std::string_view FramePrefix, float Scale, uint8_t Alpha);

TMachine& AddMachine(uint8_t Page, int16_t X1, int16_t Y1, int16_t X2, int16_t Y2, float HeatRate,
                     float CoolRate, int32_t ElementId, int32_t CoolingElement);

TGauge& AddGauge(TGaugeValue Value, uint8_t Kind, uint8_t Page, int16_t X, int16_t Y, float Scale,
                 int8_t Rate);

// The jumper table itself: a new jumper is refused while 30 exist (nullptr); the remove button
// takes away the most recent one; a drag ends by setting the last jumper's far end. These write
// the table directly: at load, or on the simulation thread at the start of stage B.
TJumper* AddJumper(int32_t FromTerminal, int32_t ToTerminal, uint8_t Page);
void RemoveLastJumper();
void SetLastJumperEnd(int32_t ToTerminal);

// The cab mouse's jumper tool, on the engine thread: each change is a stage-B request, so a solve
// sees a jumper whole or not at all. The add is refused (false, nothing posted) when the table,
// counting the adds still waiting for their stage, would hold more than 30.
bool RequestAddJumper(int32_t FromTerminal, int32_t ToTerminal, uint8_t Page);
void RequestLastJumperEnd(int32_t ToTerminal);
void RequestRemoveLastJumper();
