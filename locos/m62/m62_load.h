// The M62's registrations as constant tables: the load hook walks them, and the sample-data
// generator draws the machine-room page and writes the cab files from the same rows. Engine
// thread, once at init (the load); the preset on the engine thread during a run.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "locos/common/load_rows.h"

struct TM62Gauge {
  int32_t Volume;
};

inline constexpr std::array<TVolumeRow, 6> M62Volumes{{
    {1, 20, 5.0f},   // equalising reservoir of brake valve No. 395
    {2, 10, 5.0f},   // copy of the brake-pipe pressure for gauge 2
    {8, 1800, 7.0f}, // main reservoir
    {17, 40, 0},     // locomotive brake cylinder behind the feed valve
    {91, 40, 0},     // bogie 1's brake cylinder
    {92, 40, 0},     // bogie 2's brake cylinder
}};
inline constexpr std::array<TCockRow, 3> M62Cocks{{
    {1, 0, 0, 0, 0, 0, 0, 1.0f},        // cock of brake valve No. 395, on the valve in the cab
    {2, 10, -1, 0, 1, 64, 376, 0.15f},  // brake-pipe vent, open with a chance of 1 in 10
    {3, 0, 0, 0, 1, 1555, 376, 0.15f},  // brake-pipe cock toward the train
}};
inline constexpr std::array<TM62Gauge, 4> M62Gauges{{{1}, {2}, {8}, {17}}};
inline constexpr std::array<TSoundRow, 10> M62Sounds{{
    {17, "Data\\sound\\m62\\diesel0.wav", true, 1.0},
    {18, "Data\\sound\\m62\\diesel1.wav", true, 1.0},
    {19, "Data\\sound\\m62\\diesel2.wav", true, 1.0},
    {20, "Data\\sound\\m62\\compressor.wav", true, 1.0},
    {21, "Data\\sound\\m62\\topl_nasos.wav", true, 1.0},
    {22, "Data\\sound\\m62\\diesel_beg.wav", false, 0.5},
    {23, "Data\\sound\\m62\\diesel_end.wav", false, 0.5},
    {24, "Data\\sound\\m62\\diesel3.wav", true, 1.0},
    {25, "Data\\sound\\m62\\svistok.wav", true, 1.0},
    {26, "Data\\sound\\m62\\tifon.wav", true, 1.0},
}};
// Cab models 1..8 and textures 1..2, each under "data\m62\" + LocNum.
inline constexpr std::array<const char*, 8> M62CabModelFiles{
    "\\cab_pult.dmd",       "\\kuzov.dmd",         "\\kontroller.dmd", "\\reversivka.dmd",
    "\\tumb.dmd",           "\\strelka_black.dmd", "\\strelka_red.dmd", "\\pss.dmd"};
inline constexpr std::array<const char*, 2> M62CabTextureFiles{"\\cab_pult.tga", "\\kuzov.tga"};
inline constexpr const char* M62BogiePicture = "data\\m62\\tel.bmp";
inline constexpr std::array<TBogieRow, 2> M62Bogies{{
    {148, 347, 3, 1, 0, 0, 0},
    {950, 347, 3, 1, 0, 0, 0},
}};
inline constexpr int16_t M62WheelsetY = 411;
inline constexpr TWheelsetKind M62WheelsetKind = {1462, "data\\loc\\kolpara_tepl.bmp", 0.8};
inline constexpr std::array<TWheelsetRow, 6> M62Wheelsets{{
    {209, M62WheelsetY, 0, 0, 0, 91, 1},
    {415, M62WheelsetY, 0, 0, 0, 91, 1},
    {613, M62WheelsetY, 0, 0, 0, 91, 1},
    {1011, M62WheelsetY, 0, 0, 0, 92, 2},
    {1216, M62WheelsetY, 0, 0, 0, 92, 2},
    {1416, M62WheelsetY, 0, 0, 0, 92, 2},
}};
inline constexpr std::array<THandBrakeRow, 2> M62HandBrakes{{
    {1, 181, 233, 3, "data\\vl82\\handbrake1_0.bmp", "data\\vl82\\handbrake1_1.bmp"},
    {6, 1411, 233, 3, "data\\vl82\\handbrake2_0.bmp", "data\\vl82\\handbrake2_1.bmp"},
}};
// Left, top, right, bottom on page 1.
inline constexpr std::array<int16_t, 4> M62ReturnToCabArea{97, 163, 205, 208};
inline constexpr std::array<int16_t, 4> M62StepOutArea{224, 164, 273, 308};
inline constexpr const char* M62MachineRoomPicture = "data\\m62\\machinnoe.bmp";
inline constexpr std::array<TControlRow, 5> M62Switches{{
    {1, 0, srFixed, 0, 0x50, 1},     // P: fuel pump
    {2, 0, srFixed, 0, 0x4B, 0},     // K: diesel start
    {3, 0, srFixed, 0, 0x42, 0},     // B: whistle
    {4, 0, srFixed, 0, 0x20, 0},     // space: typhon
    {1505, 0, srFixed, 0, 0x4E, 1},  // N: key of the safety device, also enables traction
}};

// The model's load, free and ready-to-run hooks (declared in m62_hooks.h) and the air system's
// registrations, which the load runs first.
void M62LoadPneumatics();

// The folder of the locomotive number: "data\m62\" + LocNum, LocNum read anew for each file; a
// value that is not one plain folder name counts as empty (the init procedure reports it).
std::string M62CabFile(const char* File);
