// The ChS8's eight schematic sheets: sheets 1 to 6 show both sections, sheet 7 the power circuits
// of section 1 and sheet 8 the same picture for section 2, every shape of sheet 7 repeated there
// on the section-2 twin of its element. The sheets have no hover areas.
#include "core/circuit_tables.h"
#include "locos/chs8/chs8_netlist.h"
#include "locos/common/load_files.h"

namespace {

constexpr int16_t W = 1600, H = 1200;

constexpr TSheetRow Chs8Sheets[] = {
    {1, 4, 4, W - 5, H - 5, 4, 4, W - 5, H - 5, W, H, "data\\chs8\\sch_ab_osv.bmp"},
    {2, 4, 4, W - 5, H - 5, 4, 4, W - 5, H - 5, W, H, "data\\chs8\\sch_gv_380.bmp"},
    {3, 4, 4, W - 5, H - 5, 4, 4, W - 5, H - 5, W, H, "data\\chs8\\sch_revers.bmp"},
    {4, 4, 4, W - 5, H - 5, 4, 4, W - 5, H - 5, W, H, "data\\chs8\\sch_blok850.bmp"},
    {5, 4, 4, W - 5, H - 5, 4, 4, W - 5, H - 5, W, H, "data\\chs8\\sch_nabor.bmp"},
    {6, 4, 4, W - 5, H - 5, 4, 4, W - 5, H - 5, W, H, "data\\chs8\\sch_vspommash.bmp"},
    // Below the title the power sheets show at their top left.
    {7, 4, 36, W - 5, H - 5, 4, 36, W - 5, H - 5, W, H, "data\\chs8\\sch_silov.bmp"},
};

// The power circuits of section 2 on sheet 8: sheet 7 at the same coordinates, each shape on the
// twin of its element. An element without a twin here (the contact wire 100, the roof bus 2) is
// one element drawn on both sheets.
constexpr TSheetTwin Chs8Twins[] = {{7, 8, 0, 0,
    "11/12 3112/3212 60001/60002 41/42 151/152 1561/1562 2031/2032 2021/2022 2011/2012 "
    "2001/2002 201112/201212 201145/201245 201178/201278 2081/2082 20801/20802 2121/2122 "
    "2151/2152 1541/1542 2041/2042 22081/22082 2051/2052 221123/221223 1951/1952 2061/2062 "
    "22011/22012 2181/2182 221125/221225 1921/1922 2851/2852 428112/428212 221110/221210 "
    "2191/2192 22501/22502 221119/221219 15211/15212 35112/35212 20001/20002 71011/71012 "
    "1071/1072 71021/71022 28011/28012 511/512 71071/71072 1171/1172 71081/71082 29011/29012 "
    "521/522 15221/15222 36112/36212 22001/22002 171071/171072 1371/1372 171081/171082 "
    "29021/29022 531/532 171011/171012 1271/1272 171021/171022 28021/28022 541/542 "
    "20301/20302 2131/2132 20901/20902 2711112/2712112 2711/2712 27112/27122 271102/271202 "
    "2711234/2712234 2711134/2712134 2711212/2712212 27101/27102 8211/8061 28201/28202 "
    "221146/221246 20501/20502 22201/22202 221114/221214 28301/28302 221113/221213 "
    "20601/20602 22301/22302 221116/221216 28401/28402 221179/221279 20701/20702 22401/22402 "
    "221118/221218 20401/20402 26601/26602 26001/26002 26701/26702 26101/26102 "
    "221121/221221 221124/221224 221126/221226 1851/1852 22021/22022 221154/221254 "
    "22031/22032 221112/221212 22041/22042 221178/221278 22051/22052 221111/221211 "
    "1531/1532 7001/7002 1841/1842 845/846"}};

struct TPageRow {
  const char* Picture;
  const char* Title;
};
constexpr TPageRow Chs8Pages[] = {
    {"data\\chs8\\sch_ab_osv.bmp", ""},   {"data\\chs8\\sch_gv_380.bmp", ""},
    {"data\\chs8\\sch_revers.bmp", ""},   {"data\\chs8\\sch_blok850.bmp", ""},
    {"data\\chs8\\sch_nabor.bmp", ""},    {"data\\chs8\\sch_vspommash.bmp", ""},
    {"data\\chs8\\sch_silov.bmp", "1 секция"}, {"", "2 секция"},
};

}  // namespace

std::span<const TSheetRow> Chs8SheetRows() { return Chs8Sheets; }

std::span<const TSheetTwin> Chs8SheetTwins() { return Chs8Twins; }

void Chs8AddSchemePages() {
  for (const TPageRow& p : Chs8Pages) CheckLoaded(p.Picture, AddSchemePage(p.Picture, p.Title).Picture);
}
