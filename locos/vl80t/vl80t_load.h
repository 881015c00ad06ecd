// The VL80t's registrations as constant tables: the load hook walks them in its order, and the
// sample-data generator draws the walk pages and writes the cab files from the same rows. Engine
// thread, once at init.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "locos/common/load_rows.h"

// --- Sounds, cab files, view ------------------------------------------------------------------

inline constexpr std::array<TSoundRow, 8> Vl80tSounds{{
    {17, "Data\\sound\\vl80t\\motor.wav", true, 1.0},    // traction motors
    {18, "Data\\sound\\vl80t\\compr.wav", true, 1.0},    // compressors
    {19, "Data\\sound\\vl80t\\vent.wav", true, 1.0},     // motor-fans
    {20, "Data\\sound\\vl80t\\trans.wav", true, 1.0},    // transformer
    {21, "Data\\sound\\vl80t\\start.wav", false, 1.0},   // a machine starting
    {22, "Data\\sound\\vl80t\\svistok.wav", true, 1.0},  // whistle
    {23, "Data\\sound\\vl80t\\tifon.wav", true, 1.0},    // typhon
    {24, "Data\\sound\\vl80t\\fasan.wav", true, 1.0},    // phase splitters
}};

// The cab folder is "data\vl80t\" + LocNum; each file name below follows it as it stands, backslash
// first. Cab models 1..8 in this order (the cab draws them by these numbers), then textures 1, 2.
inline constexpr const char* Vl80tCabFolderWord = "data\\vl80t\\";
inline constexpr std::array<const char*, 8> Vl80tCabModelFiles{
    "\\vl80t_pult.dmd",        "\\vl80t_okna.dmd",        "\\vl80t_kontroller.dmd", "\\vl80t_reversivka.dmd",
    "\\vl80t_tumbler.dmd",     "\\vl80t_strelka_amp.dmd", "\\vl80t_strelka_man.dmd", "\\vl80t_lamp.dmd"};
inline constexpr std::array<const char*, 2> Vl80tCabTextureFiles{"\\cab_pult.bmp", "\\okna.tga"};
inline constexpr const char* Vl80tBodyTextureFile = "\\kuzov.bmp";

// A file of the cab folder: "data\vl80t\" + LocNum + File. A LocNum that is not one plain folder
// name counts as empty (the program start reports it), so nothing outside the data opens; an empty
// one leaves "data\vl80t\\" + name, which the file layer reads as data\vl80t\ itself.
std::string Vl80tCabFile(const char* File);

// 2 cm right of the eye point, 25 cm above it and looking 7 degrees further down: the cab-signal
// box's five lamps, the desk's dials and the speed recorder's face all whole on a 4:3 and a 5:4
// screen, the line ahead in the top third.
inline constexpr double Vl80tDefaultEyeX = -0.02, Vl80tDefaultEyeXWide = 0.08, Vl80tDefaultEyeZ = -0.25;
inline constexpr int32_t Vl80tDefaultViewYaw = -300;

// --- Sections and running gear ----------------------------------------------------------------

// Kind 2; the feed (line voltage while it and the contact wire are live), battery and charger
// elements; the first pantograph (element, air volume, place and size on the plan); the bodies from
// the cab folder, section 2 showing section 1's texture; the distributors' two larger volumes.
inline constexpr std::array<TSectionRow, 2> Vl80tSections{{
    {2, 41, 1501, 181111, 5'760'000, 11, 24501, 167, 138, 1.4f, "\\vl80t_a.dmd", 23.0f, 78.0f},
    {2, 42, 1502, 181112, 5'760'000, 12, 24502, 1734, 138, 1.4f, "\\vl80t_b.dmd", 23.0f, 78.0f},
}};

inline constexpr const char* Vl80tBogiePicture = "data\\vl80t\\bogie.bmp";
inline constexpr std::array<TBogieRow, 4> Vl80tBogies{{
    {151, 319, 2, 1, 0, 0, 0},
    {587, 319, 2, 1, 0, 0, 0},
    {1090, 319, 2, 2, 0, 0, 0},
    {1526, 319, 2, 2, 0, 0, 0},
}};

inline constexpr TWheelsetKind Vl80tWheelsetKind = {880, "data\\vl80t\\koleso.bmp", 0.6};
// Each overload current is 1200 + Random(100), drawn just before its wheelset. Section 2's
// wheelsets from its far end; the overload relay negated: kept closed, opened on an overload.
inline constexpr std::array<TWheelsetRow, 8> Vl80tWheelsets{{
    {203, 367, 1200, 14101, -1871112, 17, 1, 100},
    {379, 367, 1200, 14201, -1872112, 17, 1, 100},
    {639, 367, 1200, 14301, -1873112, 17, 2, 100},
    {816, 367, 1200, 14401, -1874112, 17, 2, 100},
    {1141, 367, 1200, 14402, -1874212, 17, 3, 100},
    {1318, 367, 1200, 14302, -1873212, 17, 3, 100},
    {1578, 367, 1200, 14202, -1872212, 17, 4, 100},
    {1755, 367, 1200, 14102, -1871212, 17, 4, 100},
}};
// Each starts applied when minus Random(3) is not negative, so on a draw of 0; the pictures are
// the VL82's.
inline constexpr std::array<THandBrakeRow, 2> Vl80tHandBrakes{{
    {1, 155, 264, 3, "data\\vl82\\handbrake1_0.bmp", "data\\vl82\\handbrake1_1.bmp"},
    {8, 1770, 264, 3, "data\\vl82\\handbrake2_0.bmp", "data\\vl82\\handbrake2_1.bmp"},
}};
// Left, top, right, bottom on page 1.
inline constexpr std::array<int16_t, 4> Vl80tReturnToCabArea{36, 141, 120, 196};
inline constexpr std::array<int16_t, 4> Vl80tStepOutArea{190, 190, 207, 297};

// --- Pages, machines, controls, indicator -------------------------------------------------------

// Page 1 is the plan of both sections; then section 1's page and section 2's of each pair, both
// naming one picture.
inline constexpr std::array<TPageRow, 17> Vl80tPages{{
    {0, 0, 0, 0, "data\\vl80t\\machinnoe.bmp", ""},
    {106, 204, 181, 264, "data\\vl80t\\azv215.bmp", "Панель АЗВ 215"},
    {1771, 204, 1846, 264, "data\\vl80t\\azv215.bmp", "Панель АЗВ 215"},
    {208, 179, 292, 298, "data\\vl80t\\tambur.bmp", ""},
    {1661, 179, 1744, 298, "data\\vl80t\\tambur.bmp", ""},
    {292, 209, 406, 298, "data\\vl80t\\revers1.bmp", ""},
    {1547, 209, 1661, 298, "data\\vl80t\\revers1.bmp", ""},
    {408, 179, 493, 298, "data\\vl80t\\korridor1.bmp", ""},
    {1460, 179, 1545, 298, "data\\vl80t\\korridor1.bmp", ""},
    {494, 179, 652, 298, "data\\vl80t\\vvk.bmp", ""},
    {1301, 179, 1459, 298, "data\\vl80t\\vvk.bmp", ""},
    {653, 179, 758, 298, "data\\vl80t\\korridor2.bmp", ""},
    {1195, 179, 1300, 298, "data\\vl80t\\korridor2.bmp", ""},
    {759, 179, 900, 298, "data\\vl80t\\revers2.bmp", ""},
    {1052, 179, 1193, 298, "data\\vl80t\\revers2.bmp", ""},
    {901, 179, 950, 298, "data\\vl80t\\pneumo.bmp", ""},
    {1006, 179, 1051, 298, "data\\vl80t\\pneumo.bmp", ""},
}};

// The motor-fans, compressors and phase splitters, shown turning while their contact is powered;
// the phase splitters a second time on the vestibule pages.
inline constexpr std::array<TAuxMachineRow, 14> Vl80tAuxMachines{{
    {143101, 333, 241, 1, "data\\vl80t\\vent", 1.0f, 128},
    {143102, 1560, 241, 1, "", 1.0f, 128},
    {143301, 348, 150, 1, "", 1.0f, 128},
    {143302, 1549, 150, 1, "", 1.0f, 128},
    {143401, 609, 150, 1, "", 1.0f, 128},
    {143402, 1287, 150, 1, "", 1.0f, 128},
    {143201, 653, 241, 1, "", 1.0f, 128},
    {143202, 1240, 241, 1, "", 1.0f, 128},
    {141201, 760, 221, 1, "data\\vl80t\\compr", 0.85f, 255},
    {141202, 1136, 221, 1, "", 0.85f, 255},
    {231801, 261, 200, 1, "data\\vl80t\\vent", 0.5f, 160},
    {231802, 1661, 200, 1, "", 0.5f, 160},
    {231801, 1558, 502, 4, "data\\vl80t\\fr", 1.0f, 255},
    {231802, 1558, 502, 5, "", 1.0f, 255},
}};

inline constexpr uint16_t Vl80tKeySpace = 0x20;

namespace vl80t_rows {
// A control of the 3D cab: page 0, start 0, no pictures.
constexpr TControlRow Desk(int32_t Id, uint16_t Key, int8_t Max) {
  return {Id, 0, srFixed, 0, Key, Max, 0, 0, 0, 1.0f};
}
// A walk-page control with its own two pictures (colour key -1): the first of a group.
constexpr TControlRow Room(int32_t Id, bool Random, uint8_t Page, int16_t X, int16_t Y, float Scale, const char* Off,
                           const char* On) {
  return {Id, 0, Random ? srRandom : srFixed, static_cast<uint8_t>(Random ? 10 : 0), 0, 1, Page, X, Y, Scale,
          {Off, On, nullptr}, -1};
}
// One that takes over the two pictures of the control registered just before it.
constexpr TControlRow RoomAs(int32_t Id, bool Random, uint8_t Page, int16_t X, int16_t Y, float Scale,
                             int32_t Previous) {
  return {Id, 0, Random ? srRandom : srFixed, static_cast<uint8_t>(Random ? 10 : 0), 0, 1, Page, X, Y, Scale,
          {}, -1, Previous, {0, 1, -1}};
}
}  // namespace vl80t_rows

// The 21 controls of the 3D cab, all starting at 0. 1212 (the reverser) and 1214 (the controller)
// have no hot key, so the core's key rule leaves them alone: the cab's own key handling moves them;
// 1213 is registered only.
inline constexpr std::array<TControlRow, 21> Vl80tDeskControls = [] {
  using namespace vl80t_rows;
  return std::array<TControlRow, 21>{{
      Desk(1501, 'N', 1),  Desk(2235, 'U', 1),  Desk(2237, 'I', 1),  Desk(2239, 'O', 1),
      Desk(2231, 'P', 1),  Desk(2233, 'K', 0),  Desk(22311, 'J', 1), Desk(22315, 'H', 2),
      Desk(2241, 'T', 1),  Desk(2243, 'C', 1),  Desk(2245, 'F', 1),  Desk(2247, 'R', 1),
      Desk(2249, '6', 1),  Desk(22411, 'Y', 1), Desk(22413, '5', 1), Desk(2281, 'B', 0),
      Desk(2283, Vl80tKeySpace, 0), Desk(2285, 'X', 0), Desk(1212, 0, 0), Desk(1213, 0, 0),
      Desk(1214, 0, 0),
  }};
}();

// The 20 walk-page controls, registered after the generator is seeded from the clock. A random one
// starts at Random(10) cut to 1: in 1, or in 0 one time in ten.
inline constexpr std::array<TControlRow, 20> Vl80tRoomControls = [] {
  using namespace vl80t_rows;
  return std::array<TControlRow, 20>{{
      Room(1101, true, 1, 316, 178, 1.0f, "data\\vl80t\\blok_shtor0.bmp", "data\\vl80t\\blok_shtor1.bmp"),
      RoomAs(1102, true, 1, 1572, 178, 1.0f, 1101),
      Room(22711, false, 8, 1609, 1696, 1.0f, "data\\vl80t\\tumb0.bmp", "data\\vl80t\\tumb1.bmp"),
      RoomAs(22721, false, 9, 1609, 1696, 1.0f, 22711),
      RoomAs(22713, false, 8, 1502, 1696, 1.0f, 22721),
      RoomAs(22723, false, 9, 1502, 1696, 1.0f, 22713),
      RoomAs(22715, true, 8, 1389, 1696, 1.0f, 22723),
      RoomAs(22725, true, 9, 1389, 1696, 1.0f, 22715),
      RoomAs(22717, true, 8, 1292, 1696, 1.0f, 22725),
      RoomAs(22727, true, 9, 1292, 1696, 1.0f, 22717),
      RoomAs(22719, true, 8, 1188, 1696, 1.0f, 22727),
      RoomAs(22729, true, 9, 1188, 1696, 1.0f, 22719),
      Room(22611, true, 12, 1141, 533, 0.85f, "data\\vl80t\\tumb0a.bmp", "data\\vl80t\\tumb1a.bmp"),
      RoomAs(22621, true, 13, 1141, 533, 0.85f, 22611),
      RoomAs(22613, true, 12, 1141, 627, 0.85f, 22621),
      RoomAs(22623, true, 13, 1141, 627, 0.85f, 22613),
      RoomAs(22615, true, 12, 1141, 717, 0.85f, 22623),
      RoomAs(22625, true, 13, 1141, 717, 0.85f, 22615),
      Room(151, true, 8, 1074, 878, 1.0f, "data\\vl80t\\rub_ab_0.bmp", "data\\vl80t\\rub_ab_1.bmp"),
      RoomAs(152, true, 9, 1074, 878, 1.0f, 151),
  }};
}();

// The controls that start at a random position: the preset puts them in position 1.
inline constexpr std::array<int32_t, 16> Vl80tRandomControls{1101,  1102,  22715, 22725, 22717, 22727,
                                                             22719, 22729, 22611, 22621, 22613, 22623,
                                                             22615, 22625, 151,   152};

// The contact of the pressure governor on page 2: a click closes it again; closed and open pictures
// (blue key) from the shared folder.
inline constexpr std::array<TIndicatorGroup, 1> Vl80tIndicatorGroups{{
    {0, 0, 1, {nullptr, "data\\loc\\ak11b_1.bmp", "data\\loc\\ak11b_0.bmp", nullptr, nullptr}, 0xFF0000,
     irCopyPrevious, true, false},
}};
inline constexpr std::array<TIndicatorRow, 1> Vl80tIndicators{{{230112, 2, 1299, 189, 0.75f, 1}}};

// The main reservoir and the pressure the preset leaves in it.
inline constexpr int32_t Vl80tMainReservoir = 8;
inline constexpr float Vl80tReadyMainReservoirPressure = 9.0f;
