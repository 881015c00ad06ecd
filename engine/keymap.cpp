/*
 * Turns a key's written name into its virtual-key code, trying three readings in turn: a single
 * letter or digit, a name from a fixed table, then a plain number. The first reading that fits
 * wins, so their order decides what an ambiguous text such as "5" means. No state is kept between
 * calls.
 */
#include "engine/keymap.h"

#include <cctype>
#include <charconv>

namespace {

struct TKeyName {
  const char* Name;
  int Code;
};

// Searched from the top without regard to case. A code with no entry, such as 0xE2, can still be
// given as a number.
constexpr TKeyName KeyNames[] = {
    {"LButton", 0x01}, {"RButton", 0x02}, {"MButton", 0x04}, {"Backspace", 0x08}, {"Tab", 0x09},
    {"Enter", 0x0D}, {"Shift", 0x10}, {"Ctrl", 0x11}, {"Alt", 0x12}, {"Pause", 0x13},
    {"CapsLock", 0x14}, {"Esc", 0x1B}, {"Space", 0x20}, {"PageUp", 0x21}, {"PageDown", 0x22},
    {"End", 0x23}, {"Home", 0x24}, {"Left", 0x25}, {"Up", 0x26}, {"Right", 0x27}, {"Down", 0x28},
    {"PrintScreen", 0x2C}, {"Insert", 0x2D}, {"Delete", 0x2E}, {"LWin", 0x5B}, {"RWin", 0x5C},
    {"Apps", 0x5D}, {"Num0", 0x60}, {"Num1", 0x61}, {"Num2", 0x62}, {"Num3", 0x63},
    {"Num4", 0x64}, {"Num5", 0x65}, {"Num6", 0x66}, {"Num7", 0x67}, {"Num8", 0x68},
    {"Num9", 0x69}, {"NumMultiply", 0x6A}, {"NumPlus", 0x6B}, {"NumMinus", 0x6D},
    {"NumPoint", 0x6E}, {"NumDivide", 0x6F}, {"F1", 0x70}, {"F2", 0x71}, {"F3", 0x72},
    {"F4", 0x73}, {"F5", 0x74}, {"F6", 0x75}, {"F7", 0x76}, {"F8", 0x77}, {"F9", 0x78},
    {"F10", 0x79}, {"F11", 0x7A}, {"F12", 0x7B}, {"NumLock", 0x90}, {"ScrollLock", 0x91},
    {"LShift", 0xA0}, {"RShift", 0xA1}, {"LCtrl", 0xA2}, {"RCtrl", 0xA3}, {"LAlt", 0xA4},
    {"RAlt", 0xA5}, {"Semicolon", 0xBA}, {"Equals", 0xBB}, {"Comma", 0xBC}, {"Minus", 0xBD},
    {"Period", 0xBE}, {"Slash", 0xBF}, {"Grave", 0xC0}, {"LeftBracket", 0xDB},
    {"Backslash", 0xDC}, {"RightBracket", 0xDD}, {"Quote", 0xDE},
};

bool SameAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

}  // namespace

int VirtualKeyByName(std::string_view name) {
  if (name.size() == 1) {
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    // Letters and digits are their own codes, so "5" gives 0x35, the digit key; code 5 has to be
    // written "05" or "0x5".
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return c;
  }
  for (const TKeyName& k : KeyNames)
    if (SameAscii(name, k.Name)) return k.Code;
  int code = -1;
  // A bare "0x" is too short to count as hex; it is read as decimal, stops at the x and gives -1.
  const bool hex = name.size() > 2 && name[0] == '0' && (name[1] == 'x' || name[1] == 'X');
  const std::string_view digits = hex ? name.substr(2) : name;
  const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
  // The whole text must be used up, so "12a" fails, as do an empty name, "-5" and "256".
  if (ec != std::errc() || ptr != digits.data() + digits.size() || code < 0 || code > 255) return -1;
  return code;
}
