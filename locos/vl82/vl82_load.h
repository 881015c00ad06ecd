// The VL82's registrations as constant tables: the load hook walks them in its order, and the
// sample-data generator draws the walk pages and writes the cab files from the same rows. Engine
// thread, once at init.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "locos/common/load_rows.h"

inline constexpr uint16_t Vl82KeySpace = 0x20;

// --- Sounds, cab files, view ------------------------------------------------------------------

inline constexpr std::array<TSoundRow, 7> Vl82Sounds{{
    {17, "Data\\sound\\vl82\\motor.wav", true, 1.0},
    {18, "Data\\sound\\vl82\\compr.wav", true, 1.0},
    {19, "Data\\sound\\vl82\\vent.wav", true, 1.0},
    {20, "Data\\sound\\vl82\\vspom.wav", true, 1.0},
    {21, "Data\\sound\\vl82\\svistok.wav", true, 1.0},
    {22, "Data\\sound\\vl82\\tifon.wav", true, 1.0},
    {23, "Data\\sound\\vl82\\trans.wav", true, 1.0},
}};

// Cab models 1..15 in the cab folder; an empty name keeps its slot empty.
inline constexpr std::array<const char*, 15> Vl82CabModelFiles{
    "cab_pult.dmd", "kontroller.dmd", "reversivka.dmd", "",         "",   "",
    "strelka_man.dmd", "tumbler.dmd", "kontr_op.dmd", "strelka_amp.dmd", "", "lamp.dmd",
    "", "tumbler2.dmd", "strelka_amp2.dmd"};
inline constexpr const char* Vl82CabTextureFile = "cab_pult.bmp";
inline constexpr const char* Vl82BodyTextureFile = "kuzov.tga";

// The cab folder of the locomotive number: "data\vl82\" + LocNum; a LocNum that is not one plain
// folder name counts as empty (the program start reports it), so nothing outside the data opens.
std::string Vl82CabFile(const char* File);

// --- Sections and running gear ----------------------------------------------------------------

// The bodies from the cab folder, section 2 showing section 1's texture; the pantographs' pictures
// on the plan at 1.75.
inline constexpr std::array<TSectionRow, 2> Vl82Sections{{
    {2, 0, 15011, 142101, 5'760'000, 11, 24501, 237, 99, 1.75f, "vl82a.dmd", 23.0f, 78.0f},
    {2, 0, 15012, 142102, 5'760'000, 12, 24502, 716, 483, 1.75f, "vl82b.dmd", 23.0f, 78.0f},
}};
inline constexpr float Vl82StartRheostat = 20.0f;  // TapPosition holds the rheostat resistance

inline constexpr const char* Vl82BogiePicture = "data\\vl82\\bogie.bmp";
inline constexpr std::array<TBogieRow, 4> Vl82Bogies{{
    {174, 283, 2, 1, 0, 0, 0},
    {584, 283, 2, 1, 0, 0, 0},
    {191, 667, 2, 2, 0, 0, 0},
    {601, 667, 2, 2, 0, 0, 0},
}};
inline constexpr TWheelsetKind Vl82WheelsetKind = {882, "data\\chs8\\koleso.bmp", 0.5};
// Section 2's wheelsets listed from the far end; a negative overload element is the relay
// |id| in the inverse sense.
inline constexpr std::array<TWheelsetRow, 8> Vl82Wheelsets{{
    {218, 319, 600, 14101, -1817111, 17, 1},
    {382, 319, 600, 14201, -1817111, 17, 1},
    {628, 319, 600, 14301, -1817211, 17, 2},
    {792, 319, 600, 14401, -1817211, 17, 2},
    {233, 703, 600, 14402, -1817221, 17, 3},
    {397, 703, 600, 14302, -1817221, 17, 3},
    {643, 703, 600, 14202, -1817121, 17, 4},
    {806, 703, 600, 14102, -1817121, 17, 4},
}};
// Both start applied.
inline constexpr std::array<THandBrakeRow, 2> Vl82HandBrakes{{
    {1, 170, 206, 0, "data\\vl82\\handbrake1_0.bmp", "data\\vl82\\handbrake1_1.bmp"},
    {8, 829, 591, 0, "data\\vl82\\handbrake2_0.bmp", "data\\vl82\\handbrake2_1.bmp"},
}};
// Left, top, right, bottom on page 1.
inline constexpr std::array<int16_t, 4> Vl82ReturnToCabArea{110, 144, 176, 180};
inline constexpr std::array<int16_t, 4> Vl82StepOutArea{197, 147, 221, 243};

// --- Pages, machines, controls, indicators ------------------------------------------------------

// Page 1 is the plan of both sections; then section 1's page and section 2's of each pair.
inline constexpr std::array<TPageRow, 13> Vl82Pages{{
    {0, 0, 0, 0, "data\\vl82\\machinnoe.bmp", ""},
    {97, 181, 172, 248, "data\\vl82\\kabina.bmp", "кабина №1, АЗВ"},
    {852, 566, 927, 633, "data\\vl82\\kabina.bmp", "кабина №2, АЗВ"},
    {222, 129, 274, 247, "data\\vl82\\tambur.bmp", "тамбур, панель 216"},
    {748, 517, 825, 634, "data\\vl82\\tambur.bmp", "тамбур, панель 216"},
    {345, 126, 483, 273, "data\\vl82\\vvk1.bmp", "ВВК"},
    {539, 508, 677, 655, "data\\vl82\\vvk1.bmp", "ВВК"},
    {634, 127, 795, 260, "data\\vl82\\pneumo1.bmp", ""},
    {228, 511, 388, 644, "data\\vl82\\pneumo1.bmp", ""},
    {797, 127, 921, 260, "data\\vl82\\pneumo2.bmp", "малая пневматика"},
    {102, 511, 226, 644, "data\\vl82\\pneumo2.bmp", "малая пневматика"},
    {485, 126, 633, 273, "data\\vl82\\vvk2.bmp", "ВВК"},
    {390, 508, 537, 655, "data\\vl82\\vvk2.bmp", "ВВК"},
}};

// Fans, compressors, auxiliary compressors of sections 1 and 2, all on the plan.
inline constexpr std::array<TAuxMachineRow, 8> Vl82AuxMachines{{
    {142101, 393, 125, 1, "data\\vl82\\vent", 0.8f},
    {142201, 541, 125, 1, "data\\vl82\\vent", 0.8f},
    {142102, 581, 508, 1, "data\\vl82\\vent", 0.8f},
    {142202, 433, 508, 1, "data\\vl82\\vent", 0.8f},
    {1412101, 276, 158, 1, "data\\vl82\\compr", 1.0f},
    {1412102, 679, 545, 1, "data\\vl82\\compr", 1.0f},
    {1412201, 247, 129, 1, "data\\vl82\\vent", 0.44f},
    {1412202, 749, 513, 1, "data\\vl82\\vent", 0.44f},
}};

namespace vl82_rows {
// A desk control of the 3D cab: page 0, no pictures.
constexpr TControlRow Desk(int32_t Id, uint16_t Key, int8_t Max, int8_t Start = 0) {
  return {Id, Start, srFixed, 0, Key, Max, 0, 0, 0, 1.0f};
}
// A machine-room switch starting at Random(10) cut to 1, with its own two pictures (key -1).
constexpr TControlRow Room(int32_t Id, uint8_t Page, int16_t X, int16_t Y, const char* Off, const char* On) {
  return {Id, 0, srRandom, 10, 0, 1, Page, X, Y, 1.0f, {Off, On, nullptr}, -1};
}
// One that takes over the two pictures of the switch registered before it.
constexpr TControlRow RoomAs(int32_t Id, uint8_t Page, int16_t X, int16_t Y, int32_t Previous,
                             TStartRule Rule = srRandom) {
  return {Id, 0, Rule, static_cast<uint8_t>(Rule == srRandom ? 10 : 0), 0, 1, Page, X, Y, 1.0f, {}, -1,
          Previous, {0, 1, -1}};
}
// A random start turned over (461, 462): at 1 only when its Random(10), drawn right after the
// switch stands, gives 0, so it starts at 1 one time in ten.
constexpr TControlRow Inverted(TControlRow R) {
  R.Rule = srFixed;
  R.Draw = 0;
  R.Redraw = {10, 1, 0};
  return R;
}
}  // namespace vl82_rows

inline constexpr std::array<TControlRow, 46> Vl82Controls = [] {
  using namespace vl82_rows;
  return std::array<TControlRow, 46>{{
      Desk(22314, 'U', 1),  Desk(22312, 'I', 1),  Desk(22310, 'O', 1),  Desk(1501, 'N', 1),
      Desk(22316, 'K', 0),  Desk(22318, 'P', 1),  Desk(22414, 'C', 1),  Desk(22412, 'F', 1),
      Desk(22410, 'R', 1),  Desk(22418, 'T', 1),  Desk(22416, 'Y', 0),  Desk(2238, 'J', 1),
      Desk(2248, 'G', 1),   Desk(2244, '5', 1),   Desk(2282, 'X', 0),   Desk(2284, Vl82KeySpace, 0),
      Desk(2286, 'B', 0),   Desk(12158, '1', 1),  Desk(12159, '2', 1),  Desk(121511, '3', 1),
      Desk(121510, '4', 1), Desk(2234, 'H', 2),   Desk(8192, 'V', 2),   Desk(340, 0, 2, 1),
      Desk(341, 0, 4),
      Room(22712, 4, 1082, 705, "data\\vl82\\tumb0.bmp", "data\\vl82\\tumb1.bmp"),
      RoomAs(22722, 5, 1082, 705, 22712),
      RoomAs(22714, 4, 1082, 758, 22722),
      RoomAs(22724, 5, 1082, 758, 22714),
      RoomAs(22716, 4, 1082, 813, 22724),
      RoomAs(22726, 5, 1082, 813, 22716),
      RoomAs(22718, 4, 1082, 868, 22726, srFixed),
      RoomAs(22728, 5, 1082, 868, 22718, srFixed),
      RoomAs(227110, 4, 1082, 924, 22728),
      RoomAs(227210, 5, 1082, 924, 227110),
      Room(17181, 4, 723, 78, "data\\vl82\\pr_otkl.bmp", "data\\vl82\\pr_norm.bmp"),
      RoomAs(17182, 5, 723, 78, 17181),
      Inverted(Room(461, 12, 818, 605, "data\\vl82\\rubilnik46_0.bmp", "data\\vl82\\rubilnik46_1.bmp")),
      Inverted(RoomAs(462, 13, 818, 605, 461)),
      Room(1101, 1, 275, 127, "data\\vl82\\blok_shtor0.bmp", "data\\vl82\\blok_shtor1.bmp"),
      RoomAs(1102, 1, 679, 512, 1101),
      Room(1512, 8, 569, 81, "data\\vl82\\raz_sec_otkl.bmp", "data\\vl82\\raz_sec_vkl.bmp"),
      Room(21, 6, 797, 108, "data\\vl82\\otkl_tp_0.bmp", "data\\vl82\\otkl_tp_1.bmp"),
      RoomAs(22, 7, 797, 108, 21),
      Room(15011, 6, 787, 886, "data\\vl82\\rub_ab_0.bmp", "data\\vl82\\rub_ab_1.bmp"),
      RoomAs(15012, 7, 787, 886, 15011),
  }};
}();

// Indicator groups: the supply selector's three pictures (AC, DC, neither; closed only), relay-flag
// sets A and B (closed, open, forced 1, forced 2), the governor. The first of a group loads, the
// others copy.
enum TVl82IndicatorGroup : uint8_t { igSelectorAc = 1, igSelectorDc, igSelectorZero, igRelayA, igRelayB, igGovernor };
inline constexpr std::array<TIndicatorGroup, 6> Vl82IndicatorGroups{{
    {0, 0, 0, {nullptr, "data\\vl82\\prt_perem.bmp", nullptr, nullptr, nullptr}, -1, irCopyPrevious, true, false},
    {0, 0, 0, {nullptr, "data\\vl82\\prt_post.bmp", nullptr, nullptr, nullptr}, -1, irCopyPrevious, true, false},
    {0, 0, 0, {nullptr, "data\\vl82\\prt_0.bmp", nullptr, nullptr, nullptr}, -1, irCopyPrevious, true, false},
    {1, 1, 0,
     {nullptr, "data\\vl82\\relay1_0.bmp", "data\\vl82\\relay1_-1.bmp", "data\\vl82\\relay1_2.bmp",
      "data\\vl82\\relay1_1.bmp"},
     -1, irCopyPrevious, true, false},
    {1, 1, 0,
     {nullptr, "data\\vl82\\relay1_-1.bmp", "data\\vl82\\relay1_0.bmp", "data\\vl82\\relay1_1.bmp",
      "data\\vl82\\relay1_2.bmp"},
     -1, irCopyPrevious, true, false},
    {0, 0, 1, {nullptr, "data\\loc\\ak11b_1.bmp", "data\\loc\\ak11b_0.bmp", nullptr, nullptr}, 0xFF0000,
     irCopyPrevious, true, false},
}};

// Each pair of relay flags page 4 first, then page 5; several share a spot (one relay's contacts).
inline constexpr std::array<TIndicatorRow, 45> Vl82Indicators{{
    {7112, 12, 1048, 321, 1.0f, igSelectorAc},         {7212, 13, 1048, 321, 1.0f, igSelectorAc},
    {7113, 12, 1048, 321, 1.0f, igSelectorDc},         {7213, 13, 1048, 321, 1.0f, igSelectorDc},
    {70112, 12, 1048, 321, 1.0f, igSelectorZero},      {70212, 13, 1048, 321, 1.0f, igSelectorZero},
    {205112, 4, 1720, 453, 1.1f, igRelayA},            {205212, 5, 1720, 453, 1.1f, igRelayA},
    {267112, 4, 1882, 782, 1.1f, igRelayA},            {271112, 4, 1602, 1113, 1.0f, igRelayA},
    {268112, 4, 1606, 1404, 1.0f, igRelayA},           {268212, 5, 1606, 1404, 1.0f, igRelayA},
    {1831112, 4, 318, 1104, 1.0f, igRelayA},           {1831212, 5, 318, 1104, 1.0f, igRelayA},
    {1832112, 4, 468, 1104, 1.0f, igRelayA},           {1832212, 5, 468, 1104, 1.0f, igRelayA},
    {1833112, 4, 616, 1104, 1.0f, igRelayA},           {1833212, 5, 616, 1104, 1.0f, igRelayA},
    {1833156, 4, 616, 1104, 1.0f, igRelayA},           {1833256, 5, 616, 1104, 1.0f, igRelayA},
    {1834112, 4, 762, 1104, 1.0f, igRelayA},           {1834212, 5, 762, 1104, 1.0f, igRelayA},
    {272112, 4, 1729, 790, 1.1f, igRelayB},            {271134, 4, 1602, 1113, 1.0f, igRelayB},
    {208112, 4, 1448, 1427, 1.0f, igRelayB},           {208212, 5, 1448, 1427, 1.0f, igRelayB},
    {208134, 4, 1448, 1427, 1.0f, igRelayB},           {208234, 5, 1448, 1427, 1.0f, igRelayB},
    {268134, 4, 1606, 1404, 1.0f, igRelayB},           {268234, 5, 1606, 1404, 1.0f, igRelayB},
    {1831134, 4, 318, 1104, 1.0f, igRelayB},           {1831234, 5, 318, 1104, 1.0f, igRelayB},
    {1831156, 4, 318, 1104, 1.0f, igRelayB},           {1831256, 5, 318, 1104, 1.0f, igRelayB},
    {1832134, 4, 468, 1104, 1.0f, igRelayB},           {1832234, 5, 468, 1104, 1.0f, igRelayB},
    {1832156, 4, 468, 1104, 1.0f, igRelayB},           {1832256, 5, 468, 1104, 1.0f, igRelayB},
    {1833134, 4, 616, 1104, 1.0f, igRelayB},           {1833234, 5, 616, 1104, 1.0f, igRelayB},
    {1834134, 4, 762, 1104, 1.0f, igRelayB},           {1834234, 5, 762, 1104, 1.0f, igRelayB},
    {1834156, 4, 762, 1104, 1.0f, igRelayB},           {1834256, 5, 762, 1104, 1.0f, igRelayB},
    {23012, 2, 1388, 875, 1.0f, igGovernor},
}};

// --- Air system -------------------------------------------------------------------------------

inline constexpr std::array<TVolumeRow, 12> Vl82Volumes{{
    {1, 20.0f, 5.0f},                     // equalising reservoir of brake valve No. 395
    {2, 10.0f, 5.0f},                     // gauge copy of section 1's brake pipe
    {3, 10.0f, 0.0f, 51, 0.0f, 2.0f},     // control reservoir of section 1, its switch
    {33, 10.0f, 0.0f},                    // supply of section 1's pantograph valve
    {4, 10.0f, 0.0f, 52, 0.0f, 2.0f},     // control reservoir of section 2
    {44, 10.0f, 0.0f},                    // supply of section 2's pantograph valve
    {5, 55.0f, 0.0f},                     // reservoir of section 1
    {6, 55.0f, 0.0f},                     // reservoir of section 2
    {71, 20.0f, 0.0f, 43112, 6.0f},       // reservoir of section 1 behind cock 871
    {72, 20.0f, 0.0f, 43212, 6.0f},       // reservoir of section 2 behind cock 872
    {8, 1800.0f, 7.0f},                   // main reservoir
    {17, 40.0f, 0.0f},                    // locomotive brake cylinders
}};

// Records 4 and 15 both carry id 31. The id map keeps the later one, the cab cock (record 15),
// which every lookup of cock 31 (the air steps, the keys L and Shift+L, the preset) means; record
// 4, the three-position cock of section 1 on page 10, is drawn and clicked there and read by none.
inline constexpr std::array<TCockRow, 21> Vl82Cocks{{
    {22, 10, -1, 0, 1, 937, 682, 0.15f},
    {111, 10, 1, 1, 4, 547, 146, 0.4f},
    {112, 10, 1, 1, 5, 547, 146, 0.4f},
    {31, 0, 0, 0, 10, 352, 475, 0.35f, 2},
    {32, 0, 0, 0, 11, 352, 475, 0.35f, 2},
    {881, 10, -1, 1, 10, 382, 378, 0.35f},
    {882, 10, -1, 1, 11, 382, 378, 0.35f},
    {811, 10, 1, 1, 10, 121, 144, 0.35f},
    {812, 10, 1, 1, 11, 121, 144, 0.35f},
    {851, 10, 1, 0, 10, 108, 784, 0.35f},
    {852, 10, 1, 0, 11, 108, 784, 0.35f},
    {41, 1, 0, 1, 0, 0, 0, 1.0f},
    {51, 1, 0, 1, 0, 0, 0, 1.0f},
    {21, 10, -1, 0, 1, 87, 298, 0.15f},
    {31, 0, 0, 1, 2, 1735, 758, 1.1f},
    {871, 1, 0, 1, 0, 0, 0, 1.0f},
    {872, 1, 0, 1, 0, 0, 0, 1.0f},
    {9991, 1, 0, 1, 0, 0, 0, 1.0f},
    {9992, 1, 0, 1, 0, 0, 0, 1.0f},
    {9993, 10, -1, 1, 4, 780, 778, 0.5f},
    {9994, 10, -1, 1, 5, 780, 778, 0.5f},
}};

// The pantograph valves: each makes the cylinder volume of its id.
inline constexpr std::array<TValveRow, 2> Vl82Pipes{{
    {24501, 33, 811, 0, 0, 0, 0, 1.0f},
    {24502, 44, 812, 0, 0, 0, 0, 1.0f},
}};

// Gauges in registration order (the cab and the console read them by number); the model's own
// quantities are the DC and the AC voltmeter, in this order.
inline constexpr std::array<TGaugeRow, 12> Vl82Gauges{{
    {gsVolume, 1, 2, 0, 0, 0, 0.5f, 15},
    {gsVolume, 2, 2, 0, 0, 0, 0.5f, 15},
    {gsVolume, 8, 2, 0, 0, 0, 0.5f, 15},
    {gsVolume, 17, 2, 0, 0, 0, 0.5f, 15},
    {gsVolume, 5, 2, 10, 276, 257, 0.5f, 15},
    {gsVolume, 6, 2, 11, 276, 257, 0.5f, 15},
    {gsMotorCurrent, 1, 1, 0, 0, 0, 0.0f, 3},
    {gsMotorCurrent, 8, 1, 0, 0, 0, 0.0f, 3},
    {gsOwn, 0, 1, 0, 0, 0, 0.0f, 3},
    {gsOwn, 1, 1, 0, 0, 0, 0.0f, 3},
    {gsVolume, 71, 2, 12, 621, 603, 0.65f, 15},
    {gsVolume, 72, 2, 13, 621, 603, 0.65f, 15},
}};

// The air system's tables, registered by the load hook after the breakers and terminals and before
// the fault candidates (locos/vl82/vl82_breakers.h).
void Vl82LoadPneumatics();
