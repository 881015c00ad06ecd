// A controls test's key script: rows of held keys, each for a run of ticks, with the expected
// state checked after every tick.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "tests/locos/model_fixture.h"

namespace loco_test {

// Holds each row's `Keys` for its `Ticks`, runs Tick once a tick and Check(row, tick) after each
// (ticks counted from 1 over the whole script); stops at the first fatal failure.
template <class TRow, class TTick, class TCheck>
void RunKeyScript(const std::vector<TRow>& Rows, TTick Tick, TCheck Check) {
  int tick = 0;
  for (const TRow& row : Rows) {
    HeldKeys = row.Keys;
    for (int i = 0; i < row.Ticks; ++i) {
      Tick();
      Check(row, ++tick);
      if (::testing::Test::HasFatalFailure()) return;
    }
  }
}

}  // namespace loco_test
