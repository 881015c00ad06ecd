// The sample world the program sweeps run on: written once per build and shared, each run in a
// folder of its own beside it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace sweep {

// The sample world, written once (about 350 MB, ten seconds) and shared by every run; Afresh
// writes it anew. Written to a folder of its own and renamed into place, so that runs started
// together never see half of it. Empty when it cannot be written.
std::filesystem::path SampleWorld(bool Afresh);

// A run's own folder Root beside the world: the world's files hard-linked (the program reads them
// only; it follows no link out of its folder), its own Settings.ini with the locomotive Model, the
// strip on and the lines of Settings (CR LF each) after them, its own strip and errors.log.
bool RunFolder(const std::filesystem::path& World, const std::filesystem::path& Root, int32_t Model,
               const std::string& Settings = "");

// A new run folder beside the world; empty when it cannot be made.
std::filesystem::path NewRunFolder(const std::filesystem::path& World, int32_t Model,
                                   const std::string& Settings = "");

std::string ReadFile(const std::filesystem::path& Path);

}  // namespace sweep
