// The model table. A model file is Wavefront OBJ text (whatever its name, `.dmd` in the data);
// each of its `o` groups, in file order, is one frame of the model. Anything else is refused, and
// so is a file beyond the caps below. Loaded on the engine thread. A file is read once: every
// handle loaded from it shares one model, whose data counts against the model budget while any
// handle holds it.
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
  float Low[3] = {0, 0, 0}, High[3] = {0, 0, 0};  // the box round its positions
  // +1 when the mesh closes round what it holds with its faces counter-clockwise seen from
  // outside, -1 when clockwise, 0 when it does not close (or runs its faces both ways).
  int8_t Outward = 0;
};

// Whether the triangles close round a volume: every edge (corners welded by position) shared by
// exactly two faces that run it in opposite directions; then the side their winding turns
// outward, by the sign of the volume each closed piece holds (all pieces the same way).
int8_t OutwardWinding(const TMesh& Mesh);

struct TModel {
  TModel() = default;
  TModel(const TModel&) = delete;
  TModel& operator=(const TModel&) = delete;
  ~TModel();

  std::vector<TMesh> Meshes;
  int64_t BudgetBytes = 0;  // taken from the model budget when shared by handles, given back with it

  // What its meshes hold: vertex data and indices, in bytes.
  int64_t DataBytes() const;

  // The mesh drawn for a frame: frame k is mesh k (from 0); a one-mesh model draws its mesh for any
  // frame; a frame out of range draws the nearest mesh.
  const TMesh* Frame(int32_t frame) const;
};

// What a handle holds: its share of a model.
struct TModelRef {
  std::shared_ptr<const TModel> Model;
};

extern THandleTable<TModelRef> Models;

// How many model files were read since the library was loaded (each file once while held).
uint64_t ModelReadCount();

// The model behind a handle, nullptr for 0, a freed or an unknown handle.
const TModel* ModelOf(uint32_t handle);

// nullptr for text that is not OBJ, beyond the caps, malformed or without a face.
std::unique_ptr<TModel> ReadModelText(std::string_view Text);
// The same, with the number (from 1) of the line that made it refuse the text in BadLine: a line
// whose numbers do not read whole ("v 0,5 0 0", "v 0.5x 0 0") or a face corner that is no index;
// 0 when the refusal has no line of its own (not OBJ, past a cap, a bad index).
std::unique_ptr<TModel> ReadModelText(std::string_view Text, int32_t& BadLine);

// nullptr for a missing, unreadable or oversized file, or one ReadModelText refuses.
std::unique_ptr<TModel> ReadModelFile(const std::filesystem::path& file);
std::unique_ptr<TModel> ReadModelFile(const std::filesystem::path& file, int32_t& BadLine);
