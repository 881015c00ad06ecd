// The engine's entry points bound to do nothing and a sound device that is not there, for runs of
// the simulator itself (the whole-run tests and the benchmarks that run the program): nothing is
// drawn or heard, and models and pictures load as handle 1, as the headless engine gives a handle
// (with handle 0 every frame would look each object's kind up again by name, which no run does).
#pragma once

#include <cstdint>

#include "base/tessaroth_header.h"
#include "devices/sound.h"

namespace noop_engine {

// An engine entry point that does nothing and returns zero.
template <class F>
struct TNoOp;
template <class R, class... A>
struct TNoOp<R (*)(A...)> {
  static R Call(A...) { return R(); }
};

inline void BindNoOpEngine() {
#define NOOP_ENGINE_BIND(ret, name, params) name = &TNoOp<decltype(name)>::Call;
  TESSAROTH_ENTRY_POINTS(NOOP_ENGINE_BIND)
#undef NOOP_ENGINE_BIND
  LoadModel = [](const char*, int32_t, int32_t) -> uint32_t { return 1; };
  LoadTextureFromFile = [](const char*, int32_t, int32_t) -> uint32_t { return 1; };
  GetFPS = []() -> int32_t { return 60; };
}

inline const TSoundBackend NoAudioDevice{
    [] { return false; }, [] {}, [](int32_t) {}, [] {}, [](int32_t, const char*) { return false; },
    [](int32_t) {},       [](int32_t, float) {}, [](int32_t) {}, [](int32_t, bool) {}, [](int32_t) {},
    [](int32_t) {}};

}  // namespace noop_engine
