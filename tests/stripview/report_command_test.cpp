/*
 * Runs the report command inside the test process, with string streams for its two outputs, and
 * checks the exit code together with both texts. Code 0 goes with a list on the output, 1 with a
 * strip that cannot be read, 2 with a command line that is not understood; in the last two cases
 * the output stays empty and the reason goes to the error stream. Strips are fixture header text
 * plus rows, written to a temporary folder.
 */
#include "stripview/report_command.h"

#include <gtest/gtest.h>

#include <sstream>

#include "tests/stripview/strip_fixtures.h"

namespace {

struct TReportRun {
  int Code;
  std::string Out, Err;
};

// Args start at the first option, without the program's name.
TReportRun Report(const std::vector<std::string>& Args) {
  std::ostringstream out, err;
  const int code = RunReport(Args, out, err);
  return {code, out.str(), err.str()};
}

// One overspeed: 65 under a limit of 60 at 100 m, ended by the 55 at 300 m. That gives 5 km/h
// over, 36020 - 36010 = 10 s and 200 m; the place is the header's start, 12500 m, plus 100 m, so
// 12,600 km.
const std::string Overspeeding = StripText({"0.000;0;1;5;36000;5.000;0;60;", "100.000;65;1;5;36010;5.000;0;60;",
                                            "300.000;55;1;5;36020;5.000;0;60;"});
const std::string OverspeedLine =
    "10:00:10  12,600 км  Превышение скорости на 5 км/ч: 65 км/ч при ограничении 60 км/ч, 10 с на протяжении 200 м\n";
const std::string OneOverspeed =
    "Нарушений: 1 (превышение скорости — 1, срабатывание ЭПК — 0, проезд светофора — 0, экстренное торможение — 0, "
    "нет пробы тормозов — 0, остановка за красным — 0, столкновение — 0)\n";
const std::string NoEvents =
    "Нарушений: 0 (превышение скорости — 0, срабатывание ЭПК — 0, проезд светофора — 0, экстренное торможение — 0, "
    "нет пробы тормозов — 0, остановка за красным — 0, столкновение — 0)\n";

TEST(ReportCommand, PrintsTheListAndExitsWith0WhenTheStripIsRead) {
  TTempFolder folder;
  const std::string file = folder.Write("run.dat", Overspeeding).string();
  EXPECT_TRUE(AsksForReport({"--report", file}));
  EXPECT_FALSE(AsksForReport({file}));

  const TReportRun run = Report({"--report", file});
  EXPECT_EQ(run.Code, 0);
  EXPECT_EQ(run.Out, OverspeedLine + OneOverspeed);
  EXPECT_EQ(run.Err, "");

  // The settings come before or after the file; within the tolerance the run is clean.
  const TReportRun tolerant = Report({"--tolerance", "5", "--report", file});
  // The tolerance is inclusive: 65 is not above 60 + 5. With 4.5 below, 65 exceeds 64.5 and is
  // listed again, its excess still counted from the limit itself.
  EXPECT_EQ(tolerant.Code, 0);
  EXPECT_EQ(tolerant.Out, NoEvents);
  EXPECT_EQ(Report({"--report", file, "--brake-test-km", "2.5", "--tolerance", "4.5"}).Out, OverspeedLine + OneOverspeed);

  // A strip of a run that ended at once holds no events: still read.
  const TReportRun empty = Report({"--report", folder.Write("empty.dat", HeaderText()).string()});
  EXPECT_EQ(empty.Code, 0);
  EXPECT_EQ(empty.Out, NoEvents);
}

TEST(ReportCommand, ExitsWith1AndTheReasonWhenTheStripCannotBeRead) {
  TTempFolder folder;
  const struct {
    std::filesystem::path File;
    std::string Err;
  } cases[] = {
      {folder.Path / "missing.dat", (folder.Path / "missing.dat").string() + ": Файл не найден\n"},
      {folder.Write("letters.dat", StripText({"0.000;0;1;5;36000;5.000;0;60;", "100.000;6S;1;5;36010;5.000;0;60;",
                                              "300.000;55;1;5;36020;5.000;0;60;"})),
       (folder.Path / "letters.dat").string() + ", строка 8: '6S' не является числом\n"},
      {folder.Write("short.dat", StripText({"0.000;0;1;5;36000;5.000;0;60;", "100.000;65;1;5", "1;1;1;1;1;1;1;1;"})),
       (folder.Path / "short.dat").string() + ", строка 8: '' не является целым числом\n"},
      {folder.Write("picture.dat", "BM\x36\x00"), "Файл " + (folder.Path / "picture.dat").string() +
                                                     " не является лентой скоростемера\n"},
  };
  for (const auto& c : cases) {
    const TReportRun run = Report({"--report", c.File.string()});
    EXPECT_EQ(run.Code, 1) << c.File;
    EXPECT_EQ(run.Out, "") << c.File;  // no list
    EXPECT_EQ(run.Err, c.Err);
  }
}

// In turn: no strip, two strips, an option without its value, a negative tolerance, a number with
// a unit, an unknown option. The test creates no a.dat, so code 2 rather than 1 shows that the
// arguments are judged before the strip is read.
TEST(ReportCommand, ACommandLineNotUnderstoodIsSaid) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--report"}, {"--report", "a.dat", "b.dat"}, {"--report", "--tolerance"},
        {"--report", "--tolerance", "-5", "a.dat"}, {"--report", "--brake-test-km", "3km", "a.dat"},
        {"--report", "--verbose", "a.dat"}}) {
    const TReportRun run = Report(args);
    EXPECT_EQ(run.Code, 2) << args.size();
    EXPECT_EQ(run.Out, "");
    EXPECT_NE(run.Err.find("использование: stripview --report"), std::string::npos) << run.Err;
  }
}

}  // namespace
