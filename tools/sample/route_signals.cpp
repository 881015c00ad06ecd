#include "tools/sample/route_signals.h"

#include <string>
#include <vector>

#include "base/cp1251.h"
#include "tools/sample/media.h"

namespace sample {

namespace {

// A data text file under Root: UTF-8 lines in, Windows-1251 with CR LF out.
void WriteDataLines(const std::filesystem::path& Root, const std::string& RelPath,
                    const std::vector<std::string>& Lines) {
  std::string out;
  for (const std::string& line : Lines) out += Utf8ToCp1251(line) + "\r\n";
  WriteFile(Root / RelPath, out);
}

}  // namespace

void WriteRouteSignals(const std::filesystem::path& Root) {
  // Track 1, increasing segment order. The train starts at segment 20: the exit of station A
  // stands 150 m ahead, before the crossover (24-27). Then block signals (odd plates, one with the
  // green-and-yellow letter "4", one without a cab code), a route signal that shows the straight
  // route when the switch is set ("I"), the two pre-signals, the entrance of station B and its exit
  // beyond the platforms (the route's last signal stays red: with the exit after it, the entrance
  // shows its own aspect, which the instructor's 7+- holds at red).
  WriteDataLines(Root, "routes/sample/svetofor1.dat",
                 {
                     ";отрезок\tтип\tтабличка\tмаршрут",
                     "23\tab_exit\tН1\t",
                     "",
                     "70\tab_line\t3\t",
                     "110\tab_line\t5\t4",
                     "150\tab_line\t7\t",
                     "190\tab_rout\tМ9\tI",
                     "230\tpb_line\t11\t",
                     "270\tab_line\t13\t",
                     "310\tab_line\t15\t",
                     "345\tab_line\t1\t",
                     "360\tab_line\t2\t",
                     "375\tab_entr\tН\tY",
                     "392\tab_exit\tН2\t",
                 });
  // Track 2, decreasing: the exit of station B, block signals (even plates), the pre-signals and
  // the entrance of station A.
  std::vector<std::string> t2 = {";отрезок\tтип\tтабличка\tмаршрут", "372\tab_exit\tЧ2\t"};
  int number = 4;
  for (int seg = 330; seg >= 90; seg -= 40, number += 2)
    t2.push_back(std::to_string(seg) + "\tab_line\t" + std::to_string(number) + "\t");
  t2.push_back("60\tab_line\t1\t");
  t2.push_back("45\tab_line\t2\t");
  t2.push_back("33\tab_entr\tЧ\tY");
  WriteDataLines(Root, "routes/sample/svetofor2.dat", t2);
}

void WriteSampleScenario(const std::filesystem::path& Root) {
  const std::string star = "*\t";
  std::string header1;
  for (int i = 0; i < 12; ++i) header1 += star;
  header1 += "10\t0";  // the clock starts at 10:00
  WriteDataLines(
      Root, "routes/sample/scenaries/sample1.scn",
      {
          "; Учебная поездка: отправление со станции А по выходному Н1, остановка на станции Б",
          header1,
          "10\t2\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0",  // departure 10:02, no random events
          "[briefing]",
          "Поезд № 2001. Отправление со станции А в 10:02 по выходному светофору Н1.",
          "На перегоне ограничение скорости 60 км/ч с 100 по 140 отрезок.",
          "Впереди попутный поезд. На 60 отрезке уложены петарды.",
          "Остановка на станции Б по расписанию.",
          "[timetable]",
          "20\tСтанция А\t10.00\t10.02",
          "120\tПост 106 км\t0.00\t0.00",
          "390\tСтанция Б\t10.25\t10.27",
          "[restrictions]",
          "100\t60\t140",
          ": Путевые работы, сигналист на 120 отрезке",
          "[loc_troubles]",
          "3800\t0\t600",
          "[ref]",
          "kust\tkust.dmd\tkust.bmp",
          "[static]",
          "kust\t120\t6",
          "house\t400\t-20",
          "[removal traffic]",
          "40\t60",
          "150\t100",
          "[oncoming traffic]",
          "1\t10\t3\t60\t500\tchs4kvr\t0\tplac_wagon\t22\tplac_wagon\t25",
          "[troubles]",
          "60\t47\t1",
      });
  Model bush;
  bush.BeginFrame("bush");
  bush.Box({0, 0, 0.75}, {1.5, 1.5, 1.5});
  bush.Save(Root / "routes/sample/scenaries/kust.dmd");
  Canvas leaves(64, 64, Rgba{40, 120, 40, 255});
  leaves.Speckle(400, 7);
  leaves.SaveBmp(Root / "routes/sample/scenaries/kust.bmp");
}

}  // namespace sample
