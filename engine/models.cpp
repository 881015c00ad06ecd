#include "engine/models.h"

#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <algorithm>
#include <assimp/Importer.hpp>

#include "engine/exports.h"
#include "engine/files.h"

THandleTable<TModel> Models;

namespace {

constexpr std::uintmax_t MaxFileBytes = 256u << 20;

// Node transforms are baked into the meshes, so a frame draws where the file puts it.
void CollectTransforms(const aiNode* node, const aiMatrix4x4& parent, std::vector<aiMatrix4x4>& meshTransform,
                       std::vector<bool>& seen) {
  const aiMatrix4x4 global = parent * node->mTransformation;
  for (unsigned i = 0; i < node->mNumMeshes; ++i) {
    const unsigned m = node->mMeshes[i];
    if (m < seen.size() && !seen[m]) {
      seen[m] = true;
      meshTransform[m] = global;
    }
  }
  for (unsigned i = 0; i < node->mNumChildren; ++i)
    CollectTransforms(node->mChildren[i], global, meshTransform, seen);
}

TMesh ConvertMesh(const aiMesh& in, const aiMatrix4x4& transform) {
  TMesh out;
  aiMatrix3x3 normalTransform(transform);
  normalTransform.Inverse().Transpose();
  out.Positions.reserve(in.mNumVertices * 3);
  out.Normals.reserve(in.mNumVertices * 3);
  out.TexCoords.reserve(in.mNumVertices * 2);
  for (unsigned v = 0; v < in.mNumVertices; ++v) {
    const aiVector3D p = transform * in.mVertices[v];
    out.Positions.insert(out.Positions.end(), {p.x, p.y, p.z});
    aiVector3D n = in.mNormals != nullptr ? normalTransform * in.mNormals[v] : aiVector3D(0, 0, 1);
    n.NormalizeSafe();
    out.Normals.insert(out.Normals.end(), {n.x, n.y, n.z});
    const aiVector3D uv = in.mTextureCoords[0] != nullptr ? in.mTextureCoords[0][v] : aiVector3D();
    out.TexCoords.insert(out.TexCoords.end(), {uv.x, uv.y});
  }
  for (unsigned f = 0; f < in.mNumFaces; ++f) {
    const aiFace& face = in.mFaces[f];
    if (face.mNumIndices != 3) continue;  // points and lines have no surface to draw
    if (face.mIndices[0] >= in.mNumVertices || face.mIndices[1] >= in.mNumVertices ||
        face.mIndices[2] >= in.mNumVertices)
      continue;
    out.Indices.insert(out.Indices.end(), {face.mIndices[0], face.mIndices[1], face.mIndices[2]});
  }
  return out;
}

}  // namespace

const TMesh* TModel::Frame(int32_t frame) const {
  if (Meshes.empty()) return nullptr;
  const auto last = static_cast<int32_t>(Meshes.size()) - 1;
  return &Meshes[std::clamp(frame, 0, last)];
}

std::unique_ptr<TModel> ReadModelFile(const std::filesystem::path& file) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  if (ec || size == 0 || size > MaxFileBytes) return nullptr;
  Assimp::Importer importer;
  const aiScene* scene = nullptr;
  try {
    // The texture coordinates are flipped to match pictures stored top row first.
    scene = importer.ReadFile(file.string(), aiProcess_Triangulate | aiProcess_GenSmoothNormals |
                                                 aiProcess_FlipUVs | aiProcess_ValidateDataStructure);
  } catch (...) {
    return nullptr;
  }
  if (scene == nullptr || (scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE) || scene->mNumMeshes == 0) return nullptr;

  std::vector<aiMatrix4x4> transforms(scene->mNumMeshes);
  std::vector<bool> seen(scene->mNumMeshes, false);
  if (scene->mRootNode != nullptr) CollectTransforms(scene->mRootNode, aiMatrix4x4(), transforms, seen);
  auto model = std::make_unique<TModel>();
  for (unsigned m = 0; m < scene->mNumMeshes; ++m)
    if (scene->mMeshes[m] != nullptr) model->Meshes.push_back(ConvertMesh(*scene->mMeshes[m], transforms[m]));
  return model;
}

TESSAROTH_EXPORT uint32_t LoadModel(const char* FileName, int32_t, int32_t) {
  const auto file = FindDataFile(FileName);
  if (!file) return 0;
  auto model = ReadModelFile(*file);
  return model ? Models.Add(std::move(model)) : 0;
}

TESSAROTH_EXPORT void FreeModel(uint32_t Model) { Models.Remove(Model); }
