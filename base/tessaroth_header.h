// The binding to the engine library: it is loaded by name at start and every entry point is
// looked up into a slot of the same name, so the rest of the program calls `DrawText2D(...)` as if
// it were linked. An entry point the library lacks leaves its slot empty.
#pragma once

#include <filesystem>
#include <string>

#include "engine/tessaroth_api.h"

#define TESSAROTH_DECLARE_SLOT(ret, name, params) extern ret(*name) params;
TESSAROTH_ENTRY_POINTS(TESSAROTH_DECLARE_SLOT)
#undef TESSAROTH_DECLARE_SLOT

extern void* EngineHandle;

// The file name of the engine library, looked for beside the program.
inline constexpr const char* EngineLibraryName = "Tessaroth.so";

// Loads DllName from the folder of the running program (never from the current directory), checks
// its version and binds it. Each failure shows its message box and returns false.
bool LoadEngine(const std::string& DllName);
// Loads, checks and binds the library File (LoadEngine's work once the file is located; tests bind
// the headless engine with it). The "not found" message names Name, or File when Name is empty.
bool LoadEngineFile(const std::filesystem::path& File, const std::string& Name = "");
void BindEngineFunctions();
// Whether the bound library exports Name (the headless library's own exports, for one).
bool EngineHasExport(const char* Name);
void BindEngineExtensions();
// With Terminate, ends the process at once with exit code 0; otherwise unloads the library.
void FreeEngine(bool Terminate);

// The message box of the binding: caption "Tessaroth header", error icon, no owner; the text also
// goes to standard error so that a run without a display still says why it ended.
void ShowEngineError(const std::string& Text);

// The folder the running program lives in.
std::string ProgramDirectory();
