// A model file as any bytes: refused, or a model within the caps whose every index names a vertex.
#include "engine/models.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const auto model = ReadModelText(std::string_view(reinterpret_cast<const char*>(Data), Size));
  if (!model) return 0;
  if (model->Meshes.empty() || static_cast<int64_t>(model->Meshes.size()) > MaxModelMeshes) __builtin_trap();
  int64_t corners = 0;
  for (const TMesh& mesh : model->Meshes) {
    corners += static_cast<int64_t>(mesh.Indices.size());
    const size_t vertices = mesh.Positions.size() / 3;
    if (mesh.Normals.size() != vertices * 3 || mesh.TexCoords.size() != vertices * 2) __builtin_trap();
    for (uint32_t i : mesh.Indices)
      if (i >= vertices) __builtin_trap();
  }
  if (corners > 3 * MaxModelTriangles) __builtin_trap();
  (void)model->Frame(-1), (void)model->Frame(1 << 30);
  return 0;
}
