// The Windows virtual-key codes that the engine's IsKeyPressed takes, those the cab and the
// models' controls read by name.
#pragma once

#include <cstdint>

inline constexpr int32_t VkBackspace = 0x08, VkTab = 0x09, VkEnter = 0x0D, VkShift = 0x10, VkCtrl = 0x11,
                         VkEscape = 0x1B, VkLeft = 0x25, VkUp = 0x26, VkRight = 0x27, VkDown = 0x28,
                         VkInsert = 0x2D, VkApps = 0x5D, VkF1 = 0x70, VkSemicolon = 0xBA, VkEquals = 0xBB,
                         VkMinus = 0xBD, VkOpenBracket = 0xDB, VkBackslash = 0xDC, VkCloseBracket = 0xDD,
                         VkQuote = 0xDE;
// F1..F12 are VkF1 + 0..11.
constexpr int32_t VkF(int32_t N) { return VkF1 + N - 1; }
