#include "base/tessaroth_header.h"

#include <SDL.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#define TESSAROTH_DEFINE_SLOT(ret, name, params) ret(*name) params = nullptr;
TESSAROTH_ENTRY_POINTS(TESSAROTH_DEFINE_SLOT)
#undef TESSAROTH_DEFINE_SLOT

void* EngineHandle = nullptr;

namespace {

template <class Slot>
void Bind(Slot& slot, const char* name) {
  slot = reinterpret_cast<Slot>(dlsym(EngineHandle, name));
}

}  // namespace

std::string ProgramDirectory() {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return ".";
  return exe.parent_path().string();
}

void ShowEngineError(const std::string& Text) {
  std::fprintf(stderr, "%s\n", Text.c_str());
  std::fflush(stderr);
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Tessaroth header", Text.c_str(), nullptr);
}

void BindEngineFunctions() {
#define TESSAROTH_BIND_SLOT(ret, name, params) Bind(name, #name);
  TESSAROTH_ENTRY_POINTS(TESSAROTH_BIND_SLOT)
#undef TESSAROTH_BIND_SLOT
}

// The library's version-2 extras: nothing in the simulator calls them.
void BindEngineExtensions() {}

bool EngineHasExport(const char* Name) { return EngineHandle != nullptr && dlsym(EngineHandle, Name) != nullptr; }

bool LoadEngine(const std::string& DllName) {
  // Only the folder of the program itself is searched: a library dropped into the working
  // directory must never be able to run code in the simulator.
  return LoadEngineFile(std::filesystem::path(ProgramDirectory()) / DllName, DllName);
}

bool LoadEngineFile(const std::filesystem::path& File, const std::string& Name) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(File, ec)) {
    ShowEngineError("Tessaroth DLL (\"" + (Name.empty() ? File.string() : Name) + "\") not found!");
    return false;
  }
  EngineHandle = dlopen(File.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (EngineHandle == nullptr) {
    ShowEngineError("Couldn't load Tessaroth DLL for unknown reason!");
    return false;
  }
  const auto version = reinterpret_cast<TDllVerProc>(dlsym(EngineHandle, TESSAROTH_VERSION_EXPORT));
  if (version == nullptr) {
    ShowEngineError("Corrupted Tessaroth DLL!");
    return false;
  }
  if (version() < 2) {
    ShowEngineError("Application was compiled for Tessaroth version 1.1!\rPlease, upgrade your Tessaroth DLL.");
    return false;
  }
  const uint8_t v = version();
  if (v >= 1) BindEngineFunctions();
  if (v >= 2) BindEngineExtensions();
  return true;
}

void FreeEngine(bool Terminate) {
  if (Terminate) {
    // Ends at once: the simulation and device threads are not joined, and everything that had to
    // reach the disk was written by the free procedure.
    std::fflush(nullptr);
    std::_Exit(0);
  }
  if (EngineHandle != nullptr && dlclose(EngineHandle) != 0) {
    EngineHandle = nullptr;
    ShowEngineError("Couldn't free Tessaroth DLL!");
  }
}
