// The ChS8's netlist: what the build registers, circuit by circuit (ids in build order, indexes,
// loads, links, coils, controls, symbols), what the real solver makes of it for the cases the
// circuits are there for, and the same solves as the plain reference solver.
#include "locos/chs8/chs8_netlist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <map>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "base/load_errors.h"
#include "chs8_fixture.h"
#include "circuit_oracle.h"
#include "core/breakers.h"
#include "netlist_counts.h"
#include "reference_jumpers.h"
#include "tests/core/physics_fixture.h"

namespace {

// Builds the ChS8 circuits into the global Circuit tables and checks first the registered records
// against rows written out here, then the solver's behaviour on them. Most table checks start from
// BuildOnly and leave the circuits unsolved, while solving tests on the bare netlist start from
// BuildForSolving, which adds the return node, contact wire, control positions and batteries. Most
// behaviour is written as TOracleCase rows, run by RunOracleCase on the bare build and again on
// the fully loaded model. Numbers turns id lists kept as text into vectors for the comparisons.
// Last come the scheme sheets, checked from the layout and from the registered shapes.
std::vector<int32_t> Numbers(const char* Text) {
  std::vector<int32_t> out;
  std::istringstream in(Text);
  // Reading stops at the end of the text or at the first token that is not a number, so a slip in
  // a list shortens it. For the circuit rows the number of ids is compared with Count, which shows
  // such a cut.
  for (int32_t v; in >> v;) out.push_back(v);
  return out;
}

// The cab controls whose contacts the built circuits name.
constexpr int32_t Chs8Controls[] = {8071, 8072, 8191, 8192, 8193, 1503, 1505, 4561, 6081, 6131,
                                    5361, 5401, 4571, 3681, 3691, 3961, 3971, 5601, 5602, 4181,
                                    4191, 4141, 4151, 2211, 2212, 2011, 2012, 2711, 2712, 8501,
                                    8502, 340211, 3441, 3461, 3471, 3311, 3301, 3302, 34031, 3241,
                                    8321, 3191, 1505};

// Fixture for the tests on the built netlist. Its helpers are static so that the lambdas handed to
// the oracle and to the reference comparison can call them without capturing the test object.
class Chs8Circuits : public PhysicsTest {
 protected:
  // The netlist as the load builds it, before the core appends the contact wire.
  static void BuildOnly() {
    // The tables, the physics state and the error list are globals that outlive a test. Clearing
    // the errors just ahead of the build means that LoadErrorList afterwards holds what this build
    // reported and nothing older.
    ResetModelTables();
    ResetPhysicsState();
    ClearLoadErrors();
    Chs8BuildCircuit();
  }
  // Ready to solve: the return node, the contact wire the core appends, the controls in position
  // 0, two sections with charged batteries (feed, battery and charger elements as the load names
  // them), no contact-wire voltage.
  static void BuildForSolving() {
    BuildOnly();
    // Set after the build, as in the load, so the links to 999 are registered while the return
    // node has no name yet.
    Circuit.GroundId = 999;
    // Feed, battery and charger of each section, the same triples the load test expects in
    // Gear.Sections. They are passed by hand because this path does not run the load that fills
    // Gear.Sections.
    const TSectionElements sections[] = {{60001, 8021, 8211}, {60002, 8022, 8061}};
    ReadyForSolving(Chs8Controls, sections);
  }
  // The element position of Id in the built table (its index).
  static int32_t IndexOf(int32_t Id) { return Circuit.ElementIndex[Id]; }
};

// The circuits in build order: their sheet, how many elements, the first and last index, the
// ids in order, and the links registered after their elements.
const struct TCircuitRow {
  const char* Name;
  // First and Last are 1-based and inclusive, so Last - First + 1 is Count: battery 1 runs from 3
  // to 13, 11 elements. The rows join without gaps, battery 1 ending at 13 and the next row
  // starting at 14, so a row inserted in the middle moves the figures of the rows behind it. Links
  // counts the links given with the row's own elements.
  int32_t Sheet, Count, First, Last, Links;
  // The order of the ids matters as much as their presence: an element's position is its index,
  // and Circuit.Ranges names its spans by index.
  const char* Ids;
} Chs8Circuits_[] = {
    {"contact wire and return", 7, 2, 1, 2, 0, "100 999"},
    {"battery 1", 1, 11, 3, 13, 2, "8021 807112 807123 8191 8001 80101 821 842112 8791 8241 8251"},
    {"voltmeter, brake feeds 1", 1, 20, 14, 33, 4,
     "8081 82401 809 819112 81901 896 819212 8962 819412 8963 819134 81902 819312 820112 8441 87101 "
     "15010 15020 15034 150156"},
    {"battery 2", 1, 11, 34, 44, 2, "8022 807212 807223 8192 8002 80102 806 842212 8792 8242 8252"},
    {"control bus", 1, 1, 45, 45, 0, "823"},
    {"auxiliary compressor 1", 1, 14, 46, 59, 4,
     "81401 813 456112 814 808112 8161 81001 81101 8171 810121 8201 81201 810341 833"},
    {"compressor contactor 2", 1, 13, 60, 72, 3,
     "81402 812 456156 815 808212 8162 81002 81102 8172 810122 8202 810342 832"},
    {"headlight", 1, 8, 73, 80, 2, "60010 6001 608134 6021 608112 6011 6031 62501"},
    {"lighting and service feeds", 1, 21, 81, 101, 0,
     "60101 6041 60201 6091 60301 6161 60401 6241 60501 60020 6002 60102 6042 60202 6092 60302 "
     "6162 60402 6242 613112 6131"},
    {"air valves", 1, 8, 102, 109, 3, "53501 500 54101 540112 501 54301 457112 46001"},
    {"control wires", 1, 4, 110, 113, 0, "81302 864 81301 822"},
    {"door interlock 1", 2, 15, 114, 128, 1,
     "2111 5201 3811 5211 3741 5221 38101 5231 37301 5241 3812 5251 3721 5261 38001"},
    {"door interlock 2", 2, 15, 129, 143, 1,
     "2112 5202 38021 5212 3742 5222 38102 5232 3732 5242 38022 5252 3722 5262 38002"},
    {"door lamps", 2, 4, 144, 147, 4, "380134 750 380234 751"},
    {"enabling and pantographs", 2, 26, 148, 173, 2,
     "5602910 561212 4402 380212 4412 320212 442 320112 4411 380112 4401 561112 560112 461 5601910 "
     "462 396134 463 31137 4651 39801 397134 464 31237 4652 39802"},
    {"main switch contacts 1", 2, 4, 174, 177, 0, "600156 457 600178 458"},
    {"main switch button 1", 2, 7, 178, 184, 2, "368115 4431 369112 445 60021 6002134 600134"},
    {"main switch hold 1", 2, 26, 185, 210, 4,
     "6002112 60031 4481 60041 60011 790156 4491 356112 4501 8513112 4511 157115 4521 1511113 15161 "
     "45111 15361 4531 371112 4541 366234 455 366112 4561 5191 37501"},
    {"main switch on 1", 2, 23, 211, 233, 2,
     "2616112 852112 443 368117 444 375156 5171 6622112 6522112 2622112 2522112 4471 6621112 6521112 "
     "2621112 2521112 5181 6001112 375178 4461 6001134 600112 60051"},
    {"main switch contacts 2", 2, 4, 234, 237, 0, "600256 459 600278 460"},
    {"main switch button 2", 2, 7, 238, 244, 2, "368129 4671 369134 468 60022 6002234 600234"},
    {"main switch hold 2", 2, 26, 245, 270, 4,
     "6002212 60032 4482 60042 60012 790256 4492 356212 4502 8513212 4512 157215 4522 1511213 15162 "
     "45112 15362 4532 371212 4542 366134 469 366212 4562 5192 37502"},
    {"main switch on 2", 2, 23, 271, 293, 2,
     "2616212 852212 467 368119 466 375256 5172 6622212 6522212 2622212 2522212 4472 6621212 6521212 "
     "2621212 2521212 5182 6001212 375278 4462 6001234 600212 60052"},
    {"Питание цепей управления, реверсивная рукоятка и реверсоры 1 секции", 3, 23, 294, 316, 6,
     "31401 3001 34901 4001 35501 11201 3031 3403112 301 3403123 302 31211 131221 31221 131211 313112 3041 313234 320 313212 3051 313134 30801"},
    {"Блокировка реверсивной рукоятки и лампы 1 секции", 3, 15, 317, 331, 1,
     "7132178 3251 7131178 326 1511256 392 1511119 3661 34031 3403156 157117 306 356134 1511117 308"},
    {"Управление ЭПТ 1 секции", 3, 21, 332, 352, 5,
     "368121 3731 324156 381 324178 380 327115 367 368127 3851 3241910 376 332112 394 832112 371 832212 2049 832156 370 36501"},
    {"Переход в тягу 1 секции", 3, 19, 353, 371, 3,
     "2811 12171 2911 3111 12811 12191 12911 3131 1511123 3171 327111 3181 71211 171211 7131117 3831 328167 3161 7132117"},
    {"Переход в торможение 1 секции", 3, 18, 372, 389, 4,
     "2831 12181 2931 3121 12831 12201 12931 3141 327145 3191 71221 171221 7131123 3151 7132123 327121 3471 9401"},
    {"Реле 326, 362, 363 и 329 1 секции", 3, 18, 390, 407, 6,
     "377112 3451 32601 3621 377134 3461 36101 21162 3431 7131131 3441 36301 326112 3321 328112 3311 32901 7131112"},
    {"Реле 303 1 секции", 3, 9, 408, 416, 1,
     "37134 3291 21151 3651 479113 363 479213 361 30301"},
    {"Реле времени 328 и реле 309 1 секции", 3, 22, 417, 438, 6,
     "7132156 3241 7131156 3231 32801 7132129 3931 7131129 3211 7131133 12151 7131137 3221 7132133 12161 7132137 150112 3271 30901 326134 7132121 327178"},
    {"Питание катушки реле 327 1 секции", 3, 23, 439, 461, 7,
     "342112 3681 221151 348 479112 350 479212 319112 327113 3581 326156 364112 3521 326178 353 360212 354 360112 355 34501 345112 356 32701"},
    {"Реле 357 1 секции", 3, 13, 462, 474, 1,
     "327112 3371 318112 3381 317112 3391 316112 3401 315112 3411 406156 3421 35701"},
    {"Реле 343 и вентиль 372 1 секции", 3, 15, 475, 489, 7,
     "357112 362113 3351 34301 363112 37112 3361 3481 33611 35801 35802 3331 343112 3341 37201"},
    {"Вентили линейных контакторов 1 секции", 3, 8, 490, 497, 4,
     "329156 3841 12821 12921 329134 3281 2821 2921"},
    {"Разрешение электрического торможения 1 секции", 3, 20, 498, 517, 4,
     "303112 12101 75110 751112 12111 76110 761112 3821 75120 751212 12121 76120 751134 12141 761134 3601 751234 12131 761212 3591"},
    {"Питание цепей управления и реверсоры 2 секции", 3, 17, 518, 534, 6,
     "31402 3002 34902 4002 3032 31212 131222 31222 131212 1313212 3052 1313134 330 1313112 3042 1313234 30802"},
    {"Блокировка реверсивной рукоятки и лампы 2 секции", 3, 14, 535, 548, 1,
     "7132278 3252 7131278 396 1511156 391 1511219 3662 34032 157217 309 356234 1511217 307"},
    {"Управление ЭПТ 2 секции", 3, 20, 549, 568, 3,
     "368123 374 324113 379 324115 378 327215 368 368125 3751 324111 377 332134 395 832234 372 832134 832178 369 36502"},
    {"Переход в тягу 2 секции", 3, 19, 569, 587, 3,
     "2812 12172 2912 311 12812 12192 12912 3132 1511223 3172 327211 3182 171212 71212 7131217 3832 328267 3162 7132217"},
    {"Переход в торможение 2 секции", 3, 18, 588, 605, 4,
     "2832 12182 2932 3122 12832 12202 12932 3142 327245 3192 71222 171222 7131223 3152 7132223 327221 3472 9402"},
    {"Реле 326, 362, 363 и 329 2 секции", 3, 18, 606, 623, 6,
     "377212 3452 32602 3622 377234 3462 36102 21262 3432 7131231 3442 36302 326212 3322 328212 3312 32902 7131212"},
    {"Реле 303 2 секции", 3, 9, 624, 632, 1,
     "37234 3292 21251 3652 479214 364 479114 362 30302"},
    {"Питание катушки реле 327 2 секции", 3, 17, 633, 649, 6,
     "342212 3862 221251 349 319134 351 479234 479134 327213 3582 326256 364212 3522 326278 345134 357 32702"},
    {"Реле 357 2 секции", 3, 13, 650, 662, 1,
     "327212 3372 318212 3382 317212 3392 316212 3402 315212 3412 406256 3422 35702"},
    {"Реле 343 и вентиль 372 2 секции", 3, 12, 663, 674, 5,
     "357212 362213 3352 34302 363212 37212 3362 3482 3332 343212 3342 37202"},
    {"Реле времени 328 и реле 309 2 секции", 3, 21, 675, 695, 5,
     "7132256 3242 7131256 3232 32802 7132229 3932 7131229 321 7131233 12152 7131237 3222 7132233 12162 7132237 326234 3272 30902 327278 7132221"},
    {"Вентили линейных контакторов 2 секции", 3, 8, 696, 703, 4,
     "329256 3842 12922 12822 329234 3282 2922 2822"},
    {"Разрешение электрического торможения 2 секции", 3, 20, 704, 723, 4,
     "303212 12102 75210 752112 12112 76210 762112 3822 75220 752212 12122 76220 752134 12142 762134 3602 752234 12132 762212 3592"},
    {"Реле 261, 1 секция", 4, 1, 724, 724, 1,
     "26161"},
    {"Реле напряжения контактной сети, 1 секция", 4, 5, 725, 729, 2,
     "85111 8511112 85131 8513134 5491"},
    {"Блокировка ГВ, 1 секция", 4, 7, 730, 736, 2,
     "1511191 8491 6001910 8481 8513156 851231 85121"},
    {"Сигнал и шина удержания блока 850, 1 секция", 4, 6, 737, 742, 4,
     "85041 85201 850001 8512112 852134 894"},
    {"Перегрузка двигателей, 1 секция", 4, 16, 743, 758, 13,
     "25111 8601 25211 2521134 26111 8671 26211 2621134 26121 8741 26221 2622134 25121 8751 25221 2522134"},
    {"Ток двигателей при торможении, 1 секция", 4, 10, 759, 768, 8,
     "65111 8341 28221 2822134 66111 65121 8351 30221 3022134 66121"},
    {"Реле тока, 1 секция", 4, 20, 769, 788, 16,
     "8391 14511 1451112 14521 1452112 8371 14611 1461112 14621 1462112 8501 811 81112 80021 8002112 8521 70111 7011112 70121 7012112"},
    {"Реле земли тележек, 1 секция", 4, 13, 789, 801, 8,
     "1901 86011 8601112 86021 8602112 862 86201 34201 1911 86111 8611112 86121 8612112"},
    {"Реле датчика 184, 1 секция", 4, 6, 802, 807, 5,
     "1841 26911 2691112 26921 2692112 845"},
    {"Реле 272, 1 секция", 4, 4, 808, 811, 3,
     "33111 8971 27211 2721134"},
    {"Реле 261, 2 секция", 4, 1, 812, 812, 1,
     "26162"},
    {"Реле напряжения контактной сети, 2 секция", 4, 5, 813, 817, 2,
     "85112 8511212 85132 8513234 5492"},
    {"Блокировка ГВ, 2 секция", 4, 7, 818, 824, 2,
     "1511291 8492 6002910 8482 8513256 851232 85122"},
    {"Сигнал и шина удержания блока 850, 2 секция", 4, 6, 825, 830, 4,
     "85042 85202 850002 8512212 852234 895"},
    {"Перегрузка двигателей, 2 секция", 4, 16, 831, 846, 12,
     "25112 8602 25212 2521234 26112 8672 26212 2621234 26122 8742 26222 2622234 25122 8752 25222 2522234"},
    {"Ток двигателей при торможении, 2 секция", 4, 10, 847, 856, 8,
     "65112 8342 28222 2822234 66112 65122 8352 30222 3022234 66122"},
    {"Реле тока, 2 секция", 4, 20, 857, 876, 16,
     "8392 14512 1451212 14522 1452212 8372 14612 1461212 14622 1462212 8502 8012 81212 80022 8002212 8522 70112 7011212 70122 7012212"},
    {"Реле земли тележек, 2 секция", 4, 13, 877, 889, 8,
     "1902 86012 8601212 86022 8602212 863 86301 34202 1912 86112 8611212 86122 8612212"},
    {"Реле датчика 184, 2 секция", 4, 6, 890, 895, 5,
     "1842 26912 2691212 26922 2692212 846"},
    {"Реле 272, 2 секция", 4, 4, 896, 899, 3,
     "33112 8972 27212 2721234"},
    {"Шина набора и пусковая цепь", 5, 8, 900, 907, 0,
     "368111 405 368112 5051 3402110 406 344112 407"},
    {"Реле 353 2 секции", 5, 10, 908, 917, 1,
     "347134 4391 157125 437 157221 5092 347278 4192 347191 35302"},
    {"Реле 353 1 секции", 5, 10, 918, 927, 1,
     "347234 4392 157225 503 157121 5091 347178 4191 347111 35301"},
    {"Шины секций и удержание реле 353", 5, 16, 928, 943, 4,
     "353112 506 157111 4271 352178 157113 4201 351156 353212 507 157211 4272 352278 157213 4202 351256"},
    {"Реле набора и сброса", 5, 30, 944, 973, 6,
     "308112 412 368134 4141 344134 3402112 408 1511121 4171 35101 308212 413 3402116 409 368156 4291 344156 1511221 4172 35102 3402114 410 1511178 4181 35201 3402118 411 1511278 4182 35202"},
    {"Вентили привода 1 секции", 5, 25, 974, 998, 6,
     "352112 4261 351112 4211 157178 351134 4221 157112 4281 330112 4311 15801 351178 4231 157134 4301 330178 4321 15901 352134 4241 1571910 352156 4251 157156"},
    {"Вентили привода 2 секции", 5, 25, 999, 1023, 6,
     "352212 4262 351212 4212 157278 351234 4222 157212 4282 330212 4312 15802 351278 4232 157234 4302 330278 4322 15902 352234 4242 1572910 352256 4252 157256"},
    {"Вторые цепи реле 353 и питание секций", 5, 8, 1024, 1031, 4,
     "157123 438 157227 157223 436 157127 347156 347112"},
    {"Реле положения привода", 5, 6, 1032, 1037, 2,
     "3561 5081 157119 3562 5082 157219"},
    {"Сброс от кнопки и реле 309", 5, 10, 1038, 1047, 6,
     "368178 415 346112 309112 3681910 416 346134 309134 309212 309234"},
    {"Ручной привод", 5, 12, 1048, 1059, 4,
     "35901 5151 331112 513 330156 330234 331134 514 330111 3302910 35902 5152"},
    {"Разрешение ослабления поля", 5, 3, 1060, 1062, 1,
     "1511111 401 1511211"},
    {"Шина вспомогательных цепей 1 секции", 6, 4, 1063, 1066, 0,
     "40501 550 710112 558"},
    {"Реле 406 1 секции", 6, 5, 1067, 1071, 2,
     "40621 40601 40611 406112 5511"},
    {"Реле регулятора давления", 6, 3, 1072, 1074, 1,
     "43012 785 44201"},
    {"Контактор компрессора 1 секции", 6, 11, 1075, 1085, 2,
     "40701 574 442112 570 418112 562 221149 42801 418134 221147 7861"},
    {"Реле малой скорости", 6, 8, 1086, 1093, 2,
     "740212 478 47701 414178 577 477112 545 415178"},
    {"Контакты переключателя 4141", 6, 8, 1094, 1101, 0,
     "41101 576 414112 582 414134 580 414156 578"},
    {"Контакторы вспомогательных машин 1 секции", 6, 24, 1102, 1125, 8,
     "220110 10301 221137 10221 42001 221145 22017 7871 221131 5871 43701 221139 22018 7881 221133 5881 43801 221141 22019 7891 221135 5891 43901 221143"},
    {"Блокировка переключателя ступеней и реле времени 371 1 секции", 6, 25, 1126, 1150, 11,
     "37178 5911 1511112 1511115 10211 406134 10201 3711 406178 5901 439112 5481 437112 5931 438112 5921 420112 420134 568 439134 546 438134 595 437134 594"},
    {"Шина вспомогательных цепей 2 секции", 6, 4, 1151, 1154, 0,
     "40502 510 710212 560"},
    {"Реле 406 2 секции", 6, 5, 1155, 1159, 2,
     "40622 40602 40612 406212 5512"},
    {"Контактор компрессора 2 секции", 6, 11, 1160, 1170, 2,
     "40702 573 442134 569 419112 563 221249 42802 419134 221247 7862"},
    {"Контакты переключателя 4151", 6, 8, 1171, 1178, 0,
     "41102 575 415112 583 415134 581 415156 579"},
    {"Контакторы вспомогательных машин 2 секции", 6, 24, 1179, 1202, 8,
     "220210 10302 221237 10222 42002 221245 22027 7872 221231 5872 43702 221239 22028 7882 221233 5882 43802 221241 22029 7892 221235 5892 43902 221243"},
    {"Блокировка переключателя ступеней и реле времени 371 2 секции", 6, 25, 1203, 1227, 11,
     "37278 5912 1511212 1511215 10212 406234 10202 3712 406278 5902 439212 5482 437212 5932 438212 5922 420212 420234 567 439234 547 438234 596 437234 597"},
    {"Токоприёмники, крышевая шина и ГВ 1 секции", 7, 6, 1228, 1233, 0,
     "11 3112 2 60001 41 151"},
    {"Вспомогательные питания 1 секции", 7, 13, 1234, 1246, 0,
     "1561 2031 2021 2011 2001 201112 201145 201178 2081 20801 2121 2151 8800"},
    {"Питание вспомогательных машин 1 секции", 7, 17, 1247, 1263, 0,
     "1541 2041 22081 2051 221123 1951 2061 22011 2181 221125 1921 2851 428112 221110 2191 22501 221119"},
    {"Тяговые двигатели 1 секции", 7, 26, 1264, 1289, 0,
     "15211 35112 20001 71011 1071 71021 28011 511 71071 1171 71081 29011 521 15221 36112 22001 171071 1371 171081 29021 531 171011 1271 171021 28021 541"},
    {"Зарядный агрегат 1 секции", 7, 12, 1290, 1301, 3,
     "20301 2131 20901 2711112 2711 27112 271102 2711234 2711134 2711212 27101 8211"},
    {"Вспомогательные машины в положении 0, 1 секция", 7, 20, 1302, 1321, 0,
     "28201 221146 20501 22201 221114 28301 221113 20601 22301 221116 28401 221179 20701 22401 221118 20401 26601 26001 26701 26101"},
    {"Вспомогательные машины в положении 2, 1 секция", 7, 12, 1322, 1333, 5,
     "221121 221124 221126 1851 22021 221154 22031 221112 22041 221178 22051 221111"},
    {"Ветвь 1531", 7, 2, 1334, 1335, 0,
     "1531 7001"},
    {"Токоприёмники, крышевая шина и ГВ 2 секции", 8, 5, 1336, 1340, 1,
     "12 3212 60002 42 152"},
    {"Вспомогательные питания 2 секции", 8, 12, 1341, 1352, 0,
     "1562 2032 2022 2012 2002 201212 201245 201278 2082 20802 2122 2152"},
    {"Питание вспомогательных машин 2 секции", 8, 17, 1353, 1369, 0,
     "1542 2042 22082 2052 221223 1952 2062 22012 2182 221225 1922 2852 428212 221210 2192 22502 221219"},
    {"Тяговые двигатели 2 секции", 8, 26, 1370, 1395, 0,
     "15212 35212 20002 71012 1072 71022 28012 512 71072 1172 71082 29012 522 15222 36212 22002 171072 1372 171082 29022 532 171012 1272 171022 28022 542"},
    {"Зарядный агрегат 2 секции", 8, 12, 1396, 1407, 3,
     "20302 2132 20902 2712112 2712 27122 271202 2712234 2712134 2712212 27102 8061"},
    {"Вспомогательные машины в положении 0, 2 секция", 8, 20, 1408, 1427, 0,
     "28202 221246 20502 22202 221214 28302 221213 20602 22302 221216 28402 221279 20702 22402 221218 20402 26602 26002 26702 26102"},
    {"Вспомогательные машины в положении 2, 2 секция", 8, 12, 1428, 1439, 5,
     "221221 221224 221226 1852 22022 221254 22032 221212 22042 221278 22052 221211"},
    {"Ветвь 1532", 8, 2, 1440, 1441, 0,
     "1532 7002"},
    // The flasher's nine elements, then lamps 285 and 284 close the netlist (one summary puts the
    // common lamp 88301 last; the flasher's own order holds).
    {"Мигалка сигнальных ламп", 8, 9, 1442, 1450, 4,
     "757 368113 759 885112 8851 756 88301 760 885134"},
    {"Лампы вспомогательных машин", 8, 2, 1451, 1452, 4,
     "285 284"},
};

// The netlist's own figures: elements, roots, sensors, loads, start states, coils and their
// contacts, clicks, control contacts, links, relay entries, ranges and symbol kinds 3 to 6 per
// sheet. The wire and blade kinds 0 to 2 and the sheet totals are the layout's (each wire is a
// lead-in and a stroke, each contact a blade or two), so they are not counted here.
TEST_F(Chs8Circuits, CountsAreTheNetlistsFigures) {
  BuildOnly();
  // Figures of a build that reported errors would mislead, so the test stops here first. front()
  // is reached only when the check fails, because the streamed message is not evaluated otherwise;
  // on an empty list the call would be invalid.
  ASSERT_TRUE(LoadErrorList().empty()) << LoadErrorList().front();
  const TNetlistCounts c = TNetlistCounts::Take();
  EXPECT_EQ(c.Elements, 1452);
  // Started at the opposite extreme so that the first element replaces both values.
  int32_t lowest = MaxElementId, highest = 0;
  for (const TCircuitElement& e : Circuit.Elements) {
    lowest = std::min(lowest, e.Id);
    highest = std::max(highest, e.Id);
  }
  EXPECT_EQ(lowest, 2);
  EXPECT_EQ(highest, 8612212);
  EXPECT_EQ(c.Roots, 16);
  EXPECT_EQ(c.Sensors, 10);
  EXPECT_EQ(c.LoadsByWeight, (std::map<int32_t, int32_t>{{1, 238}, {10, 3}, {20, 1}}));
  // 1071 + 381 = 1452, so the two start states account for all the elements.
  EXPECT_EQ(c.Closed, 1071);
  EXPECT_EQ(c.Open, 381);
  int32_t closing = 0, opening = 0, both = 0, coilAndControl = 0, maskBytes = 0;
  std::map<std::string, int32_t> positionSets;
  // The description is read beside the tables because the mask texts and the links of each element
  // are taken from its records. Its elements stand in the order of the table, element 0 here being
  // index 1 there.
  const TNetlist net = Chs8Netlist();
  for (const TNetElement& e : net.Elements) {
    closing += e.CloseCoil != 0;
    opening += e.OpenCoil != 0;
    // No contact is worked by two coils, and none by a coil and a control, so both sums must stay
    // 0. That is what lets 153 closing and 43 opening contacts add up to the 196 coil contacts
    // without counting one twice.
    both += e.CloseCoil != 0 && e.OpenCoil != 0;
    coilAndControl += (e.CloseCoil != 0 || e.OpenCoil != 0) && e.Control != 0;
    for (uint8_t b : e.Mask) maskBytes += b;
    if (e.Control != 0) ++positionSets[MaskText(e)];
  }
  EXPECT_EQ(closing, 153);
  EXPECT_EQ(opening, 43);
  EXPECT_EQ(both, 0);
  EXPECT_EQ(coilAndControl, 0);
  EXPECT_EQ(c.CoilContacts, 196);
  EXPECT_EQ(c.Coils.size(), 117u);
  // A coil is also a load: the 117 coils are closed from the start and have weight 1, so of the
  // 238 loads of that weight the other 121 are not coils.
  for (int32_t coil : c.Coils) {
    EXPECT_EQ(ElementById(coil).LoadWeight, 1) << coil;
    EXPECT_EQ(ElementById(coil).Closed, 1) << coil;
  }
  EXPECT_EQ(c.ClicksByVolume, (std::map<int32_t, int32_t>{{1, 4}, {5, 4}, {10, 4}}));
  int32_t controlContacts = 0;
  for (const auto& [control, n] : c.BoundByControl) controlContacts += n;
  // Summed from the controls' side. The position sets below give the same total: 49 + 43 + 40 + 8
  // + 7, six sets counted twice and two counted once make 161.
  EXPECT_EQ(controlContacts, 161);
  EXPECT_EQ(c.BoundByControl.size(), 42u);
  // The mask bytes are those of the position sets below: 49 + 43 + 40 + 2 * 8 + 2 * 7
  // + 2 * 2 * 4 + 3 * 2 + 2 + 2 + 8 = 196. (A total of 197 is sometimes quoted for this netlist;
  // the circuits' own masks hold.)
  EXPECT_EQ(maskBytes, 196);
  // A key lists the positions in which a contact is closed, and positions can be negative. A
  // contact with the key 0,2 counts once here but adds two bytes to the sum above.
  EXPECT_EQ(positionSets, (std::map<std::string, int32_t>{{"1", 49}, {"0", 43}, {"2", 40}, {"0,2", 8},
                                                          {"1,2", 7}, {"2,3", 2}, {"0,1", 2}, {"3,4", 2},
                                                          {"2,3,4", 2}, {"-2,-1", 2}, {"4", 2}, {"1,3", 1},
                                                          {"-2,0,2,5,6,7,8,9", 1}}));
  // 178 links to the return, 89 one-way and 119 two-way make the 386 of the table.
  EXPECT_EQ(c.LinksToReturn, 178);
  EXPECT_EQ(c.OneWayLinks, 89);
  EXPECT_EQ(c.TwoWayLinks, 119);
  EXPECT_EQ(Circuit.Links.Count(), 386);
  // The delays are in solves and belong to the coil, not to its contacts. They come in section
  // pairs with equal values, except for 8851 of the flasher, which has no twin.
  EXPECT_EQ(c.DelayByCoil, (std::map<int32_t, int32_t>{{3561, 4}, {3562, 4}, {3621, 60}, {3622, 60},
                                                        {3711, 80}, {3712, 80}, {8851, 10}, {32801, 20},
                                                        {32802, 20}}));
  ASSERT_EQ(Circuit.Ranges.Count(), 4);
  // The last two ranges are whole circuits, those of relay 357 in sections 1 and 2 with 13
  // elements each: 474 - 462 + 1 = 13. The first two are the same span of the notching sheet.
  const int32_t ranges[][2] = {{910, 1062}, {910, 1062}, {462, 474}, {650, 662}};
  for (int32_t r = 1; r <= 4; ++r) {
    EXPECT_EQ(Circuit.Ranges[r].First, ranges[r - 1][0]) << r;
    EXPECT_EQ(Circuit.Ranges[r].Last, ranges[r - 1][1]) << r;
  }
  // Sheet 4's 13 boxes are the power-circuit feeds 151, 1561, 1531 and their twins.
  const std::map<int32_t, std::array<int32_t, 4>> kinds = {
      {1, {4, 1, 6, 2}},  {2, {15, 0, 6, 0}}, {3, {71, 4, 4, 0}}, {4, {52, 0, 13, 1}},
      {5, {10, 0, 0, 0}}, {6, {14, 0, 4, 0}}, {7, {0, 0, 21, 10}}, {8, {0, 0, 21, 10}},
  };
  for (const auto& [sheet, k] : kinds) {
    for (int32_t kind = 3; kind <= 6; ++kind) {
      // A kind with no shape on the sheet has no entry in the map, so a missing key is read as 0.
      // The array starts at kind 3, hence the - 3.
      const auto at = c.ShapesBySheetKind.find({sheet, kind});
      EXPECT_EQ(at == c.ShapesBySheetKind.end() ? 0 : at->second, k[static_cast<size_t>(kind - 3)])
          << "sheet " << sheet << " kind " << kind;
    }
  }
  EXPECT_EQ(Circuit.HoverAreas.Count(), 0);
  // Every id the netlist names is an element of it but the parent 800 of 819134.
  EXPECT_EQ(MissingNetlistIds(999), (std::vector<std::string>{"parent 800 of 819134"}));
}

// Drawn on several sheets, or on none.
TEST_F(Chs8Circuits, ElementsDrawnOnSeveralSheetsOrNone) {
  BuildOnly();
  std::map<int32_t, std::set<int32_t>> sheets;
  for (const TSchemeLine& l : Circuit.SchemeLines) sheets[l.ElementId].insert(l.Sheet);
  int32_t several = 0, none = 0;
  // The operator [] makes an empty set for an element with no shape, so the loop can tell undrawn
  // elements from those on several sheets. Distinct sheets are counted, not shapes: three strokes
  // on one sheet count as one.
  for (const TCircuitElement& e : Circuit.Elements) {
    several += sheets[e.Id].size() > 1;
    none += sheets[e.Id].empty();
  }
  EXPECT_EQ(several, 58);
  EXPECT_EQ(none, 79);
}

// After the build the core appends its own contact-wire element 100, which takes the id: every
// reference to 100 reaches it, the builder's record stays at index 1.
TEST_F(Chs8Circuits, CoreContactWireTakesTheId) {
  BuildForSolving();
  // The build gives 1452 elements, so the appended one lands at 1453. The id lookup returns this
  // later record, while the earlier one keeps its place and its id.
  EXPECT_EQ(IndexOf(100), 1453);
  EXPECT_EQ(Circuit.Elements[1].Id, 100);
  std::set<int32_t> ids;
  for (const TCircuitElement& e : Circuit.Elements) ids.insert(e.Id);
  EXPECT_EQ(ids.size(), 1452u) << "every id once, 100 twice";
  ApplyOracleSetUp("wire");
  StepCircuits();
  EXPECT_EQ(ElementById(100).Potential, 1);
  // One solve is enough to carry the potential from 100 to element 11, the pantograph of section
  // 1.
  EXPECT_EQ(ElementById(11).Potential, 1);
}

// The roots and their indexes.
TEST_F(Chs8Circuits, RootsAtTheirIndexes) {
  BuildOnly();
  std::vector<std::pair<int32_t, int32_t>> roots;
  for (int32_t i = 1; i <= Circuit.Elements.Count(); ++i) {
    // A root is an element named as its own parent. It has no supply above it, so its potential
    // has to be given from outside or come in over a link, as 823 gets it over the one-way links
    // from 8251 and 8252.
    if (Circuit.Elements[i].Parent == Circuit.Elements[i].Id) roots.push_back({Circuit.Elements[i].Id, i});
  }
  // In index order, since the scan runs upwards. The notching and auxiliary sheets, indexes 900 to
  // 1227, have no root.
  EXPECT_EQ(roots, (std::vector<std::pair<int32_t, int32_t>>{
                       {100, 1}, {999, 2}, {8021, 3}, {8022, 34}, {823, 45}, {6002112, 185}, {6002212, 245},
                       {3403156, 326}, {353, 453}, {33611, 483}, {85041, 737}, {85042, 825}, {27101, 1300},
                       {27102, 1406}, {757, 1442}, {756, 1447}}));
}

TEST_F(Chs8Circuits, CircuitsHoldTheirIdsInBuildOrderAtTheirIndexes) {
  BuildOnly();
  ASSERT_TRUE(LoadErrorList().empty()) << LoadErrorList().front();
  const TNetlist net = Chs8Netlist();
  // One running index goes through all the rows, so First, Last and the positions in the table are
  // checked against a single count, and a missing or additional element shows in the circuit where
  // it occurs.
  int32_t index = 1;
  for (const TCircuitRow& c : Chs8Circuits_) {
    SCOPED_TRACE(c.Name);
    const std::vector<int32_t> ids = Numbers(c.Ids);
    // Compares the row's text with its own Count before the tables are read, so a typing slip in
    // the row is not taken for an error of the build.
    ASSERT_EQ(static_cast<int32_t>(ids.size()), c.Count);
    EXPECT_EQ(index, c.First);
    int32_t links = 0;
    for (int32_t id : ids) {
      EXPECT_EQ(Circuit.Elements[index].Id, id) << "index " << index;
      // Both directions are checked: the record at this index has the id, and the id leads back to
      // the index. The second would fail for an id registered twice, as 100 is once the core has
      // appended its wire.
      EXPECT_EQ(IndexOf(id), index) << id;
      // Circuit.Elements counts from 1 and net.Elements from 0, hence index - 1.
      const TNetElement& e = net.Elements[static_cast<size_t>(index - 1)];
      links += static_cast<int32_t>(e.Links.size());
      EXPECT_EQ(net.Circuits[static_cast<size_t>(e.Circuit)].Sheet, c.Sheet) << id;
      ++index;
    }
    EXPECT_EQ(index - 1, c.Last);
    EXPECT_EQ(links, c.Links);
  }
  EXPECT_EQ(index - 1, 1452);
  EXPECT_EQ(Circuit.Elements.Count(), 1452) << "every element in a circuit of the table";
}

// The figures of each sheet: its index range, the links registered with its elements (sheet 4's
// include the repeated hold-bus link of 2521134), the loads by weight, roots, contacts by coil
// and by control, and the symbols of kinds 3 to 6 (the wire and blade kinds 0 to 2 follow the
// layout).
TEST_F(Chs8Circuits, SheetFigures) {
  BuildOnly();
  const struct {
    // Sheet 1 starts at index 3 because indexes 1 and 2, the contact wire and the return, belong
    // to sheet 7. The columns add up to the totals checked before: 386 links, 238 loads of weight
    // 1, 196 coil contacts and 161 control contacts. The roots add up to 14, and the two elements
    // in front make 16.
    int32_t Sheet, First, Last, Links;
    std::map<int32_t, int32_t> Loads;
    int32_t Roots, CoilContacts, ControlContacts;
    std::map<int32_t, int32_t> Kinds;  // kind 3..6 -> symbols on the sheet
  } sheets[] = {
      {1, 3, 113, 20, {{1, 26}, {10, 3}, {20, 1}}, 3, 4, 18, {{3, 4}, {4, 1}, {5, 6}, {6, 2}}},
      {2, 114, 293, 24, {{1, 16}}, 2, 26, 11, {{3, 15}, {4, 0}, {5, 6}, {6, 0}}},
      {3, 294, 723, 104, {{1, 74}}, 3, 61, 21, {{3, 71}, {4, 4}, {5, 4}, {6, 0}}},
      // Sheet 4's boxes are the power-circuit feeds 151, 1561, 1531 and their twins; its own
      // elements draw the coils' boxes, and 8800 its circle.
      {4, 724, 899, 123, {{1, 60}}, 2, 46, 2, {{3, 52}, {4, 0}, {5, 13}, {6, 1}}},
      {5, 900, 1062, 41, {{1, 14}}, 0, 24, 32, {{3, 10}, {4, 0}, {5, 0}, {6, 0}}},
      {6, 1063, 1227, 49, {{1, 30}}, 0, 27, 32, {{3, 14}, {4, 0}, {5, 4}, {6, 0}}},
      {7, 1228, 1335, 8, {{1, 7}}, 1, 3, 22, {{3, 0}, {4, 0}, {5, 21}, {6, 10}}},
      {8, 1336, 1452, 17, {{1, 11}}, 3, 5, 23, {{3, 0}, {4, 0}, {5, 21}, {6, 10}}},
  };
  const TNetlist net = Chs8Netlist();
  std::map<int32_t, int32_t> links;  // by the sheet of the element they follow
  // Links are attributed to the element they are written with, not to both their ends, as a link
  // can join two sheets: 833 of sheet 1 is linked to 756 of sheet 8.
  for (const TNetElement& e : net.Elements) {
    links[net.Circuits[static_cast<size_t>(e.Circuit)].Sheet] += static_cast<int32_t>(e.Links.size());
  }
  for (const auto& s : sheets) {
    SCOPED_TRACE(s.Sheet);
    EXPECT_EQ(links[s.Sheet], s.Links);
    std::map<int32_t, int32_t> loads;
    int32_t roots = 0, coilContacts = 0, controlContacts = 0;
    for (int32_t i = s.First; i <= s.Last; ++i) {
      const TCircuitElement& e = Circuit.Elements[i];
      if (e.LoadWeight > 0) ++loads[e.LoadWeight];
      roots += e.Parent == e.Id;
      coilContacts += e.CloseCoil != 0 || e.OpenCoil != 0;
      controlContacts += e.ControlId != 0;
    }
    EXPECT_EQ(loads, s.Loads);
    EXPECT_EQ(roots, s.Roots);
    EXPECT_EQ(coilContacts, s.CoilContacts);
    EXPECT_EQ(controlContacts, s.ControlContacts);
    // Zeros are put in first: a kind that does not occur must still be a key, or the map would not
    // equal the expected one, which lists all four.
    std::map<int32_t, int32_t> kinds{{3, 0}, {4, 0}, {5, 0}, {6, 0}};
    for (const TSchemeLine& l : Circuit.SchemeLines) {
      if (l.Sheet == s.Sheet && l.Kind >= 3) ++kinds[l.Kind];
    }
    EXPECT_EQ(kinds, s.Kinds);
  }
}

// Ranges 1 and 2 both span the notching sheet from 157125 to 1511211 (indexes 910 and 1062).
TEST_F(Chs8Circuits, NotchingSheetIsSweptTwiceMore) {
  BuildOnly();
  // The ids at both ends are checked as well as the indexes. 157125 is the third element of its
  // circuit, 908 + 2 = 910, so the range leaves out the first two, and 1511211 is the last element
  // of sheet 5.
  for (int32_t r : {1, 2}) {
    SCOPED_TRACE(r);
    EXPECT_EQ(Circuit.Ranges[r].First, 910);
    EXPECT_EQ(Circuit.Ranges[r].Last, 1062);
    EXPECT_EQ(Circuit.Elements[Circuit.Ranges[r].First].Id, 157125);
    EXPECT_EQ(Circuit.Elements[Circuit.Ranges[r].Last].Id, 1511211);
  }
}

// The ten current sensors, each on the element it senses, each feeding one coil.
TEST_F(Chs8Circuits, CurrentSensors) {
  BuildOnly();
  const struct {
    // A sensor has minus the id of the sensed element as its Parent: 8391 carries -20001, and the
    // minus sign tells it from an ordinary feed. Its coil then names the sensor as parent, as
    // 14511 does 8391. These are element ids: 8501 is also the number of a cab control, which the
    // set-ups write as c8501.
    int32_t Sensor, Sensed, Coil;
  } sensors[] = {{8391, 20001, 14511}, {8392, 20002, 14512}, {8371, 22001, 14611}, {8372, 22002, 14612},
                 {8501, 151, 811},     {8502, 152, 8012},     {8521, 7001, 70111},  {8522, 7002, 70112},
                 {1841, 2181, 26911},  {1842, 2182, 26912}};
  int32_t count = 0;
  // Counting the negative parents proves the list complete: a sensor missing from the rows would
  // make more than ten.
  for (const TCircuitElement& e : Circuit.Elements) count += e.Parent < 0;
  EXPECT_EQ(count, 10);
  for (const auto& s : sensors) {
    SCOPED_TRACE(s.Sensor);
    EXPECT_EQ(ElementById(s.Sensor).Parent, -s.Sensed);
    EXPECT_EQ(ElementById(s.Sensor).Closed, 1);
    EXPECT_EQ(ElementById(s.Coil).Parent, s.Sensor);
  }
}

// The relay table: the coils with a delay or a supply, each right after its coil.
TEST_F(Chs8Circuits, RelayEntriesOfTheirCoils) {
  BuildOnly();
  const struct {
    // Delay is in solves. Supply is an element whose loss ends the delay: the contact of 3711
    // opens at the first solve when 550 dies, as the hold test below shows. 0 means the coil has
    // no such element.
    int32_t Coil, Delay, Supply;
  } relays[] = {{3711, 80, 550}, {3712, 80, 510}, {8851, 10, 0}, {3561, 4, 0}, {3562, 4, 0}};
  for (const auto& r : relays) {
    SCOPED_TRACE(r.Coil);
    EXPECT_EQ(Circuit.RelayTable[r.Coil].Delay, r.Delay);
    EXPECT_EQ(Circuit.RelayTable[r.Coil].Supply, r.Supply);
  }
  // The coils above the table's last id have no entry.
  EXPECT_TRUE(ElementExists(271102));
  EXPECT_TRUE(ElementExists(271202));
}

// Element by element where the circuits set more than the defaults: loads, start states, coils,
// clicks, controls with their positions, links.
TEST_F(Chs8Circuits, ElementFieldsAreTheCircuitsOnes) {
  BuildOnly();
  const struct {
    // 0 stands for none in the load, coil, click and control columns. The start state cannot be
    // read off the other columns: 380134 and 6002112 are contacts that a coil opens, yet they
    // start open, while 1511113 has neither coil nor control and starts closed.
    int32_t Id, Parent, Load, Closed, CloseCoil, OpenCoil, Click, Control;
    const char* Positions;
  } rows[] = {
      {8021, 8021, 0, 1, 0, 0, 0, 0, ""},
      {807112, 8021, 0, 0, 0, 0, 0, 8071, "1"},
      {807123, 8021, 0, 0, 0, 0, 0, 8071, "2"},
      {80101, 8001, 1, 1, 0, 0, 0, 0, ""},
      {81901, 819112, 10, 1, 0, 0, 0, 0, ""},
      {819134, 800, 0, 0, 0, 0, 0, 8191, "2"},
      {81902, 819134, 10, 1, 0, 0, 0, 0, ""},
      {15010, 8081, 0, 1, 0, 0, 0, 0, ""},
      {15020, 15010, 0, 1, 0, 0, 0, 0, ""},
      {150156, 15034, 0, 0, 0, 0, 0, 1505, "1"},
      {823, 823, 0, 1, 0, 0, 0, 0, ""},
      {456112, 813, 0, 0, 0, 0, 0, 4561, "1,3"},
      {456156, 812, 0, 0, 0, 0, 0, 4561, "2,3"},
      {810121, 8171, 0, 0, 81001, 0, 5, 0, ""},
      {810122, 8172, 0, 0, 81002, 0, 5, 0, ""},
      {810342, 8162, 0, 0, 81002, 0, 0, 0, ""},
      {81201, 8201, 20, 1, 0, 0, 0, 0, ""},
      {62501, 6031, 10, 1, 0, 0, 0, 0, ""},
      {60501, 823, 1, 1, 0, 0, 0, 0, ""},
      {54101, 500, 1, 0, 0, 0, 0, 5361, "1"},
      {822, 81301, 0, 1, 0, 0, 0, 0, ""},
      {380134, 822, 0, 0, 0, 38001, 0, 0, ""},
      {750, 380134, 1, 1, 0, 0, 0, 0, ""},
      {5602910, 822, 0, 0, 0, 0, 0, 5602, "0"},
      {380212, 4402, 0, 0, 38002, 0, 1, 0, ""},
      {380112, 4411, 0, 0, 38001, 0, 1, 0, ""},
      {6002112, 6002112, 0, 0, 0, 60021, 0, 0, ""},
      {6002212, 6002212, 0, 0, 0, 60022, 0, 0, ""},
      {1511113, 4521, 0, 1, 0, 0, 0, 0, ""},
      {852212, 2616212, 0, 0, 0, 85202, 0, 0, ""},
      {375256, 466, 0, 0, 37502, 0, 1, 0, ""},
      {368119, 467, 0, 0, 0, 0, 0, 3681, "1"},
      {60052, 600212, 1, 1, 0, 0, 0, 0, ""},
  };
  const TNetlist net = Chs8Netlist();
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Id);
    ASSERT_TRUE(ElementExists(r.Id));
    const TCircuitElement& e = ElementById(r.Id);
    EXPECT_EQ(e.Parent, r.Parent);
    EXPECT_EQ(e.LoadWeight, r.Load);
    EXPECT_EQ(e.Closed, r.Closed);
    EXPECT_EQ(e.CloseCoil, r.CloseCoil);
    EXPECT_EQ(e.OpenCoil, r.OpenCoil);
    EXPECT_EQ(e.ClickVolume, r.Click);
    EXPECT_EQ(e.ControlId, r.Control);
    // The mask is compared as text made from the description, since Positions is written the same
    // way, as 1,3 for 456112 or 0 for 5602910. An empty text means that no position is named.
    EXPECT_EQ(MaskText(net.Elements[static_cast<size_t>(IndexOf(r.Id) - 1)]), r.Positions);
  }
  // Every link, as "a>b" (one-way) or "a=b" (both ways); links to 999 carry flag 0, as the build
  // runs before the load names the return node.
  std::vector<std::string> links;
  for (const TCircuitLink& l : Circuit.Links) {
    // 44 is the 20 links of sheet 1 plus the 24 of sheet 2. Links are registered in build order,
    // so these two sheets come first.
    if (links.size() == 44) break;  // the links of sheets 1 and 2
    // A directed link carries potential from A to B and not back, which keeps the batteries apart:
    // 8251>823 and 8252>823 feed the bus, but the bus cannot feed 8251 or 8252 over them.
    links.push_back(std::to_string(l.A) + (l.Directed ? ">" : "=") + std::to_string(l.B));
  }
  const std::vector<std::string> expected = {
      "807112=8001", "8251>823",   "81901=999",  "81902=999",  "81902=896",  "819312=8963",
      "807212=8002", "8252>823",   "81001=999",  "81201=999",  "833>756",    "833>760",
      "81002=999",   "832>756",    "832>760",    "6011>6021",  "62501=999",  "54101=999",
      "54301=999",   "46001=999",  "38001=999",  "38002=999",  "750>756",    "750>760",
      "751>756",     "751>760",    "39801=999",  "39802=999",  "445>6002112", "60021=999",
      "60041=999",   "60011=999",  "1511113=4511", "37501=999", "6001112>60031", "60051=999",
      "468>6002212", "60022=999",  "60042=999",  "60012=999",  "1511213=4512", "37502=999",
      "6001212>60032", "60052=999",
  };
  EXPECT_EQ(links, expected);
}

// What is not drawn, and what is drawn on more than its own sheet.
TEST_F(Chs8Circuits, DrawnOnTheirSheets) {
  BuildOnly();
  std::map<int32_t, std::set<int32_t>> sheets;  // id -> sheets with a segment of it
  for (const TSchemeLine& l : Circuit.SchemeLines) sheets[l.ElementId].insert(l.Sheet);
  // An id counts as undrawn when no shape on any sheet names it.
  for (int32_t id : Numbers("819112 81901 896 819212 8962 819412 8963 819134 81902 819312 15010 "
                            "15020 15034 150156 457112 46001 380134 750 380234 751 999 220110 22017 "
                            "22018 22019 220210 22027 22028 22029 2711112 2711 27112 271102 2711234 "
                            "2711134 2711212 27101 8211 2712112 2712 27122 271202 2712234 2712134 "
                            "2712212 27102 8061 757 368113 759 885112 8851 756 88301 760 885134 285 "
                            "284")) {
    EXPECT_EQ(sheets.count(id), 0u) << id;
  }
  const struct {
    int32_t Id;
    std::set<int32_t> Sheets;
  } several[] = {
      {100, {7, 8}},          {823, {1, 2, 3, 5, 6}},   {822, {1, 2, 4, 5, 6}}, {864, {1, 2, 4, 5, 6}},
      {81301, {1, 2}},        {461, {2, 4}},            {4501, {2, 4}},         {4502, {2, 4}},
      {4511, {2, 4}},         {4512, {2, 4}},           {443, {2, 4}},          {467, {2, 4}},
      {8513112, {2, 4}},      {8513212, {2, 4}},        {2616112, {2, 4}},      {2616212, {2, 4}},
      {852112, {2, 4}},       {852212, {2, 4}},         {550, {3, 6}},          {510, {3, 6}},
      {2, {7, 8}},            {11, {7}},                {12, {8}},              {151, {4, 7}},
      {152, {4, 8}},          {2131, {1, 7}},           {2132, {1, 8}},         {8800, {4}},
      {7001, {4}},            {7002, {4}},
  };
  // Sets are compared whole, so a shape on one sheet too many fails as well as a missing one. The
  // bus 823, for one, must be on five sheets and on no sixth.
  for (const auto& s : several) EXPECT_EQ(sheets[s.Id], s.Sheets) << s.Id;
  // The boxes of sheet 4 are the feeds its current sensors watch, of both sections.
  std::map<int32_t, int32_t> boxes;
  for (const TSchemeLine& l : Circuit.SchemeLines) {
    // Together 3 + 2 + 2 + 2 + 2 + 2 = 13, the box count given for sheet 4 above.
    if (l.Sheet == 4 && l.Kind == lkBox) ++boxes[l.ElementId];
  }
  EXPECT_EQ(boxes, (std::map<int32_t, int32_t>{{151, 3}, {1561, 2}, {1531, 2}, {152, 2}, {1562, 2}, {1532, 2}}));
  // Both blades of the breakers and switches that show them.
  for (int32_t id : Numbers("80101 80102 82401 81401 60501 613112 81301 5602910 6002112 600112 6002212")) {
    std::set<int32_t> kinds;
    for (const TSchemeLine& l : Circuit.SchemeLines) {
      if (l.ElementId == id) kinds.insert(l.Kind);
    }
    // An element with both kinds has a shape for each state. With one of the two missing, the
    // symbol would have no blade in the other state.
    EXPECT_TRUE(kinds.count(lkShownOpen) && kinds.count(lkShownClosed)) << id;
  }
}

// --- The oracle: the real solver on the built circuits ------------------------------------------

constexpr const char* Chs8OracleBase = "";

// A case is a name and its steps: set-up, number of solves, expectations. In a set-up c8071=1 puts
// control 8071 in position 1, + and - close and open an element, and wire makes the contact wire
// live. In the expectations ~ asks for potential, a bare id for a load that carries current, @ for
// a closed contact, and ! negates. State is carried from step to step: in the compressor case
// opening 808112 drops 81001 and 81201, and the third step closes it again before it opens 81101.
const TOracleCase Chs8Oracle[] = {
    // Batteries and the control bus.
    {"bus dead with both battery switches at 0",
     {{"", 3, "~8021 !~8001 !~823 !~822 !~864 !~8081 !81001 !38001"}}},
    {"bus from either battery, one way only",
     {{"c8071=1", 3, "~8001 ~8251 ~823 ~822 ~864 ~8081 ~809 !~8002 !~8252"},
      {"c8071=2", 3, "~8191 ~823 ~822"},
      {"c8071=0 c8072=1", 3, "~823 ~822 ~864 !~8081 !~809 !~8001 ~8002"},
      // 864 stays fed backwards from 822: the section-2 interlock memory 85122 holds on the hold
      // bus, which hangs from 822, and its chain runs up to 864.
      {"-81302", 2, "~823 ~822 85122 ~864"}}},
    {"battery breaker off cuts its section's feed",
     {{"c8071=1 -80101", 3, "!~821 !~823 !~8081"}}},
    // Auxiliary compressor, its contactors and lamps.
    {"compressor of section 1",
     {{"c8071=1 c4561=1", 3, "81001 @810121 81201 @810341 ~833 !81002 !@810122"},
      {"-808112", 2, "!81001 !81201 !~833"},
      {"+808112 -81101", 2, "81001 !81201 !~8171"}}},
    {"contactor of section 2 runs no motor",
     {{"c8071=1 c4561=2", 3, "81002 @810122 ~8202 ~832 !81001 !81201"},
      {"c4561=3", 3, "81001 81002 81201"}}},
    // Headlight.
    {"headlight levels",
     {{"c8071=1 c6081=1", 3, "~6011 ~6021 62501"},
      {"c6081=2", 3, "!~6011 ~6021 62501"},
      {"c6081=0", 3, "!~6011 !62501"}}},
    // Voltmeter, brake feeds and the cab light.
    {"control voltmeter and brake feed",
     {{"c8071=1 c8191=1", 3, "81901 81902 ~896 !~8962"},
      {"c8192=1", 3, "~8962 ~819412 ~8963"},
      {"-819412", 2, "~8962 !~8963"},
      {"c8193=1", 3, "~8963"},
      {"c8191=2", 3, "!81901 !81902 !~896 !~8963"}}},
    {"brake feed dead with section 2 alone", {{"c8072=1 c8191=1 c8192=1", 3, "!~809 !81901 !~8963"}}},
    {"cab light and air valves",
     {{"c8071=1 c6131=1 c5361=1 c4571=1", 3, "~6131 54101 46001 !54301"},
      {"c5401=1 c5361=0", 3, "54301 !54101"}}},
    // Door interlocks, door lamps, enabling chain, pantograph valves.
    {"door interlock relays and lamps",
     {{"c8071=1", 3, "38001 38002 !~750 !~751 ~461 ~462"},
      {"-5201", 3, "!38001 38002 ~750 !~751 !~461 !~462"},
      {"+5201 -5252", 3, "38001 !38002 !~750 ~751 !~461"}}},
    {"pantograph valves need the selectors at 0",
     {{"c8071=1 c3961=1 c3971=1", 3, "39801 39802"},
      {"c5601=3", 3, "!39801 !39802 !~461"},
      {"c5601=0 c5602=1", 3, "!39801 !~461"},
      {"c5602=0 c3971=0", 3, "39801 !39802"}}},
    // Main switch button and hold circuit, as far as its own sheet reaches. The apparatus step
    // keeps 60021 and 60022 open while the main switches are off; the set-ups do it here.
    {"main switch button feeds the hold circuit",
     {{"c8071=1 c3681=1 -60021 -60022", 3, "!~445 !~4481 !60011"},
      {"c3691=1", 3, "~445 !60021 ~4481 60041 60011 @6001112 ~4482 60042 60012 ~4511 37501 @375178"},
      {"-60031", 2, "!~4481 !60011 !60041 ~4482"},
      {"+60031 c3691=0", 3, "!~445 !~4481 !60011 !~4482"}}},
    {"button held with the switch on opens its own feed",
     {{"c8071=1 c3681=1 c3691=1", 3, "60021 !@6002112 !@6002134 !~4481"}}},
    {"main switch on-valve needs relays 261 and 375",
     {{"c8071=1 c3681=1 c3691=1 -60021 -60022", 4, "60011 !~443 !~4461 !60051 !60052"}}},
};

// The overload case shows how a memory works. With 25111 closed, coil 25211 picks up; 25111 is
// then opened, and the coil stays up through its own contact 2521134. Control 8501 in position 1
// breaks the hold, and when it returns to 0 the coil stays down because 25111 is still open. The
// case that switches the main switch on opens 25111, 26111, 26121 and 25121 in its first step,
// since a latched memory would raise 85201.
const TOracleCase Chs8MachineAndPowerOracle[] = {
    // Protection block 850. The main switch is open (6001910, 6002910 follow it), so only what a
    // case sets trips.
    {"overload memories latch, signal and reset",
     {{"c8071=1 -6001910 -6002910", 3, "25211 26211 26221 25221 ~85041 85201 ~894 !85121 25212 85202"},
      {"-25111 -26111 -26121 -25121", 2, "25211 @2521134 85201 ~894"},
      {"c8501=1", 3, "!25211 !26211 !85201 !~894 85202"},
      {"c8501=0", 2, "!25211 !85201"}}},
    {"a memory never feeds another through the signal node",
     {{"c8071=1 -6001910", 3, "25211 ~85041 !~8341 !28221 !~8351 !30221 !~8971"}}},
    {"wheelset-current memory",
     {{"c8071=1 -6001910 -6002910 -25111 -26111 -26121 -25121 c8501=1", 2, "!85201"},
      {"c8501=0 +66111", 2, "28221 ~8341 85201"},
      {"-66111", 2, "28221 85201"}}},
    {"lamp 845 latches relay 272",
     {{"c8071=1 -6001910 +2692112", 3, "~845 ~8971 27211 85201"},
      {"-2692112", 2, "!~845 27211"}}},
    {"main-switch interlock memory",
     {{"c8071=1 -25111 -26111 -26121 -25121 -25112 -26112 -26122 -25122", 3, "85121 85201 85122"},
      {"-6001910 -6002910 c8501=1 c8502=1", 3, "!85121 !85201 !85122"},
      {"c8501=0 c8502=0 -1511191", 2, "!85121"}}},
    {"line-voltage relay frees relay 406",
     {{"wire +60001 c2011=1 c8071=1 c2211=0", 6, "85111 85131 !@8513156 ~5491 40601 ~5511"},
      {"c4181=1", 3, "44201 42801 @428112 ~22501"},
      {"c2011=0", 6, "!85111 !85131 !40601 !42801"}}},
    // The main switch of section 1 from the button to its hold: no trip latched, main switch
    // open (the steps keep 6001910 and 60021 open while it is), tap changer at 0.
    {"main switch on, hold and drop on an open door",
     {{"c8071=1 c3681=1 -6001910 -6002910 -60021 -60022 -25111 -26111 -26121 -25121", 3, "26161 !85201"},
      {"c3691=1", 4, "~4481 60011 60041 37501 ~444 ~4461 60051"},
      {"c3691=0", 3, "~4481 60011 60041 37501 60051"},
      {"-5201", 3, "!~444 !~4481 !60011 !60041 !60051"}}},
    {"tap changer off zero with relay 85131 dead",
     {{"c8071=1 c3681=1 -6001910 -60021 -25111 -26111 -26121 -25121 -1511113", 3, "3561 @356112 !85131"},
      {"c3691=1", 4, "60011 !~4511 !37501 !60051"}}},
    // Auxiliary control buses, machine contactors, the time relay 371 and the contactor lamps.
    {"auxiliary buses and the time relay",
     {{"c8071=1", 3, "~550 ~558 ~510 ~560 3711 3712 @371112 ~5901 42001 !~568 44201"},
      {"-40501", 3, "!~550 !3711 ~510 3712"},
      {"+40501 -43012", 3, "!44201"}}},
    {"machine contactors in position 0 and 1",
     {{"c8071=1 c2211=0 c2212=0", 3, "42001 43701 43801 43901 42002 43902 !~568 !~546 !~567"},
      {"c2211=1", 3, "!42001 !43701 !43801 !43901 ~568 ~546 ~595 ~594 42002"}}},
    {"machine contactors in position 2 follow their start elements",
     {{"c8071=1 c2211=2 c2212=2", 3, "42001 43701 43801 43901 42002 43702"},
      {"-22017 -220110", 3, "!43701 !42001 43801 ~594 ~568 !~595"},
      {"-22027", 3, "!43702 43802"}}},
    {"contactor chain feeds 371 backwards only with all four up",
     {{"c8071=1 c2211=2 -1511115", 3, "~5901 42001 ~10201 ~10211 3711"},
      {"-22019", 3, "!43901 !~10201 !3711 ~5901"}}},
    {"no signal lamp without control 3681", {{"c8071=1 c2211=1", 9, "~568 !568 !88301 !8851"}}},
    // Power circuits.
    {"pantographs and roof bus",
     {{"wire +60001 +60002", 2, "~2 ~151 ~152"},
      {"-11", 2, "~2 ~3212 ~151 ~152"},
      {"-12", 2, "!~2 !~151 !~152"}}},
    {"auxiliary supplies with control 2011",
     {{"wire +60001 c2011=1", 2, "~20801 ~20901 ~2151 ~26001 ~26101 ~8211"},
      {"c2011=0", 2, "!~20801 !~20901 !~2151 !~8211 ~2011"}}},
    {"charger protection relay",
     {{"wire +60001 +60002 c2011=1 c2012=1", 2, "~8211 ~8061 !271102"},
      {"+27112", 2, "271102 !@2711212 !~8211 ~8061"},
      {"-27112", 3, "271102 !~8211"},
      {"c2711=1", 2, "!271102 !~8211"},
      {"c2711=0", 2, "!271102 ~8211"}}},
    {"auxiliary machines by switch 2211",
     {{"wire +60001 c2211=0", 2, "~1951 ~2181 ~22201 ~22301 ~22401 !~22501"},
      {"c2211=2", 2, "~1951 ~1851 ~20501 ~22201 ~22301 ~22401 ~22501 !~1921"},
      {"c2211=1 -22011", 2, "!~1951 !~2181 !~22201 !~22501"}}},
    {"traction motors by their cut-out contacts and power switches",
     {{"wire +60001 +60002", 2, "~511 ~521 ~531 ~541 ~512 ~542 ~1071"},
      {"-71011 -29021", 2, "!~511 ~521 !~531 ~541 ~512"},
      {"-60001", 2, "!~151 !~521 ~152 ~512"}}},
};

// What the steps write at a standstill with every bogie forward and in traction: the speed
// contacts open, the reverser position contacts of direction +1, the changeover auxiliary
// contacts of traction.
#define STANDSTILL " -479112 -479212 -479134 -479234"
// Each of these macros begins with a space, so adjacent literals join into one list of separate
// entries. Without it c8071=1 and the entry after it would run together.
#define FORWARD " -313134 -313212 -1313234 -1313112"
// Seven contacts of section 1, then their seven twins in section 2. BOGIES_1_2_BRAKE closes the
// first seven again and opens four others, so it has to come after this list in a set-up for its
// entries to win.
#define TRACTION                                                                                 \
  " -7131123 -7132123 -7132129 -7131129 -7132121 -7131131 -7131112 -7131223 -7132223 -7132229" \
  " -7131229 -7132221 -7131231 -7131212"
// Both bogies of section 1 turned to brake.
#define BOGIES_1_2_BRAKE \
  " +7131123 +7132123 +7132129 +7131129 +7132121 +7131131 +7131112 -7131117 -7132117 -7132156 -7131156"
// Common start of the reverser cases: battery switch 8071 on, then the contacts that the apparatus
// steps would have written. The oracle solves the circuits without those steps, so contacts left
// out here would stay in their build state.
#define STANDING "c8071=1" STANDSTILL FORWARD TRACTION

// In these rows 34031 is an element and c34031 the control of the same number. The number of
// solves leaves time for chains of relays and for delays: the braking case gets 16 solves to work
// through 32701, 32801, 35701 and 30301. When 7132137 is then opened, 32801 drops, but its contact
// 328112 is still closed after 3 solves; it is open after 20 more, past the delay of 20 solves
// listed for 32801. The empty set-up of that last step just lets time pass.
const TOracleCase Chs8ReverserOracle[] = {
    // Control supply, reverser handle, reversers-set wires.
    {"reversers-set wires follow the handle and the reversers",
     {{STANDING " c34031=1", 3, "~3001 ~3002 !~301 !~302 !~320 !~330 34031 34032 @3403156"},
      {"c34031=0", 3, "~301 31211 131221 31212 131222 !31221 !~302 ~320 ~330 30801 30802"},
      {"c34031=2", 3, "~302 31221 131211 31222 131212 !31211 !~320 !~330"},
      {"+313134 +313212 -313112 -313234", 3, "~320 !~330"},
      {"+1313234 +1313112 -1313212 -1313134", 3, "~320 ~330 30802"}}},
    {"a reverser not yet turned keeps its section's wire dead",
     {{STANDING " c34031=0 -313234", 3, "!~320 !30801 ~330"}}},
    {"breaker 31401 kills both sections' wires, 31402 only its own",
     {{STANDING " c34031=0 -31401", 3, "!~3001 !~301 !~320 !~330 ~3002"},
      {"+31401 -31402", 3, "~3001 ~320 ~330 !~3002 !34032"}}},
    {"reverser-handle interlock and lamps",
     {{STANDING, 3, "34031 ~306 ~308 ~309 ~307"},
      {"-7131178", 2, "!34031 34032"},
      {"+7131178 -1511119 -157117 -1511217", 2, "!34031 !~306 ~308 !~307"}}},
    // Traction-brake changeover.
    {"changeover to braking by the button, holding and dropping",
     {{STANDING " c34031=0 c2211=2", 3, "!~350 !32701 71211 171211 !71221 32601"},
      {"c3191=1", 4, "~350 34501 32701 71221 171221 !71211 @326156"},
      {"c3191=0", 3, "32701 71221"},
      {"-364112", 3, "!34501 !32701 71211 !71221"}}},
    {"changeover locked by the power switches and the tap changer",
     {{STANDING " c34031=0 c2211=2 c3191=1 -2831", 4, "32701 !71221 !171221"},
      // Back in traction, the hold through 328167 keeps the traction valves fed with the tap
      // changer off 0.
      {"+2831 c3191=0 -1511123 -364112", 4, "!32701 !71221 32801 ~3171 71211"}}},
    {"traction valves need the tap changer at 0 outside the hold",
     {{STANDING " c34031=0 c2211=2 -1511123", 3, "!~3171 !71211 !32801"}}},
    {"braking completes: time relay 328, relays 357, 329, 303 and the permission cascade",
     {{STANDING " c34031=0 c2211=2 c3191=1 wire +60001 c2011=1" BOGIES_1_2_BRAKE, 16,
       "32701 ~3231 32801 @328112 40601 35701 @357112 32901 2821 2921 12821 12921 30301 75110 "
       "76110 75120 76120 ~3591"},
      {"-479113", 6, "!30301 !75110 !76120 !~3591 32901"},
      {"+479113 -7132137", 3, "!~3231 !32801 @328112 !35701 32901"},
      {"", 20, "!@328112 !32901 !2821"}}},
    // Electro-pneumatic brake control.
    {"EPT wires by switch, brake valve and button 8321",
     {{STANDING " c34031=0 c3681=1 -332112 -332134 -2049", 3, "!~380 !~381 !~378 !~379"},
      {"c3241=2", 3, "~380 ~381 ~378 ~379"},
      {"c3241=1", 3, "!~380 !~381 !~378 !~379"},
      {"c3241=0 +332112 +332134", 3, "~380 ~378 !~381 !~379"},
      {"c8321=1", 3, "!~380 !~378 36501 36502"},
      {"c8321=0 +2049 c8191=1", 3, "~380 ~381 ~379"}}},
    {"EPT hold wire from relay 327 in brake mode",
     {{STANDING " c34031=0 c3681=1 c2211=2 c3191=1 c3241=1 -332112 -332134 -2049", 4,
       "32701 ~380 ~376 !~381"}}},
    // Notching control of the tap-changer drive.
    {"notching: enable, selector, up and down relays, limits",
     {{STANDING " c34031=0 c3471=0 c1505=1", 3, "!~405 !35301 !30901"},
      {"c3681=1", 4, "~405 ~407 35301 ~506 !35302 !~507 30801 ~412 !35101 !35201"},
      {"c340211=1", 3, "35101 15801 15901 !35201 35301"},
      {"-1511121", 2, "!35101"},
      {"+1511121 c340211=-1", 3, "35201 !35101 15801 15901"},
      {"-1511178", 2, "!35201"},
      {"+1511178 c340211=0 c1505=0", 3, "30901 35201 !35202"}}},
    {"notching selector in position 2 takes section 2",
     {{STANDING " c34031=0 c3681=1 c3471=2 c1505=1", 4, "35302 !35301 ~507 ~413 30802"},
      {"c340211=2", 3, "35102 15802 15902 !35101"}}},
    {"hand drive through the valve selectors",
     {{STANDING " c3311=1 c3301=2", 3, "~513 15801 !15901"},
      {"c3311=2", 3, "15801 15901"},
      {"c3302=1 c3311=3", 3, "!15801 15901 15902"}}},
};

// Relay 371 holds its contact for 80 solves after its coil drops, unless its supply 550 dies.
TEST_F(Chs8Circuits, TimeRelay371HoldsUnlessItsSupplyDies) {
  // Two ways to drop coil 3711 from the same start. Opening 1511115 and 1511112 cuts the feed of
  // the coil while bus 550 stays live; opening 40501 kills the bus itself.
  for (const bool supplyDies : {false, true}) {
    SCOPED_TRACE(supplyDies);
    BuildForSolving();
    ApplyOracleSetUp("c8071=1 c2211=1");
    for (int32_t s = 0; s < 3; ++s) StepCircuits();
    ASSERT_TRUE(OracleHolds("3711 @371112"));
    ApplyOracleSetUp(supplyDies ? "-40501" : "-1511115 -1511112");
    // Stays 0 if the contact has not opened within 100 solves, which matches neither expected
    // value. The limit is above the 80 solves of the delay.
    int32_t opened = 0;
    for (int32_t s = 1; s <= 100 && opened == 0; ++s) {
      StepCircuits();
      // The coil must be dead in each solve up to the opening, so that it is the delay and not a
      // coil still fed that holds the contact closed.
      ASSERT_EQ(ElementById(3711).ReturnState, rsNone);
      if (ElementById(371112).Closed == 0) opened = s;
    }
    EXPECT_EQ(opened, supplyDies ? 1 : 80);
  }
}

// The flasher: with control 3681 in position 1 and a lamp live, relay 8851 cycles every seven
// solves and opens the common return in two of them, so a live lamp carries current in five of
// every seven solves, and the common lamp with it.
TEST_F(Chs8Circuits, FlasherDarkensTheLampsTwoSolvesInSeven) {
  BuildForSolving();
  ApplyOracleSetUp("c8071=1 c2211=1 c3681=1");
  // Two cycles of seven solves to get past the start, while the relays are still settling.
  for (int32_t s = 0; s < 14; ++s) StepCircuits();
  int32_t lit = 0, common = 0;
  // Ten whole cycles, so the count does not depend on where in the cycle the loop begins: 10 * 5 =
  // 50 solves with current.
  for (int32_t s = 0; s < 70; ++s) {
    StepCircuits();
    // The lamp stays live throughout. The flasher opens the return and not the feed, so the
    // potential is 1 even in the dark solves and the difference shows in ReturnState.
    ASSERT_EQ(ElementById(568).Potential, 1);
    lit += ElementById(568).ReturnState == rsLoad;
    common += ElementById(88301).ReturnState == rsLoad;
  }
  EXPECT_EQ(lit, 50);
  EXPECT_EQ(common, 50);
}

TEST_F(Chs8Circuits, CircuitOracle) {
  for (const TOracleCase& c : Chs8Oracle) {
    // The circuits are built anew for a case, so that a latched memory or a running delay does not
    // pass into the next one.
    RunOracleCase(c, [] { BuildForSolving(); }, Chs8OracleBase);
  }
  for (const TOracleCase& c : Chs8ReverserOracle) {
    RunOracleCase(c, [] { BuildForSolving(); }, Chs8OracleBase);
  }
  for (const TOracleCase& c : Chs8MachineAndPowerOracle) {
    RunOracleCase(c, [] { BuildForSolving(); }, Chs8OracleBase);
  }
}

// The same cases on the model as its load leaves it: the load's doors, indicators, pressure
// switches and breakers beside the netlist change none of them.
class Chs8LoadedCircuits : public chs8_test::Chs8LoadTest {};

TEST_F(Chs8LoadedCircuits, CircuitOracle) {
  // ResetAll goes first because the cases follow one another within a single test and the
  // registries are globals. LoadedForSolving takes the place that ReadyForSolving has on the bare
  // build.
  const auto loaded = [] {
    ResetAll();
    Load();
    LoadedForSolving();
  };
  using TTable = std::span<const TOracleCase>;
  // The tables have different lengths and so different array types. Wrapped as spans they share
  // one type and can be walked in a single list.
  for (const TTable table : {TTable(Chs8Oracle), TTable(Chs8ReverserOracle), TTable(Chs8MachineAndPowerOracle)})
    for (const TOracleCase& c : table) RunOracleCase(c, loaded, Chs8OracleBase);
}

// The real netlist with 30 jumpers, contacts and controls moving: the core's solver and the
// plain reference leave the same tables, solve after solve.
TEST_F(Chs8Circuits, SolvesLikeTheReferenceWithJumpers) {
  // Both batteries, the reverser handle, button 3691, the compressor control and the contact wire
  // are set at the start, so that a good part of the circuits is live when the two solvers are
  // compared. On a dead netlist they could agree without showing much.
  ExpectSolvesLikeTheReference(
      [] {
        BuildForSolving();
        ApplyOracleSetUp(STANDING " c8072=2 c34031=0 c3681=1 c3691=1 c4561=3 c2211=2 wire +60001");
      },
      Chs8Controls, 0, 3);
}

// --- The sheets ------------------------------------------------------------------------------

TEST_F(Chs8Circuits, LayoutIsDeterministicAndInsideItsSheets) {
  // The layout is computed twice in one run, which exposes a dependence on leftover state or on an
  // order that changes between calls.
  const TSheetLayout a = Chs8SheetLayout();
  const TSheetLayout b = Chs8SheetLayout();
  // Sizes are asserted before the indexes are used, as b is read at a's positions.
  ASSERT_EQ(a.ElementShapes.size(), b.ElementShapes.size());
  for (size_t i = 0; i < a.ElementShapes.size(); ++i) {
    ASSERT_EQ(a.ElementShapes[i].size(), b.ElementShapes[i].size());
    for (size_t k = 0; k < a.ElementShapes[i].size(); ++k) {
      const TLayoutShape& s = a.ElementShapes[i][k];
      const TLayoutShape& t = b.ElementShapes[i][k];
      // Compared as number lists so that a failure prints the sheet, kind and coordinates of both
      // shapes.
      EXPECT_EQ(std::vector<int>({s.Sheet, s.Kind, s.X1, s.Y1, s.X2, s.Y2}),
                std::vector<int>({t.Sheet, t.Kind, t.X1, t.Y1, t.X2, t.Y2}));
    }
  }
  std::map<int, TSheetRow> specs;
  for (const TSheetRow& s : Chs8SheetRows()) specs[s.Sheet] = s;
  // Sheet 8 has the shapes of sheet 7 on other elements, so it takes sheet 7's bounds. The
  // assignment comes after the loop because it copies an entry the loop fills.
  specs[8] = specs[7];
  for (const auto& shapes : a.ElementShapes) {
    for (const TLayoutShape& s : shapes) {
      ASSERT_TRUE(specs.count(s.Sheet)) << int(s.Sheet);
      const TSheetRow& sp = specs[s.Sheet];
      // A shape's ends can come in either order, so the smaller and the larger of the two are
      // tested against the frame.
      EXPECT_GE(std::min(s.X1, s.X2), sp.X1);
      EXPECT_LE(std::max(s.X1, s.X2), sp.X2);
      EXPECT_GE(std::min(s.Y1, s.Y2), sp.Y1);
      EXPECT_LE(std::max(s.Y1, s.Y2), sp.Y2);
    }
  }
}

// Sheet 8 is sheet 7 shape for shape at the same place, each shape on the section-2 twin of the
// element it shows on sheet 7 (the contact wire 100 is one element shown on both).
TEST_F(Chs8Circuits, SheetEightIsSheetSevenBoundToTheTwins) {
  BuildOnly();
  std::map<int32_t, int32_t> twin;
  {
    // The twins are a text of pairs parted by spaces, the sheet 7 id before the slash and the
    // sheet 8 id after it: a pair written 11/12 would make twin[11] = 12.
    std::istringstream in(Chs8SheetTwins()[0].Twins);
    for (std::string pair; in >> pair;) {
      const size_t slash = pair.find('/');
      twin[std::stoi(pair.substr(0, slash))] = std::stoi(pair.substr(slash + 1));
    }
  }
  std::vector<std::vector<int32_t>> seven, eight;
  for (const TSchemeLine& l : Circuit.SchemeLines) {
    // The element id goes last, so back() can be replaced by the twin without touching the kind
    // and coordinates.
    std::vector<int32_t> shape = {l.Kind, l.X1, l.Y1, l.X2, l.Y2, l.ElementId};
    if (l.Sheet == 7) {
      // An id with no twin, such as 100, is kept, so it has to match itself on sheet 8.
      if (twin.count(l.ElementId)) shape.back() = twin[l.ElementId];
      seven.push_back(shape);
    } else if (l.Sheet == 8) {
      eight.push_back(shape);
    }
  }
  // Two empty lists would be equal too, so an undrawn sheet 7 has to fail before the comparison.
  ASSERT_FALSE(seven.empty());
  // Sorting makes the comparison independent of the order of registration, while a shape drawn
  // twice on one sheet and once on the other still fails.
  std::sort(seven.begin(), seven.end());
  std::sort(eight.begin(), eight.end());
  EXPECT_EQ(seven, eight);
}

// The eight sheets registered in their order with their pictures and titles.
TEST_F(Chs8Circuits, SheetsAreRegisteredInTheirOrder) {
  ResetModelTables();
  // Called without the build, right after the reset, so the pages are shown to come from this call
  // alone. Sheets 7 and 8 share a picture and differ in their titles, and sheet 1 has an empty
  // title.
  Chs8AddSchemePages();
  ASSERT_EQ(Circuit.SchemePages.Count(), 8);
  EXPECT_EQ(Circuit.SchemePages[7].Title, "1 секция");
  EXPECT_EQ(Circuit.SchemePages[8].Title, "2 секция");
  EXPECT_EQ(Circuit.SchemePages[8].Picture, Circuit.SchemePages[7].Picture);
  EXPECT_EQ(Circuit.SchemePages[1].Title, "");
}

}  // namespace
