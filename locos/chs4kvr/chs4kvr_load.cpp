/*
 * Builds the one variant record through which the shared ChS4 code sees the KVR. MakeVariant
 * copies the ChS4's variant, then replaces some tables whole and attaches lists of changes for
 * others; whatever it does not assign stays as on the ChS4. The lamp parts and the page 8 grid are
 * derived from the ChS4's tables at run time, so a change in those tables reaches this model too.
 * The record mostly refers to tables rather than holding them, which is why they are constants or
 * function statics that outlive the build. Chs4kvrVariant builds the record on the first call and
 * hands out the same one afterwards.
 */
#include "locos/chs4kvr/chs4kvr_load.h"

#include "locos/chs4kvr/chs4kvr_netlist.h"

namespace {

using H = TChs4CabModels;

// The 3D cab's files in load order: the walls and console of its own, an EPT ammeter besides the
// ChS4's meters, no tap-position scale.
constexpr TChs4CabFile CabFiles[] = {
    {"\\cab_chs_kontroller.dmd", cfModel, &H::ControllerHandle},
    {"\\cab_strelka_man.dmd", cfModel, &H::GaugeNeedle},
    {"\\Cab_chs_paketnik.dmd", cfModel, &H::PacketSwitch},
    {"\\Cab_chs_limb_gv.dmd", cfModel, &H::MainSwitchDial},
    {"\\Cab_chs_reversivka.dmd", cfModel, &H::ReverserHandle},
    {"\\lamp.dmd", cfModel, &H::Lamp},
    {"\\cab_stenki.dmd", cfModel, &H::Walls},
    {"\\cab_chs4_inside.bmp", cfTexture, &H::InsideTexture},
    {"\\pult_only.dmd", cfModel, &H::Console},
    {"\\cab_pult.tga", cfTgaTexture, &H::ConsoleTexture},
    {"\\ukaz_ps.dmd", cfModel, &H::TapPointer},
    {"\\strelka_amp.dmd", cfModel, &H::AmmeterNeedle},
    {"\\chs4kvr.dmd", cfModel, &H::Body},
    {"\\chs4kvr.bmp", cfTexture, &H::BodyTexture},
    {"\\podsvetka_rs.dmd", cfModel, &H::TapScaleLight},
    {"\\pss.dmd", cfCommonModel, nullptr},
};

constexpr const char* LampTextureFiles[] = {
    "\\lamp_mv_td.bmp",  "\\lamp_mv_vu.bmp",   "\\lamp_mv_reak.bmp", "\\lamp_nasos.bmp",
    "\\lamp_0ps.bmp",    "\\lamp_ps.bmp",      "\\lamp_850.bmp",     "\\lamp_buh.bmp",
    "\\lamp_bb.bmp",     "\\lamp_pesok.bmp",   "\\lamp_vspom.bmp",   "\\lamp_ept_t.bmp",
    "\\lamp_ept_p.bmp",  "\\lamp_ept_s.bmp",   "\\lamp_zemlya.bmp",  "\\lamp_zamedl_hod_ps.bmp",
    "\\podsvetka_rs.bmp"};

// In the change lists made of rows, a leading 0 means the row stands in for the ChS4's row of the
// same number, while another value names the row after which a new one goes, as 201 does for
// control 7001. IndicatorGroupChanges differs: there the number is that of the group itself. The
// figures 0.15 and 0.4 of sounds 20 and 21 stand again in Steps as the main switch's gains, which
// the apparatus step passes with every call, so change both places together.
constexpr TChange<TSoundRow> SoundChanges[] = {
    {0, {20, "Data\\sound\\gvon.wav", false, 0.15}},
    {0, {21, "Data\\sound\\gvoff.wav", false, 0.4}},
    {0, {23, "Data\\sound\\PSpshik.wav", false, 0.02}},
    {0, {25, "Data\\sound\\trans.wav", true, 0.15}},
    {0, {27, "Data\\sound\\chs4kvr\\tifon.wav", true, 1.0}},
};

// Controls that stand elsewhere, and the train-heating connection 7001 after 201 (it draws no
// random number, so the random starts keep their order).
constexpr TChange<TControlRow> ControlChanges[] = {
    {0, {606, 1, srFixed, 0, 0, 2, 3, 309, 77, 0.8f, {}, 0xFF0000, 330, {0, 2, 1}}},
    {0, {635, 0, srFixed, 0, 0, 2, 12, 283, 35, 0.8f, {}, 0xFF0000, 606, {0, 1, 2}}},
    {0, {8191, 0, srRandom, 20, 0, 2, 3, 600, 56, 0.7f, {nullptr, nullptr, "data\\chs4kvr\\pak2.bmp"},
         0xFF0000, 330, {0, 2, -1}, {10, 0, 1}}},
    {201, {7001, 1, srFixed, 0, 0, 1, 9, 681, 426, 1.0f,
           {"data\\chs4kvr\\cable0.bmp", "data\\chs4kvr\\cable1.bmp"}, -1}},
    {0, {8193, 0, srRandom, 2, 0, 1, 3, 397, 55, 0.5f, {"data\\loc\\tumb1b.bmp", "data\\loc\\tumb0b.bmp"}}},
    {0, {850, 0, srFixed, 0, 0, 0, 4, 281, 145, 1.0f, {"data\\chs4kvr\\knopka1.bmp", "data\\chs4kvr\\knopka2.bmp"}}},
    {0, {860, 0, srFixed, 0, 0, 0, 4, 142, 0, 0.5f, {"data\\chs4kvr\\knopka1.bmp", "data\\chs4kvr\\knopka2.bmp"}}},
};

// Groups by number: the rectifier contactors' own pictures, the two display-only relays, the
// reseed after group 4, and the wires of block 850 shown with one set of pictures.
constexpr TChange<TIndicatorGroup> IndicatorGroupChanges[] = {
    {2, {1, 0, 0, {nullptr, "data\\chs4kvr\\v40e-1.bmp", "data\\chs4kvr\\v40e0.bmp", "data\\chs4kvr\\v40e1.bmp", nullptr}, 0xFF0000, irCopyPrevious, false, false}},
    {3, {0, 0, 0, {nullptr, "data\\chs4kvr\\tyco0.bmp", "data\\chs4kvr\\tyco-1.bmp", nullptr, nullptr}, 0xFF0000, irCopyPrevious, false, false}},
    {4, {0, 0, 0, {nullptr, "data\\chs4kvr\\tyco-1.bmp", "data\\chs4kvr\\tyco0.bmp", nullptr, nullptr}, 0xFF0000, irCopyPrevious, false, true}},
    {12, {0, 1, 1, {nullptr, "data\\chs4\\wire-1.bmp", nullptr, nullptr, "data\\chs4\\wire2.bmp"}, 0xFF0000, irWiresThenCopy, false, false}},
};

// Indicators by element (4311 twice, in order); the blinker relays and block 850 all on page 4,
// with the heating circuit's blink relay and the slow-rotation relays added.
constexpr TChange<TIndicatorRow> IndicatorChanges[] = {
    {0, {37556, 4, 141, 608, 0.75f, 1}},   {0, {37578, 4, 141, 608, 0.75f, 1}},
    {0, {40612, 4, 148, 365, 0.75f, 2}},   {0, {40656, 4, 148, 365, 0.75f, 2}},
    {0, {-26312, 5, 318, 202, 0.3f, 3}},   {0, {37112, 5, 400, 202, 0.3f, 4}},
    {0, {710112, 6, 308, 301, 1.0f, 5, 30}}, {0, {1710112, 7, 308, 301, 1.0f, 5, 30}},
    {0, {4311, 3, 621, 179, 1.0f, 6}},     {0, {4311, 12, 604, 139, 1.0f, 6}},
    {0, {261612, 4, 213, 224, 1.0f, 10}},
    {0, {252112, 4, 208, 169, 1.0f, 11}},  {0, {262112, 4, 174, 169, 1.0f, 11}},
    {0, {272112, 4, 138, 169, 1.0f, 11}},  {0, {252212, 4, 101, 169, 1.0f, 11}},
    {0, {262212, 4, 65, 169, 1.0f, 11}},   {0, {272212, 4, 213, 116, 1.0f, 11}},
    {0, {145212, 4, 66, 116, 1.0f, 11}},   {0, {146212, 4, 104, 116, 1.0f, 11}},
    {146212, {701212, 4, 70, 59, 1.0f, 11}},
    {0, {8212, 4, 115, 59, 1.0f, 11}},     {0, {851212, 4, 212, 59, 1.0f, 11}},
    {851212, {84412, 4, 65, 224, 1.0f, 11}},
    {0, {8221, 4, 395, -4, 1.0f, 12}},     {0, {85011, 4, 541, 39, 1.0f, 12}},
    {0, {85027, 4, 559, 149, 1.0f, 12}},   {0, {85032, 4, 539, 186, 1.0f, 12}},
    {0, {85038, 4, 565, 220, 1.0f, 12}},
    {85038, {85046, 4, 432, 296, 1.0f, 12}},
};

// After the ChS4's first five doors: no doors on pages 11, 12 and 3, a large door on page 4.
constexpr TDoorRow MoreDoors[] = {
    {false, 8, 0, 50, 500, 512, 0, 0, "data\\chs4kvr\\door3.bmp"},
    {false, 10, 390, 323, 600, 767, 0, 0, "data\\chs4kvr\\door2.bmp"},
    {false, 4, 96, 365, 835, 767, 0, 0, "data\\chs4kvr\\door5.bmp"},
    {true, 9, 0, 0, 1024, 768, 3730, 1, "data\\chs4kvr\\door4.bmp"},
};
// How many of the ChS4's doors are kept from the front of its table. That table must hold at least
// this many rows, since taking the first five of a shorter span is undefined, and reordering it
// changes which doors the KVR inherits.
constexpr size_t SharedDoors = 5;

// The ChS4's breakers at the KVR's places, all of kind 1; the 50-volt sockets (6000) and the
// lighting (6030) start off.
constexpr TBreakerRow Breakers[] = {
    {15010, 4, 726, 142, 1, 0.46f, 20}, {15020, 4, 755, 142, 1, 0.46f, 20},
    {2660, 5, 152, 115, 1, 0.5f, 20},   {2670, 5, 89, 115, 1, 0.5f, 20},
    {2680, 5, 20, 115, 1, 0.5f, 20},    {2720, 12, 462, 465, 1, 0.5f, 0},
    {2730, 12, 504, 465, 1, 0.5f, 0},   {2740, 3, 110, 585, 1, 0.5f, 0},
    {2750, 3, 150, 585, 1, 0.5f, 0},    {2760, 3, 192, 585, 1, 0.5f, 0},
    {2770, 3, 235, 585, 1, 0.5f, 0},    {2780, 3, 274, 585, 1, 0.5f, 0},
    {2790, 3, 316, 585, 1, 0.5f, 0},    {2800, 3, 389, 585, 1, 0.5f, 0},
    {2960, 12, 620, 465, 1, 0.5f, 0},   {2980, 12, 140, 618, 1, 0.5f, 0},
    {3000, 12, 215, 618, 1, 0.5f, 0},   {3020, 12, 253, 618, 1, 0.5f, 0},
    {3030, 12, 288, 618, 1, 0.5f, 0},   {3040, 12, 428, 618, 1, 0.5f, 0},
    {3360, 3, 515, 585, 1, 0.5f, 20},   {3370, 12, 622, 618, 1, 0.5f, 20},
    {3480, 3, 558, 585, 1, 0.5f, 20},   {3550, 12, 578, 465, 1, 0.5f, 20},
    {3590, 3, 637, 585, 1, 0.5f, 20},   {3950, 3, 430, 585, 1, 0.5f, 20},
    {4050, 3, 557, 415, 1, 0.5f, 20},   {4070, 3, 598, 415, 1, 0.5f, 20},
    {4080, 3, 637, 415, 1, 0.5f, 20},   {4090, 12, 464, 618, 1, 0.5f, 0},
    {4100, 12, 503, 618, 1, 0.5f, 0},   {4110, 12, 542, 618, 1, 0.5f, 20},
    {4550, 12, 429, 465, 1, 0.5f, 20},  {5350, 12, 250, 465, 1, 0.5f, 20},
    {6000, 3, 276, 415, 1, 0.5f, 0},    {6010, 3, 318, 415, 1, 0.5f, 20},
    {6020, 3, 394, 415, 1, 0.5f, 0},    {6030, 3, 435, 415, 1, 0.5f, 0},
    {6040, 3, 475, 415, 1, 0.5f, 0},    {6050, 3, 517, 415, 1, 0.5f, 10},
    {6270, 12, 284, 465, 1, 0.5f, 0},   {6280, 12, 325, 465, 1, 0.5f, 0},
    {6290, 12, 389, 465, 1, 0.5f, 0},   {8000, 3, 74, 415, 1, 0.5f, 0},
    {8010, 11, 370, 362, 1, 0.43f, 0},  {8110, 5, 218, 115, 1, 0.5f, 20},
    {8130, 3, 113, 415, 1, 0.5f, 20},   {8230, 12, 178, 465, 1, 0.5f, 10},
    {8240, 3, 595, 585, 1, 0.5f, 20},   {8300, 3, 238, 415, 1, 0.5f, 20},
};

// --- Terminals: none on pages 3, 11 and 12 ------------------------------------------------------

constexpr TTerminalRow Page4First[] = {
    {228, 724, 484, 4, 8}, {240, 747, 999, 4, 8}, {253, 722, 473, 4, 8}, {278, 723, 473, 4, 8},
    {266, 748, 476, 4, 8}, {303, 725, 477, 4, 8}, {305, 396, 550, 4, 6}, {277, 396, 999, 4, 6},
};
// The four Swap1 arrays run in parallel: entry k of each describes the same place, so they must
// keep equal lengths and the same order.
constexpr int16_t Swap1Xs[] = {167, 167, 203, 203, 242, 242};
constexpr int16_t Swap1Ys[] = {375, 499, 375, 499, 375, 499};
// The wires as they stand normally. Place 0 at (167, 375) has 551 and place 2 at (203, 375) has
// 320.
constexpr int32_t Swap1Wires[] = {551, 552, 320, 321, 809, 809};
// The wires after the swap. The columns at x 167 and 203 trade wires, and the second pair also
// changes order: place 0 goes from 551 to 320, place 1 from 552 to 321, place 2 from 320 to 552
// and place 3 from 321 to 551. The column at x 242 has 809 in both cases, so it looks the same
// either way.
constexpr int32_t Swap1Swapped[] = {320, 321, 552, 551, 809, 809};
constexpr TSwapGroup Swap1 = {4, 9, Swap1Xs, Swap1Ys, Swap1Wires, Swap1Swapped, true, srAlwaysAfter};

// Each row gives a place, its wire and its page. These rows share a run with Swap2; the rest of
// page 5 is in Page5Second, which forms a later run because a run carries only one list of rows.
constexpr TTerminalRow Page5First[] = {
    {197, 739, 823, 5, 5}, {214, 741, 823, 5, 5}, {231, 743, 817, 5, 5}, {248, 743, 817, 5, 5},
    {582, 126, 548, 5, 7}, {606, 127, 540, 5, 7}, {631, 125, 822, 5, 7}, {656, 126, 999, 5, 7},
    {681, 126, 500, 5, 7}, {706, 126, 822, 5, 7}, {731, 126, 526, 5, 7}, {743, 149, 527, 5, 7},
    {249, 420, 321, 5, 5}, {231, 420, 999, 5, 5}, {158, 406, 567, 5, 5}, {158, 489, 332, 5, 5},
    {249, 589, 826, 5, 5}, {231, 589, 999, 5, 5},
};
// Three columns of two places each, again in parallel arrays: even entries are the upper places at
// y 575, odd ones the lower at y 658.
constexpr int16_t Swap2Xs[] = {158, 158, 182, 182, 207, 207};
constexpr int16_t Swap2Ys[] = {575, 658, 575, 658, 575, 658};
constexpr int32_t Swap2Wires[] = {816, 817, 816, 817, 816, 817};
// Upper and lower trade wires in all three columns at once: at x 158 the upper place goes from 816
// to 817 and the lower from 817 to 816.
constexpr int32_t Swap2Swapped[] = {817, 816, 817, 816, 817, 816};
constexpr TSwapGroup Swap2 = {5, 7, Swap2Xs, Swap2Ys, Swap2Wires, Swap2Swapped, false, srAfterSwap};

// A wire number is no unique key: 559 stands here at x 359 and again at x 838, so a terminal is
// told apart by its place.
constexpr TTerminalRow Page5Second[] = {
    {719, 282, 2510, 5, 5}, {835, 282, 2520, 5, 5}, {359, 114, 559, 5, 5}, {450, 114, 560, 5, 5},
    {541, 114, 564, 5, 5},  {838, 114, 559, 5, 5},  {918, 114, 560, 5, 5}, {999, 114, 562, 5, 5},
    {167, 493, 321, 5, 5},  {327, 26, 2211, 5, 7},  {416, 25, 2221, 5, 7}, {508, 25, 2231, 5, 7},
    {806, 26, 2241, 5, 7},  {886, 26, 2251, 5, 7},  {966, 26, 2261, 5, 7},
};

// The terminal board on page 4, row by row from left to right; a marked wire (draw 20) loses its
// wire in one run in twenty.
constexpr TTerminalRow Page4Board[] = {
    {892, 250, 500, 4, 6, 20}, {915, 250, 470, 4, 6}, {940, 250, 473, 4, 6}, {964, 250, 476, 4, 6},
    {879, 273, 477, 4, 6, 20}, {903, 273, 478, 4, 6}, {928, 273, 481, 4, 6}, {952, 273, 483, 4, 6, 20}, {978, 273, 484, 4, 6, 20},
    {892, 296, 475, 4, 6}, {915, 296, 999, 4, 6}, {940, 296, 999, 4, 6}, {964, 296, 999, 4, 6},
    {892, 342, 382, 4, 6}, {915, 342, 381, 4, 6}, {940, 342, 383, 4, 6}, {964, 342, 386, 4, 6},
    {879, 365, 394, 4, 6}, {903, 365, 428, 4, 6}, {928, 365, 404, 4, 6, 20}, {952, 365, 440, 4, 6}, {978, 365, 433, 4, 6},
    {892, 387, 430, 4, 6}, {915, 387, 424, 4, 6}, {940, 387, 423, 4, 6}, {964, 387, 420, 4, 6},
    {892, 409, 431, 4, 6}, {915, 409, 407, 4, 6}, {940, 409, 446, 4, 6}, {964, 409, 412, 4, 6},
    {879, 432, 438, 4, 6}, {903, 432, 999, 4, 6}, {928, 432, 439, 4, 6}, {952, 432, 999, 4, 6}, {978, 432, 823, 4, 6, 20},
    {892, 456, 999, 4, 6}, {915, 456, 999, 4, 6}, {940, 456, 999, 4, 6}, {964, 456, 999, 4, 6},
    {892, 503, 551, 4, 6}, {915, 503, 564, 4, 6}, {940, 503, 562, 4, 6}, {964, 503, 578, 4, 6},
    {892, 524, 560, 4, 6}, {915, 524, 577, 4, 6}, {940, 524, 559, 4, 6}, {964, 524, 572, 4, 6},
    {892, 547, 557, 4, 6}, {915, 547, 574, 4, 6}, {940, 547, 570, 4, 6}, {964, 547, 568, 4, 6},
    {892, 592, 547, 4, 6, 20}, {915, 592, 545, 4, 6}, {940, 592, 544, 4, 6}, {964, 592, 543, 4, 6},
    {879, 617, 541, 4, 6}, {903, 617, 999, 4, 6}, {928, 617, 999, 4, 6}, {952, 617, 999, 4, 6}, {978, 617, 999, 4, 6},
};

// Page 8: the ChS4's grid with the KVR's wires, column by column.
constexpr int32_t Page8Wires[] = {
    331, 407, 428, 440, 477, 502, 537, 554, 565, 332, 808, 862,
    331, 412, 429, 450, 478, 503, 542, 555, 567, 582, 810, 863,
    387, 420, 429, 322, 481, 504, 543, 556, 567, 582, 813, 864,
    394, 422, 430, 321, 481, 515, 544, 556, 568, 583, 815, 880,
    396, 423, 431, 445, 483, 517, 545, 557, 569, 583, 822, 999,
    396, 424, 432, 446, 485, 525, 546, 559, 570, 784, 822, 999,
    397, 0,   433, 447, 486, 525, 547, 560, 572, 784, 824, 999,
    398, 426, 434, 470, 0,   526, 548, 561, 572, 786, 824, 999,
    400, 426, 435, 473, 0,   527, 552, 562, 574, 786, 827, 999,
    401, 427, 437, 475, 0,   528, 552, 563, 576, 806, 831, 0,
    402, 427, 438, 476, 586, 535, 553, 564, 579, 807, 848, 0,
    404, 0,   439, 471, 501, 587, 553, 584, 588, 585, 849, 0};

// Page 4 rows that come after the grid of page 8 in the run order. Wire 8501 has two places here,
// and 85038 and 85046 are also the numbers of indicators that IndicatorChanges puts on this page.
constexpr TTerminalRow Page4Last[] = {
    {402, 32, 8501, 4, 7}, {483, 260, 480, 4, 7}, {524, 260, 489, 4, 7}, {566, 259, 85038, 4, 7},
    {607, 259, 8501, 4, 7}, {439, 333, 85046, 4, 6},
};

// The earth fault of the train-heating line, after the last brake-cylinder leak.
constexpr TChange<TFaultRow> FaultChanges[] = {{int64_t{9116} * 16 + 3, {700, 2}}};

// Figures the shared step code reads through the model's variant. CompressorGains[0] belongs to
// motor 2480 and [1] to motor 2430; the loop takes 2480 first and keeps the last gain, so with
// both running the sound plays at 0.4, not at the sum. Contact 61112 is closed and opened with the
// main switch, where a 0 would mean there is no such contact. With AmmeterNeedsCharging false the
// ammeter moves towards the circuits' load whatever the battery current, instead of falling back
// to 0 when the battery is not charging.
constexpr TChs4StepFigures Steps = {
    .MainSwitchOnGain = 0.15f,
    .MainSwitchOffGain = 0.4f,
    .AuxCompressorGain = 0.075f,
    .CompressorGains = {0.2f, 0.4f},
    .MainSwitchFollower = 61112,
    .AmmeterNeedsCharging = false,
    .FanVoltageLimits = {12.0f, 12.0f, 12.0f, 12.0f, 12.0f, 12.0f, 19.0f, 19.0f},
    .FanGainSteps = {0.2f, 0.15f},
    .MotorSoundDivisor = 10000.0,
    .TyphonPanelInput = 35};

// --- 3D cab ----------------------------------------------------------------------------------

// The meters after the tap-position pointer, with the electro-pneumatic brake's ammeter.
constexpr TChs4Meter Meters[] = {
    {mvGauge8, 0.396, -0.455, 115, 0.115},       {mvGauge9, 0.296, -0.455, 115, 0.115},
    {mvEptCurrent, 0.195, -0.454, 120, 24},      {mvGauge10, 0.758, -0.455, 115, 5.8},
    {mvMotorVoltage, 0.499, -0.455, 115, 0.23},  {mvAmmeter, 0.853, -0.455, 115, 1.5},
    {mvBattery, 0.955, -0.455, 115, -1.5},       {mvControlVoltage, 1.148, -0.457, 115, 2.4},
    {mvBatteryVoltage, 1.053, -0.457, 115, 2.3},
};

// The lamps the KVR has beside the ChS4's: the tap changer's slow-rotation lamp (level 13), and
// the scale light and vigilance lamps at its own places.
constexpr TChs4LampPart SlowRotationLamp[] = {{lmLamp, 15, 0, 0.32, 0, 0, 13}};
// Takes the position of the ChS4's lamp part at index 15, which LampPartBlocks leaves out.
constexpr TChs4LampPart FirstScaleLight[] = {{lmScaleLight, -2, 0, -0.015, 0, 0, 18}};
// The first two lamps share level 19 and so have the same brightness source; the third follows
// level 20 by itself. They come in place of the ChS4's parts from index 17 on.
constexpr TChs4LampPart VigilanceLamps[] = {
    {lmPss, -1, 1.072, -0.072, -0.353, -18, 19},
    {lmPss, -1, 1.072, 0.866, -0.353, -18, 19},
    {lmPss, -1, 1.072, -0.339, -0.353, -18, 20},
};

// Two groups of three axles: 2.3 between neighbours within a group and 5.0 between the groups,
// from -5.3 to -10.3.
constexpr double WheelsetXs[] = {-0.7, -3.0, -5.3, -10.3, -12.6, -14.9};

// The ChS4's lamp parts (parts 18 to 37 of its cab) with the KVR's in their places.
std::span<const std::span<const TChs4LampPart>> LampPartBlocks() {
  // Only the first block of the ChS4's lamp parts is used. It must have at least 17 entries, as
  // the cuts below reach index 16 and a subspan past the end is undefined.
  static const std::span<const TChs4LampPart> chs4 = Chs4Variant().Cab.LampParts.front();
  // The order of drawing parts is spliced by index: 0 to 10 of the ChS4, the slow-rotation lamp,
  // 11 to 14, the KVR's scale light for 15, then 16, then the vigilance lamps. That gives 11 + 1 +
  // 4 + 1 + 1 + 3 = 21 parts. Inserting or removing a part in the ChS4's block shifts these
  // indices, so the cuts must be checked whenever it changes.
  static const std::span<const TChs4LampPart> blocks[] = {
      chs4.subspan(0, 11), SlowRotationLamp, chs4.subspan(11, 4), FirstScaleLight,
      chs4.subspan(16, 1), VigilanceLamps};
  // The result is only a view of the array, which is static so that the variant can keep the view
  // after this call.
  return blocks;
}

// The ChS4's grid of page 8 (its columns and rows) with the KVR's wires.
const TTerminalGrid& Page8Grid() {
  // The lambda runs once, on the first call, so the search through the ChS4's runs is not
  // repeated.
  static const TTerminalGrid grid = [] {
    // Zeroed first: if the ChS4 had no grid for page 8, the result would have the wires but no
    // layout.
    TTerminalGrid g{};
    // Runs that list their rows one by one have a null Grid, so the null test has to come before
    // Page is read. The search does not stop at a match; with several grids for the page the last
    // would count.
    for (const TTerminalRun& run : Chs4Variant().TerminalRuns)
      if (run.Grid != nullptr && run.Grid->Page == 8) g = *run.Grid;
    // Must follow the loop, because the copy there overwrites the whole grid, wires included. The
    // table has 12 columns of 12 wires, 144 in all, and has to match the column and row figures
    // copied from the ChS4.
    g.Wires = Page8Wires;
    return g;
  }();
  // Returned by reference to the static, since MakeVariant stores its address in a terminal run.
  return grid;
}

// Assembles the variant by value. It reads the ChS4's tables but writes only to its own copy, so
// the ChS4 itself is not affected.
TChs4Variant MakeVariant() {
  // Static because the variant refers to this array after the function has returned. The runs
  // stand in a deliberate sequence: rows and swap groups of pages 4 and 5, the terminal board, the
  // page 8 grid, then the last rows of page 4.
  static const TTerminalRun runs[] = {
      {nullptr, Page4First, &Swap1},  {nullptr, Page5First, &Swap2}, {nullptr, Page5Second, nullptr},
      {nullptr, Page4Board, nullptr}, {&Page8Grid(), {}, nullptr},   {nullptr, Page4Last, nullptr},
  };
  // The starting point for everything below. A field added to the shared variant takes the ChS4's
  // value here until a line of its own sets it.
  TChs4Variant v = Chs4Variant();
  v.CabFolderWord = "Data\\chs4kvr\\";
  v.CabFiles = CabFiles;
  v.LampTextures = LampTextureFiles;
  v.PictureFolder = "data\\chs4kvr\\";
  v.SoundChanges = SoundChanges;
  v.ControlChanges = ControlChanges;
  v.FirstBatchEnd = 22;
  v.SecondBatchEnd = 34;
  v.IndicatorGroupChanges = IndicatorGroupChanges;
  v.IndicatorChanges = IndicatorChanges;
  // Narrows the copied view to the shared doors; the KVR's own are kept apart in MoreDoors. The
  // right side still reads the ChS4's table, as the copy has not been changed yet.
  v.Doors = v.Doors.first(SharedDoors);
  v.MoreDoors = MoreDoors;
  // Replaces the ChS4's breakers outright rather than as changes, so a breaker added to the ChS4
  // does not appear here by itself.
  v.Breakers = Breakers;
  v.TerminalRuns = runs;
  v.FaultChanges = FaultChanges;
  v.ReturnToCab[0] = 0, v.ReturnToCab[1] = 316, v.ReturnToCab[2] = 80, v.ReturnToCab[3] = 382;
  // Stores the function for the shared code to call; no circuit is built at this point.
  v.BuildCircuit = Chs4kvrBuildCircuit;
  v.BogieThresholdBase = 720;
  v.ReseedBeforeBogies = true;
  // Assigns the whole cab record, so a member not named here falls back to its default and not to
  // the ChS4's value. LampPartBlocks reads the ChS4's own variant rather than this copy, so
  // overwriting the cab does not disturb it. TapScale is false in step with CabFiles, which loads
  // no tap-position scale.
  v.Cab = {.BodyY = 0.6, .PantographY = 0.6, .WheelsetXs = WheelsetXs, .WheelsetY = 0.6,
           .WheelsetZ = -2.825, .SignalX = 1.31f, .SignalY = 0.595f, .SignalZ = -0.1f,
           .SignalTilt = 30.5f, .SignalScale = 1.1f, .LightOffBeforeConsole = true,
           .TapScale = false, .PointerY = 0.601, .Meters = Meters, .LampParts = LampPartBlocks()};
  // The reset buttons and blinker relays are on page 4; the counter starts at 100000.
  v.Overlays = {.ProtectionDotsPage = 4, .CounterOffset = 100000.0};
  // Also a replacement of the whole record: every step figure must be given in Steps, since none
  // is inherited from the ChS4.
  v.Steps = Steps;
  return v;
}

}  // namespace

// The single access point to the tables above. Callers get a reference to one constant object that
// lives until the program ends, so they may keep it.
const TChs4Variant& Chs4kvrVariant() {
  // Built on the first call; the language makes sure that happens once even if two threads arrive
  // together. Later calls only return the finished record.
  static const TChs4Variant v = MakeVariant();
  return v;
}
