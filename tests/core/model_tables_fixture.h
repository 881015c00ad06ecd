// A clean set of model tables for each test, with the engine's picture entry points replaced by
// fakes: handle k is the k-th picture loaded, and its size is whatever the test set (64 x 32
// unless told otherwise).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "base/load_errors.h"
#include "core/model_tables.h"
#include "base/tessaroth_header.h"

struct TFakePictureLoad {
  std::string FileName;
  int32_t ColourKey;
};

struct TFakeEngine {
  static inline std::vector<TFakePictureLoad> Loads;
  static inline std::map<uint32_t, std::pair<int32_t, int32_t>> Sizes;

  static uint32_t LoadTexture(const char* FileName, int32_t, int32_t ColourKey) {
    Loads.push_back({FileName, ColourKey});
    return static_cast<uint32_t>(Loads.size());
  }
  static void TextureInfo(TTextureInfo* Info, uint32_t Texture) {
    *Info = TTextureInfo{};
    if (Texture == 0 || Texture > Loads.size()) return;
    auto it = Sizes.find(Texture);
    Info->Handle = static_cast<int32_t>(Texture);
    Info->Width = it == Sizes.end() ? 64 : it->second.first;
    Info->Height = it == Sizes.end() ? 32 : it->second.second;
  }
};

class ModelTablesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SavedLoadTexture = LoadTextureFromFile;
    SavedTextureInfo = GetTextureInfo;
    LoadTextureFromFile = &TFakeEngine::LoadTexture;
    GetTextureInfo = &TFakeEngine::TextureInfo;
    TFakeEngine::Loads.clear();
    TFakeEngine::Sizes.clear();
    ResetModelTables();
    ClearLoadErrors();
  }
  void TearDown() override {
    LoadTextureFromFile = SavedLoadTexture;
    GetTextureInfo = SavedTextureInfo;
    ResetModelTables();
    ClearLoadErrors();
  }

  static size_t LoadErrorCount() { return LoadErrorList().size(); }

 private:
  decltype(LoadTextureFromFile) SavedLoadTexture = nullptr;
  decltype(GetTextureInfo) SavedTextureInfo = nullptr;
};
