// The route's kinds at start with a very large objects.ref: 70,000 kinds, each naming a model, a
// day and a night texture of the sample world, loaded through the headless engine as the program's
// start loads them. What is measured is the finding of the files (their paths taken apart, matched
// and checked to stay under the data root) and the engine's loads; the engine reads each file once
// and hands out a handle per kind until its tables are full, as it does for a real route.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/load_errors.h"
#include "base/tessaroth_header.h"
#include "core/world_state.h"
#include "engine/paths.h"
#include "world/objects.h"

namespace {

constexpr int Kinds = 70000;

// The sample's own kinds, repeated under new names until the file holds Kinds of them.
bool WriteBigObjectsRef() {
  std::ifstream in("routes/sample/objects.ref", std::ios::binary);
  std::vector<std::string> files;  // "models\x.dmd\ttextures\y.bmp"
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t tab = line.find('\t');
    if (line.empty() || line.front() == ';' || tab == std::string::npos) continue;
    files.push_back(line.substr(tab + 1));
  }
  if (files.empty()) return false;
  std::ofstream out("routes/sample/objects.ref", std::ios::binary | std::ios::trunc);
  for (int k = 0; k < Kinds; ++k) {
    const std::string& f = files[static_cast<size_t>(k) % files.size()];
    out << "kind" << k << '\t' << f << '\t' << f.substr(f.find('\t') + 1) << "\r\n";
  }
  return static_cast<bool>(out);
}

void FreeKindHandles() {
  for (const TObjectType& kind : World.ObjectTypes) {
    if (kind.Model > 0) FreeModel(static_cast<uint32_t>(kind.Model));
    if (kind.Texture > 0) FreeTexture(static_cast<uint32_t>(kind.Texture));
    if (kind.NightTexture > 0) FreeTexture(static_cast<uint32_t>(kind.NightTexture));
  }
}

void BM_BigObjectsRef(benchmark::State& state) {
  for (auto _ : state) {
    ResetWorldState();
    ClearLoadErrors();
    LoadObjectsRef("routes\\sample");
    state.PauseTiming();
    state.counters["kinds"] = World.ObjectTypes.Count();
    state.counters["load_errors"] = static_cast<double>(LoadErrorList().size());
    FreeKindHandles();
    state.ResumeTiming();
  }
  state.SetLabel("70,000 kinds, each with a model, a day and a night texture");
}
BENCHMARK(BM_BigObjectsRef)->Iterations(2)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (!LoadEngineFile(HEADLESS_ENGINE)) return 1;
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("objects_ref_bench_" + std::to_string(getpid()));
  const std::string command = std::string(CABSIM_SAMPLE_WORLD_TOOL) + " " + folder.string() + " > /dev/null";
  if (std::system(command.c_str()) != 0) return 1;
  const auto previous = std::filesystem::current_path();
  // The engine finds files under the current directory, as in a run started in the world's folder.
  std::filesystem::current_path(folder);
  SetDataRoot(".");
  if (!WriteBigObjectsRef()) return 1;
  benchmark::RunSpecifiedBenchmarks();
  std::filesystem::current_path(previous);
  std::filesystem::remove_all(folder);
  benchmark::Shutdown();
  FreeEngine(false);
}
