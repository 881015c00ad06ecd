// The model table. A model file is Wavefront OBJ text (whatever its name, `.dmd` in the data);
// each of its `o` groups, in file order, is one frame of the model. Anything else is refused, and
// so is a file beyond the caps below. Loaded on the engine thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/handles.h"

// Caps on what one model may hold: the largest cab or route model is far below each.
inline constexpr std::uintmax_t MaxModelFileBytes = 32u << 20;
inline constexpr int64_t MaxModelVertices = 1'000'000;   // `v` lines
inline constexpr int64_t MaxModelTriangles = 1'000'000;  // after polygons are cut into triangles
inline constexpr int64_t MaxModelMeshes = 1024;          // `o` groups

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

// nullptr for text that is not OBJ, beyond the caps, malformed or without a face.
std::unique_ptr<TModel> ReadModelText(std::string_view Text);

// nullptr for a missing, unreadable or oversized file, or one ReadModelText refuses.
std::unique_ptr<TModel> ReadModelFile(const std::filesystem::path& file);
