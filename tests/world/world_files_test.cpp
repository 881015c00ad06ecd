/*
 * Checks how the world's data files are found, read and split: the route folder name, text lines,
 * the size cap and the field and number parsers. Failures come back as empty optionals, and some
 * also go into a load error list that the tests read back. The configuration, the cap and that
 * list are globals shared between tests, so a test that depends on one sets or clears it first,
 * and changed settings are put back at the end.
 */
#include "world/world_files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/load_errors.h"
#include "base/settings.h"
#include "base/run_values.h"
#include "tests/world/temp_data_root.h"

namespace {

using ::testing::ElementsAre;
using ::testing::Optional;

TEST(WorldFilesTest, RouteFolderTakesOnlyOnePlainName) {
  struct Case {
    const char* RoutePath;
    bool Accepted;
  };
  for (const Case& c : {Case{"Moscow-Tver", true}, Case{"Маршрут", true}, Case{"", false},
                        Case{"..", false}, Case{"a\\..\\..\\b", false}, Case{"/etc", false},
                        Case{"C:", false}}) {
    SCOPED_TRACE(c.RoutePath);
    // The list keeps growing between calls, so without this the count below would include errors
    // from earlier cases.
    ClearLoadErrors();
    Cfg.RoutePath = c.RoutePath;
    const std::optional<std::string> folder = RouteFolder();
    EXPECT_EQ(folder, c.Accepted ? std::optional(std::string("routes\\") + c.RoutePath)
                                 : std::nullopt);
    EXPECT_EQ(LoadErrorList().size(), c.Accepted ? 0u : 1u);
  }
  Cfg = TConfig{};
  ResetRunValues();
}

TEST(WorldFilesTest, LinesAreDecodedAndCutAtTheirEnds) {
  TempDataRoot root;
  // Written as Routes/R/a.txt and read as routes\r\A.TXT, so the lookup must ignore case and take
  // backslashes as separators.
  root.WriteText("Routes/R/a.txt", "первая\r\n\r\nlone lf\nlast without end");
  EXPECT_THAT(ReadTextLines("routes\\r\\A.TXT"),
              Optional(ElementsAre("первая", "", "lone lf", "last without end")));
  root.WriteText("routes/r/b.txt", "one\r\n");
  // The closing CR LF ends the line "one" and does not start an empty second one.
  EXPECT_THAT(ReadTextLines("routes\\r\\b.txt"), Optional(ElementsAre("one")));
  EXPECT_EQ(ReadTextLines("routes\\r\\missing.txt"), std::nullopt);
  EXPECT_EQ(ReadTextLines("routes\\r"), std::nullopt);  // a folder is not a file
  EXPECT_EQ(ReadTextLines("..\\r\\b.txt"), std::nullopt);
}

// A text file past the cap is not read at all and is one load error naming it, whichever reader
// takes it; one at the cap is read. The cap is lowered here to show it on small files.
TEST(WorldFilesTest, TextFilesPastTheCapAreOneLoadErrorEach) {
  TempDataRoot root;
  ClearLoadErrors();
  // Line ends count towards the cap: route2.trk has 22 characters plus CR LF, exactly 24, and
  // passes.
  MaxTextFileBytes = 24;
  root.WriteText("routes/r/route1.trk", "0,0,0,10,0,0,-1,-2,0,3,\r\n");  // 25 bytes
  root.WriteText("routes/r/route2.trk", "0,0,0,10,0,0,-1,-2,0,3\r\n");   // 24 bytes
  root.WriteText("routes/r/svetofor1.dat", std::string(25, ';'));
  TTextFault fault = TTextFault::None;
  // This reader reports through the fault argument alone: route1.trk is absent from the error list
  // checked at the end.
  EXPECT_EQ(ReadTextLines("routes\\r\\route1.trk", &fault), std::nullopt);
  EXPECT_EQ(fault, TTextFault::TooLarge);
  EXPECT_THAT(ReadTextLines("routes\\r\\route2.trk", &fault), Optional(ElementsAre("0,0,0,10,0,0,-1,-2,0,3")));
  // A successful read resets the fault left by the previous call.
  EXPECT_EQ(fault, TTextFault::None);
  EXPECT_EQ(LoadTextLines("routes\\r\\svetofor1.dat"), std::nullopt);
  EXPECT_EQ(LoadTextLines("routes\\r\\svetofor2.dat"), std::nullopt);
  MaxTextFileBytes = 1 << 20;
  root.WriteText("routes/r/big.map", std::string((1 << 20) + 1, 'x'));
  EXPECT_EQ(LoadTextLines("routes\\r\\big.map"), std::nullopt);
  // The messages below still say 24 bytes and 1 MB, since each was composed with the cap in force
  // at its load.
  MaxTextFileBytes = DefaultMaxTextFileBytes;
  EXPECT_THAT(LoadErrorList(), ElementsAre("файл больше 24 байт: routes\\r\\svetofor1.dat",
                                           "не найден файл routes\\r\\svetofor2.dat",
                                           "файл больше 1 МБ: routes\\r\\big.map"));
}

TEST(WorldFilesTest, FieldsEndAtTheirSeparator) {
  // Both separators end a field, so ";;" yields an empty one, while "tail" has no terminator and
  // is dropped.
  EXPECT_THAT(SplitTerminatedFields("a,b;;c,tail"), ElementsAre("a", "b", "", "c"));
  EXPECT_THAT(SplitTerminatedFields("no separator"), ElementsAre());
  EXPECT_EQ(ParseReal("-12.5"), -12.5);
  EXPECT_EQ(ParseReal("+3"), 3.0);
  EXPECT_EQ(ParseInt("-2"), -2);
  for (const char* bad : {"", "1,5", "1.5x", " 1", "+-1", "nan", "inf", "0x10"}) {
    EXPECT_EQ(ParseReal(bad), std::nullopt) << bad;
  }
  // 2147483648 is one above the largest 32-bit signed integer, so overflow is refused, not
  // wrapped.
  for (const char* bad : {"", "1.0", "2147483648", "+", "3 "}) {
    EXPECT_EQ(ParseInt(bad), std::nullopt) << bad;
  }
}

}  // namespace
