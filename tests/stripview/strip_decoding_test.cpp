#include "stripview/strip_decoding.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "base/cp1251.h"
#include "tests/stripview/strip_fixtures.h"

namespace {

using testing::ElementsAreArray;
using Strings = std::vector<std::string>;

// One row as the simulator writes it.
std::string Row(double Distance, int Speed, int Hold, int Lamp, int Time, double Pressure, int Mark, int Limit) {
  char buffer[128];
  std::snprintf(buffer, sizeof buffer, "%.3f;%d;%d;%d;%d;%.3f;%d;%d;", Distance, Speed, Hold, Lamp, Time, Pressure,
                Mark, Limit);
  return buffer;
}

// The rows the recorder writes while the brake pipe falls steadily at Rate (kgf/cm2 a second) from
// From to To at a steady speed: one each time the pipe has changed by more than its step.
std::vector<std::string> SteadyFall(double Distance, int Speed, int Time, double From, double To, double Rate) {
  std::vector<std::string> rows;
  for (double p = From - 0.06; p > To - 1e-9; p -= 0.06) {
    const double seconds = (From - p) / Rate;
    rows.push_back(Row(Distance + Speed / 3.6 * seconds, Speed, 1, 5, Time + static_cast<int>(std::lround(seconds)), p,
                       0, 80));
  }
  return rows;
}

// The rows a crash writes from the row after the impact (Distance, Time) down to the stop, as the
// recorder writes them at 1.5 or 1 km/h a row (its speed), a row for each 2 km/h: the speed of
// Speed km/h (negative: running back) lost at KmhPerSecond, the pipe at Pressure; the stop, and
// the train standing there 10 s later. CrawlMetres puts the stop that much farther on, as a crash's
// last row at 1 km/h shows the train crawling a few centimetres more.
std::vector<std::string> Collapse(double Distance, int Speed, int Time, double Pressure, double KmhPerSecond,
                                  double CrawlMetres = 0.0) {
  std::vector<std::string> rows;
  const int sign = Speed < 0 ? -1 : 1;
  const double a = KmhPerSecond / 3.6;  // m/s2
  const double v0 = std::abs(Speed) / 3.6;
  for (int v = std::abs(Speed) - 2; v > 0; v -= 2) {
    const double vs = v / 3.6;
    const double metres = (v0 * v0 - vs * vs) / (2 * a);
    const double seconds = (v0 - vs) / a;
    rows.push_back(Row(Distance + sign * metres, sign * v, 1, 5, Time + static_cast<int>(seconds), Pressure, 0, 100));
  }
  const double stop = Distance + sign * (v0 * v0 / (2 * a) + CrawlMetres);
  rows.push_back(Row(stop, 0, 1, 5, Time + static_cast<int>(v0 / a), Pressure, 0, 100));
  rows.push_back(Row(stop, 0, 1, 5, Time + static_cast<int>(v0 / a) + 10, Pressure, 0, 100));
  return rows;
}

std::vector<std::string> Joined(std::vector<std::string> Rows, const std::vector<std::string>& More) {
  Rows.insert(Rows.end(), More.begin(), More.end());
  return Rows;
}

// A strip of the ChS4 (or the locomotive named) with the rows given, started at line coordinate 0
// (so that the list's places read as the distance column).
std::string Strip(const std::vector<std::string>& Rows, const std::string& Locomotive = "ЧС4",
                  const std::string& Start = "Начало 0 Сц.:НЕТ") {
  std::string text = HeaderText();
  const std::string chs4 = "Локомотив ЧС4\r\n";
  text.replace(text.find(chs4), chs4.size(), "Локомотив " + Locomotive + "\r\n");
  const std::string start = "Начало 12500 Сц.:НЕТ";
  text.replace(text.find(start), start.size(), Start);
  for (const std::string& row : Rows) text += row + "\r\n";
  return text;
}

TStripDecoding Decode(const std::string& Utf8, const TDecodingSettings& Settings = {}) {
  return DecodeStrip(ReadStripBytes(Utf8ToCp1251(Utf8)), Settings);
}

std::vector<std::string> Lines(const std::string& Utf8, const TDecodingSettings& Settings = {}) {
  return DecodingReport(Decode(Utf8, Settings));
}

// A clean run at 10:00: away to 60 km/h under an 80 limit, the brake test after 40 km/h (the pipe
// from 5.0 down by 0.55 in three seconds, then released), a green signal passed, a service stop.
std::vector<std::string> CleanRun() {
  return {
      Row(0, 0, 1, 5, 36000, 5.0, 0, 80),       Row(100, 30, 1, 5, 36020, 5.0, 0, 80),
      Row(400, 45, 1, 5, 36050, 5.0, 0, 80),    Row(800, 50, 1, 5, 36080, 5.0, 0, 80),
      Row(820, 50, 1, 5, 36081, 4.8, 0, 80),    Row(840, 49, 1, 5, 36082, 4.6, 0, 80),
      Row(860, 48, 1, 5, 36083, 4.45, 0, 80),   Row(900, 45, 1, 5, 36086, 4.45, 0, 80),
      Row(950, 45, 1, 5, 36090, 5.0, 0, 80),    Row(3000, 60, 1, 5, 36220, 5.0, 2, 80),
      Row(5000, 60, 1, 5, 36340, 5.0, 0, 80),   Row(5300, 40, 1, 5, 36360, 4.6, 0, 80),
      Row(5500, 20, 1, 5, 36380, 4.4, 0, 80),   Row(5600, 0, 1, 5, 36400, 4.4, 0, 80),
  };
}

// The clean run with rows replaced from Index on.
std::vector<std::string> CleanRunWith(size_t Index, const std::vector<std::string>& Rows) {
  std::vector<std::string> rows = CleanRun();
  for (size_t k = 0; k < Rows.size(); ++k) {
    if (Index + k < rows.size())
      rows[Index + k] = Rows[k];
    else
      rows.push_back(Rows[k]);
  }
  return rows;
}

const std::string NoEvents =
    "Нарушений: 0 (превышение скорости — 0, срабатывание ЭПК — 0, проезд светофора — 0, экстренное торможение — 0, "
    "нет пробы тормозов — 0, остановка за красным — 0, столкновение — 0)";

std::string Summary(int Overspeed, int Safety, int Signal, int Emergency, int BrakeTest, int PastRed = 0,
                    int Collision = 0) {
  const int all = Overspeed + Safety + Signal + Emergency + BrakeTest + PastRed + Collision;
  return "Нарушений: " + std::to_string(all) + " (превышение скорости — " + std::to_string(Overspeed) +
         ", срабатывание ЭПК — " + std::to_string(Safety) + ", проезд светофора — " + std::to_string(Signal) +
         ", экстренное торможение — " + std::to_string(Emergency) + ", нет пробы тормозов — " +
         std::to_string(BrakeTest) + ", остановка за красным — " + std::to_string(PastRed) + ", столкновение — " +
         std::to_string(Collision) + ")";
}

struct TDecodingCase {
  const char* Name;
  std::string Text;
  std::vector<std::string> Expected;  // the report: the events' lines, then the summary
  TDecodingSettings Settings = {};
};

// Each strip breaks one rule (or none, or keeps just within one).
const TDecodingCase DecodingCases[] = {
    {"CleanRun", Strip(CleanRun()), {NoEvents}},
    {"Overspeed",
     // Into a 60 limit at 5000 m: 63, 68, 64 km/h, back to 58 at 5600 m, 40 s after.
     Strip(CleanRunWith(10, {Row(5000, 60, 1, 5, 36340, 5.0, 0, 60), Row(5100, 63, 1, 5, 36346, 5.0, 0, 60),
                             Row(5300, 68, 1, 5, 36357, 5.0, 0, 60), Row(5500, 64, 1, 5, 36368, 5.0, 0, 60),
                             Row(5600, 58, 1, 5, 36380, 5.0, 0, 60), Row(5700, 0, 1, 5, 36420, 4.4, 0, 60)})),
     {"10:05:46  5,100 км  Превышение скорости на 8 км/ч: 68 км/ч при ограничении 60 км/ч, 34 с на протяжении 500 м",
      Summary(1, 0, 0, 0, 0)}},
    {"OverspeedWithinTheTolerance",
     Strip(CleanRunWith(10, {Row(5000, 60, 1, 5, 36340, 5.0, 0, 60), Row(5100, 63, 1, 5, 36346, 5.0, 0, 60),
                             Row(5300, 68, 1, 5, 36357, 5.0, 0, 60), Row(5500, 64, 1, 5, 36368, 5.0, 0, 60),
                             Row(5600, 58, 1, 5, 36380, 5.0, 0, 60), Row(5700, 0, 1, 5, 36420, 4.4, 0, 60)})),
     {"10:05:57  5,300 км  Превышение скорости на 8 км/ч: 68 км/ч при ограничении 60 км/ч, 11 с на протяжении 200 м",
      Summary(1, 0, 0, 0, 0)},
     {.OverspeedToleranceKmh = 5}},
    {"SafetyBrakeAndStop",
     // The hold drops at 60 km/h; four seconds later the device's valve empties the pipe, and the
     // train stops 700 m from the drop.
     Strip(CleanRunWith(10, {Row(5000, 60, 0, 5, 36340, 5.0, 0, 80), Row(5060, 60, 0, 5, 36344, 4.9, 0, 80),
                             Row(5080, 59, 0, 5, 36345, 2.9, 0, 80), Row(5100, 58, 0, 5, 36346, 1.6, 0, 80),
                             Row(5400, 30, 0, 5, 36370, 1.4, 0, 80), Row(5700, 0, 0, 5, 36400, 1.4, 0, 80)})),
     {"10:05:40  5,000 км  Срабатывание ЭПК (автостопное торможение) на скорости 60 км/ч, поезд остановлен через 700 м",
      Summary(0, 1, 0, 0, 0)}},
    {"SafetyBrakeAndDrivingOn",
     Strip(CleanRunWith(10, {Row(5000, 60, 0, 5, 36340, 5.0, 0, 80), Row(5060, 60, 0, 5, 36344, 4.9, 0, 80),
                             Row(5080, 59, 0, 5, 36345, 2.9, 0, 80), Row(5100, 58, 0, 5, 36346, 1.6, 0, 80),
                             Row(5400, 30, 1, 5, 36370, 1.4, 0, 80), Row(5700, 45, 1, 5, 36400, 5.0, 0, 80)})),
     {"10:05:40  5,000 км  Срабатывание ЭПК (автостопное торможение) на скорости 60 км/ч, поезд не остановлен",
      Summary(0, 1, 0, 0, 0)}},
    {"HoldDroppedAndAcknowledgedInTime",
     // A code change: the hold is down two seconds and nothing vents.
     Strip(CleanRunWith(10, {Row(5000, 60, 0, 4, 36340, 5.0, 0, 80), Row(5100, 60, 1, 4, 36342, 5.0, 0, 80)})),
     {NoEvents}},
    {"SignalsPassedAtRedAndRedYellow",
     // Red at 25 km/h and red-yellow at 65: listed; red at 20 and red-yellow at 60: within.
     Strip(CleanRunWith(10, {Row(4300, 25, 1, 2, 36336, 5.0, 0, 80), Row(4328, 25, 1, 2, 36340, 5.0, 2, 80),
                             Row(4356, 25, 1, 2, 36344, 5.0, 0, 80),
                             Row(4392, 20, 1, 2, 36350, 5.0, 2, 80), Row(4464, 65, 1, 3, 36356, 5.0, 0, 80),
                             Row(4536, 65, 1, 3, 36360, 5.0, 2, 80), Row(4626, 65, 1, 3, 36365, 5.0, 2, 80),
                             Row(4712, 60, 1, 3, 36370, 5.0, 0, 80), Row(4745, 60, 1, 3, 36372, 5.0, 2, 80),
                             Row(5145, 0, 1, 5, 36420, 4.4, 0, 80)})),
     {"10:05:40  4,328 км  Проезд светофора при красном огне локомотивного светофора со скоростью 25 км/ч "
      "(допустимо не более 20 км/ч)",
      "10:06:00  4,536 км  Проезд светофора при красно-жёлтом огне локомотивного светофора со скоростью 65 км/ч "
      "(допустимо не более 60 км/ч)",
      Summary(0, 0, 2, 0, 0)}},
    {"EmergencyApplication",
     // The driver's valve to emergency at 70 km/h: the pipe from 5.0 to 0 in two seconds.
     Strip(CleanRunWith(10, {Row(5000, 70, 1, 5, 36340, 5.0, 0, 80), Row(5010, 70, 1, 5, 36341, 3.6, 0, 80),
                             Row(5020, 69, 1, 5, 36341, 2.4, 0, 80), Row(5030, 68, 1, 5, 36342, 1.5, 0, 80),
                             Row(5040, 66, 1, 5, 36343, 0.0, 0, 80), Row(5400, 0, 1, 5, 36380, 0.0, 0, 80)})),
     // Listed at the first row that shows the pipe falling, the vent counted to where it settles.
     {"10:05:41  5,010 км  Экстренное торможение на скорости 70 км/ч: давление в тормозной магистрали снизилось "
      "с 5,0 до 0,0 кгс/см² за 2 с",
      Summary(0, 0, 0, 1, 0)}},
    {"FullServiceApplicationIsNoEmergency",
     // The service position held: 5.0 to 1.8 at 0.41 a second, the fastest a service application
     // can be, with the rows the recorder writes on the way.
     Strip(CleanRunWith(10, [] {
       std::vector<std::string> rows = SteadyFall(5000, 60, 36340, 5.0, 1.8, 0.41);
       rows.push_back(Row(5600, 0, 1, 5, 36380, 1.8, 0, 80));
       return rows;
     }())),
     {NoEvents}},
    {"NoBrakeTest",
     // Above 40 km/h at 400 m, and the pipe untouched until the stop at 5.6 km: listed where the
     // 3 km ran out, between the rows at 3 and 5 km.
     Strip(CleanRunWith(4, {Row(820, 50, 1, 5, 36081, 5.0, 0, 80), Row(840, 49, 1, 5, 36082, 5.0, 0, 80),
                            Row(860, 48, 1, 5, 36083, 5.0, 0, 80), Row(900, 45, 1, 5, 36086, 5.0, 0, 80)})),
     {"10:04:04  3,400 км  Не выполнена проба тормозов в пути: за 3 км после разгона до 40 км/ч нет служебной "
      "разрядки тормозной магистрали на 0,5 кгс/см²",
      Summary(0, 0, 0, 0, 1)}},
    {"BrakeTestLateButWithinASetDistance",
     Strip(CleanRunWith(4, {Row(820, 50, 1, 5, 36081, 5.0, 0, 80), Row(840, 49, 1, 5, 36082, 5.0, 0, 80),
                            Row(860, 48, 1, 5, 36083, 5.0, 0, 80), Row(900, 45, 1, 5, 36086, 5.0, 0, 80)})),
     {NoEvents},
     {.BrakeTestWithinKm = 6}},
    {"EmergencyAfterAMarkRow",
     // The pipe at 5.0 two seconds before the driver's valve goes to emergency, and a curve mark
     // written a second before it with the pipe still at that level (4.99): listed at the first
     // row that shows the fall.
     Strip(CleanRunWith(10, {Row(4980, 70, 1, 5, 36338, 5.0, 0, 80), Row(5000, 70, 1, 5, 36340, 4.99, 1, 80),
                             Row(5010, 70, 1, 5, 36341, 3.6, 0, 80), Row(5020, 69, 1, 5, 36341, 2.4, 0, 80),
                             Row(5030, 68, 1, 5, 36342, 1.5, 0, 80), Row(5040, 66, 1, 5, 36343, 0.0, 0, 80),
                             Row(5400, 0, 1, 5, 36380, 0.0, 0, 80)})),
     {"10:05:41  5,010 км  Экстренное торможение на скорости 70 км/ч: давление в тормозной магистрали снизилось "
      "с 5,0 до 0,0 кгс/см² за 2 с",
      Summary(0, 0, 0, 1, 0)}},
    {"CollisionAtSpeed",
     // As an M62's strip shows a car met at 94 km/h: the last row at speed 5 s before, a curve mark
     // a second before, the impact row with the pipe vented in it (5.0 to 1.5), and the speed lost
     // at 22 km/h a second. Listed once, at the impact, with the speed the train struck with.
     Strip(CleanRunWith(10, Joined({Row(4900, 94, 1, 5, 36340, 5.0, 0, 100), Row(5004, 94, 1, 5, 36344, 5.0, 1, 100),
                                    Row(5030, 94, 1, 5, 36345, 1.5, 0, 100)},
                                   Collapse(5030, 94, 36345, 1.5, 22)))),
     {"10:05:45  5,030 км  Столкновение: скорость упала с 94 км/ч до 0 за 4 с (быстрее любого торможения)",
      Summary(0, 0, 0, 0, 0, 0, 1)}},
    {"CollisionEndingInACrawl",
     // As the VL82's strip shows a car met at 49 km/h: the speed lost at 22 km/h a second down to a
     // last row at 1 km/h, and the train crawling 2 cm more to the stop. The crawl's rate tells
     // nothing; the collision is still the collapse's.
     Strip(CleanRunWith(10, Joined({Row(4900, 49, 1, 5, 36340, 5.0, 0, 100), Row(5030, 49, 1, 5, 36345, 2.1, 0, 100)},
                                   Collapse(5030, 49, 36345, 1.1, 22, 0.02)))),
     {"10:05:45  5,030 км  Столкновение: скорость упала с 49 км/ч до 0 за 2 с (быстрее любого торможения)",
      Summary(0, 0, 0, 0, 0, 0, 1)}},
    {"RunningBack",
     // Rolled back 800 m at up to 25 km/h from a standstill, and stood again: noted, not counted.
     Strip(CleanRunWith(13, {Row(5600, 0, 1, 5, 36400, 4.4, 0, 80), Row(5590, -10, 1, 5, 36410, 4.4, 0, 80),
                             Row(5300, -25, 1, 5, 36460, 4.4, 0, 80), Row(4820, -20, 1, 5, 36530, 4.4, 0, 80),
                             Row(4800, 0, 1, 5, 36560, 4.4, 0, 80)})),
     {"10:06:50  5,590 км  Движение назад на 800 м со скоростью до 25 км/ч", NoEvents}},
    {"CollisionRunningBack",
     // Running back at 25 km/h into something: the collision, the pipe vented with it in the same
     // second (5.05 to 1.58), and the running back.
     Strip(CleanRunWith(13, Joined({Row(5600, 0, 1, 5, 36400, 5.05, 0, 80), Row(5590, -10, 1, 5, 36410, 5.05, 0, 80),
                                    Row(5300, -25, 1, 5, 36460, 5.05, 0, 80), Row(5290, -25, 1, 5, 36461, 1.58, 0, 80)},
                                   Collapse(5290, -25, 36461, 1.58, 22)))),
     {"10:06:50  5,590 км  Движение назад на 314 м со скоростью до 25 км/ч",
      "10:07:41  5,290 км  Столкновение при движении назад: скорость упала с 25 км/ч до 0 за 1 с (быстрее любого "
      "торможения)",
      Summary(0, 0, 0, 0, 0, 0, 1)}},
    {"ReductionTooShallowIsNoBrakeTest",
     Strip(CleanRunWith(4, {Row(820, 50, 1, 5, 36081, 4.8, 0, 80), Row(840, 49, 1, 5, 36082, 4.7, 0, 80),
                            Row(860, 48, 1, 5, 36083, 4.6, 0, 80), Row(900, 45, 1, 5, 36086, 4.6, 0, 80)})),
     {"10:04:04  3,400 км  Не выполнена проба тормозов в пути: за 3 км после разгона до 40 км/ч нет служебной "
      "разрядки тормозной магистрали на 0,5 кгс/см²",
      Summary(0, 0, 0, 0, 1)}},
};

void PrintTo(const TDecodingCase& c, std::ostream* os) { *os << c.Name; }

class DecodingTable : public testing::TestWithParam<TDecodingCase> {};

TEST_P(DecodingTable, ListsTheRulesBroken) {
  const TDecodingCase& c = GetParam();
  EXPECT_THAT(Lines(c.Text, c.Settings), ElementsAreArray(c.Expected));
}

INSTANTIATE_TEST_SUITE_P(Strips, DecodingTable, testing::ValuesIn(DecodingCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// The VL80t's and the VL82's recorder writes 1.5 times the travel speed: the rules take the travel
// speed, and the list shows both. Their safety device drops its hold on a red-yellow lamp above 50.
TEST(StripDecoding, GearedRecordersAreJudgedByTheTravelSpeed) {
  const std::vector<std::string> rows =
      CleanRunWith(10, {Row(5000, 90, 1, 5, 36340, 5.0, 0, 70), Row(5100, 105, 1, 5, 36346, 5.0, 0, 70),
                        Row(5300, 111, 1, 5, 36357, 5.0, 0, 70), Row(5500, 100, 1, 3, 36368, 5.0, 2, 70),
                        Row(5600, 0, 1, 5, 36420, 4.4, 0, 70)});
  for (const char* locomotive : {"ВЛ82м", "ВЛ80т"}) {
    const TStripDecoding d = Decode(Strip(rows, locomotive));
    EXPECT_EQ(d.Model.SpeedFactor, 1.5) << locomotive;
    EXPECT_THAT(DecodingReport(d),
                ElementsAreArray(Strings{"10:05:57  5,300 км  Превышение скорости на 4 км/ч: 74 км/ч (на ленте 111 км/ч) "
                                  "при ограничении 70 км/ч, 11 с на протяжении 200 м",
                                  "10:06:08  5,500 км  Проезд светофора при красно-жёлтом огне локомотивного "
                                  "светофора со скоростью 66,7 км/ч (на ленте 100 км/ч) (допустимо не более 50 км/ч)",
                                  Summary(1, 0, 1, 0, 0)}))
        << locomotive;
    ASSERT_EQ(d.Events.size(), 2u);
    EXPECT_EQ(d.Events[0].RecordedSpeed, 111);
    EXPECT_NEAR(d.Events[0].Speed, 74.0, 1e-9);
  }
  // The same strip of a ChS4 is read as written: above the 70 limit from 5 km on (90, 105, 111),
  // and the red-yellow lamp passed at 100.
  const TStripDecoding chs4 = Decode(Strip(rows));
  EXPECT_EQ(chs4.Model.SpeedFactor, 1.0);
  EXPECT_EQ(DecodingSummary(chs4), Summary(1, 0, 1, 0, 0));
  ASSERT_EQ(chs4.Events.size(), 2u);
  EXPECT_EQ(chs4.Events[0].Speed, 111);
  EXPECT_EQ(chs4.Events[0].Row, 11);
}

TEST(StripDecoding, EventsCarryTheirRowTimePlaceAndValues) {
  const TStripDecoding d = Decode(Strip(
      CleanRunWith(10, {Row(5000, 60, 0, 5, 36340, 5.0, 0, 80), Row(5060, 60, 0, 5, 36344, 4.9, 0, 80),
                        Row(5080, 59, 0, 5, 36345, 2.9, 0, 80), Row(5100, 58, 0, 5, 36346, 1.6, 0, 80),
                        Row(5400, 30, 0, 5, 36370, 1.4, 0, 80), Row(5700, 0, 0, 5, 36400, 1.4, 0, 80)})));
  ASSERT_EQ(d.Events.size(), 1u);
  const TStripEvent& e = d.Events[0];
  EXPECT_EQ(e.Kind, TStripEventKind::SafetyBrake);
  EXPECT_EQ(e.Row, 11);
  EXPECT_EQ(e.Time, 36340);
  EXPECT_EQ(e.Distance, 5000.0);
  EXPECT_EQ(e.RecordedSpeed, 60);
  EXPECT_TRUE(e.Stopped);
  EXPECT_EQ(e.Metres, 700.0);
  EXPECT_NEAR(e.PressureFrom, 5.0, 1e-6);
  EXPECT_NEAR(e.PressureTo, 1.4, 1e-6);
  EXPECT_EQ(d.Counts[static_cast<size_t>(TStripEventKind::SafetyBrake)], 1);
}

TEST(StripDecoding, AStripWithoutRowsOrWithOneDecodesEmpty) {
  EXPECT_THAT(Lines(HeaderText()), ElementsAreArray(Strings{NoEvents}));
  EXPECT_THAT(Lines(Strip({Row(0, 70, 0, 2, 36000, 0.0, 2, 60)})),
              ElementsAreArray(Strings{"10:00:00  0,000 км  Превышение скорости на 10 км/ч: 70 км/ч при ограничении 60 км/ч, "
                                "менее 1 с на протяжении 0 м",
                                "10:00:00  0,000 км  Проезд светофора при красном огне локомотивного светофора со "
                                "скоростью 70 км/ч (допустимо не более 20 км/ч)",
                                Summary(1, 0, 1, 0, 0)}));
}

// A run over midnight: the clock starts again at 0, and the durations go on counting.
TEST(StripDecoding, DurationsRunOverMidnight) {
  const TStripDecoding d = Decode(Strip({Row(0, 0, 1, 5, 86390, 5.0, 0, 60), Row(100, 65, 1, 5, 86395, 5.0, 0, 60),
                                         Row(300, 55, 1, 5, 5, 5.0, 0, 60)}));
  ASSERT_EQ(d.Events.size(), 1u);
  EXPECT_EQ(d.Events[0].Seconds, 10);
  EXPECT_EQ(StripEventLine(d.Events[0]).substr(0, 8), "23:59:55");
}

// A row the reader draws leniently but cannot vouch for stops the decoding with the reader's text,
// naming the line; a row the reader refuses stops the read itself. Either way there is no list.
TEST(StripDecoding, ADoubtfulRowGivesItsLineAndNoList) {
  const struct {
    const char* Row;
    std::string Error;
  } cases[] = {
      {"5000.000;6O;1;5;36340;5.000;0;80;", "строка 17: '6O' не является числом"},
      {"5000.000;60;1;5;36340;5,000;0;80;", "строка 17: '5,000' не является числом"},
      {"abc;60;1;5;36340;5.000;0;80;", "строка 17: 'abc' не является числом"},
      {"5000.000;60;1;5;36340;5.000;0", "строка 17: полей в строке 7 из 8"},
      {"5000.000;;1;5;36340;5.000;0;80;", "строка 17: поле 2 пустое"},
      {"5000.000;60;1;9;36340;5.000;0;80;", "строка 17: поле 4: 9 вне пределов 0..5"},
      {"5000.000;60;1;5;99999;5.000;0;80;", "строка 17: поле 5: 99999 вне пределов 0..86400"},
      // Refused by the reader itself.
      {"5000.000;60;x;5;36340;5.000;0;80;", "строка 17: 'x' не является целым числом"},
      {"5000.000;60;1", "строка 17: '' не является целым числом"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> rows = CleanRun();
    rows[10] = c.Row;  // the eleventh row, after the six header lines
    try {
      Decode(Strip(rows));
      ADD_FAILURE() << c.Row << " was decoded";
    } catch (const EStripError& error) {
      EXPECT_EQ(error.what(), c.Error) << c.Row;
    }
  }
}

// A run that died while writing leaves its last row cut short: the decoding reads the strip up to
// the last whole row, as the tape does.
TEST(StripDecoding, ACutOffRowIsLeftOutAsTheTapeLeavesItOut) {
  std::vector<std::string> rows =
      CleanRunWith(10, {Row(5000, 60, 1, 5, 36340, 5.0, 0, 60), Row(5100, 63, 1, 5, 36346, 5.0, 0, 60)});
  rows.resize(12);
  const std::string whole = Strip(rows);
  const std::string cut = whole + "5300.000;68;1;5;363";  // no line end, fields missing
  const TStrip strip = ReadStripBytes(Utf8ToCp1251(cut));
  EXPECT_EQ(strip.StripPointCount(), 12);
  EXPECT_EQ(strip.UnsureRow, "");
  EXPECT_THAT(Lines(cut), ElementsAreArray(Lines(whole)));
  EXPECT_THAT(Lines(cut),
              ElementsAreArray(Strings{"10:05:46  5,100 км  Превышение скорости на 3 км/ч: 63 км/ч при ограничении 60 км/ч, "
                                "менее 1 с на протяжении 0 м",
                                Summary(1, 0, 0, 0, 0)}));
}

TEST(StripDecoding, TheLocomotiveComesFromTheHeader) {
  const struct {
    const char* Line;
    int16_t Type;
    double Factor;
  } cases[] = {{"ЧС4", 523, 1.0}, {"ЧС4 КВР", 524, 1.0}, {"ЧС8", 812, 1.0}, {"ВЛ82м", 882, 1.5},
               {"ВЛ80т", 880, 1.5}, {"М62", 1462, 1.0}, {"___", 0, 1.0}, {"ВЛ82", 0, 1.0}};
  for (const auto& c : cases) {
    const TRecorderModel m = RecorderModelOf(ReadStripBytes(Utf8ToCp1251(Strip({}, c.Line))));
    EXPECT_EQ(m.Type, c.Type) << c.Line;
    EXPECT_EQ(m.SpeedFactor, c.Factor) << c.Line;
  }
}

TEST(StripDecoding, ClockAndKilometreTexts) {
  EXPECT_EQ(ClockText(0), "00:00:00");
  EXPECT_EQ(ClockText(37267), "10:21:07");
  EXPECT_EQ(ClockText(86400), "00:00:00");
  EXPECT_EQ(KilometreText(1234.6), "1,235 км");  // to the metre
  EXPECT_EQ(KilometreText(-12.0), "-0,012 км");
  EXPECT_EQ(KilometreText(0.0001), "0,000 км");
}

// The bundled sample decodes whole.
TEST(StripDecoding, DecodesTheBundledSample) {
  const TStripDecoding d = DecodeStrip(ReadStripFile(STRIPVIEW_SAMPLE_DIR "/14.03.2024_10.21.07.dat"));
  const std::vector<std::string> report = DecodingReport(d);
  ASSERT_FALSE(report.empty());
  EXPECT_EQ(report.size(), d.Events.size() + 1);
  for (size_t k = 1; k < d.Events.size(); ++k) EXPECT_LE(d.Events[k - 1].Row, d.Events[k].Row);
}

}  // namespace

namespace {

// A row whose time goes back 30 s is out of order, not a turn of the clock at midnight: warned
// about with its line, and the overspeed across it counts no day.
TEST(StripDecoding, ATimeGoingBackIsWarnedNotTakenForMidnight) {
  const TStripDecoding d = Decode(Strip({Row(0, 0, 1, 5, 36000, 5.0, 0, 60), Row(100, 65, 1, 5, 36030, 5.0, 0, 60),
                                         Row(300, 65, 1, 5, 36000, 5.0, 0, 60), Row(400, 55, 1, 5, 36010, 5.0, 0, 60)}));
  ASSERT_EQ(d.Warnings.size(), 1u);
  EXPECT_EQ(d.Warnings[0], "Внимание: строка 9: время 10:00:00 раньше времени строки перед ней (10:00:30); строки ленты "
                           "не по порядку, длительности здесь не считаются");
  ASSERT_EQ(d.Events.size(), 1u);
  EXPECT_LT(d.Events[0].Seconds, 60);
  EXPECT_EQ(DecodingReport(d)[1], d.Warnings[0]);
}

// The brake test is measured from the level the pipe held: the fall back from a surge after a
// release (5.5 to 5.0) is no test, however deep; a proper reduction long after 40 km/h, with the
// pipe wavering by small rises before it, is one.
TEST(StripDecoding, TheBrakeTestIsMeasuredFromTheLevelThePipeHeld) {
  std::vector<std::string> surge = {Row(0, 0, 1, 5, 36000, 5.0, 0, 80), Row(400, 45, 1, 5, 36050, 5.0, 0, 80)};
  for (int k = 0; k <= 10; ++k)  // 5.5 back to 5.0 over 30 s
    surge.push_back(Row(500 + 40 * k, 45, 1, 5, 36060 + 3 * k, 5.5 - 0.05 * k, 0, 80));
  surge.push_back(Row(5000, 45, 1, 5, 36460, 5.0, 0, 80));
  EXPECT_EQ(Decode(Strip(surge)).Counts[static_cast<size_t>(TStripEventKind::NoBrakeTest)], 1);

  std::vector<std::string> late = {Row(0, 0, 1, 5, 36000, 5.0, 0, 80), Row(400, 45, 1, 5, 36050, 5.0, 0, 80)};
  for (int k = 0; k < 6; ++k)  // small rises and falls over 30 s
    late.push_back(Row(500 + 60 * k, 45, 1, 5, 36055 + 5 * k, k % 2 ? 5.01 : 4.99, 0, 80));
  for (const std::string& row : SteadyFall(900, 45, 36090, 5.0, 4.4, 0.2)) late.push_back(row);
  late.push_back(Row(5000, 45, 1, 5, 36420, 4.4, 0, 80));
  EXPECT_EQ(Decode(Strip(late)).Counts[static_cast<size_t>(TStripEventKind::NoBrakeTest)], 0);
}

// 45 km/h to 0 in two seconds, the pipe vented as the train struck: a collision, not the driver's
// emergency application.
TEST(StripDecoding, ACollisionIsNoEmergencyApplication) {
  const TStripDecoding d = Decode(Strip(CleanRunWith(10, {Row(5000, 45, 1, 5, 36340, 5.0, 0, 80),
                                                          Row(5012, 20, 1, 5, 36341, 3.0, 0, 80),
                                                          Row(5015, 0, 1, 5, 36342, 0.5, 0, 80),
                                                          Row(5015, 0, 1, 5, 36360, 0.0, 0, 80)})));
  EXPECT_EQ(DecodingSummary(d), Summary(0, 0, 0, 0, 0, 0, 1));
  ASSERT_EQ(d.Events.size(), 1u);
  EXPECT_EQ(d.Events[0].Row, 11);
}

// Places are line kilometres: the header's start plus the distance driven, down the line on the
// even direction.
TEST(StripDecoding, PlacesAreLineKilometres) {
  const std::vector<std::string> rows = {Row(0, 0, 1, 5, 36000, 5.0, 0, 60), Row(350, 65, 1, 5, 36030, 5.0, 0, 60),
                                         Row(500, 55, 1, 5, 36040, 5.0, 0, 60)};
  EXPECT_EQ(StripEventLine(Decode(Strip(rows, "ЧС4", "Начало 100950 Сц.:НЕТ")).Events[0]).substr(0, 22),
            "10:00:30  101,300 км");
  std::string even = Strip(rows, "ЧС4", "Начало 100950 Сц.:НЕТ");
  even.replace(even.find("Sample,нечётное"), std::string("Sample,нечётное").size(), "Sample,чётное");
  EXPECT_EQ(StripEventLine(Decode(even).Events[0]).substr(0, 22), "10:00:30  100,600 км");
}

}  // namespace

namespace {

// A service reduction while standing before the departure, where the strip shows one, is noted
// with its depth; a note is listed but breaks no rule.
TEST(StripDecoding, AStandingBrakeTestIsNoted) {
  std::vector<std::string> rows = {Row(0, 0, 1, 5, 35900, 5.0, 0, 80), Row(0, 0, 1, 5, 35920, 5.0, 0, 80)};
  for (const std::string& row : SteadyFall(0, 0, 35930, 5.0, 4.3, 0.25)) rows.push_back(row);
  rows.push_back(Row(0, 0, 1, 5, 35945, 4.8, 0, 80));
  for (const std::string& row : CleanRun()) rows.push_back(row);
  const TStripDecoding d = Decode(Strip(rows));
  ASSERT_FALSE(d.Events.empty());
  EXPECT_EQ(d.Events[0].Kind, TStripEventKind::StandingBrakeTest);
  EXPECT_EQ(StripEventLine(d.Events[0]),
            "09:58:50  0,000 км  Проба тормозов на стоянке: разрядка тормозной магистрали с 5,0 до 4,3 кгс/см² до "
            "отправления");
  EXPECT_EQ(DecodingSummary(d), NoEvents);
  // The clean run alone notes nothing.
  EXPECT_TRUE(Decode(Strip(CleanRun())).Events.empty());
}

}  // namespace

namespace {

// The driver's emergency application at 100 km/h (1.5 m/s2, a row a km/h) and a car met at 85:
// the application is listed where the pipe fell, and the collision apart from it, at the impact
// as near as rows a km/h apart tell it (within a row or two, a few metres), not where the train
// was still braking seconds before.
TEST(StripDecoding, ACollisionAfterAnApplicationIsListedApartFromIt) {
  std::vector<std::string> rows = {Row(4900, 100, 1, 5, 36330, 5.0, 0, 100), Row(4920, 100, 1, 5, 36331, 0.0, 0, 100)};
  double metres = 4920;
  for (int v = 99; v >= 85; --v) {
    metres += (std::pow((v + 1) / 3.6, 2) - std::pow(v / 3.6, 2)) / (2 * 1.5);
    rows.push_back(Row(metres, v, 1, 5, 36331 + static_cast<int>((100 - v) / 5.4), 0.0, 0, 100));
  }
  const double impact = metres;
  const TStripDecoding d = Decode(Strip(CleanRunWith(10, Joined(rows, Collapse(impact, 85, 36333, 0.0, 22))), "М62"));
  EXPECT_EQ(DecodingSummary(d), Summary(0, 0, 0, 1, 0, 0, 1));
  ASSERT_EQ(d.Events.size(), 2u);
  EXPECT_EQ(d.Events[0].Kind, TStripEventKind::EmergencyBrake);
  EXPECT_EQ(d.Events[0].Distance, 4920.0);
  EXPECT_EQ(d.Events[1].Kind, TStripEventKind::Collision);
  EXPECT_NEAR(d.Events[1].Speed, 85, 2.0);
  EXPECT_NEAR(d.Events[1].Distance, impact, 10.0);
}

}  // namespace

namespace {

// After the safety device's application the stop is where the train stands, whatever the speed
// does while the device whistles and acts: here it picks up from 23 to 27 during the whistle (on
// the VL80t's geared tape that is more than 2 km/h) and again as the device's vent lets the pipe
// refill a little (as the M62's does), and the train stands 136 m after the drop.
TEST(StripDecoding, TheSafetyDevicesStopIsWhereTheTrainStands) {
  const std::vector<std::string> rows = CleanRunWith(
      10, {Row(4000, 23, 1, 5, 36300, 5.0, 0, 80), Row(4030, 23, 0, 5, 36305, 5.0, 0, 80),
           Row(4050, 25, 0, 5, 36308, 5.0, 0, 80), Row(4070, 27, 0, 5, 36310, 5.0, 0, 80),
           Row(4078, 27, 0, 5, 36311, 3.0, 0, 80), Row(4086, 27, 0, 5, 36312, 1.5, 0, 80),
           Row(4110, 29, 0, 5, 36315, 2.5, 0, 80), Row(4140, 20, 0, 5, 36320, 2.5, 0, 80),
           Row(4166, 0, 0, 5, 36330, 2.5, 0, 80), Row(4166, 0, 1, 5, 36400, 5.0, 0, 80)});
  const struct {
    const char* Locomotive;
    const char* Speed;
  } models[] = {{"ЧС4", "23 км/ч"}, {"М62", "23 км/ч"}, {"ВЛ80т", "15,3 км/ч (на ленте 23 км/ч)"}};
  for (const auto& m : models)
    EXPECT_THAT(Lines(Strip(rows, m.Locomotive)),
                ElementsAreArray(Strings{std::string("10:05:05  4,030 км  Срабатывание ЭПК (автостопное торможение) на "
                                                     "скорости ") +
                                             m.Speed + ", поезд остановлен через 136 м",
                                         Summary(0, 1, 0, 0, 0)}))
        << m.Locomotive;
}

// A strip whose hold column stays 0 from its start, the pipe charged and then vented standing.
// The VL80t's device, switched on and not acknowledged in time, vents the pipe and the brake valve
// then feeds it nothing: its application (the VL82's hold rises by itself at the key, as the
// ChS4's does). As its strips show it: kept below 2 bar for minutes, or vented to 2 (the
// locomotive's pipe dips below and evens out with the cars') with no row after it, the pipe not
// changing to the strip's end. A cock opened onto uncharged cars (the M62's start) empties the
// pipe at once and the brake valve charges it again: nobody's application, and no brake test.
enum class TUnheldVent { KeptVented, VentedToTwo, ChargedAgain };

std::vector<std::string> UnheldStart(TUnheldVent Vent) {
  std::vector<std::string> rows;
  for (int k = 0; k <= 8; ++k) rows.push_back(Row(0, 0, 0, 5, 36034 + k, 1.0 + 0.5 * k, 0, 0));  // charging
  rows.push_back(Row(0, 0, 0, 5, 36042, 5.03, 0, 0));
  switch (Vent) {
    case TUnheldVent::KeptVented:  // 5.03 to 4.0 in a step, below 2 in 15 s, and there for minutes
      rows.push_back(Row(0, 0, 0, 5, 36042, 4.0, 0, 0));
      for (int k = 1; k <= 30; ++k) rows.push_back(Row(0, 0, 0, 5, 36042 + k / 2, 4.0 - 0.066 * k, 0, 0));
      for (double p : {1.76, 1.46, 1.38})
        rows.push_back(Row(0, 0, 0, 5, 36087 + static_cast<int>((1.76 - p) * 300), p, 0, 0));
      break;
    case TUnheldVent::VentedToTwo:  // 5.03 to 4.0 in a step, to 2.02 in 17 s, 1.34 and 1.93: the end
      rows.push_back(Row(0, 0, 0, 5, 36042, 4.0, 0, 0));
      for (int k = 1; k <= 33; ++k) rows.push_back(Row(0, 0, 0, 5, 36042 + k / 2, 4.0 - 0.06 * k, 0, 0));
      rows.push_back(Row(0, 0, 0, 5, 36060, 1.34, 0, 0));
      rows.push_back(Row(0, 0, 0, 5, 36060, 1.93, 0, 0));
      break;
    case TUnheldVent::ChargedAgain:  // 4.9 to 1.45 in a step, then charged again
      rows.push_back(Row(0, 0, 0, 5, 36076, 1.45, 0, 0));
      for (int k = 1; k <= 12; ++k) rows.push_back(Row(0, 0, 0, 5, 36076 + k, 1.45 + 0.28 * k, 0, 0));
      break;
  }
  return rows;
}

TEST(StripDecoding, AVentWithTheHoldNeverRaisedIsTheDevicesWhereItKeepsThePipeVented) {
  const std::string applied = "10:00:42  0,000 км  Срабатывание ЭПК (автостопное торможение) на стоянке";
  const struct {
    const char* Locomotive;
    TUnheldVent Vent;
    Strings Expected;
  } cases[] = {
      {"ВЛ80т", TUnheldVent::KeptVented, {applied, Summary(0, 1, 0, 0, 0)}},
      {"ВЛ80т", TUnheldVent::VentedToTwo, {applied, Summary(0, 1, 0, 0, 0)}},
      // The ChS4's and VL82's hold rises by itself at a standstill once the device is on: with it
      // never raised the device was off, and a standing vent is no driving fault.
      {"ЧС4", TUnheldVent::KeptVented, {NoEvents}},
      {"ВЛ82м", TUnheldVent::KeptVented, {NoEvents}},
      {"ВЛ82м", TUnheldVent::VentedToTwo, {NoEvents}},
      {"ВЛ80т", TUnheldVent::ChargedAgain, {NoEvents}},
      {"М62", TUnheldVent::ChargedAgain, {NoEvents}},
  };
  for (const auto& c : cases)
    EXPECT_THAT(Lines(Strip(UnheldStart(c.Vent), c.Locomotive)), ElementsAreArray(c.Expected))
        << c.Locomotive << " vent shape " << static_cast<int>(c.Vent);
}

// The safety device venting a standing train before the departure is its application, not a
// brake test: a standing test is a service reduction, above 2 bar, with a release after it. As
// the ChS4's strip shows it: the pipe 5.0 to 3.9 in a step, back up to 4.1 as its valve opens
// wide, then down at a service application's pace to 1.8 and there until the hold is back.
TEST(StripDecoding, AStandingVentIsNoBrakeTest) {
  std::vector<std::string> rows = {Row(0, 0, 1, 5, 35900, 5.0, 0, 80), Row(0, 0, 0, 5, 35920, 5.0, 0, 80),
                                   Row(0, 0, 0, 5, 35921, 3.93, 0, 80), Row(0, 0, 0, 5, 35921, 4.08, 0, 80)};
  for (std::string row : SteadyFall(0, 0, 35921, 4.08, 1.8, 0.3))
    rows.push_back(row.replace(0, std::string("0.000;0;1;").size(), "0.000;0;0;"));  // the hold down
  rows.push_back(Row(0, 0, 1, 5, 35950, 1.8, 0, 80));
  for (int k = 1; k <= 8; ++k) rows.push_back(Row(0, 0, 1, 5, 35950 + 3 * k, 1.8 + 0.4 * k, 0, 80));
  for (const std::string& row : CleanRun()) rows.push_back(row);
  EXPECT_THAT(Lines(Strip(rows)),
              ElementsAreArray(Strings{"09:58:40  0,000 км  Срабатывание ЭПК (автостопное торможение) на стоянке",
                                       Summary(0, 1, 0, 0, 0)}));
}

}  // namespace
