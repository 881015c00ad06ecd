// The model table. A model file is read by content (a `.dmd` may hold any format the importer
// knows); each of its meshes, in file order, is one frame of the model.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/handles.h"

struct TMesh {
  std::vector<float> Positions;  // x, y, z per vertex
  std::vector<float> Normals;    // x, y, z per vertex
  std::vector<float> TexCoords;  // u, v per vertex, v = 0 at the picture's top row
  std::vector<uint32_t> Indices; // three per triangle
};

struct TModel {
  std::vector<TMesh> Meshes;

  // The mesh drawn for a frame: frame k is mesh k (from 0); a one-mesh model draws its mesh for any
  // frame; a frame out of range draws the nearest mesh.
  const TMesh* Frame(int32_t frame) const;
};

extern THandleTable<TModel> Models;

// nullptr for a missing, malformed or empty file.
std::unique_ptr<TModel> ReadModelFile(const std::filesystem::path& file);
