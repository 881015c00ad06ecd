// A global operator new that counts while a test has counting on, for the test programs that check
// that a model's stage hooks allocate nothing once they have run. A program that links
// allocation_counter.cpp replaces the global operator new, so each such check is a program of its
// own. Allocations straight through malloc are not seen; the steps are C++ and use none.
#pragma once

#include <atomic>
#include <cstdint>

namespace alloc_count {

extern std::atomic<bool> Counting;
extern std::atomic<int64_t> Allocations;

}  // namespace alloc_count
