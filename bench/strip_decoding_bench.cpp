// Decoding a long strip: 1.5 million rows of safety-device applications one after another (the hold
// dropping, the pipe vented in one recorded step, the train stopping and moving off again), the
// kind of strip whose stop search once went over the rows again for every application. The time
// a row must stay linear in the rows: compare the figures at 150,000 and 1,500,000 rows.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "stripview/strip_decoding.h"
#include "stripview/strip_reader.h"

namespace {

// Rows as the recorder writes them, in Windows-1251 with the header of a ChS4 run.
std::string LongStrip(int Rows) {
  std::string text =
      "\xC4\xE0\xF2\xE0 14.03.2024 10.21.07\r\n\xCA\xF3\xF0\xF1\xE0\xED\xF2 X\r\n"
      "\xCB\xEE\xEA\xEE\xEC\xEE\xF2\xE8\xE2 \xD7\xD1\x34\r\n12 \xC2\xE0\xE3\xEE\xED\xEE\xE2\r\nsample\r\n"
      "\xCD\xE0\xF7\xE0\xEB\xEE 100950\r\n";
  text.reserve(static_cast<size_t>(Rows) * 40);
  double distance = 0.0;
  int time = 0;
  char row[96];
  for (int k = 0; k < Rows; ++k) {
    // A cycle of ten rows: running at 40 km/h, the hold drops, the pipe vents, the speed falls to 0,
    // the hold is back, the pipe charged again.
    const int phase = k % 10;
    const int speed = phase < 3 ? 40 : phase < 7 ? 40 - (phase - 2) * 10 : 0;
    const int hold = phase == 2 || phase == 3 || phase == 4 || phase == 5 || phase == 6 ? 0 : 1;
    const double pressure = phase >= 3 && phase <= 7 ? 0.0 : 5.0;
    distance += speed / 3.6;
    time = (time + 1) % 86400;
    std::snprintf(row, sizeof row, "%.3f;%d;%d;5;%d;%.3f;0;80;\r\n", distance, speed, hold, time, pressure);
    text += row;
  }
  return text;
}

void BM_DecodeStrip(benchmark::State& State) {
  const TStrip strip = ReadStripBytes(LongStrip(static_cast<int>(State.range(0))));
  size_t events = 0;
  for (auto _ : State) {
    const TStripDecoding d = DecodeStrip(strip);
    events = d.Events.size();
    benchmark::DoNotOptimize(events);
  }
  State.counters["events"] = static_cast<double>(events);
  State.SetItemsProcessed(State.iterations() * State.range(0));
}
BENCHMARK(BM_DecodeStrip)->Arg(150000)->Arg(1500000)->Unit(benchmark::kMillisecond);

void BM_ReadStrip(benchmark::State& State) {
  const std::string bytes = LongStrip(static_cast<int>(State.range(0)));
  for (auto _ : State) benchmark::DoNotOptimize(ReadStripBytes(bytes).StripPointCount());
  State.SetItemsProcessed(State.iterations() * State.range(0));
}
BENCHMARK(BM_ReadStrip)->Arg(1500000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
