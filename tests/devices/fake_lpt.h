// A fake parallel-port connection for the cab panel's tests: registers kept in a board the test
// owns, every read and write written down, and a status register that answers by the row the data
// latch selects, as the panel's switch matrix does. The device tests drive it register by
// register; the whole runs put it behind `LptConnectionFactory` and set the panel's inputs by
// their numbers (`PanelStatus`).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "devices/lpt_cab.h"

struct TLptOp {
  char Kind;  // 'r' or 'w'
  uint8_t Code;
  uint8_t Value;
  bool operator==(const TLptOp&) const = default;
};

// What the fake's registers hold and what it was asked, kept by the test: the panel owns the fake.
struct TFakeLptBoard {
  std::vector<TLptOp> Ops;
  std::map<uint8_t, uint8_t> Registers;
  // Status register by the data latch (the row select): the panel's switches.
  std::function<uint8_t(uint8_t Latch)> Status;
  // Replaces what a read gives, for boards whose registers do not read back.
  std::function<uint8_t(uint8_t Code, uint8_t Stored)> ReadFilter;
  int Created = 0, Destroyed = 0;
  bool FailReads = false;  // every read fails from now on (a panel unplugged mid-run)
};

class TFakeLpt : public TLptPortConnection {
 public:
  TFakeLpt(TFakeLptBoard& Board, bool Ready) : Board(Board), Ready(Ready) { ++Board.Created; }
  ~TFakeLpt() override { ++Board.Destroyed; }
  bool IsReady() const override { return Ready; }
  bool ReadPorts(TLptPair* Pairs, int32_t N) override {
    if (!Ready || Board.FailReads) return false;
    for (int32_t i = 0; i < N; ++i) {
      const uint8_t code = Pairs[i].Code;
      uint8_t value = Board.Registers[code];
      if ((code & 7) == LptStatusRegister && Board.Status) value = Board.Status(Board.Registers[code & 0xF0]);
      if (Board.ReadFilter) value = Board.ReadFilter(code, value);
      Pairs[i].Value = value;
      Board.Ops.push_back({'r', code, value});
    }
    return true;
  }
  bool WritePorts(TLptPair* Pairs, int32_t N) override {
    if (!Ready) return false;
    for (int32_t i = 0; i < N; ++i) {
      Board.Registers[Pairs[i].Code] = Pairs[i].Value;
      Board.Ops.push_back({'w', Pairs[i].Code, Pairs[i].Value});
    }
    return true;
  }

 private:
  TFakeLptBoard& Board;
  bool Ready;
};

// The status bits that show line k (1..5) of a row active.
inline uint8_t ActiveLine(uint8_t Status, int K) {
  constexpr uint8_t LowBits[] = {0, 0x40, 0, 0x20, 0x10, 0x08};  // acknowledge, paper out, select, error
  if (K == 2) return static_cast<uint8_t>(Status | 0x80);  // busy reads inverted
  if (K < 1 || K > 5) return Status;
  return static_cast<uint8_t>(Status & ~LowBits[K]);  // the others pulled low
}

// Status byte with only line k (1..5) of the panel active; 0x7F: none active.
inline uint8_t StatusWithInput(int K) { return ActiveLine(0x7F, K); }

// The switch matrix of a panel whose inputs On (by their numbers 0..39) are closed: row r of the
// latch answers input j + 8 (k - 1) on line k, with j = (r + 7) mod 8. The set is read at each scan.
inline std::function<uint8_t(uint8_t Latch)> PanelStatus(const std::set<int>& On) {
  return [&On](uint8_t Latch) {
    const int j = ((Latch & 7) + 7) % 8;
    uint8_t s = 0x7F;
    for (int k = 1; k <= 5; ++k)
      if (On.count(j + 8 * (k - 1))) s = ActiveLine(s, k);
    return s;
  };
}
