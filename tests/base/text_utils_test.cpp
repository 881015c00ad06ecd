/*
 * Checks the text helpers by example: a token reader that moves a caller-held 1-based position
 * along a line, and stateless conversions of bit strings, day fractions and number text.
 */
#include "base/text_utils.h"

#include <vector>

#include <gtest/gtest.h>

namespace {

TEST(GetToken, WalksAlongALine) {
  int32_t pos = 1;
  EXPECT_EQ(GetToken("a=b", '=', pos), "a");
  EXPECT_EQ(pos, 3);
  EXPECT_EQ(GetToken("a=b", ' ', pos), "b");
  EXPECT_EQ(pos, 5);  // past the end: Length + 2
  EXPECT_EQ(GetToken("a=b", ' ', pos), "");
  EXPECT_EQ(pos, 5);

  pos = 1;
  // The position goes 1, 4, 5, 9; 9 is past the 8 characters, so the loop ends and the trailing
  // separator adds no empty field.
  const std::string row = "12;;3.5;";
  std::vector<std::string> fields;
  while (pos <= static_cast<int32_t>(row.size())) fields.push_back(GetToken(row, ';', pos));
  EXPECT_EQ(fields, (std::vector<std::string>{"12", "", "3.5"}));

  pos = 0;  // a position before the text starts at its beginning
  EXPECT_EQ(GetToken("x;y", ';', pos), "x");
}

TEST(BinToInt, LeastSignificantBitFirst) {
  EXPECT_EQ(BinToInt("00000001"), 128);
  EXPECT_EQ(BinToInt("1"), 1);
  // 1 + 2 + 0 + 8, reading from the left.
  EXPECT_EQ(BinToInt("1101"), 11);
  EXPECT_EQ(BinToInt("1x1"), 5);  // other characters count as 0
  EXPECT_EQ(BinToInt(""), 0);
}

TEST(TimeToText, HoursAndMinutesWithAPoint) {
  EXPECT_EQ(TimeToText(0.0), "0.00");
  EXPECT_EQ(TimeToText((9 * 3600 + 5 * 60) / 86400.0), "9.05");
  // Seconds are dropped, not rounded up to 24.00.
  EXPECT_EQ(TimeToText((23 * 3600 + 59 * 60 + 59) / 86400.0), "23.59");
  EXPECT_EQ(TimeToText(1.0 + 12 / 24.0), "12.00");  // the date part is ignored
}

TEST(NumberText, WholeTextOrZero) {
  EXPECT_EQ(TextToInt("42"), 42);
  EXPECT_EQ(TextToInt("+42"), 42);
  EXPECT_EQ(TextToInt("4x"), 0);
  // All digits, but too big for 32 bits: gives 0, not a clamped maximum.
  EXPECT_EQ(TextToInt("99999999999"), 0);
  EXPECT_DOUBLE_EQ(TextToFloat("5.25"), 5.25);
  EXPECT_DOUBLE_EQ(TextToFloat("5,25"), 0.0);  // "." is the only decimal separator
  EXPECT_DOUBLE_EQ(TextToFloat("nan"), 0.0);
  EXPECT_DOUBLE_EQ(TextToFloat(""), 0.0);
}

}  // namespace
