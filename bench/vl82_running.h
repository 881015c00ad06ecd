// The VL82's cab controls as a running locomotive has them, for the benchmarks that solve or show
// its circuits live: both batteries in, the desk's supply, auxiliary-machine, signal and vigilance
// switches on, the reverser forward.
#pragma once

#include <cstdint>
#include <utility>

inline constexpr std::pair<int32_t, int8_t> Vl82RunningPositions[] = {
    {15011, 1}, {15012, 1}, {21, 1},    {22, 1},    {22314, 1}, {22316, 1}, {22318, 1},
    {17181, 1}, {17182, 1}, {22416, 1}, {22418, 1}, {22412, 1}, {22410, 1}, {22714, 1},
    {22716, 1}, {22724, 1}, {22726, 1}, {2238, 1},  {1501, 1},  {340, 2},   {2244, 1},
    {8192, 1},  {2234, 1}};
