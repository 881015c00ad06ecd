#include "world/world_files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/load_errors.h"
#include "base/settings.h"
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
    ClearLoadErrors();
    Cfg.RoutePath = c.RoutePath;
    const std::optional<std::string> folder = RouteFolder();
    EXPECT_EQ(folder, c.Accepted ? std::optional(std::string("routes\\") + c.RoutePath)
                                 : std::nullopt);
    EXPECT_EQ(LoadErrorList().size(), c.Accepted ? 0u : 1u);
  }
  Cfg = TConfig{};
}

TEST(WorldFilesTest, LinesAreDecodedAndCutAtTheirEnds) {
  TempDataRoot root;
  root.WriteText("Routes/R/a.txt", "первая\r\n\r\nlone lf\nlast without end");
  EXPECT_THAT(ReadTextLines("routes\\r\\A.TXT"),
              Optional(ElementsAre("первая", "", "lone lf", "last without end")));
  root.WriteText("routes/r/b.txt", "one\r\n");
  EXPECT_THAT(ReadTextLines("routes\\r\\b.txt"), Optional(ElementsAre("one")));
  EXPECT_EQ(ReadTextLines("routes\\r\\missing.txt"), std::nullopt);
  EXPECT_EQ(ReadTextLines("routes\\r"), std::nullopt);  // a folder is not a file
  EXPECT_EQ(ReadTextLines("..\\r\\b.txt"), std::nullopt);
}

TEST(WorldFilesTest, FieldsEndAtTheirSeparator) {
  EXPECT_THAT(SplitTerminatedFields("a,b;;c,tail"), ElementsAre("a", "b", "", "c"));
  EXPECT_THAT(SplitTerminatedFields("no separator"), ElementsAre());
  EXPECT_EQ(ParseReal("-12.5"), -12.5);
  EXPECT_EQ(ParseReal("+3"), 3.0);
  EXPECT_EQ(ParseInt("-2"), -2);
  for (const char* bad : {"", "1,5", "1.5x", " 1", "+-1", "nan", "inf", "0x10"}) {
    EXPECT_EQ(ParseReal(bad), std::nullopt) << bad;
  }
  for (const char* bad : {"", "1.0", "2147483648", "+", "3 "}) {
    EXPECT_EQ(ParseInt(bad), std::nullopt) << bad;
  }
}

}  // namespace
