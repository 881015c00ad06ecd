// What the core's traction step uses of the VL80t: the running position from a tap-changer
// position, and the force factors of the reverser and field-weakening positions.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// The running position for tap-changer position P: taps 1..17 give 0..16, taps 18..22 all give
// 17, taps 23..38 give 18..33; 0 outside 0 < P <= 38.
float Vl80tRunningPosition(float P);

// Force factor per reverser position -1..4 (the bogie's Direction): reverse, neutral, forward with
// full field and three field-weakening steps. A position outside the table reads its nearest end.
struct TVl80tFieldFactors {
  static constexpr int32_t Low = -1;
  static constexpr int32_t High = 4;
  static constexpr std::array<float, 6> Factors{-1.0f, 0.0f, 1.0f, 1.3f, 1.6f, 1.9f};

  constexpr float operator[](int32_t Direction) const {
    const int32_t i = Direction < Low ? Low : (Direction > High ? High : Direction);
    return Factors[static_cast<size_t>(i - Low)];
  }
};
inline constexpr TVl80tFieldFactors Vl80tFieldFactors;
