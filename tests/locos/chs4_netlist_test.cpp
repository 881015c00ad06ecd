/*
 * Builds the circuit netlist of one locomotive and holds it against written-out tables: ids in
 * order, links, coil contacts, position masks and hover names. Some tests read only what the build
 * leaves in Circuit; others also set up the return node, the contact wire, the controls and the
 * battery, then step the solver and look at which elements carry current or close. The build has
 * to come before that set-up, and it is given a fixed random seed, since one relay's delay is
 * drawn there.
 */
#include "locos/chs4/chs4_netlist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "circuit_oracle.h"
#include "netlist_counts.h"
#include "reference_jumpers.h"
#include "tests/core/physics_fixture.h"

namespace {

// The element ids by circuit, in build order: how many, and the ids.
const struct {
  // Count stands beside the ids so that a slip in the list shows on its own: the test parses Ids
  // and compares the two before it looks at the build. The 23 rows add up to 658, the number of
  // built elements.
  int32_t Count;
  const char* Ids;
} IdsByCircuit[] = {
    {13, "1 3112 3113 2 3212 3213 3 6 4 15 8 850 81"},
    {40, "1522 35 20 710112 2501 50 310112 5010 310412 8012 710412 310232 310332 8900 8450 710212 2601 51 310512 5110 310812 8034 710512 310632 310732 710312 2701 52 310912 5210 311212 8056 710612 311032 311132 145 839 1451 190 8601"},
    {40, "1521 36 22 1710312 2702 53 1310912 5310 1311212 8156 1710612 1311032 1311132 1710212 2602 54 1310512 5410 1310812 8134 1710512 1310632 1310732 1710112 2502 55 1310112 5510 1310412 81120 1710412 1310232 1310332 8950 8460 146 837 1461 191 8611"},
    {76, "154 20112 8800 205 2030 215 2201 217 2080 219 22112 225 2390 2090 220 22212 226 2140 2400 2150 2410 2160 2420 2100 221 22312 227 2430 2040 209 216 2202 218 2110 222 22412 228 2440 2120 223 22512 229 2170 2450 2180 2460 2190 2470 2130 224 22612 230 2480 2050 210 25112 212 214 2060 211 25212 2710 213 26234 324 2660 323 2600 26212 330 2670 327 2610 8531 27101 80312"},
    {15, "809 8010 811 8700 823 8230 698 6050 660 8130 822 6000 664 8300 827"},
    {22, "38012 548 3810 3802 547 22000 546 3740 545 3730 544 3290 3220 543 20000 542 3801 541 3281 3282 540 3800"},
    {48, "38034 500 261612 85212 470 3660 472 3681112 475 612 368910 473 37556 476 63 61 478 356134 479 79056 489 851312 480 37712 481 151612 483 482 37112 484 3750 1571516 471 151113 37578 477 634 62 40234 501 3234 504 3990 39634 502 3134 503 3980"},
    {6, "678 485 3782 6910 486 3781"},
    {77, "8221 8501 85000 2616 8504 8520 85234 862 8890 8112 82 8212 145112 1452 145212 146112 1462 146212 8511 851112 8513 851212 851334 85038 550 4060 252112 262112 272112 272212 262212 252212 853112 8533 853312 85027 833 25134 2520 853334 85032 832 25234 2510 860112 8602 860212 831 8880 861112 8612 861212 1511910 849 656 848 85011 851356 8512 250112 867 2521 260112 868 2621 270112 869 2721 270212 876 2722 260212 875 2622 250212 874 2522"},
    {5, "356112 3562 3561 447 1571920"},
    {17, "3950 806 45656 810 80812 826 8101 8100 81056 81034 815 8040 8110 816 81012 817 8120"},
    {48, "4050 552 40612 551 4070 554 41812 562 2261 22656 2260 42012 564 2231 22356 2230 43012 557 41834 42034 4080 556 41456 561 22234 578 22534 2221 22256 2220 41434 560 2251 22556 2250 22434 577 22134 2211 22156 2210 151112 151121 559 2241 22456 2240 41412"},
    {52, "4110 567 71012 580 4311 151134 151115 579 711910 71156 71112 572 71212 71256 712910 568 3710 42712 582 4860 42713 569 42612 553 4850 42613 570 42812 583 4870 42813 571 42912 42913 44012 44013 573 43912 43913 576 43812 43813 575 43712 43713 25312 331 25412 4240 26278 332 2630"},
    {12, "2680 320 40656 321 26201 2620 26256 3550 835 26312 397 8030"},
    {8, "5350 535 5400 536 53612 53812 537 5411"},
    {125, "3370 389 3390 3360 387 340116 451 452 340112 382 3121 13122 31312 391 131334 384 340145 383 7121 17121 7131314 392 171313 388 3480 404 3380 396 1571718 385 341116 7122 17122 340123 381 3122 13121 31334 390 131312 1514 35378 446 1571112 407 34612 406 36856 405 3402134 36812 416 34634 34456 415 3402112 419 34434 36834 420 3530 1571314 412 34412 411 36878 410 3402178 3402156 422 15012 151123 440 3510 3402191 423 151178 3520 35167 15712 435 33012 438 1580 35169 433 15734 437 33078 439 1590 35126 35245 430 15756 35234 431 15778 436 352410 432 157910 33056 441 33112 3301112 443 33156 151117 428 356212 450 151111 394 3500 3490 7131920 393 171319 395 3403 3413 340119 3590 445"},
    {16, "4550 515 45812 516 31156 4711 31256 4712 45612 45634 517 4600 340134 4630 46312 27012"},
    {12, "8240 800 819112 81901 896 819212 8962 819412 8963 819134 81902 819312"},
    {6, "6010 60812 60813 651 652 6130"},
    {8, "6030 661 60612 665 63512 667 60634 63534"},
    {5, "15010 15020 15034 15056 150"},
    {5, "3102 3109 879 340312 999"},
    {2, "442 444"},
};

// The hover names in order of first appearance: sheet 1 only, sheet 2 only, both sheets.
const char* const Sheet1Names[] = {
    "Понижающий трансформатор",
    "ТР,Обмотка вспом.машин",
    "ТР,Обмотка отопления",
    "ТР,Обмотка 2тележки",
    "ТР,Обмотка 1тележки",
    "ВУ 1тележки",
    "ВУ 2тележки",
    "Гибкий шунт на ВУ1тел",
    "Гибкий шунт на ВУ2тел",
    "Реле перегрузки ВУ2тел",
    "Реле перегрузки ВУ1тел",
    "Защита от земли 1тел",
    "Защита от земли 2тел",
    "Токоприёмник 1",
    "Токоприёмник 2",
    "Отключатель токопр.",
    "Высоковольтный разрядник",
    "Главный выключатель",
    "Проходной изолятор",
    "Дифф.защита тр-ра",
    "Контактор отопления",
    "РП обмотки отопления",
    "Перекл.вспом.маш.на роз.",
    "Бывшее АЗВ вспоммаш",
    "Вспом ВУ1",
    "Вспом ВУ2",
    "RC-цепочка вспом ВУ1",
    "RC-цепочка вспом ВУ2",
    "К-р вент ТД 1тел",
    "К-р вент сглаж.реак,ВУ1тел",
    "К-р вент ТД 2тел",
    "К-р вент сглаж.реак,ВУ2тел",
    "Вент ТД 1тел",
    "Вент сглаж.реак.1тел",
    "Вент 1 ВУ 1тел",
    "Вент 2 ВУ 1тел",
    "Компрессор 1",
    "Вент ТД 2тел",
    "Вент сглаж.реак.2тел",
    "Вент 1 ВУ 2тел",
    "Вент 2 ВУ 2тел",
    "Компрессор 2",
    "Обогрев пневмодвиг.",
    "Обогрев транс.масла",
    "Лампа фильтр.масла",
    "Ус-во фильтр.масла ПС",
    "Розетка перем.тока 220В",
    "Вентилятор кабины",
    "Обогрев ног",
    "Обогрев спускн.кранов ГР",
    "Лампа масляных насосов",
    "Маслоструные реле",
    "К-р запуска масл.насосов",
    "Масляный насос 1",
    "Малсяный насос 2",
    "Калорифер кабины",
    "Калорифер обогр.стекла",
    "К-р калорифера кабины",
    "К-р обогрева стекла",
    "Датчики боксования",
    "Контакт отключателя ТД",
    "Реле перегрузки ТД",
    "Обмотка якоря ТД",
    "Вольтметр ТД",
    "Амперметр ТД 1тел",
    "Амперметр ТД 2тел",
    "Обмотка возбуждения ТД",
    "Резисторы ослабления поля",
    "Контакты ослабления поля",
    "Сглаживающий реактор ТД",
    "Обогрев воды в умывальнике",
};
// 149 names; with the 71 of sheet 1 and the six found on both sheets they make the 226 distinct
// names of the counts test. The strings are compared whole with the rows, so their spelling, odd
// or not, has to stay the same in both places.
const char* const Sheet2Names[] = {
    "Баттарея",
    "Перекл 37-40 банок",
    "Огр.тока зарядки 3 банок",
    "Холодильник",
    "Преобразователь ЭПТ",
    "АЗВ баттареи",
    "Ампертметр баттареи",
    "Амперметр стабилизатора",
    "Вольтметр баттареи",
    "Противобокс.защита",
    "Блокирует песок при ОП",
    "Термостаты машинного",
    "Лампы вентиляция машинного",
    "Вентили свистка",
    "Вентили тифона",
    "Контакты рукоятки СТОП",
    "Пакетники токоприёмников",
    "Контакты отключателей ТП",
    "Вентили токоприёмников",
    "Лампа БОНа",
    "Клеммы + и - БОНа",
    "Реле давления вспом.компр",
    "К-р вспом.компр",
    "Лампа вспом.компр",
    "Двигатель вспом.компр",
    "Контакт реверсора",
    "Вентиль песка под 1,4 КП",
    "Вентиль песка под 3,6 КП",
    "Лампа прожектора",
    "Лампы буферных фонарей",
    "Розетки пост.тока 50В",
    "Лампы осв. шкафа PR3",
    "Лампы осв. ходовой",
    "Лампы осв.машинного",
    "Лампы осв.кабины",
    "Лампы подсветки приборов",
    "Контакты рукояток СТОП",
    "Удерживающая катушка ГВ",
    "Включающая катушка ГВ",
    "Реле давления воздуха в ГВ",
    "Лимбы ГВ",
    "Контакты реле времени ПС",
    "Контакты реле АЛСН",
    "К-ты реле контр.выс.напр",
    "К-ты реле давления ТМ",
    "К-ты реле Бухгольца",
    "К-ты воздухоструйного реле",
    "Конечное реле ГВ",
    "К-ты ПС 0",
    "К-ты пневмодвигателя",
    "К-ты закр.дверцы PR2",
    "К-ты закр.дверцы ВУ2",
    "К-ты закр.дверцы ВВК",
    "К-ты закр.сетки ВВК",
    "К-ты закр.дверцы ВУ1",
    "К-ты закр.дверцы PR1",
    "К-ты закр.дверц PR3",
    "Реле блок.безпоасности",
    "Лампа блок.безопасности",
    "Водоотвод ГР",
    "К-р вент.ВУ1, сгаж.реак.1тел",
    "К-р вент.ВУ2, сгаж.реак.2тел",
    "К-р вент.ТД 1тел",
    "К-р вент.ТД 2тел",
    "Реле давления ГР",
    "Разгруз.вентиль компр.1",
    "Разгруз.вентиль компр.2",
    "Реле давл.масла компр.1",
    "Лампа авария смазки к.1",
    "Реле давл.масла компр.2",
    "Лампа авария смазки к.2",
    "Элемент обогрева компр1",
    "Элемент обогрева компр2",
    "Вентиль конактора отопл.",
    "Лимбы отопления поезда",
    "РД фильтр.масла тр-ра",
    "Контактор масл.насосов",
    "Контактор стабилизатора",
    "Маслоструйное реле",
    "Лампа масл.насосы",
    "Контакты отключ.ТД",
    "Лампа авария вент.ТД",
    "Лампа авария вент.сгл.реак",
    "Лампа авария вент.ВУ",
    "Возд.реле вент.сглаж.реак",
    "Возд.реле вент.ТД",
    "Возд.реле вент.1 ВУ1",
    "Возд.реле вент.2 ВУ1",
    "Возд.реле вент.1 ВУ2",
    "Возд.реле вент.2 ВУ2",
    "Возд.реле.вент.сглаж.реак",
    "Конечн.реле контр.раб.вент",
    "Тр-р тока цепи отопл.",
    "Тр-р тока диф.защ.тр-ра",
    "Тр-ры тока диф.защ.тр-ра",
    "Тр-р тока защ.втор.обм.тр-ра",
    "К-р цеп.упр.вспом.машинами",
    "Лампа блок защит 850",
    "Лампа реле Бухгольца",
    "Лампа перегр.транс.масла",
    "Контакт включ.ГВ",
    "Контакт не нулев.поз.ПС",
    "К-ты реле перегрузки ТД",
    "Блинк.реле перегрузки ТД",
    "Реле контр.питания бл.850",
    "Конечн.реле блока 850",
    "Измер.реле напряж.КС",
    "Промеж.реле низ-выс.напр",
    "Реле перекл.к-ров.низ-выс.напр.",
    "Изм.реле напряж.КС",
    "Промеж реле отсут.выс.напр",
    "Реле отсут.выс.напр.КС",
    "Изм.реле земли втор.обм.",
    "Блинк.реле земли втор.обм.",
    "Защитн.реле изм.реле",
    "Изм.реле перегр.втор.обм",
    "Блинк.реле перегр.втор.обм",
    "Изм.реле перегр.тр-ра",
    "Блинк.реле перегр.тр-ра",
    "Изм.реле перегр.цеп.отопл.",
    "Блинк.реле перегр.цеп.отопл",
    "Лампа ПС-промежуток",
    "К-ты реверс.барабана",
    "Эл-магн.защёлка рев.бар.",
    "Вентиль Ход",
    "Вентиль Откл.",
    "Вентиль реверс вперёд",
    "Вентиль реверс назад",
    "Контакты отключателей ТД",
    "Счётчик перекл.ПС",
    "Сельсин-датчик пол. ПС",
    "Сельсин-приёмник пол.ПС",
    "Лампа ноль ПС",
    "Блок защ.от замедл.вращ.ПС",
    "Реле упр.набора и сброса ПС",
    "Кнопка маневр.сброса ПС",
    "Кнопка маневр.набора ПС",
    "Контакты контроллера наб/сбр",
    "Контакты контроллера ОП",
    "Вентили ОП",
    "Контакт включ.ЭПК",
    "Контакт 32 поз.ПС",
    "Контакт 0 поз.ПС",
    "Реле набора ПС",
    "Реле сброса ПС",
    "Блок-контакты пневмодвиг.",
    "Вентиль пневмодвиг.",
    "К-ты перекл.авар.наб.",
    "К-ты пакетн.авар.наб",
};
// These names are left out of the two lists above and compared separately in their sheet 1 order;
// on sheet 2 only their number is checked.
const char* const BothSheetsNames[] = {
    "К-р выс.напр.перем.вспом.",
    "К-р низ.напр.перем.вспом.",
    "К-р компрессора 1",
    "К-р компрессора 2",
    "Стабилизатор",
    "Контакты реверсоров",
};

// The cab controls the netlist binds, and their elements with the positions they close in.
const int32_t Chs4Controls[] = {31,  32,  35,  36,  201, 330,  331,  344,  346,  368,
                                396, 402, 414, 418, 420, 456,  458,  536,  538,  606,
                                608, 635, 850, 1503, 1505, 3401, 8191, 8192, 8193, 34021};

// One row for each element a control works. Positions lists where it is closed, and what is not
// listed between -2 and 9 must be open: 3402134 is closed at 0, 1, 2 and 5 to 9, hence open at -2,
// -1, 3 and 4.
const struct {
  int32_t Control;
  int32_t Element;
  const char* Positions;
} Chs4Masks[] = {
    {31, 3112, "1"},          {31, 3113, "0"},          {31, 3134, "1"},
    {32, 3212, "1"},          {32, 3213, "0"},          {32, 3234, "1"},
    {35, 35, "1"},            {36, 36, "1"},            {201, 20112, "1"},
    {330, 33012, "0"},        {330, 33078, "0"},        {330, 33056, "1"},
    {330, 3301112, "1"},      {331, 33112, "1 2"},      {331, 33156, "2 3"},
    {344, 34456, "0"},        {344, 34434, "1"},        {344, 34412, "0"},
    {346, 34612, "0"},        {346, 34634, "1"},        {368, 3681112, "2"},
    {368, 368910, "1 2"},     {368, 36856, "1 2"},      {368, 36812, "1 2"},
    {368, 36834, "1 2"},      {368, 36878, "1 2"},      {396, 39634, "1"},
    {402, 40234, "1"},        {414, 41456, "1 2 3 4 5 6 7"},
    {414, 41434, "6"},        {414, 41412, "2"},        {418, 41812, "2"},
    {418, 41834, "1"},        {420, 42012, "2"},        {420, 42034, "1"},
    {456, 45656, "0"},        {456, 45612, "3"},        {456, 45634, "2"},
    {458, 45812, "1"},        {536, 53612, "1"},        {538, 53812, "1"},
    {606, 60612, "0"},        {606, 60634, "1 2"},      {608, 60812, "2"},
    {608, 60813, "1"},        {635, 63512, "0"},        {635, 63534, "1 2"},
    {850, 85000, "0"},        {1503, 15034, "1"},       {1505, 15012, "1"},
    {1505, 15056, "1"},       {3401, 340116, "1"},      {3401, 340112, "0"},
    {3401, 340145, "0 2"},    {3401, 340119, "0 2"},    {3401, 340123, "2"},
    {8191, 819112, "1"},      {8191, 819134, "2"},      {8192, 819212, "1"},
    {8193, 819312, "1"},      {34021, 3402134, "0 1 2 5 6 7 8 9"},
    {34021, 3402112, "-2 0 2 5 6 7 8 9"},               {34021, 3402178, "-2 -1 0"},
    {34021, 3402156, "1 2"},  {34021, 3402191, "-2 -1"},
};

// The links of the model: into the return node, one-way, two-way.
const char* const LinksToReturn = "3113 3213 3810 3800 61 3750 62 3782 3781 8100 8040 8120 3990 3980 2260 2230 2220 2250 2210 2240 4311 3710 4860 4850 4870 2616 8520 8890 81 82 1451 1452 1461 1462 8511 8513 8512 4060 2521 2621 2721 2722 2622 2522 8531 8533 2520 2510 8601 8602 8880 8611 8612 53612 5411 3121 13122 7121 17121 1571718 3562 3500 3490 3403 3413 7122 17122 3122 13121 3530 3510 3520 1580 1590 1571920 4711 4712 4600 4630 81901 81902 6130 2620 4240 2630 8030";
const char* const OneWayLinks = "8212>8504 145212>8504 146212>8504 851212>8504 867>8504 868>8504 869>8504 876>8504 875>8504 874>8504 214>8511 396>3390 436>435 436>437 652>6130 80312>823";
// Written as A-B. Although these links have no direction, the test compares the text, so the ids
// must stand in the order in which the build registers them.
const char* const TwoWayLinks = "3212-3 25212-212 310232-8012 310332-5010 310632-8034 310732-5110 311032-8056 311132-5210 1311032-8156 1311132-5310 1310632-8134 1310732-5410 1310232-81120 1310332-5510 612-476 478-63 151113-481 81056-8100 22656-2260 22356-2230 41834-562 42034-564 22534-560 22256-2220 22556-2250 22134-559 22156-2210 22456-2240 41412-559 151112-560 42913-572 42912-583 44012-583 43912-583 43812-582 43712-553 43713-568 151115-568 8212-82 145212-1452 146212-1462 851212-8512 252112-867 262112-868 272112-869 272212-876 262212-875 252212-874 861212-831 340119-394 131312-384 1514-396 34634-423 34434-422 15756-437 157910-435 33112-445 445-33156 3402134-419 3402178-419 45612-516 27012-517 81902-896 819312-8963 63534-667 26256-2620 25412-331";

// The contacts worked by coils: contact, closing coil, opening coil, click volume.
const struct {
  // In every row one of the two coils is 0, meaning none: a contact either closes or opens when
  // its coil carries current. Relay 2210, for example, closes 22112 and 22134 and opens 22156, and
  // of the three only 22112 has a click, at volume 10.
  int32_t Contact, CloseCoil, OpenCoil, Click;
} CoilContacts[] = {
    {8112, 81, 0, 0},
    {8212, 82, 0, 0},
    {145112, 1451, 0, 0},
    {145212, 1452, 0, 0},
    {146112, 1461, 0, 0},
    {146212, 1462, 0, 0},
    {22112, 2210, 0, 10},
    {22134, 2210, 0, 0},
    {22156, 0, 2210, 0},
    {22212, 2220, 0, 10},
    {22234, 2220, 0, 0},
    {22256, 0, 2220, 0},
    {22312, 2230, 0, 10},
    {22356, 0, 2230, 0},
    {22412, 2240, 0, 10},
    {22434, 2240, 0, 0},
    {22456, 0, 2240, 0},
    {22512, 2250, 0, 10},
    {22534, 2250, 0, 0},
    {22556, 0, 2250, 0},
    {22612, 2260, 0, 10},
    {22656, 0, 2260, 0},
    {25112, 2510, 0, 10},
    {25134, 0, 2510, 0},
    {25212, 2520, 0, 10},
    {25234, 0, 2520, 0},
    {252112, 2521, 0, 0},
    {252212, 2522, 0, 0},
    {261612, 2616, 0, 0},
    {26234, 2620, 0, 5},
    {26212, 2620, 0, 0},
    {26256, 0, 2620, 0},
    {26278, 0, 2620, 0},
    {262112, 2621, 0, 0},
    {262212, 2622, 0, 0},
    {26312, 0, 2630, 1},
    {272112, 2721, 0, 0},
    {272212, 2722, 0, 0},
    {340312, 3403, 0, 10},
    {35167, 3510, 0, 1},
    {35169, 3510, 0, 0},
    {35126, 0, 3510, 0},
    {35245, 3520, 0, 1},
    {352410, 3520, 0, 0},
    {35234, 0, 3520, 0},
    {35378, 3530, 0, 1},
    {356134, 3561, 0, 0},
    {356112, 0, 3561, 0},
    {356212, 0, 3562, 0},
    {37112, 3710, 0, 1},
    {37556, 3750, 0, 1},
    {37578, 3750, 0, 0},
    {38034, 3800, 0, 0},
    {38012, 0, 3800, 1},
    {40612, 4060, 0, 5},
    {40656, 4060, 0, 5},
    {46312, 0, 4630, 0},
    {80312, 8030, 0, 5},
    {81034, 8100, 0, 0},
    {81012, 8100, 0, 5},
    {81056, 0, 8100, 0},
    {851112, 8511, 0, 0},
    {851212, 8512, 0, 0},
    {851312, 8513, 0, 0},
    {851334, 8513, 0, 0},
    {851356, 0, 8513, 0},
    {85234, 8520, 0, 0},
    {85212, 0, 8520, 0},
    {853334, 8533, 0, 0},
    {853312, 0, 8533, 0},
    {860112, 8601, 0, 0},
    {861112, 8611, 0, 0},
};

// Reads whitespace-separated numbers until the text ends or something is not a number, so an empty
// text gives an empty list and a stray letter shortens the result without a message.
std::vector<int32_t> Numbers(const char* Text) {
  std::vector<int32_t> out;
  std::istringstream in(Text);
  for (int32_t v; in >> v;) out.push_back(v);
  return out;
}

// Reseeds that fix relay 3710's draw: seed 0 steps to 1, and Random(20) = 1 * 20 div 2^32 = 0
// (delay 5); seed 2^32 - 1 steps to 4,160,191,484, and Random(20) = 19 (delay 50).
void SeedDrawsRare() { SetRandSeed(0); }
// The default of both builders below, so a test that names no seed gets relay 3710 with a delay of
// 50 solves.
void SeedDrawsUsual() { SetRandSeed(0xFFFFFFFFu); }

// Offers two stages of set-up. BuildOnly suits the tests that read the tables, whose counts would
// change with the added contact wire; BuildForSolving goes on to what the solver tests need.
class Chs4Circuits : public PhysicsTest {
 protected:
  // The netlist as the load builds it, before the core appends the contact wire.
  static void BuildOnly(void (*Reseed)() = SeedDrawsUsual) {
    // The tables are emptied before the build because it appends to them; records left from an
    // earlier build would add to the counts and shift the order. The error list is cleared as
    // well, so what it holds afterwards comes from this build.
    ResetModelTables();
    ResetPhysicsState();
    ClearLoadErrors();
    Chs4BuildCircuitWith(Reseed);
  }
  // Ready to solve: the return node, the contact wire the core appends, the controls in position
  // 0, one section with a charged battery, no contact-wire voltage.
  static void BuildForSolving(void (*Reseed)() = SeedDrawsUsual) {
    BuildOnly(Reseed);
    // GroundId is set only after the build. During it the value is 0, so the links to node 999 are
    // registered as ordinary undirected ones, and setting it earlier could change them.
    Circuit.GroundId = 999;
    AddCircuitElement(CatenaryElement, CatenaryElement, 0, 1, 0, 0, 0, 0);
    // Bound elements take their state from these records. The loop registers just the thirty in
    // the list, so control 5, which element 26256 names, has no record.
    for (int32_t id : Chs4Controls) AddSwitch(id, 0, 0, 9, 0, 0, 0, 1.0f);
    TSection& s = AddSection(1, 6, 809, 80312, 5'760'000, 1, 2);
    // The charge equals the capacity given in the line above, so the battery starts full and can
    // feed its bus without the contact wire.
    s.BatteryCharge = 5'760'000.0f;
    SetWireUnderTrain(false);
    World.ContactVoltage = 0.0;
  }
};

// Compares the size of the built netlist by kind. The partial figures check each other: 522 closed
// and 136 open make 658 elements, and 86 links to the return node, 16 one-way and 67 two-way make
// 169.
TEST_F(Chs4Circuits, CountsAreTheModelsFigures) {
  BuildOnly();
  EXPECT_TRUE(LoadErrorList().empty()) << LoadErrorList().front();
  const TNetlistCounts c = TNetlistCounts::Take();
  EXPECT_EQ(c.Elements, 658);
  EXPECT_EQ(c.Roots, 8);
  EXPECT_EQ(c.Sensors, 3);
  // 113 of load 1; 81901, 81902 and 6130 of 10; 8120 of 20.
  EXPECT_EQ(c.LoadsByWeight, (std::map<int32_t, int32_t>{{1, 113}, {10, 3}, {20, 1}}));
  EXPECT_EQ(c.Closed, 522);
  EXPECT_EQ(c.Open, 136);
  // The 43 are the distinct coils of the CoilContacts table, and its 72 rows the contacts they
  // work: 2620 alone has four, 26234, 26212, 26256 and 26278.
  EXPECT_EQ(c.Coils.size(), 43u);
  EXPECT_EQ(c.CoilContacts, 72);
  // 10: eight contactor contacts and the latch 340312; 5: five contacts; 1: seven contacts.
  EXPECT_EQ(c.ClicksByVolume, (std::map<int32_t, int32_t>{{1, 7}, {5, 5}, {10, 9}}));
  // 65 elements follow the 30 controls; 26256 also names control 5, which the ChS4 lacks.
  std::map<int32_t, int32_t> bound = c.BoundByControl;
  // Control 5 is checked, then erased, before the totals: 66 bound elements less this one leave
  // the 65 that the thirty controls work.
  EXPECT_EQ(bound[5], 1);
  bound.erase(5);
  int32_t total = 0;
  for (const auto& [control, n] : bound) total += n;
  EXPECT_EQ(bound.size(), 30u);
  EXPECT_EQ(total, 65);
  // Reading bound[id] would insert a missing control with 0, so this loop comes after the size
  // check; such an entry then fails the comparison.
  for (int32_t id : Chs4Controls) EXPECT_GT(bound[id], 0) << id;
  EXPECT_EQ(Circuit.Links.Count(), 169);
  EXPECT_EQ(c.LinksToReturn, 86);
  EXPECT_EQ(c.OneWayLinks, 16);
  EXPECT_EQ(c.TwoWayLinks, 67);
  // Registered while GroundId is still 0, the links to the return node stay undirected.
  for (const TCircuitLink& l : Circuit.Links) {
    if (l.B == 999) {
      EXPECT_EQ(l.Directed, 0) << l.A;
    }
  }
  // The first two delays do not depend on the seed, while 50 for 3710 follows from the default
  // one: Random(20) gives 19 there. With the other seed it would be 5.
  EXPECT_EQ(c.DelayByCoil, (std::map<int32_t, int32_t>{{2630, 30}, {3561, 5}, {3710, 50}}));
  ASSERT_EQ(Circuit.Ranges.Count(), 1);
  // The build leaves a single range from 0 to the last element, 658; the contact wire that
  // BuildForSolving appends later is not part of this check.
  EXPECT_EQ(Circuit.Ranges[1].First, 0);
  EXPECT_EQ(Circuit.Ranges[1].Last, 658);
  // Kinds 3-6 per sheet are the model's; blades and wires are the layout's own.
  const std::pair<int32_t, int32_t> kinds[] = {{1, 3}, {1, 4}, {1, 5}, {1, 6},
                                               {2, 3}, {2, 4}, {2, 5}, {2, 6}};
  // Stands in the order of kinds above: the first 0 is sheet 1, kind 3, and the 71 is sheet 2,
  // kind 3. A kind that was not drawn has no entry in the map and counts as 0.
  const int32_t figures[] = {0, 0, 32, 24, 71, 14, 20, 2};
  for (size_t k = 0; k < std::size(kinds); ++k) {
    EXPECT_EQ(c.ShapesBySheetKind.count(kinds[k]) ? c.ShapesBySheetKind.at(kinds[k]) : 0, figures[k])
        << "sheet " << kinds[k].first << " kind " << kinds[k].second;
  }
  EXPECT_EQ(Circuit.HoverAreas.Count(), 318);
  EXPECT_EQ(c.AreasBySheet, (std::map<int32_t, int32_t>{{1, 127}, {2, 191}}));
  // Whole names come from the rows and the shorter ones from the built areas. Both sets must have
  // 226 members, for a cut that made two names equal would leave the second set smaller.
  std::set<std::string> whole;
  for (const THoverRow& h : Chs4HoverRows()) whole.insert(h.Name);
  EXPECT_EQ(whole.size(), 226u);
  EXPECT_EQ(c.AreaNames.size(), 226u);  // no two names meet when cut
  // 21 distinct names are longer than 25 characters; they label 25 areas, each kept to 25.
  EXPECT_EQ(CutHoverNames(Chs4HoverRows()), (std::pair<int32_t, int32_t>{21, 25}));
  int32_t pictureOnly = 0;
  for (const TLayoutArea& a : Chs4SheetLayout().Areas) pictureOnly += a.PictureOnly;
  EXPECT_EQ(pictureOnly, 85);
}

TEST_F(Chs4Circuits, IdsByCircuitInBuildOrderAndEveryNamedIdExists) {
  BuildOnly();
  std::vector<int32_t> listed;
  for (const auto& circuit : IdsByCircuit) {
    const std::vector<int32_t> ids = Numbers(circuit.Ids);
    EXPECT_EQ(static_cast<int32_t>(ids.size()), circuit.Count);
    listed.insert(listed.end(), ids.begin(), ids.end());
  }
  // The lengths must agree before the loop, which indexes the elements by the length of the list.
  // The registry counts from 1 and the vector from 0, hence i + 1.
  ASSERT_EQ(static_cast<int32_t>(listed.size()), Circuit.Elements.Count());
  for (size_t i = 0; i < listed.size(); ++i) {
    ASSERT_EQ(Circuit.Elements[static_cast<int64_t>(i + 1)].Id, listed[i]) << "index " << i + 1;
  }
  // The rows' circuits are the listed ones, in the listed order.
  const TNetlist net = Chs4Netlist();
  std::vector<int32_t> perCircuit(net.Circuits.size(), 0);
  // Rows marked Slot are skipped, so the figure of a circuit is compared without them; the
  // negation adds 1 for an element and 0 for a slot.
  for (const TNetElement& e : net.Elements) perCircuit[static_cast<size_t>(e.Circuit)] += !e.Slot;
  ASSERT_EQ(perCircuit.size(), std::size(IdsByCircuit));
  for (size_t k = 0; k < perCircuit.size(); ++k) EXPECT_EQ(perCircuit[k], IdsByCircuit[k].Count) << k;
  // Only the two open points: the undeclared parents of wires 442 and 444.
  EXPECT_EQ(MissingNetlistIds(),
            (std::vector<std::string>{"parent 33034 of 442", "parent 330910 of 444"}));
  // Parent can be negative, so code that follows it has to allow for the sign. The numbers behind
  // it are themselves elements of the same circuit: 15 is listed with 8, 20 with 145 and 22 with
  // 146.
  EXPECT_EQ(ElementById(8).Parent, -15);
  EXPECT_EQ(ElementById(145).Parent, -20);
  EXPECT_EQ(ElementById(146).Parent, -22);
}

TEST_F(Chs4Circuits, LinksAndCoilContactsAreTheModelsOnes) {
  BuildOnly();
  // A multiset keeps repeats, so a link registered twice fails the comparison. Both sides are text
  // such as 3212-3 or 8212>8504; swapped ends or a changed direction make a different string.
  std::multiset<std::string> expected, built;
  for (int32_t a : Numbers(LinksToReturn)) expected.insert(std::to_string(a) + "-999");
  std::istringstream one(OneWayLinks), two(TwoWayLinks);
  for (std::string w; one >> w;) expected.insert(w);
  for (std::string w; two >> w;) expected.insert(w);
  for (const TCircuitLink& l : Circuit.Links) {
    built.insert(std::to_string(l.A) + (l.Directed ? ">" : "-") + std::to_string(l.B));
  }
  EXPECT_EQ(built, expected);
  std::set<std::vector<int32_t>> coilExpected, coilBuilt;
  for (const auto& c : CoilContacts) coilExpected.insert({c.Contact, c.CloseCoil, c.OpenCoil, c.Click});
  for (const TCircuitElement& e : Circuit.Elements) {
    // Elements with no coil are left out of the set and must be silent. An element such as 26256,
    // which has both a coil and a control, still belongs to it.
    if (e.CloseCoil != 0 || e.OpenCoil != 0) {
      coilBuilt.insert({e.Id, e.CloseCoil, e.OpenCoil, e.ClickVolume});
    } else {
      EXPECT_EQ(e.ClickVolume, 0) << e.Id;
    }
  }
  EXPECT_EQ(coilBuilt, coilExpected);
  // Every coil that works a contact is a consumer of load 1.
  for (const auto& c : CoilContacts) {
    for (int32_t coil : {c.CloseCoil, c.OpenCoil}) {
      if (coil != 0) {
        EXPECT_EQ(ElementById(coil).LoadWeight, 1) << coil;
      }
    }
  }
  // The heavier loads, and the breaker element without load.
  EXPECT_EQ(ElementById(81901).LoadWeight, 10);
  EXPECT_EQ(ElementById(81902).LoadWeight, 10);
  EXPECT_EQ(ElementById(6130).LoadWeight, 10);
  EXPECT_EQ(ElementById(8120).LoadWeight, 20);
  EXPECT_EQ(ElementById(3480).LoadWeight, 0);
}

// Checks the scheme sheets: which elements have shapes, of which kinds, and in what order the
// hover names first turn up. The kinds are collected from the built lines, the names from the rows
// before they are cut.
TEST_F(Chs4Circuits, ShapesAndHoverNamesAreWhereTheyBelong) {
  BuildOnly();
  // The contact wire's two segments come first.
  ASSERT_GE(Circuit.SchemeLines.Count(), 2);
  const TSchemeLine& a = Circuit.SchemeLines[1];
  const TSchemeLine& b = Circuit.SchemeLines[2];
  EXPECT_EQ(std::vector<int32_t>({a.ElementId, a.Sheet, a.Kind, a.X1, a.Y1, a.X2, a.Y2}),
            std::vector<int32_t>({100, 1, 2, 590, 4, 611, 4}));
  EXPECT_EQ(std::vector<int32_t>({b.ElementId, b.Sheet, b.Kind, b.X1, b.Y1, b.X2, b.Y2}),
            std::vector<int32_t>({100, 1, 2, 755, 5, 774, 5}));
  // 28 elements without any shape. The check runs both ways: one of these being drawn fails just
  // as another element being left undrawn does.
  const std::set<int32_t> undrawn = {3102, 3109, 999, 8221, 340312, 4630, 46312, 27012,
                                     819112, 81901, 896, 819212, 8962, 819412, 8963, 819134,
                                     81902, 819312, 332, 26312, 8030, 27101, 80312, 15010,
                                     15020, 15034, 15056, 150};
  // These have a shape of the kind lkShownOpen, and no other element may have one. A newly added
  // element with such a shape must be entered here.
  const std::set<int32_t> bothBlades = {1, 2, 6, 8010, 8230, 6050, 8130, 3950, 8110, 4050,
                                        5350, 3370, 3360, 3590, 4550, 8240, 6010, 6000, 6030,
                                        2680, 3550, 8300, 4070, 4080, 4110, 3480, 2660, 2670,
                                        20112, 63, 37712, 80812, 43012, 25312, 25412, 340134};
  std::map<int32_t, std::set<int32_t>> kindsOf;
  for (int32_t i = 3; i <= Circuit.SchemeLines.Count(); ++i) {
    kindsOf[Circuit.SchemeLines[i].ElementId].insert(Circuit.SchemeLines[i].Kind);
  }
  for (const TCircuitElement& e : Circuit.Elements) {
    SCOPED_TRACE(e.Id);
    const auto k = kindsOf.find(e.Id);
    const std::set<int32_t> kinds = k == kindsOf.end() ? std::set<int32_t>{} : k->second;
    EXPECT_EQ(kinds.empty(), undrawn.count(e.Id) == 1);
    EXPECT_EQ(kinds.count(lkShownOpen) == 1, bothBlades.count(e.Id) == 1);
    // An element counts as worked if a coil or a control moves it. If it is drawn it needs a
    // closed shape, while the open one is asked only of those in bothBlades: 22112, for one, must
    // have no open shape.
    const bool worked = e.CloseCoil != 0 || e.OpenCoil != 0 || e.ControlId != 0;
    if (worked && !kinds.empty()) {
      EXPECT_EQ(kinds.count(lkShownClosed), 1u);
    }
  }
  // Each sheet's names in order of first appearance; the names of both sheets first appear on
  // sheet 1.
  std::vector<std::string> firstOn[3];
  // Indexed by sheet number 1 or 2, so place 0 stays empty. The second part of what insert returns
  // tells whether the name is new on that sheet, which keeps a repeated name at its first place.
  std::set<std::string> seen[3];
  for (const THoverRow& h : Chs4HoverRows()) {
    if (seen[h.Sheet].insert(h.Name).second) firstOn[h.Sheet].push_back(h.Name);
  }
  const std::set<std::string> both(std::begin(BothSheetsNames), std::end(BothSheetsNames));
  // Picks by comparing two truths: with keepBoth false it returns the names found on one sheet
  // only, with true just the shared ones, in the order they came in.
  auto without = [&](const std::vector<std::string>& names, bool keepBoth) {
    std::vector<std::string> out;
    for (const std::string& n : names) {
      if ((both.count(n) == 1) == keepBoth) out.push_back(n);
    }
    return out;
  };
  EXPECT_EQ(without(firstOn[1], false), std::vector<std::string>(std::begin(Sheet1Names), std::end(Sheet1Names)));
  EXPECT_EQ(without(firstOn[2], false), std::vector<std::string>(std::begin(Sheet2Names), std::end(Sheet2Names)));
  EXPECT_EQ(without(firstOn[1], true), std::vector<std::string>(std::begin(BothSheetsNames), std::end(BothSheetsNames)));
  // Names are distinct within a sheet, so six shared names mean that all six appear on sheet 2
  // too; their order there is not checked.
  EXPECT_EQ(without(firstOn[2], true).size(), 6u);
  int32_t areaIndex = 0;
  for (const THoverRow& h : Chs4HoverRows()) {
    ++areaIndex;
    // Sheet 1 must fill the first 127 rows without a gap. The counts test finds the same number of
    // areas on that sheet, with 191 on sheet 2.
    if (areaIndex <= 127) {
      EXPECT_EQ(h.Sheet, 1) << areaIndex;
    }
  }
}

TEST_F(Chs4Circuits, MasksCloseTheirElementsInExactlyTheirPositions) {
  BuildForSolving();
  ASSERT_EQ(std::size(Chs4Masks), 65u);
  for (const auto& m : Chs4Masks) {
    SCOPED_TRACE(m.Element);
    const TCircuitElement& e = ElementById(m.Element);
    EXPECT_EQ(e.ControlId, m.Control);
    const std::vector<int32_t> closedIn = Numbers(m.Positions);
    // Twelve positions are read, and the negative ones are valid indexes of PositionMask. A
    // position missing from the row has to be 0, so a mask that closes too often fails as well.
    for (int32_t p = -2; p <= 9; ++p) {
      const bool closed = std::find(closedIn.begin(), closedIn.end(), p) != closedIn.end();
      EXPECT_EQ(e.PositionMask[p], closed ? 1 : 0) << "position " << p;
    }
  }
  // The solver sets every bound element from its control's position, -2 and -1 included.
  for (int32_t p = -2; p <= 9; ++p) {
    // The thirty controls take the same position, and one solve later the 65 elements must have
    // followed; 3112, for example, is closed at 1 and open in the other eleven.
    for (int32_t id : Chs4Controls) SwitchById(id).Position = static_cast<int8_t>(p);
    StepCircuits();
    for (const auto& m : Chs4Masks) {
      const std::vector<int32_t> closedIn = Numbers(m.Positions);
      const bool closed = std::find(closedIn.begin(), closedIn.end(), p) != closedIn.end();
      EXPECT_EQ(ElementById(m.Element).Closed, closed ? 1 : 0) << m.Element << " at " << p;
    }
    EXPECT_EQ(ElementById(26256).Closed, 0) << "control 5 is never registered";
  }
  // The edge cases of the model: 3402112 open at 1, closed at -2, 0, 2, 5..9; 3402191 only at -2, -1.
  EXPECT_EQ(ElementById(3402112).PositionMask[1], 0);
  EXPECT_EQ(ElementById(3402191).PositionMask[-1], 1);
}

// Every case starts with the battery breaker closed, the tap changer at position 0 (its non-zero
// contact 1511910 open) and no motor overloaded (the six overload contacts open, as the core
// drives them); the controls stand at 0 and the contact wire is dead.
constexpr const char* Chs4OracleBase = "+8010 -1511910 -250112 -260112 -270112 -270212 -260212 -250212";
// Pantograph 1 raised under a live wire, neither disconnector earthing, the auxiliary machines
// switched in: the contact-wire voltage relay 8511 and, through it, 8513 and 4060 pick up.
#define UNDER_WIRE "wire c31=1 c32=1 c201=1 "

// Each case is a title and a list of steps run in turn on the same circuit, so a step starts from
// the state the last one left. A step holds the changes to make, a number of solves and what must
// be true afterwards. In the changes +id closes a contact, -id opens it and cN=p puts control N in
// position p. In the expectations a bare id is an element carrying current, @id a closed contact,
// and ! turns either round. The number of solves leaves time for relays that wait on others.
const TOracleCase Chs4Oracle[] = {
    {"battery bus: breaker 8010 or the charger contact feeds bus 823",
     {{"-8010", 2, "!~823 !~822 !~8230 !3800 !@80312"},
      {"+8010", 2, "~811 ~823 ~822 ~698 ~660 ~664 ~827 3800"},
      {"flat", 2, "!~809 !~823 !3800"}}},
    {"interlock chain and lamp",
     {{"", 2, "3800 !3810 @38034 !@38012"},
      {"-3220", 2, "!3800 3810 !@38034"},
      {"+3220 -3281", 2, "!3800 3810"},
      {"+3281", 2, "3800 !3810"}}},
    {"main switch: both coils on each path",
     {{UNDER_WIRE "c368=2", 8, "3750 61 62 @37556 @37578 !8520"},
      {"-612 -634", 2, "3750 61 !62"},
      {"c368=1", 2, "3750 61 !62"},
      {"-63", 3, "!61 !3750"},
      {"+63 c368=0", 3, "!61 !62 !3750"},
      {"c368=2 +612 +634", 3, "61 62 3750"},
      {"-3220", 3, "!61 !62 !3750 !3800"}}},
    {"relay 3750 through the tap-changer and voltage contacts or through the drive contacts",
     {{UNDER_WIRE "c368=2 -1571516", 8, "3750 8513 @851312"},
      {"-79056", 2, "!3750"},
      {"+1571516", 3, "3750"},
      {"-151113", 2, "!3750"},
      {"+151113 -151612", 2, "!3750"}}},
    {"relay 3750 without contact-wire voltage only through the drive contacts",
     {{"c368=2 -1571516", 8, "!3750 !8513 61 !62"},
      {"+1571516", 3, "3750"}}},
    {"blink relay holds until button 850 and cuts the main-switch control",
     {{UNDER_WIRE "c368=2", 8, "61 3750 !81 !82 !8520"},
      {"earth:15", 5, "~8 81 82 8520 8890 !@85212 !61 !62 !3750"},
      {"clear", 4, "!81 82 8520 8890 !61"},
      {"c850=1", 3, "!82 !8520 !8890"},
      {"c850=0", 6, "!82 !8520 61 3750"}}},
    {"no-voltage blink relay: the main switch closed off zero without contact-wire voltage",
     {{"+1511910", 5, "8512 8520 8890 !@85212"},
      {"-1511910 c850=1", 3, "!8512 !8520"}}},
    {"compressor switches with the governor",
     {{UNDER_WIRE "c418=1 c420=1", 8, "4060 2260 2230"},
      {"-43012", 2, "!2260 !2230"},
      {"c418=2", 2, "2260 !2230"},
      {"c420=2 c418=0", 2, "!2260 2230"},
      {"+43012 c420=0", 2, "!2260 !2230"}}},
    {"compressors need the auxiliary-machine control contactor",
     {{"c418=2 c420=2", 4, "!4060 !2260 !2230"}}},
    {"coil 3710 through the eight air-flow contacts or through 151115, and its hold",
     {{"-42712 -42612 -42812 -42912 -44012 -43912 -43812 -43712 -151134", 2, "3710 @37112"},
      {"+151134 -151115", 2, "3710"},
      {"-43813", 1, "!3710 @37112"},
      {"+43813", 1, "3710"},
      {"-151134", 1, "!3710 @37112"},
      {"+711910 +71156 +71112 +151134 -42813", 2, "3710"}}},
    {"charger after the stabilizer's delay",
     {{UNDER_WIRE, 30, "2620 !2630 !8030 !@80312 @26234"},
      {"", 10, "8030 @80312 ~823"},
      {"-8010", 3, "~823 ~822 3800"},
      {"+8010 -2680", 4, "!2620 2630 !8030 !@80312"}}},
    {"lighting over both switches",
     {{"", 2, "~667"},
      {"c606=1", 2, "!~667"},
      {"c635=2", 2, "~667"},
      {"c606=0", 2, "!~667"},
      {"-6030 c635=0", 2, "!~667 !~661"}}},
    {"pantograph disconnectors earth their pantographs",
     {{"wire", 2, "~1 ~2 @3113 @3213 ^1 ^2 ^3113 !~3"},
      {"c31=1 c32=1", 2, "~3 ~15 ~154 !@3113 !@3213 !^1 !^3112"},
      {"c31=0", 2, "~3 ~15 @3212 ^1 ^3"}}},
    {"traction branch with reverser and disconnector contacts",
     {{"wire c31=1 c35=1 -310232 -310332", 2, "~20 ~2501 ~50 ~5010 ~8012 ~710412 ~8900 ~8450"},
      {"-310112 -310412 +310232 +310332", 2, "~50 ~5010 ~8012"},
      {"-310232", 2, "~5010 !~8012 !~710412"},
      {"-710112", 2, "!~2501 !~50"},
      {"c35=0", 2, "!~20 !~190"}}},
    {"fans with their holding paths",
     {{UNDER_WIRE "-151121 -151112 c414=2", 8, "2210 2240 !2220 !2250"},
      {"c414=6", 3, "2210 2240 2220 2250"},
      {"c414=1", 3, "2210 2240 2220 2250"},
      {"c414=0", 2, "!2210 !2240 !2220 !2250"},
      {"c414=1", 3, "!2210 !2240 !2220 !2250"},
      {"+151121 +151112", 3, "2210 2240 2220 2250"}}},
    {"oil pumps through either changeover contactor",
     {{UNDER_WIRE, 8, "2510 !2520 @25112 2620 ~212 ~2600 ~2610"},
      {"-853112", 5, "!2510 2520 @25212 !@25112 ~212 ~2600 ~2610"},
      {"-2670", 2, "~2600 !~2610"}}},
    {"notch-up stops at the end contact, notch-down at zero",
     {{"c368=1 c1505=1 c34021=2", 3, "3510 !3520 3530 ~404"},
      {"c34021=1", 3, "3510 3530"},
      {"-151123", 2, "!3510"},
      {"+151123 c34021=-2", 3, "3520 !3510"},
      {"-151178", 2, "!3520"},
      {"+151178 c34021=-1", 3, "3520 3530"},
      {"c34021=2 c1505=0", 3, "!3510"}}},
    {"tap-changer drive valves",
     {{"c368=1 c1505=1 c34021=2", 3, "3510 1580 1590"},
      {"c330=1", 2, "!1580 !1590"},
      {"c330=0 c34021=-2", 3, "3520 1590 1580"}}},
    {"reverser valves and the latch",
     {{"-31334 -131312", 2, "3121 13122 7121 17121 !7122 !3122 3403 3413 3500 3490 @340312"},
      {"c3401=1", 2, "7122 17122 !3121 !7121"},
      {"c3401=2 -31312 -131334", 2, "3122 13121 !7121 !3121"},
      {"+31334 +131312", 2, "3122 13121 7121 17121 !3121"},
      {"c3401=0 -151111", 2, "!3403 !3500 !@340312"},
      {"+151111 -1571920", 8, "3562 !3500 !3403"}}},
    {"EPT, headlight, whistle and typhon",
     {{"c8191=1 c8192=1", 2, "81901 ~8963"},
      {"-819412", 2, "!~8963"},
      {"c8193=1", 2, "~8963"},
      {"c8191=2", 2, "81902 81901 ~8963"},
      {"c8191=0", 2, "!81901 !81902 !~8963"},
      {"c608=2", 2, "6130"},
      {"c608=1", 2, "6130"},
      {"c608=0 c536=1 c538=1", 2, "!6130 5400 5411"}}},
    {"sanding and its lock",
     {{"c458=1", 2, "4711 4712 4630 !4600"},
      {"c458=0 c456=3", 2, "4711 4712"},
      {"c456=2 c458=1", 2, "4711 4600"},
      {"c458=0", 2, "!4711 !4600"},
      {"c456=0 -340134 +27012", 2, "!4630 4600"},
      {"+340134", 2, "4630 !4600"}}},
    {"auxiliary compressor, lamps and protective relays",
     {{"", 3, "8100 8040 8120 4311 4240 3782 3781 3390 !8880"},
      {"-80812 +860212", 2, "!8100 !8040 !8120 8880"},
      {"c456=1 -860212 +861212", 2, "!8100 8880"},
      {"-6910 -25312", 2, "!3781 4240"},
      {"-25412", 2, "!4240"}}},
    {"pantograph valves",
     {{"c402=1 c32=1 c396=1 c31=1", 3, "3990 3980"},
      {"c402=0", 2, "!3990 3980"},
      {"c31=0", 2, "!3980"}}},
};

TEST_F(Chs4Circuits, CircuitOracle) {
  // Each case is given a fresh circuit. The lambda is needed because BuildForSolving takes an
  // argument: a call through a plain pointer to it would not fill in its default seed.
  for (const TOracleCase& c : Chs4Oracle) {
    RunOracleCase(c, [] { BuildForSolving(); }, Chs4OracleBase);
  }
}

// The charger follows the oil pumps: 2620 picking up opens 26278, the stabilizer contactor 2630
// drops and its single contact 26312 closes on the 30th solve after (delay 30), coil 8030 carries
// in the next one and closes 80312 at its end: 31 solves after the first that 2620 carries current.
// When 2620 drops, 26278 closes at once, 2630 opens 26312 one solve later and 80312 opens the
// solve after: no delay but the chain's own.
TEST_F(Chs4Circuits, ChargerClosesThirtySolvesAfterTheOilPumpContactor) {
  BuildForSolving();
  ApplyOracleSetUp(Chs4OracleBase);
  // Settled without contact-wire voltage first: 2630 holds 26312 open, the charger is off.
  for (int s = 0; s < 5; ++s) StepCircuits();
  // The count below makes sense only from a settled start, so the state is asserted: 2630
  // carrying, 2620 dropped and the charger contact open. A wrong start ends the test here.
  ASSERT_TRUE(OracleHolds("2630 !2620 !8030 !@80312"));
  ApplyOracleSetUp(UNDER_WIRE);
  int32_t picked = 0, charged = 0;
  for (int32_t solve = 1; solve <= 60 && charged == 0; ++solve) {
    StepCircuits();
    // Solves are numbered from 1 and 0 means not yet, so only the first solve of either event is
    // kept. The limit of 60 ends the search if the charger does not close, and the difference then
    // comes out negative.
    if (picked == 0 && ElementById(2620).ReturnState == rsLoad) picked = solve;
    if (ElementById(80312).Closed == 1) charged = solve;
  }
  ASSERT_GT(picked, 0);
  // If 2620 first carried current in solve 5, the charger would close in solve 36: thirty for the
  // delay and one for coil 8030.
  EXPECT_EQ(charged - picked, 31);
  // Opening 2680 cuts the feed of 2620. The three solves that follow are one link of the chain
  // each: 2620 drops, 2630 picks up and opens 26312, then 8030 is without current and 80312 opens.
  // After two of them the contact must still be closed.
  ElementById(2680).Closed = 0;
  StepCircuits();
  StepCircuits();
  EXPECT_EQ(ElementById(80312).Closed, 1);
  StepCircuits();
  EXPECT_EQ(ElementById(80312).Closed, 0);
}

// With the draw fixed to each outcome, relay 3710's single contact holds for its delay: it opens
// on the d-th solve after the coil lost its current.
TEST_F(Chs4Circuits, Relay3710HoldsByItsDrawnDelay) {
  // Each row pairs a seed with the delay it leads to, so both ends of Random(20) are covered: 0
  // gives 5 and 19 gives 50.
  const struct {
    void (*Reseed)();
    int32_t Delay;
  } draws[] = {{SeedDrawsRare, 5}, {SeedDrawsUsual, 50}};
  for (const auto& d : draws) {
    SCOPED_TRACE(d.Delay);
    BuildForSolving(d.Reseed);
    // The table is looked up by the coil's id, and the drawn delay is checked on its own first, so
    // a failure further down points to the solving and not to the draw.
    EXPECT_EQ(Circuit.RelayTable[3710].Delay, d.Delay);
    ApplyOracleSetUp(Chs4OracleBase);
    for (int s = 0; s < 3; ++s) StepCircuits();
    // The coil must carry current and the contact be closed before the feed is opened, or there
    // would be no hold to time.
    ASSERT_TRUE(OracleHolds("3710 @37112"));
    ElementById(4110).Closed = 0;  // its feed
    int32_t opened = 0;
    for (int32_t s = 1; s <= 60 && opened == 0; ++s) {
      StepCircuits();
      // The coil has to be dead from the first solve on, so that the delay is what keeps 37112
      // closed; a current coming back by another path ends the test.
      ASSERT_EQ(ElementById(3710).ReturnState, rsNone);
      if (ElementById(37112).Closed == 0) opened = s;
    }
    // With delay 5 the contact is still closed after solve 4 and open after solve 5. The search
    // runs to 60, which leaves room for the 50.
    EXPECT_EQ(opened, d.Delay);
  }
}

// The real netlist with 30 jumpers, contacts and controls moving: the core's solver and the
// plain reference leave the same tables, solve after solve.
TEST_F(Chs4Circuits, SolvesLikeTheReferenceWithJumpers) {
  // The first argument builds the starting state, the oracle's base and a live wire with control
  // 368 at 2; the list and the limits -2 and 9 name the controls to move and their positions, the
  // same span the masks cover.
  ExpectSolvesLikeTheReference(
      [] {
        BuildForSolving();
        ApplyOracleSetUp(Chs4OracleBase);
        ApplyOracleSetUp(UNDER_WIRE "c368=2");
      },
      Chs4Controls, -2, 9);
}

// A malformed row is refused with a load error that names the model, the row and the fault.
TEST_F(Chs4Circuits, MalformedRowsAreLoadErrors) {
  // Row 1 is the heading, and it counts in the row numbers, so 11 10 q5 is row 3. Rows 3 to 6 have
  // one fault each: an unknown mark, a bad position range, no parent, and o together with +12.
  // Rows 2 and 7 are well formed.
  const char* rows[] = {
      "# Проба | 2", "10 10", "11 10 q5", "12 10 c7:1-x", "13", "14 10 o +12", "15 10 L1 s2:3",
  };
  const TNetlist net = ParseNetlistRows(rows, "ЧС4");
  // Only 10 and 15 are kept. Row 7 coming through shows that a refused row does not stop the
  // parsing of those after it.
  ASSERT_EQ(net.Elements.size(), 2u);
  EXPECT_EQ(net.Elements[1].Id, 15);
  const std::vector<std::string> errors = LoadErrorList();
  ASSERT_EQ(errors.size(), 4u);
  // The first message is compared whole to fix its form: model name, row number, row text and the
  // mark at fault. The other three are searched only for a part that tells them apart.
  EXPECT_EQ(errors[0], "Схема ЧС4, строка 3 «11 10 q5»: непонятное «q5»");
  EXPECT_NE(errors[1].find("строка 4"), std::string::npos);
  EXPECT_NE(errors[2].find("нет родителя"), std::string::npos);
  EXPECT_NE(errors[3].find("«o»/«x»"), std::string::npos);
}

}  // namespace
