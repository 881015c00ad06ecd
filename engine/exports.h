// Every entry point of the library, declared once from the shared list with C linkage and default
// visibility; the modules define them with TESSAROTH_EXPORT. A definition whose signature strays
// from the list fails to compile here, so the library and its callers cannot disagree.
#pragma once

#include "engine/tessaroth_api.h"

#define TESSAROTH_EXPORT extern "C" __attribute__((visibility("default")))

#define TESSAROTH_DECLARE_EXPORT(ret, name, params) TESSAROTH_EXPORT ret name params;
TESSAROTH_ENTRY_POINTS(TESSAROTH_DECLARE_EXPORT)
#undef TESSAROTH_DECLARE_EXPORT

TESSAROTH_EXPORT uint8_t DLL_ver();
