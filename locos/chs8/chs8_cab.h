// The ChS8's cab parts as tables: its models and textures by their place in the load's lists, the
// display slots, and where the pressure needles, the meters and the lamps stand. The cab drawing
// walks them; the sample data writes a dial behind each needle and a name beside each lamp.
#pragma once

#include <cstdint>
#include <span>

namespace chs8_cab {

// The speed recorder of the cab: the 225 km/h instrument (kind 1 of DrawSpeedRecorder).
inline constexpr uint8_t SpeedRecorderKind = 1;

// Cab models and textures by their place in the load's lists.
enum TModel : int32_t {
  mdBody = 1, mdWalls = 3, mdDesk = 4, mdController = 10, mdReverser = 11, mdMainSwitchDial = 13,
  mdToggle = 14, mdGaugeNeedle = 15, mdLamp = 16, mdHeatingDial = 17, mdMeterNeedle = 18,
  mdVigilanceAlarm = 19, mdVigilanceLatch = 20, mdRoundLamp = 21, mdRheostatHandle = 22,
  mdDeskToggle = 25
};
enum TTexture : int32_t { txBody = 1, txWalls = 2, txDesk = 3 };

// Display slots of CabLampLevels: 1-25 lamps, then the dials, the EPT lamps, the controller handle
// and the tap-position digits.
enum TSlot : int32_t {
  slMainSwitch1 = 26, slMainSwitch2 = 27, slHeating1 = 28, slHeating2 = 29, slEptFed = 30,
  slEptLap = 31, slEptBrake = 32, slController = 33, slDigits = 34
};

// A pressure needle: AngleX = GaugeNeedleBase - K x the gauge's shown value.
inline constexpr double GaugeNeedleBase = 130;
struct TGaugeNeedle {
  double X, Y, Z, Scale;
  int32_t Gauge;
  double K;
};
inline constexpr TGaugeNeedle GaugeNeedles[] = {
    {1.011, -0.467, -0.442, 0.8, 1, 16.4}, {0.978, -0.599, -0.441, 0.9, 3, 25.5},
    {1.005, -0.394, -0.523, 0.9, 2, 25.7}, {0.97, -0.527, -0.523, 0.9, 4, 25.5},
    {0.937, -0.66, -0.523, 0.9, 5, 25.5},
};

// An ammeter or voltmeter needle at X MeterNeedleX: AngleX = Base - Factor x its value.
inline constexpr double MeterNeedleX = 1.033;
enum TMeterValue : uint8_t {
  mvControlVoltage, mvEptCurrent, mvGauge, mvBatteryCurrent, mvLoadSum, mvBatteryVoltage, mvRest
};
struct TMeter {
  double Y, Z, Scale;
  TMeterValue Value;
  int32_t Gauge;
  double Base, Factor;
};
inline constexpr TMeter Meters[] = {
    {-0.123, -0.453, 0.9, mvControlVoltage, 0, 115, 2.4},
    {-0.035, -0.453, 0.9, mvEptCurrent, 0, 115, 24},
    {0.274, -0.452, 0.9, mvGauge, 9, 115, 0.092},
    {0.36, -0.451, 0.9, mvGauge, 10, 115, 0.092},
    {0.446, -0.451, 0.9, mvGauge, 11, 115, 0.092},
    {0.532, -0.451, 0.9, mvGauge, 12, 115, 0.092},
    {0.62, -0.451, 0.9, mvGauge, 8, 115, 0.23},
    {0.708, -0.451, 0.9, mvGauge, 17, 115, 5.8},
    // Zero in the middle of the scale: charging turns it to negative angles.
    {0.831, -0.45, 0.9, mvBatteryCurrent, 0, 0, 1.5},
    {0.918, -0.45, 0.9, mvLoadSum, 0, 115, 1.5},
    {1.006, -0.45, 0.9, mvBatteryVoltage, 0, 115, 2.3},
    {1.16, -0.45, 1.0, mvRest, 0, 115, 0},
    {1.274, -0.45, 1.0, mvRest, 0, 115, 0},
};

// A lamp: the slot that keeps its brightness and what it follows.
enum TLampSource : uint8_t { lsReturnState, lsPotential, lsEpt, lsBrakeCylinder };
struct TLamp {
  int32_t Slot;  // 0 for the brake-cylinder lamp, which keeps none
  TLampSource Source;
  int32_t Element;
  int32_t Model, Texture;
  double X, Y, Z, Scale;
  uint32_t Colour;
};
inline constexpr TLamp Lamps[] = {
    {1, lsReturnState, 88301, mdRoundLamp, txDesk, 1.024, -0.213, -0.474, 1, 0x00DDFF},
    {2, lsReturnState, 833, mdLamp, 4, 0, 0, -0.002, 1, 0xFFFFFF},
    {3, lsReturnState, 832, mdLamp, 4, 0, 0.717, -0.002, 1, 0xFFFFFF},
    {4, lsReturnState, 894, mdLamp, 5, 0, 0.204, -0.002, 1, 0xFFFFFF},
    {5, lsReturnState, 895, mdLamp, 5, 0, 0.923, -0.002, 1, 0xFFFFFF},
    {6, lsReturnState, 285, mdLamp, 6, 0, -0.105, -0.002, 1, 0xFFFFFF},
    {7, lsReturnState, 284, mdLamp, 6, 0, 0.613, -0.002, 1, 0xFFFFFF},
    {8, lsReturnState, 567, mdLamp, 8, 0, 0.767, -0.002, 1, 0xFFFFFF},
    {9, lsReturnState, 568, mdLamp, 8, 0, 0.048, -0.002, 1, 0xFFFFFF},
    {10, lsReturnState, 547, mdLamp, 7, 0, 0.693, -0.002, 1, 0xFFFFFF},
    {11, lsReturnState, 546, mdLamp, 7, 0, -0.026, -0.002, 1, 0xFFFFFF},
    {12, lsReturnState, 596, mdLamp, 7, 0, 0.561, -0.002, 1, 0xFFFFFF},
    {13, lsReturnState, 595, mdLamp, 7, 0, -0.157, -0.002, 1, 0xFFFFFF},
    {14, lsReturnState, 597, mdLamp, 7, 0, 0.536, -0.002, 1, 0xFFFFFF},
    {15, lsReturnState, 594, mdLamp, 7, 0, -0.183, -0.002, 1, 0xFFFFFF},
    {16, lsReturnState, 86201, mdLamp, 9, 0, 0.23, -0.002, 1, 0xFFFFFF},
    {17, lsReturnState, 86301, mdLamp, 9, 0, 0.949, -0.002, 1, 0xFFFFFF},
    {18, lsReturnState, 845, mdLamp, 10, 0, 0.389, -0.002, 1, 0xFFFFFF},
    {19, lsReturnState, 846, mdLamp, 10, 0, 1.108, -0.002, 1, 0xFFFFFF},
    {20, lsReturnState, 750, mdLamp, 19, 0, 0.31, -0.002, 1, 0xFFFFFF},
    {21, lsReturnState, 751, mdLamp, 19, 0, 1.029, -0.002, 1, 0xFFFFFF},
    {slEptFed, lsEpt, 8963, mdRoundLamp, txDesk, 1.047, -0.288, -0.415, 1, 0x33FF33},
    {slEptLap, lsEpt, 8963, mdRoundLamp, txDesk, 1.047, -0.242, -0.415, 1, 0x5555FF},
    {slEptBrake, lsEpt, 8963, mdRoundLamp, txDesk, 1.047, -0.196, -0.415, 1, 0x00FFFF},
    {0, lsBrakeCylinder, 823, mdRoundLamp, txDesk, 1.024, -0.27, -0.474, 1, 0xFFDDFF},
    {22, lsPotential, 308, mdRoundLamp, txDesk, 1.024, 0.152, -0.462, 0.25, 0x00FF00},
    {23, lsPotential, 307, mdRoundLamp, txDesk, 1.024, 0.087, -0.462, 0.25, 0x00FF00},
    {24, lsPotential, 306, mdRoundLamp, txDesk, 1.024, 0.119, -0.462, 0.25, 0x0000FF},
    {25, lsPotential, 309, mdRoundLamp, txDesk, 1.024, 0.054, -0.462, 0.25, 0x0000FF},
};

// The two main switches' dials (sections 1 and 2) at (MainSwitchDialX, Y, MainSwitchDialZ), turned
// about Z: MainSwitchDialOn while the switch is on.
inline constexpr double MainSwitchDialX = 0.852, MainSwitchDialZ = -0.555;
inline constexpr double MainSwitchDialYs[] = {0.478, 0.548};
inline constexpr double MainSwitchDialOn = 90;

// The tap positions of sections 1 and 2 as digits at (TapReadoutX, Y, TapReadoutZ).
inline constexpr double TapReadoutX = 1.032, TapReadoutZ = -0.45;
inline constexpr double TapReadoutYs[] = {0.135, 0.07};

// A toggle's frame: the control's position, 0 (a switch the cab does not work), twice the
// position, or the position less one with frame 7 at 0.
enum TToggleFrame : uint8_t { tfPosition, tfFixed, tfDouble, tfShifted };
struct TToggle {
  double Y;
  int32_t Control;
  TToggleFrame Frame;
};
struct TToggleRow {
  double X, Z;
  std::span<const TToggle> Toggles;
};
inline constexpr TToggle ToggleRow1[] = {{0.633, 3681, tfPosition}, {0.724, 3961, tfPosition},
                                         {0.817, 4181, tfPosition}, {0.908, 4141, tfShifted},
                                         {1.001, 0, tfFixed},       {1.093, 0, tfFixed}};
inline constexpr TToggle ToggleRow2[] = {{1.097, 0, tfFixed},       {1.004, 0, tfFixed},
                                         {0.91, 4151, tfShifted},   {0.816, 4191, tfPosition},
                                         {0.724, 3971, tfPosition}, {0.632, 4561, tfPosition}};
inline constexpr TToggle ToggleRow3[] = {{0.632, 0, tfFixed}, {0.726, 6081, tfPosition}, {0.819, 0, tfFixed},
                                         {0.912, 0, tfFixed}, {1.192, 3311, tfDouble}};
inline constexpr TToggle ToggleSingle[] = {{-0.229, 8192, tfPosition}};
inline constexpr TToggleRow Toggles[] = {
    {0.922, -0.532, ToggleRow1}, {0.81, -0.546, ToggleRow2}, {0.694, -0.562, ToggleRow3}, {0.923, -0.529, ToggleSingle}};

}  // namespace chs8_cab
