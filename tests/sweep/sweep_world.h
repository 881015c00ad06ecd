// The sample world the program sweeps run on: written once per build and shared, each run in a
// folder of its own beside it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace sweep {

// The sample world, written once for each build of the sample tool (about 350 MB, ten seconds) and
// shared by every run: named by the tool's build, so that a rebuilt tool writes a new one and no
// world is removed while a run may be linking it (those of earlier builds go when a new one is
// written). Written to a folder of its own and renamed into place, so that runs started together
// never see half of it. Empty when it cannot be written.
std::filesystem::path SampleWorld();

// A run's own folder Root beside the world: the world's files hard-linked (the program reads them
// only; it follows no link out of its folder), its own Settings.ini with the locomotive Model, the
// strip on and the lines of Settings (CR LF each) after them, its own strip and errors.log.
bool RunFolder(const std::filesystem::path& World, const std::filesystem::path& Root, int32_t Model,
               const std::string& Settings = "");

// A new run folder beside the world; empty when it cannot be made.
std::filesystem::path NewRunFolder(const std::filesystem::path& World, int32_t Model,
                                   const std::string& Settings = "");

std::string ReadFile(const std::filesystem::path& Path);

// The list `Stripview --report Strip` prints, a line each, as an instructor's script reads it; its
// exit code (-1 when it did not run or end).
int StripReport(const std::string& Stripview, const std::filesystem::path& Strip, std::vector<std::string>& Lines);

}  // namespace sweep
