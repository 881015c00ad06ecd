// What the registries of the model tables share: refusing a record, and loading pictures through
// the engine.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// A record for a refused registration to return: zeroed on every call and never part of a table,
// so a loader's follow-up writes to it land nowhere.
template <class T>
T& RefusedRecord() {
  static T Record;
  Record = T{};
  return Record;
}

// Adds the load error of a registration that was refused: "<Registry>: <Why>".
void RefuseRegistration(std::string_view Registry, const std::string& Why);

// Loads a picture for a table record through the engine (a named file it cannot load is a load
// error, see LoadTextureChecked); 0 when no engine is bound. The engine's
// handles are kept in 16 bits.
uint16_t LoadTablePicture(std::string_view FileName, int32_t ColourKey);

struct TPictureSize {
  uint16_t Width = 0;
  uint16_t Height = 0;
};
// The size of a loaded picture (0 x 0 for handle 0 or without an engine).
TPictureSize TablePictureSize(uint16_t Picture);
