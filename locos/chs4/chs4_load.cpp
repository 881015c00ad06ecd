/*
 * Holds the ChS4's constant tables and turns them into the simulator's live records at load time.
 * Chs4LoadModel drives the work: it merges a variant's tables with its changes, resets the model's
 * state, loads models and sounds, builds the circuit and then registers the air system, controls,
 * pages and running gear. The tables refer to one another by id, page number and row order, so a
 * changed row often has partners elsewhere. The loading functions take a variant as argument, so
 * another model can pass its own lists through the same steps. Handles of cab models and textures
 * stay in the model's state until Chs4FreeCabModels releases them.
 */
#include "locos/chs4/chs4_load.h"

#include <algorithm>
#include <span>
#include <string>

#include "base/pascal.h"
#include "base/settings.h"
#include "base/tessaroth_header.h"
#include "core/air_tables.h"
#include "core/cab_tables.h"
#include "core/circuit_tables.h"
#include "core/fault_tables.h"
#include "core/gear_tables.h"
#include "core/resources.h"
#include "core/train_state.h"
#include "core/view_state.h"
#include "core/cab_controls.h"
#include "devices/sound.h"
#include "locos/chs4/chs4_netlist.h"
#include "locos/chs4/chs4_state.h"
#include "locos/common/load_files.h"
#include "locos/common/load_rows.h"

namespace {

// Picture paths in the tables are spelled with this folder. Folder passes it on together with the
// variant's own picture folder, so that a variant can share these rows; for the ChS4 both are the
// same folder.
constexpr const char* Chs4PictureFolder = "data\\chs4\\";

// --- Cab models, textures, sounds -------------------------------------------------------------

using H = TChs4CabModels;
// Each row ties a file to the member that receives its handle, and loading and freeing walk the
// same table. The cfCommonModel row has no member because its model goes to the shared cab models;
// a row of another kind must name one, since both loops go through the pointer unchecked.
constexpr TChs4CabFile CabFiles[] = {
    {"\\cab_chs4_stenki.dmd", cfModel, &H::Walls},
    {"\\cab_chs4_pult.dmd", cfModel, &H::Console},
    {"\\cab_chs_kontroller.dmd", cfModel, &H::ControllerHandle},
    {"\\cab_strelka_man.dmd", cfModel, &H::GaugeNeedle},
    {"\\Cab_chs_paketnik.dmd", cfModel, &H::PacketSwitch},
    {"\\Cab_chs_limb_gv.dmd", cfModel, &H::MainSwitchDial},
    {"\\Cab_chs_reversivka.dmd", cfModel, &H::ReverserHandle},
    {"\\ukaz_ps.dmd", cfModel, &H::TapPointer},
    {"\\Cab_chs_strelka_amp.dmd", cfModel, &H::AmmeterNeedle},
    {"\\lamp.dmd", cfModel, &H::Lamp},
    {"\\chs4.dmd", cfModel, &H::Body},
    {"\\rs.dmd", cfModel, &H::TapScale},
    {"\\podsvetka_rs.dmd", cfModel, &H::TapScaleLight},
    {"\\Cab_chs_pss.dmd", cfCommonModel, nullptr},
    {"\\chs4.bmp", cfTexture, &H::BodyTexture},
    {"\\cab_pult.tga", cfTgaTexture, &H::ConsoleTexture},
    {"\\cab_chs4_inside.bmp", cfTexture, &H::InsideTexture},
};

// The first fifteen files stand in the order of TLampTexture. The sixteenth has no enumerator: it
// is reached through ltLast and is loaded with a different colour key. A new lamp texture
// therefore goes before the last file, with its enumerator at the same place.
constexpr const char* LampTextureFiles[] = {
    "\\lamp_mv_td.bmp", "\\lamp_mv_vu.bmp", "\\lamp_mv_reak.bmp", "\\lamp_nasos.bmp",
    "\\lamp_0ps.bmp",   "\\lamp_ps.bmp",    "\\lamp_850.bmp",     "\\lamp_buh.bmp",
    "\\lamp_bb.bmp",    "\\lamp_pesok.bmp", "\\lamp_vspom.bmp",   "\\\\lamp_ept_t.bmp",
    "\\lamp_ept_p.bmp", "\\lamp_ept_s.bmp", "\\lamp_zemlya.bmp",  "\\podsvetka_rs.bmp"};

// Slots are fixed numbers and also the key by which a variant's changes are matched. Slot 21 is
// the one Chs4LoadSounds marks as already in state 1, so moving that row to another slot means
// changing MainSwitchOffSlot too.
constexpr TSoundRow SoundRows[] = {
    {17, "Data\\sound\\motor.wav", true, 1.0},       {18, "Data\\sound\\ventTD.wav", true, 0.0},
    {19, "Data\\sound\\ventVU.wav", true, 0.0},      {20, "Data\\sound\\gvon.wav", false, 0.3},
    {21, "Data\\sound\\gvoff.wav", false, 0.7},      {22, "Data\\sound\\svistok.wav", true, 1.0},
    {23, "Data\\sound\\PSpshik.wav", false, 0.05},   {24, "Data\\sound\\VspomKompr.wav", true, 1.0},
    {25, "Data\\sound\\trans.wav", true, 0.3},       {26, "Data\\sound\\kompressor.wav", true, 0.75},
    {27, "Data\\sound\\chs4\\tifon.wav", true, 1.0}};

// The slot whose remembered state starts at 1, so that the open main switch at start is silent.
constexpr int32_t MainSwitchOffSlot = 21;

// These become the shared cab textures 1 to 8 that the tap changer's hand drive uses, so both
// their order and their count have to be kept.
constexpr const char* DrivePictures[] = {
    "data\\chs4\\p157_10.bmp", "data\\chs4\\p157_15.bmp", "data\\chs4\\p157_20.bmp",
    "data\\chs4\\p157_25.bmp", "data\\chs4\\p157_30.bmp", "data\\chs4\\p157_35.bmp",
    "data\\chs4\\p157_40.bmp", "data\\chs4\\p157_45.bmp"};

// --- 3D cab and page overlays -----------------------------------------------------------------

constexpr TChs4Meter Meters[] = {
    {mvGauge8, 0.297, -0.457, 115, 0.115},      {mvGauge9, 0.197, -0.457, 115, 0.115},
    {mvGauge10, 0.598, -0.457, 115, 4.4},       {mvMotorVoltage, 0.399, -0.457, 115, 0.23},
    {mvAmmeter, 0.756, -0.457, 115, 1.5},       {mvBattery, 0.855, -0.457, 115, -1.5},
    {mvControlVoltage, 1.049, -0.457, 115, 2.4}, {mvBatteryVoltage, 0.953, -0.457, 115, 2.3},
};

// Lamp texture indexes, in the order of LampTextureFiles.
enum TLampTexture : int8_t {
  // The values are plain indexes into the variant's lamp textures, starting at 0: ltMvTd is 0 and
  // ltZemlya is 14. A name inserted in the middle shifts those after it, and the file list must
  // shift in the same way.
  ltMvTd, ltMvVu, ltMvReak, ltNasos, lt0ps, ltPs, lt850, ltBuh, ltBb, ltPesok, ltVspom, ltEptT,
  ltEptP, ltEptS, ltZemlya
};
// Negative values cannot clash with an index. The cab drawing replaces ltLast with the end of the
// variant's list and ltConsole with the console texture, so rows that use them stay right when the
// number of lamp textures changes.
constexpr int8_t ltLast = -2, ltConsole = -1;

// The last column is the lamp level and the rows are drawn in order. Level 2 stands before 3 and 4
// because its turn moves the three of them, and the pairs of rows for levels 18 and 19 are kept
// together so that each level moves once per frame. Level 13 has no row here.
constexpr TChs4LampPart LampParts[] = {
    {lmLamp, ltEptS, 0, -0.42, 0, 0, 2},       {lmLamp, ltEptP, 0, -0.367, 0, 0, 3},
    {lmLamp, ltEptT, 0, -0.311, 0, 0, 4},      {lmLamp, lt850, 0, 0.73, 0, 0, 5},
    {lmLamp, ltZemlya, 0, 0.78, 0, 0, 6},      {lmLamp, ltBuh, 0, 0.838, 0, 0, 7},
    {lmLamp, ltMvReak, 0, 0.21, 0, 0, 8},      {lmLamp, ltMvVu, 0, 0.155, 0, 0, 9},
    {lmLamp, ltMvTd, 0, 0, 0, 0, 10},          {lmLamp, lt0ps, 0, 0.412, 0, 0, 11},
    {lmLamp, ltNasos, 0, 0.265, 0, 0, 12},     {lmLamp, ltPs, 0, 0.466, 0, 0, 14},
    {lmLamp, ltBb, 0, 1.035, 0, 0, 15},        {lmLamp, ltVspom, 0, 1.091, 0, 0, 16},
    {lmLamp, ltPesok, 0, 1.145, 0, 0, 17},     {lmScaleLight, ltLast, 0, 0, 0, 0, 18},
    {lmScaleLight, ltLast, 0, -0.449, 0, 0, 18},
    {lmPss, ltConsole, 1.073, 0.228, -0.348, -18, 19}, {lmPss, ltConsole, 1.073, 0.623, -0.348, -18, 19},
    {lmPss, ltConsole, 1.073, -0.012, -0.348, -18, 20},
};
// The drawing code takes a list of blocks, so a variant can join several part lists without
// copying rows; this one has a single block.
constexpr std::span<const TChs4LampPart> LampPartBlocks[] = {LampParts};

// --- Controls ---------------------------------------------------------------------------------

// The changeover switches are drawn again once the first batch stands: 330 stays 0 unless its
// Random(10) gives 0, then takes Random(2); 8191 is 1 unless its Random(10) gives 0.
constexpr TRedraw Redraw330 = {10, RedrawRandom2, 0};
constexpr TRedraw Redraw8191 = {10, 0, 1};

// Row order matters twice. The rows are registered in batches cut at 21 and 33: the first ends
// with 36, the second runs from 8193 to 346, and 31 and 32 form the last, so an inserted row moves
// the cuts. A row may also borrow pictures from another control, which has to stand earlier: 606
// takes those of 330 in the order 0, 2, 1, giving pak0, pak1, pak7, while 8191 borrows two and
// brings pak2 itself, marked by -1.
constexpr TControlRow Controls[] = {
    {368, 0, srFixed, 0, 0, 0, 0, 0, 0, 1.0f},
    {396, 0, srFixed, 0, 'I', 1, 0, 0, 0, 1.0f},
    {402, 0, srFixed, 0, 'O', 1, 0, 0, 0, 1.0f},
    {418, 0, srFixed, 0, 'C', 2, 0, 0, 0, 1.0f},
    {420, 0, srFixed, 0, 'R', 2, 0, 0, 0, 1.0f},
    {414, 0, srFixed, 0, 'F', -7, 0, 0, 0, 1.0f},
    {536, 0, srFixed, 0, 'B', 0, 0, 0, 0, 1.0f},
    {538, 0, srFixed, 0, VkSpace, 0, 0, 0, 0, 1.0f},
    {3401, 1, srFixed, 0, 0, 2, 0, 0, 0, 1.0f},
    {34021, 0, srFixed, 0, 0, 0, 0, 0, 0, 1.0f},
    {330, 0, srFixed, 0, 0, 2, 5, 15, 267, 0.58f,
     {"data\\chs4\\pak0.bmp", "data\\chs4\\pak7.bmp", "data\\chs4\\pak1.bmp"}, 0xFF0000, 0, {-1, -1, -1},
     Redraw330},
    {606, 1, srFixed, 0, 0, 2, 3, 555, 0, 0.6f, {}, 0xFF0000, 330, {0, 2, 1}},
    {635, 0, srFixed, 0, 0, 2, 12, 296, 0, 0.66f, {}, 0xFF0000, 606, {0, 1, 2}},
    {331, 0, srFixed, 0, 'T', -3, 0, 0, 0, 1.0f},
    {458, 0, srFixed, 0, 'X', 0, 0, 0, 0, 1.0f},
    {8191, 0, srRandom, 20, 0, 2, 3, 845, 66, 0.7f, {nullptr, nullptr, "data\\chs4\\pak2.bmp"},
     0xFF0000, 330, {0, 2, -1}, Redraw8191},
    {608, 0, srFixed, 0, 'H', 2, 0, 0, 0, 1.0f},
    {456, 1, srFixed, 0, 'G', 3, 0, 0, 0, 1.0f},
    {201, 0, srRandom, 20, 0, 1, 9, 867, 550, 1.0f, {"data\\chs4\\p201_0.bmp", "data\\chs4\\p201_1.bmp"}},
    {35, 0, srRandom, 20, 0, 1, 9, 174, 242, 1.0f, {"data\\chs4\\shunt0.bmp", "data\\chs4\\shunt1.bmp"}, -1},
    {36, 0, srRandom, 20, 0, 1, 9, 828, 222, 1.0f, {}, 0xFF0000, 35, {0, 1, -1}},
    {8193, 0, srRandom, 2, 0, 1, 3, 740, 208, 0.5f, {"data\\loc\\tumb1b.bmp", "data\\loc\\tumb0b.bmp"}},
    {8192, 0, srFixed, 0, 'V', 1, 0, 0, 0, 1.0f},
    {1503, 0, srRandomOnOff, 20, 0, 1, 4, 8, 560, 1.0f, {"data\\chs4\\rog2.bmp", "data\\chs4\\rog1.bmp"}},
    {1505, 0, srFixed, 0, 'N', 1, 2, 0, 0, 1.0f},
    {850, 0, srFixed, 0, 0, 0, 3, 281, 145, 1.0f, {"data\\chs4\\knopka1.bmp", "data\\chs4\\knopka2.bmp"}},
    {2701, 0, srFixed, 0, 0, 1, 24, 51, 660, 0.6f, {"data\\loc\\tumb0a.bmp", "data\\loc\\tumb1a.bmp"}},
    {2702, 0, srFixed, 0, 0, 1, 24, 79, 660, 0.6f, {}, 0xFF0000, 2701, {0, 1, -1}},
    {2703, 0, srFixed, 0, 0, 1, 24, 108, 660, 0.6f, {}, 0xFF0000, 2702, {0, 1, -1}},
    {2704, 0, srFixed, 0, 0, 1, 24, 63, 714, 0.6f, {}, 0xFF0000, 2703, {0, 1, -1}},
    {860, 0, srFixed, 0, 0, 0, 3, 142, 0, 0.5f, {"data\\chs4kvr\\knopka1.bmp", "data\\chs4kvr\\knopka2.bmp"}},
    {344, 0, srFixed, 0, 0, 1, 0, 0, 0, 1.0f},
    {346, 0, srFixed, 0, 0, 1, 0, 0, 0, 1.0f},
    {31, 0, srRandomOnOff, 20, 0, 1, 9, 196, 135, 1.0f, {"data\\chs4\\otkl_tp0.bmp", "data\\chs4\\otkl_tp1.bmp"}},
    {32, 0, srRandomOnOff, 20, 0, 1, 9, 196, 95, 1.0f, {}, 0xFF0000, 31, {0, 1, -1}},
};

// --- Pages, machines, indicators, doors, running gear -----------------------------------------

constexpr TPageRow Pages[] = {
    {0, 0, 0, 0, "data\\chs4\\machinnoe.bmp", ""},
    {33, 386, 80, 468, "data\\chs4\\down_of_cab.bmp", "низ кабины"},
    {84, 346, 101, 470, "data\\chs4\\stenka_kab1.bmp", "задняя стенка кабины 1"},
    {103, 325, 125, 406, "data\\chs4\\zad_kab1.bmp", "стенка за кабиной 1"},
    {150, 325, 176, 468, "data\\chs4\\pr3.bmp", "шкаф PR3"},
    {278, 346, 345, 454, "data\\chs4\\pr1.bmp", "шкаф PR1"},
    {683, 346, 725, 454, "data\\chs4\\pr2.bmp", "шкаф PR2"},
    {489, 444, 525, 492, "data\\chs4\\ks_proh.bmp", "центральная клеммная сборка"},
    {435, 292, 591, 424, "data\\chs4\\vvk.bmp", "Высоковольтная камера"},
    {857, 326, 879, 469, "data\\chs4\\pnevmo.bmp", "пневмопанель"},
    {892, 339, 915, 393, "data\\chs4\\zad_kab2.bmp", "стенка за кабиной 2"},
    {917, 346, 935, 469, "data\\chs4\\stenka_kab2.bmp", "задняя стенка кабины 2"},
    {196, 432, 216, 469, "data\\chs4\\vent_vu.bmp", "вентилятор ВУ"},
    {217, 432, 237, 469, "", "вентилятор ВУ"},
    {791, 432, 811, 469, "", "вентилятор ВУ"},
    {812, 432, 831, 469, "", "вентилятор ВУ"},
    {258, 439, 277, 469, "data\\chs4\\vent_td.bmp", "вентилятор ТД"},
    {726, 439, 765, 469, "", "вентилятор ТД"},
    {363, 368, 416, 407, "data\\chs4\\vent_reak.bmp", "вентилятор сглаживающих реакторов"},
    {612, 368, 662, 407, "", "вентилятор сглаживающих реакторов"},
    {489, 424, 525, 443, "data\\chs4\\energy_meter.bmp", "счетчики энергии"},
    {199, 331, 235, 372, "data\\chs4\\vu.bmp", "ВУ"},
    {793, 331, 828, 372, "", "ВУ"},
    {892, 408, 914, 469, "data\\chs4\\blok270.bmp", "блок 270"},
};

// The fourth value is a page number, which is the row number in Pages counted from 1. Machine 2390
// is on page 17, the seventeenth row there, with the picture vent_td. A page inserted in the
// middle would shift the page numbers used here and in the tables for controls, cocks, indicators
// and terminals.
constexpr TAuxMachineRow AuxMachines[] = {
    {2410, 93, 155, 13, "data\\chs4\\vent_vu", 1.0f},   {2420, 93, 155, 14, "", 1.0f},
    {2460, 93, 155, 15, "", 1.0f},                      {2470, 93, 155, 16, "", 1.0f},
    {2390, 143, 260, 17, "data\\chs4\\vent_td", 1.0f},  {2440, 143, 260, 18, "", 1.0f},
    {2400, 307, 207, 19, "data\\chs4\\vent_reak", 1.0f}, {2450, 307, 207, 20, "", 1.0f},
    {2430, 241, 362, 1, "data\\chs4\\compr", 0.6f},     {2480, 691, 362, 1, "data\\chs4\\compressor", 0.6f},
    {8120, 112, 60, 10, "data\\chs4\\vspom", 1.0f},
};

// Rows of Indicators choose a group by its place in this list, counted from 1: element 38034 uses
// group 1 with the rn pictures, and 8221 uses group 12 with the wire pictures. A new group belongs
// at the end, or the numbers in Indicators must be shifted along with it.
constexpr TIndicatorGroup IndicatorGroups[] = {
    {1, 1, 0, {nullptr, "data\\chs4\\rn-1.bmp", "data\\chs4\\rn0.bmp", "data\\chs4\\rn1.bmp", "data\\chs4\\rn2.bmp"}, -1, irCopyPrevious, false, false},
    {1, 0, 0, {nullptr, "data\\chs4\\v3c-1.bmp", "data\\chs4\\v3c0.bmp", "data\\chs4\\v3c1.bmp", nullptr}, 0xFF0000, irCopyPrevious, false, false},
    {1, 0, 0, {nullptr, "data\\chs4\\tlb0.bmp", "data\\chs4\\tlb-1.bmp", "data\\chs4\\tlb1.bmp", nullptr}, 0xFF0000, irCopyPrevious, false, false},
    {1, 0, 0, {nullptr, "data\\chs4\\tlb-1.bmp", "data\\chs4\\tlb0.bmp", "data\\chs4\\tlb1.bmp", nullptr}, 0xFF0000, irCopyPrevious, false, false},
    {0, 1, 0, {nullptr, "data\\chs4\\td_otkl-1.bmp", "data\\chs4\\td_otkl0.bmp", nullptr, "data\\chs4\\td_otkl2.bmp"}, -1, irCopyPrevious, false, false},
    {0, 0, 0, {"data\\chs4\\limb.bmp", nullptr, nullptr, nullptr, nullptr}, -1, irCopyPrevious, false, false},
    {1, 0, 0, {nullptr, "data\\chs4\\sm-1.bmp", "data\\chs4\\sm0.bmp", "data\\chs4\\sm1.bmp", nullptr}, -1, irCopyPrevious, false, false},
    {0, 0, 0, {nullptr, "data\\chs4\\nozh1.bmp", nullptr, nullptr, nullptr}, -1, irCopyPrevious, false, false},
    {0, 1, 1, {nullptr, "data\\chs4\\fuse-1.bmp", "data\\chs4\\fuse0.bmp", nullptr, "data\\chs4\\fuse2.bmp"}, 0xFF0000, irCopyPrevious, true, false},
    {0, 0, 0, {nullptr, nullptr, "data\\chs4\\blinker.bmp", nullptr, nullptr}, 0xFF0000, irCopyPrevious, false, false},
    {0, 0, 0, {}, 0xFF0000, irBlinkerCopy, false, false},
    {0, 1, 1, {nullptr, "data\\chs4\\wire-1.bmp", nullptr, nullptr, "data\\chs4\\wire2.bmp"}, 0xFF0000, irOwnWires, false, false},
};

// One element may be shown in several places: 4311 stands on page 3 and again on page 12, both
// times with group 6. Since the key for a variant's changes is the element alone, it does not tell
// those two rows apart.
constexpr TIndicatorRow Indicators[] = {
    {38034, 5, 575, 28, 0.72f, 1}, {37556, 4, 135, 552, 0.75f, 1}, {37578, 4, 135, 552, 0.75f, 1},
    {40612, 4, 462, 96, 1.14f, 2}, {40656, 4, 462, 96, 1.14f, 2}, {81012, 5, 145, 569, 0.5f, 2},
    {-26278, 5, 145, 400, 0.5f, 2}, {26212, 5, 145, 400, 0.5f, 2}, {26234, 5, 145, 400, 0.5f, 2},
    {80312, 10, 507, 343, 0.3f, 2},
    {-26312, 5, 280, 180, 0.5f, 3},
    {37112, 5, 400, 180, 0.5f, 4},
    {710212, 6, 86, 301, 1.0f, 5, 20}, {710112, 6, 308, 301, 1.0f, 5, 20}, {710312, 6, 531, 301, 1.0f, 5, 20},
    {1710212, 7, 86, 301, 1.0f, 5, 20}, {1710112, 7, 308, 301, 1.0f, 5, 20}, {1710312, 7, 531, 301, 1.0f, 5, 20},
    {4311, 3, 867, 195, 1.0f, 6}, {4311, 12, 359, 306, 1.0f, 6},
    {22112, 5, 285, 0, 0.3125f, 7}, {22212, 5, 375, 0, 0.3125f, 7}, {22312, 5, 467, 0, 0.3125f, 7},
    {22412, 5, 764, 0, 0.3125f, 7}, {22512, 5, 844, 0, 0.3125f, 7}, {22612, 5, 924, 0, 0.3125f, 7},
    {25112, 5, 645, 168, 0.3125f, 7}, {25212, 5, 761, 168, 0.3125f, 7},
    {310232, 6, 82, 574, 1.0f, 8}, {1311032, 7, 82, 574, 1.0f, 8},
    {27101, 10, 413, 680, 0.4f, 9}, {2030, 5, 388, 365, 0.52f, 9}, {2040, 5, 419, 365, 0.52f, 9},
    {2050, 5, 636, 402, 0.52f, 9}, {2060, 5, 673, 402, 0.52f, 9}, {2080, 5, 709, 402, 0.52f, 9},
    {2090, 5, 743, 402, 0.52f, 9}, {2100, 5, 781, 402, 0.52f, 9}, {2110, 5, 814, 402, 0.52f, 9},
    {2120, 5, 849, 402, 0.52f, 9}, {2130, 5, 885, 402, 0.52f, 9}, {2140, 5, 922, 402, 0.52f, 9},
    {2150, 5, 958, 402, 0.52f, 9}, {2160, 5, 992, 402, 0.52f, 9}, {2190, 5, 515, 194, 0.55f, 9},
    {2180, 5, 557, 194, 0.55f, 9}, {2170, 5, 599, 194, 0.55f, 9},
    {261612, 3, 213, 224, 1.0f, 10},
    {252112, 3, 208, 169, 1.0f, 11}, {262112, 3, 174, 169, 1.0f, 11}, {272112, 3, 138, 169, 1.0f, 11},
    {252212, 3, 101, 169, 1.0f, 11}, {262212, 3, 65, 169, 1.0f, 11}, {272212, 3, 213, 116, 1.0f, 11},
    {145212, 3, 66, 116, 1.0f, 11}, {146212, 3, 104, 116, 1.0f, 11}, {8212, 3, 115, 59, 1.0f, 11},
    {851212, 3, 212, 59, 1.0f, 11},
    {8221, 4, 99, 52, 1.0f, 12}, {85011, 4, 245, 95, 1.0f, 12}, {85027, 4, 263, 205, 1.0f, 12},
    {85032, 4, 243, 242, 1.0f, 12}, {85038, 4, 269, 276, 1.0f, 12},
};

// Rows that begin with true carry an id in the seventh value, such as 3281, and rows that begin
// with false have 0 there. Keep the two in step when a door is added.
constexpr TDoorRow Doors[] = {
    {true, 5, 283, 0, 654, 494, 3281, 0, "data\\chs4\\door1.tga"},
    {true, 5, 654, 0, 1024, 494, 3282, 1, ""},
    {false, 5, 0, 238, 286, 768, 0, 0, ""},
    {true, 6, 0, 0, 797, 768, 3801, 0, ""},
    {true, 7, 0, 0, 797, 768, 3802, 0, ""},
    {false, 10, 390, 323, 600, 767, 0, 0, "data\\chs4\\door2.bmp"},
    {false, 11, 32, 0, 512, 768, 0, 0, "data\\chs4\\door3.bmp"},
    {false, 11, 513, 0, 986, 768, 0, 1, ""},
    {false, 4, 0, 60, 350, 413, 0, 0, ""},
    {false, 12, 495, 367, 801, 768, 0, 0, ""},
    {false, 3, 0, 367, 308, 768, 0, 0, ""},
    {false, 8, 0, 50, 500, 512, 0, 0, ""},
    {true, 9, 0, 0, 1024, 768, 3730, 1, "data\\chs4\\door4.bmp"},
};

// Row order gives the wheelset number. The first three rows name air volume 9111 and bogie 1, the
// last three 9116 and bogie 2. Gauges 8 and 9 read the motor currents of wheelsets 1 and 6, and
// the hand brakes name the same two, so a changed order would reach the cab's ammeters as well.
constexpr TWheelsetRow Wheelsets[] = {
    {82, 533, 1860, 50, 250112, 9111, 1},  {222, 533, 1840, 51, 260112, 9111, 1},
    {362, 533, 1820, 52, 270112, 9111, 1}, {653, 533, 1800, 53, 270212, 9116, 2},
    {795, 533, 1780, 54, 260212, 9116, 2}, {934, 533, 1760, 55, 250212, 9116, 2},
};

// The last value is the id of a related machine. Rows 50 to 52 name 2390 and rows 53 to 55 name
// 2440, both of which are rows of AuxMachines; 15, 20 and 22 name themselves, and 153 has 0. An id
// changed in one of the two tables has to be changed in the other.
constexpr TMachineRow Machines[] = {
    {50, 42, 466, 146, 532, 2.0f, 2.0f, 2390},     {51, 201, 466, 305, 532, 2.0f, 2.0f, 2390},
    {52, 333, 466, 438, 532, 2.0f, 2.0f, 2390},    {53, 577, 466, 682, 532, 2.0f, 2.0f, 2440},
    {54, 714, 466, 819, 532, 2.0f, 2.0f, 2440},    {55, 851, 466, 956, 532, 2.0f, 2.0f, 2440},
    {8012, 346, 415, 429, 469, 2.0f, 2.0f, 2400},  {8034, 346, 415, 429, 469, 2.0f, 2.0f, 2400},
    {8056, 346, 415, 429, 469, 2.0f, 2.0f, 2400},  {8156, 600, 415, 677, 469, 2.0f, 2.0f, 2450},
    {8134, 600, 415, 677, 469, 2.0f, 2.0f, 2450},  {81120, 600, 415, 677, 469, 2.0f, 2.0f, 2450},
    {15, 477, 402, 558, 469, 0.05f, 0.0f, 15},     {20, 199, 381, 235, 426, 0.03f, 0.0f, 20},
    {22, 793, 383, 828, 426, 0.03f, 0.0f, 22},     {823, 450, 516, 564, 550, 1.0f, 1.0f, 823},
    {2430, 241, 362, 367, 490, 0.12f, 0.0f, 2430}, {2480, 691, 362, 820, 490, 0.12f, 0.0f, 2480},
    {153, 485, 339, 512, 364, 0.0f, 0.0f, 0},
};

// --- Air system -------------------------------------------------------------------------------

constexpr TCockRow Cocks[] = {
    {9712, 0, 0, 0, 1, 1010, 494, 0.15f},  {9713, 10, -1, 0, 1, 12, 494, 0.15f},
    {983, 10, 1, 0, 10, 44, 410, 0.25f},   {9931, 0, 0, 1, 10, 18, 564, 0.25f},
    {9932, 0, 0, 0, 10, 56, 600, 0.25f},   {9881, 10, 1, 0, 10, 54, 475, 0.25f},
    {9882, 10, 1, 0, 10, 106, 552, 0.25f}, {9911, 10, 1, 0, 10, 140, 485, 0.25f},
    {9901, 10, 1, 1, 10, 262, 564, 0.25f}, {9912, 10, 1, 0, 10, 230, 550, 0.25f},
    {9902, 10, 1, 0, 10, 296, 596, 0.25f}, {982, 10, 1, 0, 10, 155, 585, 0.25f},
    {985, 10, 1, 0, 10, 521, 287, 0.25f},  {998, 10, 1, 0, 10, 445, 123, 0.25f},
    {10041, 10, 1, 1, 10, 237, 230, 0.15f}, {10042, 10, 1, 0, 10, 218, 252, 0.15f},
    {9841, 10, 1, 0, 10, 169, 640, 0.25f}, {9842, 10, 1, 0, 10, 236, 645, 0.25f},
    {9721, 0, 0, 1, 2, 365, 380, 0.5f},    {9771, 1, 0, 1, 2, 744, 459, 0.5f},
    {10011, 1, 0, 1, 2, 841, 409, 0.25f},  {99911, 10, -1, 1, 10, 397, 26, 0.25f},
    {1002, 10, -1, 1, 10, 6, 138, 0.15f},  {1021, 10, -1, 0, 10, 165, 656, 0.15f},
    {987, 10, 1, 1, 10, 371, 250, 0.25f},  {99912, 20, -1, 1, 10, 500, 171, 0.15f},
    {10102, 20, 1, 1, 6, 818, 661, 0.2f},  {10104, 20, 1, 1, 7, 818, 661, 0.2f},
    {996, 10, 1, 0, 1, 373, 331, 0.13f},   {99913, 20, -1, 1, 9, 645, 130, 0.15f},
    {9781, 10, 1, 1, 2, 297, 248, 0.5f},   {9811, 10, 1, 1, 2, 411, 176, 0.3f},
    {9812, 10, 1, 1, 2, 317, 414, 0.5f},   {986, 10, 1, 0, 9, 845, 104, 0.25f},
    {9991, 20, -1, 1, 1, 424, 444, 0.13f}, {9993, 20, -1, 1, 1, 605, 445, 0.13f},
    {9951, 10, 1, 1, 2, 125, 402, 0.35f},
};

// Other code finds these volumes by id. Chs4LoadPneumatics attaches gauges to 902, 9111, 9091,
// 377, 906 and 903, the wheelset rows name 9111 and 9116, and the valve rows name 902, 903 and
// 9171, so none of these ids can be dropped or renumbered alone.
constexpr TVolumeRow Volumes[] = {
    {377, 5.0f, 0.0f, 37712, 3.8f}, {902, 1000.0f, 9.0f, 0, 0.0f}, {915, 5.0f, 0.0f, 0, 0.0f},
    {9352, 30.0f, 0.0f, 0, 0.0f},   {9322, 30.0f, 0.0f, 0, 0.0f},  {9041, 120.0f, 8.0f, 0, 0.0f},
    {9042, 120.0f, 8.0f, 0, 0.0f},  {9381, 10.0f, 0.0f, 0, 0.0f},  {9111, 30.0f, 3.0f, 0, 0.0f},
    {9116, 30.0f, 3.0f, 0, 0.0f},   {937, 5.0f, 0.0f, 0, 0.0f},    {910, 5.0f, 0.0f, 0, 0.0f},
    {903, 120.0f, 5.0f, 0, 0.0f},   {906, 120.0f, 8.0f, 63, 6.9f}, {808, 5.0f, 0.0f, 0, 0.0f},
    {9171, 50.0f, 8.0f, 0, 0.0f},   {9091, 20.0f, 5.0f, 0, 0.0f},  {6, 3.0f, 0.0f, 6, 2.0f},
};

// The second value is the id of a volume and the third that of a cock: valve 1580 names volume 903
// and cock 996, the cock that must be shut before the tap changer can be turned by hand. This is
// why cocks and volumes are registered before the valves.
constexpr TValveRow Valves[] = {
    {4711, 902, 987, 10, 533, 154, 0, 0.8f},    {4712, 902, 987, 10, 563, 154, 0, 0.8f},
    {3980, 9171, 10041, 10, 148, 243, 180, 0.8f}, {3990, 9171, 10042, 10, 178, 243, 180, 0.8f},
    {1580, 903, 996, 9, 170, 410, 45, 0.9f},    {1590, 903, 996, 9, 110, 410, -45, 0.9f},
    {3121, 903, 10102, 6, 503, 656, 0, 1.0f},   {3122, 903, 10102, 6, 262, 656, 0, 1.0f},
    {13121, 903, 10104, 7, 503, 656, 0, 1.0f},  {13122, 903, 10104, 7, 262, 656, 0, 1.0f},
    {7121, 903, 10102, 6, 244, 242, 0, 1.0f},   {7122, 903, 10102, 6, 514, 242, 0, 1.0f},
    {17121, 903, 10104, 7, 244, 242, 0, 1.0f},  {17122, 903, 10104, 7, 514, 242, 0, 1.0f},
};

// --- Breakers ---------------------------------------------------------------------------------

constexpr TBreakerRow Breakers[] = {
    {15010, 4, 930, 292, 2, 0.75f, 20}, {15020, 4, 978, 292, 2, 0.75f, 20},
    {2660, 5, 152, 115, 1, 0.5f, 20},   {2670, 5, 89, 115, 1, 0.5f, 20},
    {2680, 5, 20, 115, 1, 0.5f, 20},    {2720, 12, 336, 496, 2, 0.5f, 0},
    {2730, 12, 368, 496, 2, 0.5f, 0},   {2740, 3, 370, 582, 2, 0.68f, 0},
    {2750, 3, 413, 582, 2, 0.68f, 0},   {2760, 3, 457, 582, 2, 0.68f, 0},
    {2770, 3, 501, 582, 2, 0.68f, 0},   {2780, 3, 545, 582, 2, 0.68f, 0},
    {2790, 3, 592, 582, 2, 0.68f, 0},   {2800, 3, 656, 582, 1, 0.6f, 0},
    {2960, 12, 457, 496, 2, 0.5f, 0},   {2980, 12, 37, 635, 2, 0.5f, 0},
    {3000, 12, 105, 635, 2, 0.5f, 0},   {3020, 12, 137, 635, 2, 0.5f, 0},
    {3030, 12, 172, 635, 2, 0.5f, 0},   {3040, 12, 293, 635, 1, 0.4f, 0},
    {3360, 3, 778, 582, 2, 0.68f, 20},  {3370, 12, 460, 635, 2, 0.5f, 20},
    {3480, 3, 825, 582, 2, 0.68f, 20},  {3550, 12, 428, 496, 2, 0.5f, 20},
    {3590, 3, 920, 582, 2, 0.68f, 20},  {3950, 3, 696, 582, 2, 0.68f, 20},
    {4050, 3, 834, 411, 2, 0.68f, 20},  {4070, 3, 879, 411, 2, 0.68f, 20},
    {4080, 3, 920, 411, 2, 0.68f, 20},  {4090, 12, 328, 635, 2, 0.5f, 0},
    {4100, 12, 365, 635, 2, 0.5f, 0},   {4110, 12, 400, 635, 2, 0.5f, 20},
    {4550, 12, 303, 496, 2, 0.5f, 20},  {5350, 12, 130, 496, 2, 0.5f, 20},
    {6000, 3, 544, 411, 2, 0.68f, 20},  {6010, 3, 590, 411, 2, 0.68f, 20},
    {6020, 3, 655, 411, 2, 0.68f, 0},   {6030, 3, 706, 411, 2, 0.68f, 20},
    {6040, 3, 747, 411, 2, 0.68f, 0},   {6050, 3, 790, 411, 2, 0.68f, 10},
    {6270, 12, 165, 496, 2, 0.5f, 0},   {6280, 12, 200, 496, 2, 0.5f, 0},
    {6290, 12, 265, 496, 2, 0.5f, 0},   {8000, 3, 330, 411, 2, 0.68f, 0},
    {8010, 12, 235, 265, 1, 0.63f, 0},  {8110, 5, 218, 115, 1, 0.5f, 20},
    {8130, 3, 383, 411, 2, 0.68f, 20},  {8230, 12, 83, 496, 2, 0.5f, 10},
    {8240, 3, 872, 582, 1, 0.68f, 20},  {8300, 3, 495, 411, 2, 0.68f, 20},
};

// --- Terminals --------------------------------------------------------------------------------

constexpr int16_t Page8Xs[] = {36, 74, 111, 155, 195, 237, 270, 310, 346, 390, 430, 471};
// Together with the twelve X values this spans 12 * 12 = 144 places, and Page8Wires needs one
// entry for each of them.
constexpr int16_t Page8Ys[] = {63, 94, 130, 165, 200, 234, 268, 311, 345, 381, 412, 448};
// Zeros are places without a wire number. They must stay in the list: the position of an entry
// decides which place it belongs to, so leaving one out would shift the wires that follow.
constexpr int32_t Page8Wires[] = {
    333, 407, 428, 440, 477, 502, 537, 554, 565, 0,   808, 862,
    333, 412, 429, 450, 478, 503, 542, 555, 567, 582, 810, 863,
    387, 420, 429, 0,   481, 504, 543, 556, 567, 582, 813, 864,
    394, 422, 430, 0,   481, 515, 544, 556, 568, 583, 815, 880,
    396, 423, 431, 445, 483, 517, 545, 557, 569, 583, 822, 999,
    396, 424, 432, 446, 485, 525, 546, 559, 570, 784, 822, 999,
    397, 425, 433, 447, 486, 525, 547, 560, 572, 784, 824, 999,
    398, 426, 434, 470, 487, 526, 548, 561, 572, 768, 824, 999,
    400, 426, 435, 473, 488, 527, 552, 562, 574, 786, 827, 999,
    401, 427, 437, 475, 489, 528, 552, 563, 576, 806, 831, 0,
    402, 427, 438, 476, 0,   535, 553, 564, 579, 807, 848, 0,
    404, 384, 439, 471, 501, 585, 553, 0,   0,   587, 849, 0};

constexpr int16_t Page3Xs[] = {26, 46, 66, 88, 110, 131};
// Used by the grids of both page 3 and page 12, so a changed height moves the terminals on both
// pages.
constexpr int16_t BlockYs[] = {422, 438, 457, 474, 493, 510, 529, 551, 568, 587,
                               604, 623, 646, 663, 681, 700, 717, 734, 757};
// Six lines of 19 numbers, one line for each X and within it one number for each Y of BlockYs, 114
// in all. A wire may occur more than once: 404 fills the first three places of the first column.
constexpr int32_t Page3Wires[] = {
    404, 404, 404, 398, 397, 394, 394, 387, 387, 386, 383, 383, 382, 382, 381, 381, 280, 270, 422,
    473, 473, 470, 470, 0,   536, 450, 542, 541, 447, 445, 420, 428, 428, 424, 424, 423, 423, 422,
    564, 564, 562, 562, 561, 560, 560, 559, 559, 557, 557, 556, 554, 551, 551, 516, 0,   500, 500,
    835, 822, 822, 822, 862, 831, 815, 827, 0,   688, 687, 0,   664, 664, 661, 0,   0,   581, 580,
    443, 442, 667, 572, 568, 568, 566, 484, 483, 478, 477, 476, 395, 419, 419, 419, 412, 407, 0,
    444, 806, 806, 880, 999, 475, 437, 435, 439, 438, 579, 441, 385, 384, 748, 427, 999, 429, 426};

constexpr int16_t Page12Xs[] = {559, 583, 603, 625};
// Four columns of 19, so 76 entries. The first column has mostly zeros at its lower end, and these
// still have to be listed so that the second column begins at entry 20.
constexpr int32_t Page12Wires[] = {
    536, 397, 398, 835, 442, 444, 500, 0,   0,   442, 0,   0,   0,   0,   0,   0,   0,   0,   0,
    503, 504, 810, 516, 517, 518, 519, 535, 567, 661, 748, 826, 874, 875, 876, 515, 515, 667, 667,
    409, 414, 428, 428, 423, 424, 999, 426, 427, 440, 429, 407, 822, 421, 421, 421, 664, 664, 664,
    381, 382, 383, 384, 384, 386, 388, 389, 389, 391, 392, 393, 394, 395, 395, 385, 390, 688, 688};

constexpr TTerminalGrid Page8Grid = {8, 9, Page8Xs, Page8Ys, Page8Wires};
constexpr TTerminalGrid Page3Grid = {3, 9, Page3Xs, BlockYs, Page3Wires};
// Only the X values and the wires differ in kind from the grid of page 3; the row heights are the
// same array. The spans refer to the constant arrays above and copy nothing.
constexpr TTerminalGrid Page12Grid = {12, 9, Page12Xs, BlockYs, Page12Wires};

// Single terminals that fit no grid. The first value is the terminal's own number, then come its
// place and the wire; pairs such as the two rows with 809 differ only in X and lead to the same
// wire 687.
constexpr TTerminalRow RunBeforeGroup1[] = {
    {700, 433, 551, 4, 12},  {698, 491, 551, 4, 12},  {809, 435, 687, 4, 12}, {809, 492, 687, 4, 12},
    {848, 435, 664, 4, 12},  {848, 492, 664, 4, 12},  {923, 435, 806, 4, 12}, {923, 492, 806, 4, 12},
    {961, 490, 404, 4, 12},  {958, 431, 404, 4, 12},  {1000, 628, 999, 4, 9}, {1000, 650, 999, 4, 9},
    {1000, 668, 999, 4, 9},  {219, 668, 484, 4, 8},   {231, 691, 999, 4, 8},  {244, 666, 473, 4, 8},
    {269, 667, 473, 4, 8},   {257, 692, 476, 4, 8},   {294, 669, 477, 4, 8},  {504, 85, 809, 4, 9},
    {719, 239, 550, 4, 9},   {510, 310, 999, 4, 9},
};
constexpr TTerminalRow RunBeforeGroup2[] = {
    {334, 32, 999, 11, 12},  {334, 75, 999, 11, 12},  {834, 716, 823, 11, 12}, {834, 667, 823, 11, 12},
    {867, 716, 823, 11, 12}, {867, 667, 823, 11, 12}, {596, 540, 680, 11, 12}, {596, 490, 680, 11, 12},
    {666, 540, 567, 11, 12}, {666, 490, 567, 11, 12}, {770, 540, 552, 11, 12}, {770, 490, 552, 11, 12},
    {803, 540, 551, 11, 12}, {803, 490, 551, 11, 12}, {838, 540, 535, 11, 12}, {838, 490, 535, 11, 12},
    {197, 739, 823, 5, 5},   {214, 741, 823, 5, 5},   {231, 743, 817, 5, 5},   {248, 743, 817, 5, 5},
    {582, 126, 548, 5, 7},   {606, 127, 540, 5, 7},   {631, 125, 822, 5, 7},   {656, 126, 999, 5, 7},
    {681, 126, 500, 5, 7},   {706, 126, 822, 5, 7},   {731, 126, 526, 5, 7},   {743, 149, 527, 5, 7},
    {258, 632, 826, 5, 5},   {256, 648, 999, 5, 5},
};
// Here some terminals lead to numbers that are also ids in the fault table, such as 2510 and 2211,
// so renumbering one of them concerns both tables.
constexpr TTerminalRow RunBeforeGroup3[] = {
    {719, 282, 2510, 5, 5}, {835, 282, 2520, 5, 5}, {359, 114, 559, 5, 5}, {450, 114, 560, 5, 5},
    {541, 114, 564, 5, 5},  {838, 114, 559, 5, 5},  {918, 114, 560, 5, 5}, {999, 114, 562, 5, 5},
    {167, 493, 321, 5, 5},  {327, 26, 2211, 5, 7},  {416, 26, 2221, 5, 7}, {508, 26, 2231, 5, 7},
    {806, 26, 2241, 5, 7},  {886, 26, 2251, 5, 7},  {966, 26, 2261, 5, 7}, {498, 270, 568, 5, 5},
};
constexpr TTerminalRow RunBeforeGroup4[] = {{378, 270, 332, 5, 5}};
constexpr TTerminalRow RunLast[] = {
    {106, 88, 8501, 4, 7}, {187, 316, 480, 4, 7}, {228, 316, 489, 4, 7}, {270, 315, 85038, 4, 7},
    {311, 315, 8501, 4, 7},
};



// The four arrays of a group are read by the same index. At (691, 53) the wire is 551, or 320 in
// the swapped state; at (525, 71) it is the reverse.
constexpr int16_t Swap1Xs[] = {691, 550, 525, 665};
constexpr int16_t Swap1Ys[] = {53, 58, 71, 62};
constexpr int32_t Swap1Wires[] = {551, 552, 320, 321};
// The same four wires in another order: 551 trades places with 320 and 552 with 321. A swapped
// list must stay a rearrangement of the normal one, so that the wires on the group remain the same
// whichever list is used.
constexpr int32_t Swap1Swapped[] = {320, 321, 551, 552};
constexpr int16_t Swap2Xs[] = {181, 253};
constexpr int16_t Swap2Ys[] = {552, 549};
constexpr int32_t Swap2Wires[] = {816, 817};
constexpr int32_t Swap2Swapped[] = {817, 816};
constexpr int16_t Swap3Xs[] = {489, 489};
constexpr int16_t Swap3Ys[] = {199, 213};
constexpr int32_t Swap3Wires[] = {482, 484};
constexpr int32_t Swap3Swapped[] = {484, 482};
constexpr int16_t Swap4Xs[] = {381, 381};
constexpr int16_t Swap4Ys[] = {201, 215};
constexpr int32_t Swap4Wires[] = {835, 397};
constexpr int32_t Swap4Swapped[] = {397, 835};

// Each group joins its coordinates, normal wires and swapped wires, which must have equal lengths.
// TerminalRuns refers to the groups by index, so their order here is bound to that table.
constexpr TSwapGroup SwapGroups[] = {
    {4, 9, Swap1Xs, Swap1Ys, Swap1Wires, Swap1Swapped},
    {5, 7, Swap2Xs, Swap2Ys, Swap2Wires, Swap2Swapped},
    {5, 5, Swap3Xs, Swap3Ys, Swap3Wires, Swap3Swapped},
    {5, 5, Swap4Xs, Swap4Ys, Swap4Wires, Swap4Swapped},
};

// Sets the sequence of the terminals: the three grids, then each run of single rows with the swap
// group that belongs after it, then the last run. An entry has either a grid or rows, and a null
// pointer marks the part it does not use.
constexpr TTerminalRun TerminalRuns[] = {
    {&Page8Grid, {}, nullptr},  {&Page3Grid, {}, nullptr},       {&Page12Grid, {}, nullptr},
    {nullptr, RunBeforeGroup1, &SwapGroups[0]}, {nullptr, RunBeforeGroup2, &SwapGroups[1]},
    {nullptr, RunBeforeGroup3, &SwapGroups[2]}, {nullptr, RunBeforeGroup4, &SwapGroups[3]},
    {nullptr, RunLast, nullptr},
};

// --- Fault candidates -------------------------------------------------------------------------

constexpr TFaultRow Faults[] = {
    {550, 2},     {832, 2},     {833, 2},    {822, 2},    {27101, 0},  {368910, 0}, {1511910, 1},
    {37712, 0},   {3561, 0},    {79056, 0},  {8511, 0},   {3800, 0},   {38012, 0},  {3802, 0},
    {22000, 0},   {3740, 0},    {3730, 0},   {3290, 0},   {3220, 0},   {20000, 0},  {3801, 0},
    {3281, 0},    {3282, 0},    {151113, 0}, {1571516, 0}, {3710, 0},  {37112, 0},  {36612, 0},
    {3681112, 0}, {37556, 0},   {37578, 0},  {3681112, 1}, {2390, 0},  {2400, 0},   {2410, 0},
    {2420, 0},    {2430, 0},    {2440, 0},   {2450, 0},   {2460, 0},   {2470, 0},   {2480, 0},
    {2030, 0},    {2040, 0},    {2050, 0},   {2060, 0},   {2080, 0},   {2090, 0},   {2100, 0},
    {2110, 0},    {2120, 0},    {2130, 0},   {2140, 0},   {2150, 0},   {2160, 0},   {2170, 0},
    {2180, 0},    {2190, 0},    {569, 0},    {570, 0},    {571, 0},    {572, 0},    {573, 0},
    {576, 0},     {575, 0},     {8130, 0},   {3750, 0},   {340112, 0}, {340123, 0}, {551, 2},
    {552, 2},     {554, 2},     {556, 2},    {557, 2},    {562, 2},    {564, 2},    {2210, 0},
    {2220, 0},    {2230, 0},    {2240, 0},   {2250, 0},   {2260, 0},   {387, 2},    {547, 2},
    {484, 2},     {2510, 0},    {2520, 0},   {40634, 0},  {2211, 0},   {2221, 0},   {2231, 0},
    {2241, 0},    {2251, 0},    {2261, 0},   {2511, 0},   {2521, 0},   {2621, 0},   {8101, 0},
    {9111, 3},    {9116, 3},    {484, 0},    {20, 2},     {22, 2},
};

// The first members are given by position, so their order must follow the declaration of
// TChs4Variant. Empty braces in the table part are lists of changes or additions, which this
// variant does not need. The numbers 21 and 33 cut Controls into batches. A TyphonPanelInput of -1
// makes PanelButtons leave the typhon button alone, and the empty WheelsetXs keeps wheelsets out
// of the 3D cab.
constexpr TChs4Variant Chs4 = {
    "Data\\chs4\\", CabFiles, LampTextureFiles, Chs4PictureFolder, SoundRows, {}, DrivePictures,
    Controls, {}, 21, 33, Pages, AuxMachines, IndicatorGroups, {}, Indicators, {}, Doors, {},
    Wheelsets, Machines, Cocks, Volumes, Valves, Breakers, TerminalRuns, Faults, {},
    "data\\chs4\\telega.bmp", "data\\chs4\\koleso.bmp",
    {"data\\chs4\\handbrake0.bmp", "data\\chs4\\handbrake1.bmp"}, {0, 310, 82, 383},
    {127, 340, 148, 453}, Chs4BuildCircuit, 680, false,
    {.BodyY = 0.55, .PantographY = 0.55, .WheelsetXs = {}, .WheelsetY = 0, .WheelsetZ = 0,
     .SignalX = 1.64f, .SignalY = 0.53f, .SignalZ = -0.135f, .SignalTilt = 18, .SignalScale = 1.5f,
     .LightOffBeforeConsole = false, .TapScale = true, .PointerY = 0.502, .Meters = Meters,
     .LampParts = LampPartBlocks},
    {.ProtectionDotsPage = 3, .CounterOffset = 0.0},
    {.MainSwitchOnGain = 0.3f,
     .MainSwitchOffGain = 0.7f,
     .AuxCompressorGain = 0.1f,
     .CompressorGains = {0.4f, 0.8f},
     .MainSwitchFollower = 0,
     .AmmeterNeedsCharging = true,
     .FanVoltageLimits = {19.0f, 19.0f, 19.0f, 19.0f, 19.0f, 19.0f, 19.0f, 19.0f},
     .FanGainSteps = {0.3f, 0.25f},
     .MotorSoundDivisor = 6000.0,
     .TyphonPanelInput = -1}};

// --- Loading helpers --------------------------------------------------------------------------

int64_t SoundKey(const TSoundRow& R) { return R.Slot; }
int64_t ControlKey(const TControlRow& R) { return R.Id; }
int64_t IndicatorKey(const TIndicatorRow& R) { return R.Element; }
// A fault is identified by id and kind together, because one id can occur with several kinds: 484
// stands in the table with kinds 2 and 0, which gives the keys 7746 and 7744. Kinds have to stay
// below 16, or they would run into the next id. Widening before the multiplication keeps large ids
// from overflowing.
int64_t FaultKey(const TFaultRow& R) { return int64_t{R.Id} * 16 + R.Kind; }

TPictureFolder Folder(const TChs4Variant& V) { return {Chs4PictureFolder, V.PictureFolder}; }

}  // namespace

const TChs4Variant& Chs4Variant() { return Chs4; }

std::string Chs4Picture(const TChs4Variant& V, const char* File) { return PicturePath(Folder(V), File); }

// Builds a variant's complete tables as new vectors and leaves the constant ones untouched.
// Sounds, controls, indicators and faults are merged by key, indicator groups by position, and
// additional doors are appended so that the common doors keep their places. Each call does the
// merge again, and the caller owns the result.
TChs4Tables Chs4Tables(const TChs4Variant& V) {
  TChs4Tables t;
  t.Sounds = ChangedBy(V.Sounds, V.SoundChanges, SoundKey);
  t.Controls = ChangedBy(V.Controls, V.ControlChanges, ControlKey);
  t.IndicatorGroups.assign(V.IndicatorGroups.begin(), V.IndicatorGroups.end());
  // Despite its name, After picks the group to replace, counted from 1: After = 3 overwrites index
  // 2 and the list does not grow, so the group numbers used by Indicators stay valid. A value of 0
  // or beyond the end is skipped; the signed comparison also keeps negative values out.
  for (const auto& c : V.IndicatorGroupChanges)
    if (c.After >= 1 && c.After <= static_cast<int64_t>(t.IndicatorGroups.size()))
      t.IndicatorGroups[static_cast<size_t>(c.After - 1)] = c.Row;
  t.Indicators = ChangedBy(V.Indicators, V.IndicatorChanges, IndicatorKey);
  t.Doors.assign(V.Doors.begin(), V.Doors.end());
  t.Doors.insert(t.Doors.end(), V.MoreDoors.begin(), V.MoreDoors.end());
  t.Faults = ChangedBy(V.Faults, V.FaultChanges, FaultKey);
  return t;
}

// Fills the handles in the model's state, which must already have been reset, since a later reset
// would lose them. Each result passes through CheckLoaded with the path it came from.
void Chs4LoadCabModels(const TChs4Model& M) {
  const TChs4Variant& V = M.Variant;
  TChs4CabModels& h = M.State.CabModels;
  const std::string folder = CabDataFolder(V.CabFolderWord);
  for (const TChs4CabFile& f : V.CabFiles) {
    const std::string path = folder + f.File;
    switch (f.Kind) {
      case cfModel: h.*f.Handle = CheckLoaded(path, LoadModelChecked(path)); break;
      case cfTexture: h.*f.Handle = CheckLoaded(path, LoadTextureChecked(path, -1)); break;
      case cfTgaTexture: h.*f.Handle = CheckLoaded(path, LoadTextureAuto(path, 0, -1)); break;
      case cfCommonModel: LoadCheckedCabModel(path); break;
    }
  }
  // Stops at the shorter of the file list and the handle array. Chs4FreeCabModels uses the same
  // bound, so it releases exactly the slots filled here.
  for (size_t t = 0; t < V.LampTextures.size() && t < h.LampTextures.size(); ++t) {
    // Judged by the length of the variant's list: with 16 files it is true for t = 15. That
    // texture, the light of the tap scale, gets the key 0xFF0000, and the lamps before it get -1.
    const bool last = t + 1 == V.LampTextures.size();
    const std::string path = folder + V.LampTextures[t];
    const int32_t key = last ? 0xFF0000 : -1;
    h.LampTextures[t] = CheckLoaded(path, LoadTextureChecked(path, key));
  }
  View.DefaultEyeX = 0.0;
  View.DefaultEyeXWide = 0.15;
  View.DefaultEyeZ = 0.0;
  View.DefaultViewYaw = -280;
}

void Chs4LoadSounds(const TChs4Variant& V) {
  LoadSounds(Chs4Tables(V).Sounds);
  // Set after LoadSounds, so that nothing the load writes to this slot can undo it.
  Sounds.SoundState[MainSwitchOffSlot] = 1;
}

// Registers cocks and volumes before the valves and gauges that refer to them. The order of the
// AddGauge calls is the numbering the cab relies on, so a new gauge belongs after the tenth.
void Chs4LoadPneumatics(const TChs4Model& M) {
  const TChs4Variant& V = M.Variant;
  Randomize();
  RegisterCocks(V.Cocks);
  RegisterVolumes(V.Volumes);
  // Clears the starting pressures just registered from the table; the volumes themselves remain,
  // so valves and gauges still find them.
  if (Cfg.NoAir == 1)
    for (TAirVolume& volume : Air.AirVolumes) volume.Pressure = 0.0f;
  RegisterValves(V.Valves);
  // The cab reads gauges 1 to 4 and 7 to 10 by number; 5 and 6 are dials on page 9.
  AddGauge(&VolumeById(902).Pressure, 2, 0, 0, 0, 0.5f, 15);
  // Gauge 2. AddGauge receives the address of the live pressure and not a reading, so the volume
  // has to exist by now and must not move in memory while the gauge is in use.
  AddGauge(&VolumeById(9111).Pressure, 2, 0, 0, 0, 0.5f, 15);
  AddGauge(&VolumeById(9091).Pressure, 2, 0, 0, 0, 0.5f, 15);
  AddGauge(&VolumeById(377).Pressure, 2, 0, 0, 0, 0.5f, 15);
  // Gauges 5 and 6 have a page and a place on it, unlike the others, whose zeros leave the showing
  // to the 3D cab.
  AddGauge(&VolumeById(906).Pressure, 2, 9, 341, 5, 0.43f, 15);
  AddGauge(&VolumeById(903).Pressure, 2, 9, 834, 155, 0.4f, 15);
  // Gauge 7, the motor voltmeter's source. Bogies and wheelsets are registered later in
  // Chs4LoadModel, so this call and the next two rely on the Gear records having their final
  // addresses already.
  AddGauge(&Gear.Bogies[1].MotorVoltage, 1, 0, 0, 0, 0.0f, 3);
  AddGauge(&Gear.Wheelsets[1].MotorCurrent, 1, 0, 0, 0, 0.0f, 3);
  AddGauge(&Gear.Wheelsets[6].MotorCurrent, 1, 0, 0, 0, 0.0f, 3);
  // Gauge 10 reads a field of the model's own state, so the state has to live as long as the
  // gauges do.
  AddGauge(&M.State.KilovoltmeterValue, 1, 0, 0, 0, 0.0f, 3);
}

void Chs4LoadBreakers(const TChs4Variant& V) { RegisterBreakers(V.Breakers); }

void Chs4LoadTerminals(const TChs4Variant& V) { RegisterTerminals(V.TerminalRuns); }

// Merges the variant's tables once more for the faults alone; the temporary result lives until
// RegisterFaults returns.
void Chs4RegisterFaults(const TChs4Variant& V) { RegisterFaults(Chs4Tables(V).Faults); }

// Expects to run once at start, on the engine thread. The state is reset first because the loaders
// write handles into it, the circuit is built before an element is changed, and machines come
// last, after the auxiliary machines and motors their rows name.
void Chs4LoadModel(const TChs4Model& M) {
  const TChs4Variant& V = M.Variant;
  // Spans passed on below point into these vectors, so this object has to live to the end of the
  // function.
  const TChs4Tables T = Chs4Tables(V);
  ResetChs4State(M.State);
  Chs4LoadCabModels(M);
  Chs4LoadSounds(V);
  V.BuildCircuit();
  // Needs the element to exist, so it follows BuildCircuit. It makes contact 6 start open whatever
  // the netlist gave it; volume 6 starts without pressure as well.
  WriteElementById(6, [](TCircuitElement& e) { e.Closed = 0; });
  Chs4LoadPneumatics(M);
  Chs4LoadBreakers(V);
  Chs4LoadTerminals(V);
  Chs4RegisterFaults(V);
  Train.ControlVoltmeter = 50.0;
  Randomize();
  // With the weak-computer setting on, the scheme pages are not loaded at all.
  if (Cfg.WeakComputer == 0)
    for (const TSheetRow& sheet : Chs4SheetRows()) {
      const std::string picture = Chs4Picture(V, sheet.Picture);
      CheckLoaded(picture, AddSchemePage(picture, "").Picture);
    }
  // The hand drive addresses these pictures by number from 1, so no other shared cab texture may
  // be loaded ahead of them.
  for (const char* drive : V.DrivePictures) LoadCheckedCabTexture(Chs4Picture(V, drive), -1);
  // The controls come in three batches by row: up to FirstBatchEnd, up to SecondBatchEnd, the rest.
  const std::span<const TControlRow> controls = T.Controls;
  // Returns the rows from After up to, but not including, Last. For the 35 rows of this variant,
  // rows(21, 33) gives the twelve from index 21 to 32 and rows(33, 35) the final two.
  const auto rows = [&](size_t After, size_t Last) {
    // Both ends are clamped because subspan has no defined result beyond the end of the list. A
    // batch that starts past the end, or whose end lies before its start, comes out empty.
    const size_t first = std::min(After, controls.size());
    return controls.subspan(first, std::max(first, std::min(Last, controls.size())) - first);
  };
  const size_t end1 = static_cast<size_t>(V.FirstBatchEnd), end2 = static_cast<size_t>(V.SecondBatchEnd);
  // The first batch's changeover switches are drawn again once the whole batch stands.
  RegisterControls(rows(0, end1), Folder(V), raAfterRows);
  Randomize();
  // The second batch may borrow pictures from controls of the first, but a borrowed source in the
  // last batch would not stand yet.
  RegisterControls(rows(end1, end2), Folder(V), raAfterRows);
  CabControls.ReturnToCabArea = {V.ReturnToCab[0], V.ReturnToCab[1], V.ReturnToCab[2], V.ReturnToCab[3]};
  CabControls.StepOutArea = {V.StepOut[0], V.StepOut[1], V.StepOut[2], V.StepOut[3]};
  // Gives the pages their numbers by row, so the order of Pages decides what the page values in
  // the other tables mean.
  RegisterWalkPages(V.Pages, Folder(V));
  RegisterAuxMachines(V.AuxMachines, Folder(V));
  RegisterIndicators(T.Indicators, T.IndicatorGroups, Folder(V));
  // The last batch, controls 31 and 32 on page 9, follows the pages, machines and indicators.
  RegisterControls(rows(end2, controls.size()), Folder(V), raAfterRows);
  RegisterDoors(T.Doors, Folder(V));
  // The drawing and control code reads this section as Gear.Sections[1]. The returned reference is
  // the live record, and the lines below complete it in place.
  TSection& section = AddSection(2, 6, 809, 80312, 5'760'000, 1, 2);
  // 3980 and 3990 are also the ids of two rows in Valves; the numbers have to agree with that
  // table.
  section.Pantograph1Volume = 3980;
  section.Pantograph2Volume = 3990;
  section.Pantograph1X = 182;
  section.Pantograph1Y = 245;
  section.Pantograph2X = 757;
  section.Pantograph2Y = 245;
  section.Pantograph1Scale = 2.0f;
  section.Pantograph2Scale = 2.0f;
  section.TapPosition = 0.25f;
  // Wire 999 is the ground in the netlist's numbering and occurs in the terminal tables under the
  // same number, so it cannot be changed here alone.
  Circuit.GroundId = 999;
  // False for the ChS4, whose bogies go on with the random sequence seeded before the second batch
  // of controls.
  if (V.ReseedBeforeBogies) Randomize();
  const TBogieRow bogies[] = {{21, 472, 3, 1, V.BogieThresholdBase, 100, 190},
                              {593, 472, 3, 1, V.BogieThresholdBase, 100, 191}};
  // The two rows become bogies 1 and 2, the numbers by which the wheelset rows refer to them.
  // Gauge 7 already points at the first one's motor voltage.
  RegisterBogies(bogies, Chs4Picture(V, V.BogiePicture));
  RegisterWheelsets(V.Wheelsets, {MotorType202, V.WheelPicture, 0.625}, Folder(V));
  Randomize();
  // The first value is a wheelset number, so the brakes sit on the first and the last of the six.
  // Only the first row names pictures; the second has none of its own.
  const THandBrakeRow handBrakes[] = {{1, 0, 433, 3, V.HandBrakePictures[0], V.HandBrakePictures[1]},
                                      {6, 991, 433, 3, nullptr, nullptr}};
  RegisterHandBrakes(handBrakes, Folder(V));
  RegisterMachines(V.Machines);
}

// Counterpart of Chs4LoadCabModels. The handles are not cleared afterwards, so a second call would
// release them twice. Pictures loaded into shared lists, such as those of the hand drive, are not
// released here.
void Chs4FreeCabModels(const TChs4Model& M) {
  const TChs4CabModels& h = M.State.CabModels;
  for (const TChs4CabFile& f : M.Variant.CabFiles) {
    // FreeModel is a function pointer and may be null, hence the test. The kind is checked first
    // because the cfCommonModel row has a null member pointer, which must not be followed.
    if (f.Kind == cfModel && FreeModel) FreeModel(h.*f.Handle);
    if ((f.Kind == cfTexture || f.Kind == cfTgaTexture) && FreeTexture) FreeTexture(h.*f.Handle);
  }
  if (FreeTexture)
    for (size_t t = 0; t < M.Variant.LampTextures.size() && t < h.LampTextures.size(); ++t)
      FreeTexture(h.LampTextures[t]);
}
