/*
 * Sets up the locomotive from constant tables of file names, numbers, positions and starting
 * states, which short functions hand to the shared registries. Chs8Load runs the loading steps in
 * a fixed order: state, cab files, circuit, air, sounds, the two sections, running gear, pages,
 * and then the controls and indicators that are drawn on those pages. The tables are tied together
 * by plain numbers: a valve names its source volume and its cock, an indicator its group, and a
 * page is known by its place in the page list. Random starting states share one generator, which
 * is reseeded at several points, so the order of calls and rows decides which draw a part gets.
 */
#include "locos/chs8/chs8_load.h"

#include <string>

#include "base/pascal.h"
#include "base/settings.h"
#include "core/air_tables.h"
#include "core/cab_tables.h"
#include "core/circuit_tables.h"
#include "core/gear_tables.h"
#include "core/resources.h"
#include "core/view_state.h"
#include "core/cab_controls.h"
#include "devices/sound.h"
#include "locos/chs8/chs8_hooks.h"
#include "locos/chs8/chs8_netlist.h"
#include "locos/chs8/chs8_state.h"
#include "locos/common/load_files.h"
#include "locos/common/load_rows.h"

// A macro and not a constant, because the compiler joins only neighbouring string literals: CHS8
// "door4.bmp" becomes data\chs8\door4.bmp while compiling. The trailing separator belongs to it,
// so names that follow must start without one.
#define CHS8 "data\\chs8\\"

namespace {

constexpr uint32_t Blue = 0xFF0000;

// --- Cab models, textures, sounds -------------------------------------------------------------

constexpr TChs8CabFile CabModelFiles[] = {
    {"data\\chs8\\", "\\chs8a.dmd"},      {"data\\chs8\\", "\\chs8b.dmd"},
    {"data\\chs8\\", "\\cab_stenki.dmd"}, {"data\\chs8\\", "\\pult.dmd"},
    {"", ""}, {"", ""}, {"", ""}, {"", ""}, {"", ""},
    {"Data\\chs8\\", "\\kontroller.dmd"}, {"Data\\chs8\\", "\\reversivka.dmd"},
    {"", ""},
    {"Data\\chs8\\", "\\limb_gv.dmd"},    {"Data\\chs8\\", "\\paketnik.dmd"},
    {"Data\\chs8\\", "\\strelka_man.dmd"}, {"Data\\chs8\\", "\\lamp.dmd"},
    {"Data\\chs8\\", "\\limb_otopl.dmd"}, {"Data\\chs8\\", "\\strelka_amp.dmd"},
    {"Data\\chs8\\", "\\pss.dmd"},        {"Data\\chs8\\", "\\propusk.dmd"},
    {"Data\\chs8\\", "\\lamp_ept.dmd"},   {"Data\\chs8\\", "\\reostat_kontr.dmd"},
    {"", ""}, {"", ""},
    {"Data\\chs8\\", "\\paketnik2.dmd"},
};

// Two forms of row stand here. Rows without a third field keep a leading backslash in the file
// name, because their folder goes through CabDataFolder first. The p157 rows say false, so their
// folder is used as written; it already ends in a backslash and the file name has none.
constexpr TChs8CabFile CabTextureFiles[] = {
    {"data\\chs8\\", "\\chs8.bmp"},         {"data\\chs8\\", "\\inside.bmp"},
    {"data\\chs8\\", "\\cab_pult.tga"},     {"data\\chs8\\", "\\lamp_vspom.bmp"},
    {"data\\chs8\\", "\\lamp_blok850.bmp"}, {"data\\chs8\\", "\\lamp_nasos.bmp"},
    {"data\\chs8\\", "\\lamp_vent.bmp"},    {"data\\chs8\\", "\\lamp_compr.bmp"},
    {"data\\chs8\\", "\\lamp_zem_sil.bmp"}, {"data\\chs8\\", "\\lamp_zem_vp.bmp"},
    {CHS8, "p157_10.bmp", false}, {CHS8, "p157_15.bmp", false}, {CHS8, "p157_20.bmp", false},
    {CHS8, "p157_25.bmp", false}, {CHS8, "p157_30.bmp", false}, {CHS8, "p157_35.bmp", false},
    {CHS8, "p157_40.bmp", false}, {CHS8, "p157_45.bmp", false},
    {"data\\chs8\\", "\\lamp_380.bmp"},
};

// The first number is the sound slot by which the rest of the program starts and stops the sound.
// Slots 20 and 22 use the same file, as do 21 and 23, so that the two main switches can sound
// independently of each other.
constexpr TSoundRow SoundRows[] = {
    {19, "Data\\sound\\chs8\\chs8_vent.wav", true, 1.0},
    {20, "Data\\sound\\chs8\\gvon.wav", false, 0.15},
    {21, "Data\\sound\\chs8\\gvoff.wav", false, 0.0},
    {22, "Data\\sound\\chs8\\gvon.wav", false, 0.15},
    {23, "Data\\sound\\chs8\\gvoff.wav", false, 0.0},
    {24, "Data\\sound\\chs8\\VspomKompr.wav", true, 1.0},
    {25, "Data\\sound\\chs8\\trans.wav", true, 0.25},
    {26, "Data\\sound\\chs8\\PSpshik.wav", false, 0.015},
    {27, "Data\\sound\\chs8\\compressor.wav", true, 0.25},
    {28, "Data\\sound\\chs8\\motor.wav", true, 0.25},
    {29, "Data\\sound\\chs8\\chs8_svistok.wav", true, 1.0},
    {30, "Data\\sound\\chs8\\chs8_tifon.wav", true, 1.0},
};

// The main switches' closing sounds count as playing, so that the first step's stop of them is a
// change and the opening sound is started.
constexpr int32_t PlayingAtStart[] = {20, 22};

// --- Breakers ---------------------------------------------------------------------------------

// The first two start off; the generator is reseeded from the clock before the others.
constexpr TBreakerRow FirstBreakers[] = {
    {80101, 5, 825, 120, 1, 0.36f, 0}, {80102, 6, 825, 120, 1, 0.36f, 0},
};

// One breaker in each section: the same place on pages 7 and 8, with only the number differing.
// Pages are counted from 1 in the order of the Pages table, whose seventh and eighth rows are the
// two azv_850blok pictures.
#define PAIR(a, b, x, y) {a, 7, x, y, 2, 0.5f, 10}, {b, 8, x, y, 2, 0.5f, 10}
// Breakers that do not fit PAIR are written out in full: those on page 5 with their own scale, and
// the 208 and 209 numbers, whose two halves sit on pages 15 and 16. They are kept apart from
// FirstBreakers because a reseed has to fall between the two tables.
constexpr TBreakerRow Breakers[] = {
    PAIR(31401, 31402, 632, 30),  PAIR(34901, 34902, 664, 30),  PAIR(35501, 35502, 695, 30),
    PAIR(53501, 53502, 949, 177), PAIR(60010, 60020, 917, 30),  PAIR(60101, 60102, 949, 30),
    PAIR(60201, 60202, 981, 30),  PAIR(60301, 60302, 602, 177), PAIR(60401, 60402, 634, 177),
    PAIR(81301, 81302, 760, 177), PAIR(81801, 81802, 854, 177), PAIR(81701, 81702, 823, 177),
    PAIR(81401, 81402, 791, 177), PAIR(40501, 40502, 759, 30),  PAIR(40701, 40702, 790, 30),
    PAIR(41101, 41102, 854, 30),  PAIR(40901, 40902, 822, 30),  PAIR(35901, 35902, 727, 30),
    PAIR(45501, 45502, 885, 30),
    {82401, 5, 433, 310, 2, 0.35f, 10}, {82301, 5, 456, 310, 2, 0.35f, 10},
    {15010, 5, 497, 310, 2, 0.35f, 10}, {15020, 5, 520, 310, 2, 0.35f, 10},
    {20801, 15, 882, 705, 2, 0.39f, 20}, {20802, 16, 882, 705, 2, 0.39f, 20},
    {20901, 15, 906, 705, 2, 0.39f, 20}, {20902, 16, 906, 705, 2, 0.39f, 20},
};
#undef PAIR

// --- Jumper terminals -------------------------------------------------------------------------

// Pages 11 and 12 hold their terminals in a block of 13 columns and 19 rows, each a 14-pixel
// square, spaced wide apart and clear of the page's title; page 12's last column is not full.
constexpr int16_t TerminalXs[] = {139, 196, 253, 310, 367, 424, 481, 538, 595, 652, 709, 766, 823};
// Both axes are evenly spaced, 57 pixels across and 38 down. The last column is at 139 + 12 * 57 =
// 823 and the last row at 60 + 18 * 38 = 744, so a changed spacing must be carried through every
// entry.
constexpr int16_t TerminalYs[] = {60,  98,  136, 174, 212, 250, 288, 326, 364, 402,
                                  440, 478, 516, 554, 592, 630, 668, 706, 744};
// Wires run down a column before the next column begins. Counting from 0, entry 19 is wire 3171,
// the top of the second column at 196, 60. The list has 247 entries, exactly 13 * 19, so inserting
// one moves all later terminals and leaves one without a place. A wire is repeated once for each
// terminal it has, so duplicates are meant to stay.
constexpr int32_t Page11Wires[] = {
    3001, 302, 3001, 302, 3001, 306, 301, 308, 301, 3111, 320, 3131, 320, 3141, 320, 3161, 320,
    3171, 320, 3171, 320, 3231, 3241, 3231, 3281, 3271, 3281, 3191, 3181, 3191, 3181, 3841, 3351,
    330, 3361, 3311, 3371, 3321, 3381, 3331, 3391, 3341, 3401, 349, 3411, 350, 3421, 350, 3471, 351,
    348, 356, 348, 361, 381, 3651, 3931, 367, 370, 376, 380, 403, 4001, 403, 4001, 404, 401, 404,
    402, 405, 402, 405, 412, 408, 412, 408, 415, 410, 416, 410, 4171, 411, 4181, 4251, 4191, 4281,
    4191, 4281, 4221, 4301, 4231, 4301, 4241, 4411, 4311, 443, 4311, 443, 4321, 444, 4321, 444,
    4401, 445, 4511, 4461, 4511, 4471, 4521, 4481, 4531, 4481, 455, 4561, 471, 457, 475, 458, 475,
    461, 479, 462, 484, 463, 487, 507, 491, 507, 492, 493, 494, 500, 495, 500, 506, 506, 501, 5081,
    502, 5081, 503, 510, 503, 568, 5231, 513, 5241, 514, 5251, 5201, 5261, 5211, 527, 5221, 542,
    550, 543, 550, 544, 550, 545, 553, 546, 555, 558, 569, 559, 570, 562, 572, 562, 573, 564, 574,
    564, 576, 585, 578, 586, 580, 586, 582, 5901, 582, 5911, 584, 594, 6161, 6091, 6161, 6091, 6241,
    615, 6241, 615, 6241, 612, 595, 679, 649, 679, 649, 680, 678, 680, 678, 692, 692, 750, 814,
    8081, 752, 810, 754, 810, 759, 813, 760, 823, 822, 823, 822, 823, 822, 823, 822, 823, 822, 823,
    822, 894, 833, 845, 862, 890, 892, 1023, 938, 942, 943, 944, 986, 2049, 2049, 999, 999, 999,
};
// Laid out in the same column order as page 11. It has 244 entries: twelve full columns take 228,
// which leaves 16 for the last one, three short of its 19 rows.
constexpr int32_t Page12Wires[] = {
    3002, 284, 3002, 309, 3002, 310, 301, 311, 301, 3132, 3142, 3162, 3192, 3172, 3192, 3172, 3232,
    3182, 3232, 3182, 3242, 330, 3272, 330, 3282, 330, 3282, 330, 3312, 330, 3322, 330, 3382, 3332,
    339, 3342, 3402, 3352, 3412, 3362, 3422, 3372, 3472, 351, 348, 351, 349, 357, 349, 362, 350,
    3652, 3842, 379, 369, 3932, 302, 398, 302, 377, 378, 403, 4002, 403, 4002, 404, 401, 404, 402,
    405, 402, 405, 413, 409, 413, 409, 410, 411, 417, 411, 418, 4252, 4192, 4282, 4192, 4282, 4222,
    4302, 4232, 4302, 4242, 437, 4312, 437, 4312, 4392, 4322, 4402, 4322, 4412, 4532, 445, 4462,
    4472, 4522, 4482, 4562, 4482, 459, 4512, 460, 4512, 464, 468, 466, 469, 466, 471, 467, 473, 467,
    486, 478, 487, 500, 494, 500, 495, 501, 502, 507, 507, 510, 5082, 510, 5082, 510, 5092, 511,
    512, 516, 5242, 5202, 5252, 5212, 5262, 5222, 5232, 527, 554, 542, 555, 543, 560, 547, 561, 550,
    563, 544, 563, 575, 565, 579, 565, 581, 567, 583, 571, 583, 573, 584, 598, 585, 598, 5902, 5912,
    596, 597, 615, 6092, 615, 6092, 6162, 612, 6162, 612, 6242, 613, 6242, 663, 649, 665, 649, 665,
    681, 681, 662, 693, 682, 693, 682, 683, 683, 812, 751, 815, 753, 822, 755, 822, 810, 823, 832,
    823, 845, 823, 846, 823, 863, 823, 823, 878, 864, 891, 864, 893, 864, 895, 864, 864, 986, 1024,
    2049, 999, 999, 999, 999, 999, 999, 999, 999, 999, 999, 999,
};

// The grid points at the coordinate and wire lists and does not hold them. Both pages share the
// same coordinates, so moving a column or a row moves it on both.
constexpr TTerminalGrid Page11Grid = {11, 7, TerminalXs, TerminalYs, Page11Wires};
constexpr TTerminalGrid Page12Grid = {12, 7, TerminalXs, TerminalYs, Page12Wires};
// Each run takes its terminals from a grid, so its own list stays empty. The same array serves
// Chs8LoadTerminals and Chs8TerminalRuns, which keeps what is registered and what is reported in
// step.
constexpr TTerminalRun TerminalRuns[] = {{&Page11Grid, {}, nullptr}, {&Page12Grid, {}, nullptr}};

// --- Fault candidates -------------------------------------------------------------------------

constexpr TFaultRow Faults[] = {
    {22201, 0},   {22301, 0},   {22401, 0},   {22501, 0},   {22202, 0},   {22302, 0},
    {22402, 0},   {22502, 0},   {43701, 0},   {43801, 0},   {43901, 0},   {42001, 0},
    {43702, 0},   {43802, 0},   {43902, 0},   {42002, 0},   {20301, 0},   {20302, 0},
    {20401, 0},   {20402, 0},   {406178, 0},  {406278, 0},
    {1851, 2},    {1852, 2},    {221111, 2},  {221211, 2},  {2181, 2},    {2182, 2},
    {550, 2},     {510, 2},     {562, 2},     {563, 2},     {569, 2},     {570, 2},
    {573, 2},     {574, 2},     {575, 2},     {576, 2},
    {456112, 0},  {456156, 0},  {808112, 0},  {808212, 0},  {81101, 0},   {81102, 0},
    {2111, 0},    {2112, 0},    {3811, 0},    {38021, 0},   {3741, 0},    {3742, 0},
    {38101, 0},   {38102, 0},   {37301, 0},   {3732, 0},    {3812, 0},    {38022, 0},
    {3721, 0},    {3722, 0},    {320112, 0},  {320212, 0},  {5601910, 0}, {368115, 0},
    {368117, 0},  {368119, 0},  {368129, 0},  {375156, 0},  {375178, 0},  {375256, 0},
    {375278, 0},  {2521112, 0}, {2522112, 0}, {2521212, 0}, {2522212, 0}, {790156, 0},
    {790256, 0},  {4521, 0},    {4522, 0},    {15161, 0},   {15162, 0},   {371112, 0},
    {371212, 0},  {366234, 0},  {366134, 0},  {366112, 0},  {366212, 0},  {37501, 0},
    {37502, 0},
    {822, 2},     {864, 2},
    {5601910, 0}, {396134, 0},  {31137, 0},   {39801, 0},   {397134, 0},  {31237, 0},
    {39802, 0},   {1511112, 0}, {1511212, 0}, {1511115, 0}, {1511215, 0}, {27101, 0},
    {27102, 0},   {3403112, 0}, {3403123, 0}, {313112, 0},  {313212, 0},  {1313112, 0},
    {1313212, 0}, {326112, 0},  {326212, 0},  {328112, 0},  {328212, 0},  {329134, 0},
    {329156, 0},  {329234, 0},  {329256, 0},
    {364112, 1},  {364212, 1},
    {3001, 2},    {3002, 2},    {301, 2},     {302, 2},
    {34901, 0},   {34902, 0},   {368111, 0},  {368112, 0},  {368134, 0},
    {4001, 2},    {405, 2},     {4311, 2},    {4321, 2},    {4312, 2},    {4322, 2},
    {81901, 0},   {819112, 2},  {9061, 3},    {9062, 3},
};

// --- Air system -------------------------------------------------------------------------------

// Starts: closed {0, 0}, open {1, 0}; open with chance 19/20 Random(20) {20, 1}, 9/10 Random(10)
// {10, 1}, 1/20 minus Random(20) {20, -1}, 1/10 minus Random(10) {10, -1}.
#define COCKS(a, b, start, draw, kind, x, y, scale) \
  {a, start, draw, kind, 3, x, y, scale}, {b, start, draw, kind, 4, x, y, scale}
// The second and third fields are the start and the draw described above, and COCKS puts one cock
// on page 3 and its twin on page 4. For {20, 1}, Random(20) = 0 leaves the cock closed and 1 to 19
// open it. For {20, -1} it is the reverse, and only a draw of 0 opens it. Twins on other pages,
// such as 9981 and 9982 on 5 and 6, are written out because the macro fixes the pages.
constexpr TCockRow Cocks[] = {
    {9854, 0, 0, 0, 1, 1016, 707, 0.15f},
    {9851, 10, -1, 0, 1, 7, 326, 0.15f},
    {9921, 20, 1, 1, 2, 812, 86, 0.25f},
    {9922, 1, 0, 0, 2, 561, 304, 0.5f},
    {9841, 0, 0, 1, 2, 780, 295, 0.5f},
    {9881, 1, 0, 0, 2, 646, 360, 0.5f},
    COCKS(9901, 9902, 20, 1, 0, 466, 657, 0.33f),
    COCKS(10021, 10022, 0, 0, 0, 324, 689, 0.33f),
    COCKS(9991, 9992, 20, 1, 1, 108, 720, 0.33f),
    COCKS(9962, 9963, 20, 1, 1, 143, 425, 0.25f),
    COCKS(9971, 9972, 20, 1, 1, 186, 440, 0.25f),
    COCKS(9931, 9932, 20, 1, 0, 235, 492, 0.33f),
    COCKS(9951, 9952, 20, 1, 0, 414, 487, 0.33f),
    COCKS(9961, 9964, 20, 1, 1, 502, 494, 0.33f),
    COCKS(10191, 10192, 20, 1, 1, 368, 371, 0.15f),
    COCKS(10221, 10222, 20, 1, 1, 58, 723, 0.33f),
    COCKS(10141, 10142, 20, 1, 1, 232, 251, 0.15f),
    COCKS(10131, 10132, 1, 0, 1, 354, 262, 0.15f),
    COCKS(10231, 10232, 20, 1, 1, 357, 157, 0.33f),
    COCKS(9911, 9912, 20, 1, 1, 37, 355, 0.33f),
    {1005, 20, 1, 0, 3, 164, 290, 0.15f},
    {9891, 1, 0, 1, 2, 890, 358, 0.5f},
    {10091, 1, 0, 1, 2, 988, 306, 0.25f},
    {9981, 10, 1, 1, 5, 1011, 693, 0.2f},
    {9982, 10, 1, 1, 6, 1011, 693, 0.2f},
    {10038, 20, -1, 1, 15, 586, 181, 0.2f},
    {100319, 20, -1, 1, 16, 586, 181, 0.2f},
    {9993, 20, -1, 1, 15, 980, 148, 0.2f},
    {9994, 20, -1, 1, 16, 980, 148, 0.2f},
    {10041, 20, 1, 1, 15, 99, 134, 0.25f},
    {10042, 20, 1, 1, 16, 99, 134, 0.25f},
    {10036, 20, -1, 1, 1, 611, 260, 0.15f},
    {100317, 20, -1, 1, 1, 413, 640, 0.15f},
    COCKS(10032, 100314, 20, -1, 1, 323, 173, 0.25f),
    COCKS(10033, 100313, 20, -1, 1, 248, 51, 0.25f),
    COCKS(100310, 100321, 20, -1, 1, 152, 167, 0.25f),
    COCKS(10039, 100320, 20, -1, 1, 442, 162, 0.25f),
    COCKS(10103, 10104, 0, 0, 0, 480, 748, 0.2f),
};
#undef COCKS

// The third field is the pressure at the start, which Chs8LoadPneumatics sets to zero when the
// game runs without air. Where a row goes on with an element and a pressure, the volume also works
// that element, as 3771 does 377112 at 3.5.
constexpr TVolumeRow Volumes[] = {
    {3991, 5, 0},         {3992, 5, 0},         {9091, 20, 5.0f},
    {3771, 5, 0, 377112, 3.5f},                 {3772, 5, 0, 377212, 3.5f},
    {902, 1000, 9.0f},    {950, 40, 4.0f, 360112, 0.0f, 0.6f},
    {90412, 240, 9.0f},   {90434, 240, 9.0f},   {9381, 30, 0},        {9382, 30, 0},
    {9082, 5, 0},         {9084, 5, 0},         {9501, 5, 0},         {9502, 5, 0},
    {9503, 5, 0},         {9504, 5, 0},         {91212, 20, 4.0f},    {91234, 20, 4.0f},
    {91256, 20, 4.0f},    {91278, 20, 4.0f},    {8081, 5, 0},         {8082, 5, 0},
    {9161, 50, 9.0f},     {9164, 50, 9.0f},
    {9061, 120, 9.0f, 60031, 7.0f},             {9062, 120, 9.0f, 60032, 7.0f},
    {9031, 50, 5.0f},     {9032, 50, 5.0f},
    {60001, 3, 0, 60001, 2.0f},                 {60002, 3, 0, 60002, 2.0f},
    {3641, 5, 0, 364112, 0.6f},                 {3642, 5, 0, 364212, 0.6f},
};

// A valve whose volume works a pressure switch at 2.0, without a picture.
#define SWITCHING(id, source, element) {id, source, 0, 0, 0, 0, 0, 1.0f, element, 2.0f}
// After its own number a valve names the volume that feeds it and then the cock in between, or 0
// where there is none: 39801 is fed from 9161 through cock 10141. Those numbers must exist in
// Volumes and Cocks. A valve's number also names its own volume, which is how a gauge can read
// 35801 and a section can be given 39801.
constexpr TValveRow Valves[] = {
    {-3481, 9381, 0, 3, 427, 297, 0, 0.72f},       {-3482, 9382, 0, 4, 427, 297, 0, 0.72f},
    {39801, 9161, 10141, 3, 202, 196, 0, 0.7f},    {39802, 9164, 10142, 4, 202, 196, 0, 0.7f},
    {31211, 9031, 0, 23, 48, 523, 0, 0.75f},       {31221, 9031, 0, 23, 48, 463, 0, 0.75f},
    {131221, 9031, 0, 24, 48, 463, 0, 0.75f},      {131211, 9031, 0, 24, 48, 523, 0, 0.75f},
    {31212, 9032, 0, 26, 48, 523, 0, 0.75f},       {31222, 9032, 0, 26, 48, 463, 0, 0.75f},
    {131222, 9032, 0, 25, 48, 463, 0, 0.75f},      {131212, 9032, 0, 25, 48, 523, 0, 0.75f},
    {71211, 9031, 0, 19, 255, 150, 0, 0.75f},      {71221, 9031, 0, 19, 255, 90, 0, 0.75f},
    {171211, 9031, 0, 20, 255, 150, 0, 0.75f},     {171221, 9031, 0, 20, 255, 90, 0, 0.75f},
    {71212, 9032, 0, 21, 255, 150, 0, 0.75f},      {71222, 9032, 0, 21, 255, 90, 0, 0.75f},
    {171212, 9032, 0, 22, 255, 150, 0, 0.75f},     {171222, 9032, 0, 22, 255, 90, 0, 0.75f},
    SWITCHING(2821, 9031, 28011),  SWITCHING(2921, 9031, 29011),
    SWITCHING(12821, 9031, 29021), SWITCHING(12921, 9031, 28021),
    SWITCHING(12922, 9032, 28022), SWITCHING(12822, 9032, 29022),
    SWITCHING(2922, 9032, 29012),  SWITCHING(2822, 9032, 28012),
    {15801, 9031, 10041, 15, 191, 350, 45, 0.65f}, {15901, 9031, 10041, 15, 131, 350, -45, 0.65f},
    {15802, 9032, 10042, 16, 191, 350, 45, 0.65f}, {15902, 9032, 10042, 16, 131, 350, -45, 0.65f},
    {54101, 902, 9981, 5, 960, 587, 0, 1.0f},      {54301, 902, 9981, 5, 993, 587, 0, 1.0f},
    {36501, 0, 0, 3, 579, 325, 0, 0.75f},          {36502, 0, 0, 4, 579, 325, 0, 0.75f},
    {35801, 9381, 10191, 3, 321, 296, 0, 0.75f},   {35802, 9382, 10192, 4, 321, 296, 0, 0.75f},
    SWITCHING(37201, 9031, 37112), SWITCHING(37202, 9032, 37212),
    {46001, 902, 0, 0, 0, 0, 0, 1.0f},
    {36101, 9031, 10103, 3, 494, 688, 0, 1.0f},    {36102, 9032, 10104, 4, 494, 688, 0, 1.0f},
};
#undef SWITCHING

// --- Running gear, hand brakes, machines ------------------------------------------------------

constexpr TBogieRow Bogies[] = {
    {93, 304, 2, 1, 800, 100, 1901}, {605, 304, 2, 1, 800, 100, 1911},
    {104, 684, 2, 2, 800, 100, 1912}, {617, 684, 2, 2, 800, 100, 1902},
};
// One picture serves all four bogies; the rows give only where each stands.
constexpr const char* BogiePicture = CHS8 "bogie1.bmp";

constexpr TWheelsetKind WheelsetKind = {MotorType207, CHS8 "koleso.bmp", 0.65};
// Rows are numbered from 1, and the gauges pick motors by that number: wheelset 5 is the row with
// motor 542. The last field is the bogie, and the volume before it is shared by the two wheelsets
// of that bogie, for example 91212 for the first two rows. Reordering rows would therefore make
// the cab ammeters read other motors.
constexpr TWheelsetRow Wheelsets[] = {
    {155, 348, 2050, 511, 25111, 91212, 1}, {344, 348, 2000, 521, 26111, 91212, 1},
    {668, 348, 1950, 531, 26121, 91234, 2}, {857, 348, 1900, 541, 25121, 91234, 2},
    {166, 727, 1900, 542, 25122, 91256, 3}, {355, 727, 1950, 532, 26122, 91256, 3},
    {679, 727, 2000, 522, 26112, 91278, 4}, {868, 727, 2050, 512, 25112, 91278, 4},
};

// Each applied with chance 1 in 3.
constexpr THandBrakeRow HandBrakes[] = {
    {1, 92, 238, 3, CHS8 "handbrake1_0.bmp", CHS8 "handbrake1_1.bmp"},
    {8, 905, 617, 3, CHS8 "handbrake2_0.bmp", CHS8 "handbrake2_1.bmp"},
};

// After the number come the left, top, right and bottom edges, so 511 covers 145 to 195 across and
// 306 to 356 down. The eight motors carry the same numbers, in the same order, as the wheelset
// rows, and the two motors of a bogie share their last number. The first two rows, 8211 and 8061,
// are the numbers given to the sections as chargers.
constexpr TMachineRow Machines[] = {
    {8211, 123, 186, 153, 253, 0, 0, 0},       {8061, 871, 566, 900, 630, 0, 0, 0},
    {511, 145, 306, 195, 356, 2, 2, 22301},    {521, 305, 306, 355, 356, 2, 2, 22301},
    {531, 660, 306, 710, 356, 2, 2, 22401},    {541, 815, 306, 865, 356, 2, 2, 22401},
    {542, 155, 685, 205, 725, 2, 2, 22402},    {532, 315, 685, 365, 725, 2, 2, 22402},
    {522, 670, 685, 720, 725, 2, 2, 22302},    {512, 830, 685, 880, 725, 2, 2, 22302},
};

// Left, top, right and bottom on the page, here 84 by 55 pixels. This area and the next one must
// not overlap, or one click would fall into both; they are 31 pixels apart across.
constexpr TPageArea ReturnToCab = {36, 141, 120, 196};
constexpr TPageArea StepOut = {151, 162, 183, 276};

// --- Pages, machines, doors -------------------------------------------------------------------

constexpr TPageRow Pages[] = {
    {0, 0, 0, 0, CHS8 "chs8_sections.bmp", ""},
    {22, 197, 91, 273, CHS8 "cabdown.bmp", ""},
    {794, 152, 913, 278, CHS8 "pnevmo1.bmp", "пневмопанель 1"},
    {111, 532, 230, 658, CHS8 "pnevmo2.bmp", "пневмопанель 2"},
    {127, 155, 148, 278, CHS8 "zadcab1.bmp", "стенка за кабиной"},
    {875, 535, 896, 658, CHS8 "zadcab2.bmp", "стенка за кабиной"},
    {758, 152, 789, 178, CHS8 "azv_850blok1.bmp", "АЗВ и блок 850"},
    {234, 533, 265, 584, CHS8 "azv_850blok2.bmp", "АЗВ и блок 850"},
    {185, 155, 217, 268, CHS8 "unipuls1.bmp", "Унипульс"},
    {806, 535, 838, 646, CHS8 "unipuls2.bmp", "Унипульс"},
    {1006, 215, 1017, 278, CHS8 "klem_sborka1.bmp", "Клеммная сборка №1"},
    {6, 595, 17, 658, CHS8 "klem_sborka2.bmp", "Клеммная сборка №2"},
    {758, 209, 797, 278, CHS8 "relays1.bmp", "Шкаф реле"},
    {230, 588, 265, 658, CHS8 "relays2.bmp", "Шкаф реле"},
    {411, 113, 600, 278, CHS8 "vvk.bmp", "Высоковольтная"},
    {425, 492, 613, 658, CHS8 "vvk.bmp", "Высоковольтная"},
    {988, 159, 1017, 188, CHS8 "pum_skoda.bmp", "ПУМ Skoda"},
    {6, 539, 35, 568, CHS8 "pum_skoda.bmp", "ПУМ Skoda"},
    {265, 152, 326, 278, CHS8 "pr1.bmp", "Шкаф PR1"},
    {626, 158, 728, 272, CHS8 "pr2.bmp", "Шкаф PR2"},
    {679, 538, 771, 653, CHS8 "pr1.bmp", "Шкаф PR1"},
    {313, 538, 402, 653, CHS8 "pr2.bmp", "Шкаф PR2"},
    {218, 155, 260, 223, CHS8 "reversora.bmp", "Реверсора и ОП"},
    {729, 153, 757, 277, CHS8 "reversora.bmp", "Реверсора и ОП"},
    {772, 533, 802, 658, CHS8 "reversora.bmp", "Реверсора и ОП"},
    {266, 532, 310, 657, CHS8 "reversora.bmp", "Реверсора и ОП"},
};

// The first compressor takes its pictures from the chs4kvr folder, so that folder is needed here
// too. The names carry no extension.
constexpr TAuxMachineRow AuxMachines[] = {
    {22501, 820, 215, 1, "data\\chs4kvr\\compressor", 0.55f},
    {22502, 136, 595, 1, "", 0.55f},
    {81201, 915, 246, 1, CHS8 "vspom", 1.0f},
};

// Doors 3 to 16 start open with chance 1/20 (Random(20), which the registry makes 0 or 1).
constexpr TDoorRow Doors[] = {
    {false, 5, 620, 587, 940, 704, 0, 0, CHS8 "door_stab.bmp"},
    {false, 6, 620, 587, 940, 704, 0, 0, ""},
    {true, 15, 0, 0, 1024, 768, 3741, 1, CHS8 "door4.bmp", 0xFF0000},
    {true, 16, 0, 0, 1024, 768, 3742, 1, CHS8 "door4.bmp", 0xFF0000},
    {true, 19, 0, 0, 360, 768, 3811, 0, CHS8 "door_pr.tga"},
    {true, 19, 361, 0, 720, 768, 5211, 1, ""},
    {true, 20, 0, 0, 360, 768, 3812, 0, ""},
    {true, 20, 361, 0, 720, 768, 5251, 1, ""},
    {true, 21, 0, 0, 360, 768, 38021, 0, ""},
    {true, 21, 361, 0, 720, 768, 5212, 1, ""},
    {true, 22, 0, 0, 360, 768, 38022, 0, ""},
    {true, 22, 361, 0, 720, 768, 5252, 1, ""},
    {true, 23, 0, 0, 532, 768, 5201, 0, ""},
    {true, 24, 0, 0, 532, 768, 5241, 0, ""},
    {true, 25, 0, 0, 532, 768, 5202, 0, ""},
    {true, 26, 0, 0, 532, 768, 5242, 0, ""},
};

// --- Cab controls -----------------------------------------------------------------------------

// Starts drawn again right after the control stands: Random(n) = 0 gives the first value.
constexpr TRedraw SometimesRandom2 = {10, RedrawRandom2, 0};  // 0; with chance 1/10 Random(2)
// The second draw may repeat the usual value, so the real odds are half of the first chance. Here
// the control ends at 0 once in ten starts, 1/5 * 1/2, and SometimesRandom2 ends at 1 once in
// twenty, 1/10 * 1/2.
constexpr TRedraw FifthRandom2 = {5, RedrawRandom2, 1};       // 1; with chance 1/5 Random(2)
// Here the second field is a fixed value, so the full chance counts: Random(10) = 0 gives 0, and 1
// to 9 give 1. The last field equals the row's own Start wherever this is used, so an unlucky draw
// is the only thing that changes the control.
constexpr TRedraw TenthOff = {10, 0, 1};                      // 1; 0 with chance 1/10
constexpr TRedraw TwentiethOff = {20, 0, 1};                  // 1; 0 with chance 1/20
constexpr TRedraw TenthOn = {10, 1, 0};                       // 0; 1 with chance 1/10

// Maps from a control's position to the picture position of the control it copies, with -1 for no
// picture. Control 6131 copies 3471 with Same2, so its position 0 shows pak7.bmp, position 1 shows
// pak0.bmp, and 3471's third picture is left out.
constexpr int8_t Same3[3] = {0, 1, 2}, Same2[3] = {0, 1, -1};

// A control of the 3D cab: no page, no picture.
constexpr TControlRow InCab(int32_t Id, int8_t Start, uint16_t Key, int8_t Max) {
  // Fields not named here keep the defaults of TControlRow, so a cab control gets no page, picture
  // or redraw by accident. Max is the highest position in the ordinary case: 4561 runs from 0 to
  // 3.
  return {.Id = Id, .Start = Start, .Key = Key, .Max = Max};
}
// A control on a page with the pictures of an earlier control.
constexpr TControlRow Like(int32_t Id, int32_t From, const int8_t (&Map)[3], uint8_t Page, int16_t X,
                           int16_t Y, float Scale, TRedraw Redraw = {}, int32_t ColourKey = 0xFF0000) {
  // Max is 0 here, which suits the push buttons; a switch must be wrapped in WithMax. The map is
  // copied entry by entry because an array member cannot be initialised from another array.
  // CopyFrom is looked up by number, so the source row has to stand higher in Controls.
  return {.Id = Id, .Max = 0, .Page = Page, .X = X, .Y = Y, .Scale = Scale, .ColourKey = ColourKey,
          .CopyFrom = From, .CopyMap = {Map[0], Map[1], Map[2]}, .Redraw = Redraw};
}
// The row comes in by value and is returned changed, so calls can be nested around Like while the
// table is still built at compile time.
constexpr TControlRow WithMax(TControlRow R, int8_t Max, int8_t Start = 0) {
  R.Max = Max;
  // Start is written even when the caller leaves it out, and then becomes 0. A switch that should
  // begin at 1, such as 22012 or 2012, has to pass it as the third argument.
  R.Start = Start;
  return R;
}

// Controls 8501 and 8502 (the block 850 reset) take 2711's push-button pictures, so that their
// pages can show and click them.
constexpr TControlRow Controls[] = {
    {.Id = 8071, .Max = 2, .Page = 5, .X = 670, .Y = 112, .Scale = 0.5f,
     .Pictures = {CHS8 "pak0.bmp", CHS8 "pak1.bmp", CHS8 "pak7.bmp"}},
    WithMax(Like(8072, 8071, Same3, 6, 670, 112, 0.5f), 2),
    WithMax(Like(3301, 8071, Same3, 13, 352, 493, 0.75f, SometimesRandom2), 2),
    WithMax(Like(3302, 8071, Same3, 14, 348, 480, 0.75f, SometimesRandom2), 2),
    InCab(4561, 0, 'G', 3),
    InCab(3961, 0, 'I', 1),
    InCab(3971, 0, 'O', 1),
    InCab(3681, 0, 'P', 1),
    InCab(3691, 0, 'K', 0),
    InCab(6081, 0, 'H', 2),
    InCab(34031, 1, 0, 2),
    InCab(340211, 0, 0, 0),
    InCab(4181, 0, 'R', 2),
    InCab(4191, 0, 'C', 2),
    {.Id = 1505, .Key = 'N', .Max = 1, .Page = 2, .X = 0, .Y = 0, .Scale = 1.0f},
    {.Id = 3471, .Start = 1, .Key = 'Y', .Max = 2, .Page = 2, .X = 459, .Y = 75, .Scale = 0.6f,
     .Pictures = {CHS8 "pak7.bmp", CHS8 "pak0.bmp", CHS8 "pak1.bmp"}, .Redraw = FifthRandom2},
    WithMax(Like(6131, 3471, Same2, 5, 9, 263, 0.3f), 1),
    InCab(8192, 0, 'V', 1),
    {.Id = 2711, .Max = 0, .Page = 5, .X = 761, .Y = 542, .Scale = 1.0f,
     .Pictures = {CHS8 "knopka1.bmp", CHS8 "knopka2.bmp"}},
    Like(2712, 2711, Same2, 6, 761, 542, 1.0f),
    Like(8601, 2711, Same2, 7, 119, 90, 0.6f),
    Like(8602, 2711, Same2, 8, 119, 90, 0.6f),
    Like(2691, 2711, Same2, 7, 371, 82, 0.6f),
    Like(2692, 2711, Same2, 8, 371, 82, 0.6f),
    Like(26901, 2711, Same2, 7, 429, 168, 1.0f),
    Like(26902, 2711, Same2, 8, 429, 168, 1.0f),
    InCab(5361, 0, 'B', 0),
    InCab(5401, 0, ' ', 0),
    InCab(3241, 0, 0, 2),
    // Random(10) as the start, which the registry cuts to 2.
    {.Id = 2211, .Rule = srRandom, .Draw = 10, .Max = 2, .Page = 1, .X = 346, .Y = 234, .Scale = 1.0f,
     .Pictures = {CHS8 "avar_sw0.bmp", CHS8 "avar_sw1.bmp", CHS8 "avar_sw2.bmp"}},
    {.Id = 2212, .Rule = srRandom, .Draw = 10, .Max = 2, .Page = 1, .X = 633, .Y = 614, .Scale = 1.0f,
     .CopyFrom = 2211, .CopyMap = {0, 1, 2}},
    {.Id = 8191, .Max = 2, .Page = 5, .X = 540, .Y = 268, .Scale = 0.5f,
     .Pictures = {CHS8 "pak0.bmp", CHS8 "pak1.bmp", CHS8 "pak2.bmp"}},
    {.Id = 8193, .Rule = srRandom, .Draw = 2, .Max = 1, .Page = 5, .X = 497, .Y = 516, .Scale = 0.35f,
     .Pictures = {"data\\loc\\tumb1b.bmp", "data\\loc\\tumb0b.bmp"}},
    {.Id = 1503, .Start = 1, .Max = 1, .Page = 5, .X = 303, .Y = 618, .Scale = 0.5f,
     .Pictures = {CHS8 "rog1.bmp", CHS8 "rog2.bmp"}, .Redraw = TenthOff},
    InCab(8321, 0, 191, 0),
    InCab(3191, 0, 8, 0),
    Like(8501, 2711, Same2, 7, 266, 301, 1.0f),
    Like(8502, 2711, Same2, 8, 266, 301, 1.0f),
    InCab(4141, 1, '5', 4),
    InCab(4151, 1, 'F', 4),
    {.Id = 22011, .Start = 1, .Max = 1, .Page = 9, .X = 248, .Y = 725, .Scale = 0.5f,
     .Pictures = {"data\\loc\\tumb0a.bmp", "data\\loc\\tumb1a.bmp"}, .ColourKey = -1, .Redraw = TenthOff},
    WithMax(Like(22012, 22011, Same2, 10, 248, 725, 0.5f, TenthOff, -1), 1, 1),
    InCab(3311, 0, 'T', -3),
    {.Id = 2011, .Start = 1, .Max = 1, .Page = 15, .X = 853, .Y = 452, .Scale = 1.0f,
     .Pictures = {CHS8 "221_0.bmp", CHS8 "221_1.bmp"}, .ColourKey = -1, .Redraw = TwentiethOff},
    WithMax(Like(2012, 2011, Same2, 16, 853, 452, 1.0f, TwentiethOff, -1), 1, 1),
    // Positions 2 to 7 alternate the two pictures.
    {.Id = 5601, .Max = 7, .Page = 17, .X = 13, .Y = 360, .Scale = 1.0f,
     .Pictures = {CHS8 "p560_0.bmp", CHS8 "p560_1.bmp"}, .ColourKey = -1, .Redraw = TenthOn,
     .CyclePictures = true},
    {.Id = 5602, .Max = 7, .Page = 18, .X = 13, .Y = 360, .Scale = 1.0f, .ColourKey = -1,
     .CopyFrom = 5601, .CopyMap = {0, 1, -1}, .Redraw = TenthOn, .CyclePictures = true},
    InCab(4571, 0, 'X', 0),
    InCab(3441, 0, 0, 1),
    InCab(3461, 0, 0, 1),
};

// --- Indicators -------------------------------------------------------------------------------

// Pictures by display state -2..2.
constexpr TIndicatorGroup IndicatorGroups[] = {
    {0, 0, 0, {nullptr, nullptr, CHS8 "blinker.bmp", nullptr, nullptr}, 0xFF0000, irCopyPrevious, true, false},
    {0, 0, 0, {nullptr, CHS8 "blinker.bmp", nullptr, nullptr, nullptr}, 0xFF0000, irCopyPrevious, true, false},
    {0, 1, 1, {nullptr, CHS8 "fuse-1.bmp", CHS8 "fuse0.bmp", nullptr, CHS8 "fuse2.bmp"}, -1, irCopyPrevious,
     true, false},
    {1, 1, 0, {nullptr, CHS8 "rn-1.bmp", CHS8 "rn0.bmp", CHS8 "rn1.bmp", CHS8 "rn2.bmp"}, -1, irCopyPrevious,
     true, false},
    {1, 0, 0, {nullptr, CHS8 "v40e-1.bmp", CHS8 "v40e0.bmp", CHS8 "v40e1.bmp", nullptr}, 0xFF0000,
     irCopyPrevious, true, false},
    {0, 1, 0, {nullptr, CHS8 "rp700pcl-1.bmp", CHS8 "rp700pcl0.bmp", nullptr, CHS8 "rp700pcl2.bmp"}, -1,
     irCopyPrevious, true, false},
    // The motor-group indicators each start forced open with chance 1/20, the generator reseeded
    // from the clock before the first.
    {0, 1, 0, {nullptr, CHS8 "h-t_l_-1.bmp", CHS8 "h-t_l_0.bmp", nullptr, CHS8 "h-t_l_2.bmp"}, -1,
     irCopyPrevious, true, false, true},
    {0, 1, 0, {nullptr, CHS8 "h-t_r_-1.bmp", CHS8 "h-t_r_0.bmp", nullptr, CHS8 "h-t_r_2.bmp"}, -1,
     irCopyPrevious, true, false},
    // These two groups show the picture named 0 while closed and the one named -1 while open.
    {0, 0, 0, {nullptr, CHS8 "h-t_dl_0.bmp", CHS8 "h-t_dl_-1.bmp", nullptr, nullptr}, -1, irCopyPrevious,
     true, false},
    {0, 0, 0, {nullptr, CHS8 "h-t_dr_0.bmp", CHS8 "h-t_dr_-1.bmp", nullptr, nullptr}, -1, irCopyPrevious,
     true, false},
    {0, 0, 0, {nullptr, CHS8 "revers_r.bmp", CHS8 "revers_l.bmp", nullptr, nullptr}, -1, irCopyPrevious,
     true, false},
};

// The final 2 is the indicator group, counted from 1: the second group shows blinker.bmp at
// display state -1, while the first shows it at 0. Pages 7 and 8 are again the two sections'
// copies of the same panel.
#define PAIR(a, b, x, y) {a, 7, x, y, 1.0f, 2}, {b, 8, x, y, 1.0f, 2}
// F is not a parameter. It is replaced where FOUR is used, with the value F has at that point in
// the table, so the lines defining and undefining it around the rows must stay with them. It is 20
// for groups 7 and 8, which gives their 1 in 20 chance of starting forced open, and 0 for groups 9
// and 10.
#define FOUR(a, b, c, d, x, y, g)                                                      \
  {a, 19, x, y, 1.0f, g, F, 1}, {b, 20, x, y, 1.0f, g, F, 1}, {c, 21, x, y, 1.0f, g, F, 1}, \
      {d, 22, x, y, 1.0f, g, F, 1}
// A number may stand in more than one row: 71021 is drawn in group 9 at 288, 157 and in group 10
// at 467, 206, so one element moves two pictures on page 19. Group numbers run from 1 to 11 and
// follow the order of IndicatorGroups, so a new group belongs at the end.
constexpr TIndicatorRow Indicators[] = {
    {2616112, 7, 194, 365, 1.0f, 1}, {2616212, 8, 194, 365, 1.0f, 1},
    PAIR(8512112, 8512212, 192, 200), PAIR(2521134, 2521234, 189, 310),
    PAIR(2621134, 2621234, 155, 310), PAIR(2622134, 2622234, 46, 310),
    PAIR(2522134, 2522234, 81, 310),  PAIR(2822134, 2822234, 120, 365),
    PAIR(3022134, 3022234, 157, 365), PAIR(1452112, 1452212, 47, 257),
    PAIR(1462112, 1462212, 85, 257),  PAIR(8002112, 8002212, 95, 200),
    PAIR(7012112, 7012212, 50, 200),  PAIR(2721134, 2721234, 119, 310),
    {27101, 5, 652, 606, 0.65f, 3}, {27102, 6, 652, 606, 0.65f, 3},
    {357112, 13, 8, 48, 0.5f, 4},    {357212, 14, 14, 43, 0.5f, 4},
    {375156, 13, 210, 48, 0.5f, 4},  {375178, 13, 210, 48, 0.5f, 4},
    {375256, 14, 310, 44, 0.5f, 4},  {375278, 14, 310, 44, 0.5f, 4},
    {380112, 13, 413, 43, 0.5f, 4},  {380212, 14, 604, 46, 0.5f, 4},
    {885134, 13, 620, 43, 0.5f, 4},
    {329134, 13, 352, 655, 0.5f, 4}, {329156, 13, 352, 655, 0.5f, 4},
    {329234, 14, 345, 631, 0.5f, 4}, {329256, 14, 345, 631, 0.5f, 4},
    {406112, 13, 92, 584, 0.5f, 5},  {406156, 13, 92, 584, 0.5f, 5}, {406178, 13, 92, 584, 0.5f, 5},
    {406212, 14, 88, 564, 0.5f, 5},  {406256, 14, 88, 564, 0.5f, 5}, {406278, 14, 88, 564, 0.5f, 5},
    {309112, 13, 101, 215, 1.0f, 6}, {309134, 13, 137, 215, 1.0f, 6},
    {309212, 14, 102, 206, 1.0f, 6}, {309234, 14, 138, 206, 1.0f, 6},
    {345112, 13, 531, 213, 1.0f, 6}, {345134, 13, 531, 213, 1.0f, 6},
#define F 20
    FOUR(71011, 171011, 71012, 171012, 281, 15, 7),
    FOUR(71071, 171071, 71072, 171072, 474, 21, 8),
#undef F
#define F 0
    FOUR(71021, 171021, 71022, 171022, 288, 157, 9),
    FOUR(71021, 171021, 71022, 171022, 467, 206, 10),
#undef F
    {313112, 23, 24, 429, 1.0f, 11}, {313212, 24, 24, 429, 1.0f, 11},
    {1313112, 25, 24, 429, 1.0f, 11}, {1313212, 26, 24, 429, 1.0f, 11},
};
#undef PAIR
#undef FOUR

// The tables already spell out each picture's path from data\, so the registries are given a
// default folder with nothing set in it.
TPictureFolder Folder() { return {}; }

}  // namespace

// Joins the two parts of a row into a path. A p157 row gives data\chs8\p157_10.bmp directly, while
// the other filled rows have their folder worked out by CabDataFolder at the time of the call.
std::string Chs8CabFilePath(const TChs8CabFile& F) {
  // A row with an empty folder is a gap in the list and yields an empty path, without asking
  // CabDataFolder for anything.
  if (F.Word[0] == '\0') return {};
  return (F.CabFolder ? CabDataFolder(F.Word) : std::string(F.Word)) + F.File;
}

// This and the next three functions return views of the constant tables, not copies. The tables
// live as long as the program, so a caller may keep the span.
std::span<const TChs8CabFile> Chs8CabModelFiles() { return CabModelFiles; }
std::span<const TChs8CabFile> Chs8CabTextureFiles() { return CabTextureFiles; }
std::span<const TSoundRow> Chs8SoundRows() { return SoundRows; }
std::span<const TTerminalRun> Chs8TerminalRuns() { return TerminalRuns; }

void Chs8LoadCabModels() {
  // Gap rows are passed on as well, with an empty path, so that each later model keeps its place
  // in the list. Skipping them here would shift the numbers by which models are drawn.
  for (const TChs8CabFile& f : CabModelFiles) LoadCheckedCabModel(Chs8CabFilePath(f));
  for (const TChs8CabFile& f : CabTextureFiles) LoadCheckedCabTexture(Chs8CabFilePath(f), -1);
  // On a wide screen 5 cm left of the eye point: the speed recorder's face whole, the spare meters
  // at the board's left end past the edge.
  View.DefaultEyeX = -0.025;
  View.DefaultEyeXWide = 0.05;
  View.DefaultEyeZ = 0.0;
  View.DefaultViewYaw = -280;
}

// The order matters because random starts are drawn while rows are registered: a reseed moved
// before the first table or after the second would change which breakers it affects.
void Chs8LoadBreakers() {
  RegisterBreakers(FirstBreakers);
  Randomize();
  RegisterBreakers(Breakers);
}

void Chs8LoadTerminals() { RegisterTerminals(TerminalRuns); }

// Each row is a number and a kind from 0 to 3. Wires that also appear on the terminal pages, such
// as 3001, 405 and 822, carry kind 2. A number alone is not enough to tell: 4521 is a wire on page
// 11 but stands here with kind 0.
void Chs8RegisterFaults() { RegisterFaults(Faults); }

// Cocks and volumes come first because valves refer to both, and the gauges come last because they
// take addresses inside volumes that must already exist.
void Chs8LoadPneumatics() {
  Randomize();
  RegisterCocks(Cocks);
  RegisterVolumes(Volumes);
  // Runs after the volumes have received their starting pressures, since registering them later
  // would fill them again. Valves are not registered yet, so this loop does not reach their
  // volumes.
  if (Cfg.NoAir == 1)
    for (TAirVolume& volume : Air.AirVolumes) volume.Pressure = 0.0f;
  RegisterValves(Valves);
  // Gauges 1 to 5 and 8 to 12 and 17 are the cab's needles, read by number; 6, 7 and 13 to 16
  // are dials on the pages.
  AddGauge(&VolumeById(902).Pressure, 2, 0, 0, 0, 0.5f, 15);
  // A gauge receives the address of the pressure and not its present value, so the needle can
  // follow later changes. The number of a gauge is its place in this run of calls: this is the
  // second, and a call added in the middle would renumber the cab needles after it.
  AddGauge(&VolumeById(3771).Pressure, 2, 0, 0, 0, 0.5f, 15);
  AddGauge(&VolumeById(9091).Pressure, 2, 0, 0, 0, 0.5f, 15);
  AddGauge(&VolumeById(91212).Pressure, 2, 0, 0, 0, 0.5f, 15);
  // 35801 is a valve and has no row in Volumes, so this lookup depends on RegisterValves having
  // run.
  AddGauge(&VolumeById(35801).Pressure, 2, 0, 0, 0, 0.5f, 15);
  AddGauge(&VolumeById(9061).Pressure, 2, 15, 974, 0, 0.4f, 15);
  AddGauge(&VolumeById(9062).Pressure, 2, 16, 974, 0, 0.4f, 15);
  // The electrical gauges pass 1 where the pressure gauges pass 2. Chs8Load registers bogies and
  // wheelsets only after this function, so that registration must fill these same entries in
  // place, or the needles would point at stale storage.
  AddGauge(&Gear.Bogies[1].MotorVoltage, 1, 0, 0, 0, 0.0f, 3);
  AddGauge(&Gear.Wheelsets[5].MotorCurrent, 1, 0, 0, 0, 0.0f, 3);
  AddGauge(&Gear.Wheelsets[4].MotorCurrent, 1, 0, 0, 0, 0.0f, 3);
  AddGauge(&Gear.Wheelsets[8].MotorCurrent, 1, 0, 0, 0, 0.0f, 3);
  AddGauge(&Gear.Wheelsets[1].MotorCurrent, 1, 0, 0, 0, 0.0f, 3);
  // The same main volume, 902, that feeds the first cab needle, shown once more on the panel page
  // of each section. The two dials below it differ by section: 9031 on page 3 and 9032 on page 4.
  AddGauge(&VolumeById(902).Pressure, 2, 3, 123, 485, 0.33f, 15);
  AddGauge(&VolumeById(902).Pressure, 2, 4, 123, 485, 0.33f, 15);
  AddGauge(&VolumeById(9031).Pressure, 2, 3, 123, 0, 0.33f, 15);
  AddGauge(&VolumeById(9032).Pressure, 2, 4, 123, 0, 0.33f, 15);
  AddGauge(&Chs8LineVoltmeter, 1, 0, 0, 0, 0.0f, 3);
}

void Chs8LoadSounds() {
  LoadSounds(SoundRows);
  // Done after loading, so that the marks are the last thing written to these two slots. Only the
  // state is set; no sound is started here.
  for (int32_t slot : PlayingAtStart) Sounds.SoundState[slot] = 1;
}

namespace {

// Sets up one of the two sections from what differs between them; the rest is written in the body
// and is equal for both.
void AddChs8Section(int32_t Feed, int32_t Battery, int32_t Charger, int32_t Pantograph, int32_t Volume,
                    int16_t X, int16_t Y, int32_t Body) {
  // Kept as a reference, so the assignments below change the section that was added and not a
  // copy.
  TSection& s = AddSection(2, Feed, Battery, Charger, 5'760'000, Pantograph, 0);
  // The model is read from the loaded list at this moment, so the cab models must be loaded before
  // any section is added. Each section has its own body model, while both use the same texture.
  s.BodyModel = Res.CabModels[Body];
  s.BodyTexture = Res.CabTextures[1];
  s.Pantograph1 = Pantograph;
  // The number of the valve that supplies this pantograph, 39801 or 39802, so its pressure depends
  // on that valve's source and cock.
  s.Pantograph1Volume = Volume;
  s.Pantograph1X = X;
  s.Pantograph1Y = Y;
  s.Pantograph1Scale = 1.6f;
  s.TapPosition = 0.25f;
  s.AirDistributor.AuxReservoir.Volume = 57.0f;
  s.AirDistributor.BrakeCylinder.Volume = 19.0f;
}

}  // namespace

// The order is part of the design. State is reset first so that nothing set later is lost,
// sections follow the cab models they read, and pages stand before the doors, controls and
// indicators that name them.
void Chs8Load() {
  ResetChs8State();
  Chs8LoadCabModels();
  Chs8BuildCircuit();
  Chs8LoadBreakers();
  Chs8LoadTerminals();
  Chs8RegisterFaults();
  Chs8LoadPneumatics();
  Chs8LoadSounds();
  // The first call makes section 1 and the second makes section 2, so the calls must not be
  // swapped.
  AddChs8Section(60001, 8021, 8211, 11, 39801, 315, 82, 1);
  AddChs8Section(60002, 8022, 8061, 12, 39802, 644, 463, 2);
  // Wire 999 is the ground, the one on the last terminals of pages 11 and 12.
  Circuit.GroundId = 999;
  // Fresh seed for the hand brakes, whose starts are drawn when they are registered below.
  Randomize();
  RegisterBogies(Bogies, BogiePicture);
  RegisterWheelsets(Wheelsets, WheelsetKind, Folder());
  RegisterHandBrakes(HandBrakes, Folder());
  CabControls.ReturnToCabArea = ReturnToCab;
  CabControls.StepOutArea = StepOut;
  // Gives the pages their numbers, 1 to 26 in row order. Breakers, terminals, cocks, gauges, doors
  // and controls all name pages by these numbers, so a row inserted in the middle would send every
  // later one to the wrong picture.
  RegisterWalkPages(Pages, Folder());
  RegisterAuxMachines(AuxMachines, Folder());
  RegisterDoors(Doors, Folder());
  // Left out on a weak computer. It comes after the walk pages, so their numbers are the same with
  // and without the schemes.
  if (Cfg.WeakComputer == 0) Chs8AddSchemePages();
  Randomize();
  // With raEachRow a control's redraw follows its own row directly, before the next row draws
  // anything. Adding or moving a random row therefore changes the draws of the rows after it.
  // Earlier rows must exist already when a later one copies their pictures.
  RegisterControls(Controls, Folder(), raEachRow);
  RegisterIndicators(Indicators, IndicatorGroups, Folder());
  Randomize();
  // Each section gets its own threshold from 1100 to 1599, since Random(500) gives 0 to 499; that
  // fits the 16-bit field. Sections are counted from 1, so entry 0 is not written here.
  for (int32_t s = 1; s <= 2; ++s) Chs8BrakeCurrentThreshold[static_cast<size_t>(s)] =
      static_cast<int16_t>(1100 + Random(500));
  RegisterMachines(Machines);
}

// Nothing to release: the tables above are constants, and what was loaded has been handed to the
// shared registries.
void Chs8Free() {}
