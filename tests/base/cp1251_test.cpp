/*
 * Checks conversion between CP1251 and UTF-8 both ways, and measuring and cutting UTF-8 text by
 * characters.
 */
#include "base/cp1251.h"

#include <gtest/gtest.h>

namespace {

TEST(Cp1251, EveryByteSurvivesARoundTrip) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(Utf8ToCp1251(Cp1251ToUtf8(all)), all);
}

TEST(Cp1251, RussianTextAndUnmappableCharacters) {
  EXPECT_EQ(Cp1251ToUtf8("\xCF\xF0\xE8\xE2\xE5\xF2 \xB8\xA8 \xB9"), "Привет ёЁ №");
  // The literal is split because the hex escape would otherwise swallow the digit 1.
  EXPECT_EQ(Utf8ToCp1251("Ток №1"), "\xD2\xEE\xEA \xB9" "1");
  EXPECT_EQ(Utf8ToCp1251("a\xE4\xB8\xAD" "b"), "a?b");  // a CJK character
  EXPECT_EQ(Utf8ToCp1251("a\xFF" "b"), "a?b");          // malformed UTF-8
}

TEST(Cp1251, TextsAreCutInCharacters) {
  // Five two-byte letters and three ASCII characters: 13 bytes, counted as 8.
  EXPECT_EQ(Utf8Length("Поезд 12"), 8u);
  EXPECT_EQ(Utf8Left("Поезд 12", 3), "Пое");
  EXPECT_EQ(Utf8Left("ab", 5), "ab");
}

}  // namespace
