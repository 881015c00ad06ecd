#include "engine/models.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <charconv>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>

#include <tiny_obj_loader.h>

#include "engine/exports.h"
#include "engine/files.h"
#include "engine/load_limits.h"

THandleTable<TModelRef> Models;

namespace {

// What a line of an OBJ file may begin with. Anything else (a Collada or PLY header, binary
// bytes) means the file is not OBJ and is refused before a parser sees it.
constexpr std::array<std::string_view, 14> ObjKeywords = {
    "v", "vt", "vn", "vp", "f", "l", "p", "o", "g", "s", "usemtl", "mtllib", "#", "mg"};
// Lines handed on to the parser: the geometry and the `o` groups that make the frames. Groups
// (`g`), materials and smoothing have no meaning for the engine and would split frames.
constexpr std::array<std::string_view, 5> KeptKeywords = {"v", "vt", "vn", "f", "o"};
constexpr size_t MaxFaceCorners = 255;  // the parser counts a face's corners in a byte

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view FirstWord(std::string_view line) {
  size_t start = 0;
  while (start < line.size() && IsBlank(line[start])) ++start;
  size_t end = start;
  while (end < line.size() && !IsBlank(line[end])) ++end;
  std::string_view word = line.substr(start, end - start);
  if (!word.empty() && word.front() == '#') return "#";
  return word;
}

size_t WordCount(std::string_view line) {
  size_t count = 0;
  for (size_t i = 0; i < line.size();) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    if (i == line.size()) break;
    ++count;
    while (i < line.size() && !IsBlank(line[i])) ++i;
  }
  return count;
}

// One number as the parser reads it, the whole word: "0,5" or "0.5x" would be read as 0 and 0.5 and
// bend the model without a word, so they refuse it instead.
bool IsNumber(std::string_view word) {
  if (!word.empty() && word.front() == '+') word.remove_prefix(1);
  double value = 0.0;
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
  return ec == std::errc() && end == word.data() + word.size() && std::isfinite(value);
}

bool IsIndex(std::string_view word) {
  if (!word.empty() && (word.front() == '-' || word.front() == '+')) word.remove_prefix(1);
  return !word.empty() && std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A face corner: v, v/vt, v//vn or v/vt/vn, each an index.
bool IsCorner(std::string_view word) {
  const size_t first = word.find('/');
  if (first == std::string_view::npos) return IsIndex(word);
  const std::string_view rest = word.substr(first + 1);
  const size_t second = rest.find('/');
  if (second == std::string_view::npos) return IsIndex(word.substr(0, first)) && IsIndex(rest);
  const std::string_view texture = rest.substr(0, second);
  return IsIndex(word.substr(0, first)) && (texture.empty() || IsIndex(texture)) && IsIndex(rest.substr(second + 1));
}

std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  for (size_t i = 0; i < line.size();) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    const size_t start = i;
    while (i < line.size() && !IsBlank(line[i])) ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

// Whether a kept line holds what its keyword takes: v three to seven numbers (a position, its w or
// a colour), vt one to three, vn three, f corners; a name after o is free.
bool WellFormed(std::string_view line, std::string_view keyword) {
  if (keyword == "o") return true;
  const std::vector<std::string_view> words = Words(line);
  const size_t count = words.size() - 1;
  if (keyword == "f") return std::all_of(words.begin() + 1, words.end(), IsCorner);
  const auto [least, most] = keyword == "v"    ? std::pair<size_t, size_t>{3, 7}
                             : keyword == "vt" ? std::pair<size_t, size_t>{1, 3}
                                               : std::pair<size_t, size_t>{3, 3};
  return count >= least && count <= most && std::all_of(words.begin() + 1, words.end(), IsNumber);
}

template <size_t N>
bool OneOf(std::string_view word, const std::array<std::string_view, N>& words) {
  return std::find(words.begin(), words.end(), word) != words.end();
}

// The OBJ lines the parser needs, or nothing when the text is not OBJ or breaks a cap. BadLine
// gets the number of a line (from 1) that is OBJ but not well formed, else 0.
std::optional<std::string> CheckedObjText(std::string_view text, int32_t& BadLine) {
  BadLine = 0;
  for (const char c : text)
    if ((static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\r' && c != '\t') || c == 0x7F)
      return std::nullopt;
  std::string kept;
  kept.reserve(text.size());
  int64_t vertices = 0, triangles = 0, meshes = 0;
  int32_t lineNumber = 0;
  bool sawGeometry = false;
  for (size_t pos = 0; pos < text.size();) {
    // The parser ends a line at a CR as well: so does this check, or a CR-only file would pass as
    // one line. CR LF is one line end.
    size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(pos, end - pos);
    pos = end + (text.substr(end, 2) == "\r\n" ? 2 : 1);
    ++lineNumber;
    const std::string_view word = FirstWord(line);
    if (word.empty()) continue;
    if (!OneOf(word, ObjKeywords)) return std::nullopt;
    if (!OneOf(word, KeptKeywords)) continue;
    if (!WellFormed(line, word)) {
      BadLine = lineNumber;
      return std::nullopt;
    }
    if (word == "v" && ++vertices > MaxModelVertices) return std::nullopt;
    if (word == "o" && ++meshes > MaxModelMeshes) return std::nullopt;
    if (word == "f") {
      const size_t corners = WordCount(line) - 1;
      if (corners > MaxFaceCorners) return std::nullopt;
      if (corners >= 3) triangles += static_cast<int64_t>(corners) - 2;
      if (triangles > MaxModelTriangles) return std::nullopt;
    }
    sawGeometry = sawGeometry || word != "o";
    kept.append(line);
    kept.push_back('\n');
  }
  if (!sawGeometry) return std::nullopt;
  return kept;
}

void FaceNormal(const float* a, const float* b, const float* c, float* out) {
  const float u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const float v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
  out[0] = u[1] * v[2] - u[2] * v[1];
  out[1] = u[2] * v[0] - u[0] * v[2];
  out[2] = u[0] * v[1] - u[1] * v[0];
}

void Normalise(float* n) {
  const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  if (length > 0.0f && std::isfinite(length)) {
    n[0] /= length, n[1] /= length, n[2] /= length;
  } else {
    n[0] = 0.0f, n[1] = 0.0f, n[2] = 1.0f;
  }
}

// One shape as a mesh: every polygon cut into a fan of triangles, one vertex per corner. Corners
// without a normal take the smooth normal of their position; an index outside the file's lists
// refuses the whole model.
bool ConvertShape(const tinyobj::attrib_t& attrib, const tinyobj::mesh_t& in, TMesh& out) {
  const auto positions = static_cast<int>(attrib.vertices.size() / 3);
  const auto normals = static_cast<int>(attrib.normals.size() / 3);
  const auto texCoords = static_cast<int>(attrib.texcoords.size() / 2);
  std::vector<tinyobj::index_t> corners;
  size_t offset = 0;
  for (const unsigned char count : in.num_face_vertices) {
    if (offset + count > in.indices.size()) return false;
    for (size_t k = 1; k + 1 < count; ++k)
      for (const size_t c : {offset, offset + k, offset + k + 1}) corners.push_back(in.indices[c]);
    offset += count;
  }
  if (offset != in.indices.size()) return false;
  for (const tinyobj::index_t& c : corners) {
    if (c.vertex_index < 0 || c.vertex_index >= positions || c.normal_index >= normals ||
        c.texcoord_index >= texCoords)
      return false;
  }

  std::vector<float> smooth;  // per position, only when some corner lacks its normal
  if (std::any_of(corners.begin(), corners.end(), [](const auto& c) { return c.normal_index < 0; })) {
    smooth.assign(attrib.vertices.size(), 0.0f);
    for (size_t t = 0; t + 2 < corners.size(); t += 3) {
      float n[3];
      FaceNormal(&attrib.vertices[3 * corners[t].vertex_index], &attrib.vertices[3 * corners[t + 1].vertex_index],
                 &attrib.vertices[3 * corners[t + 2].vertex_index], n);
      for (size_t k = 0; k < 3; ++k)
        for (int i = 0; i < 3; ++i) smooth[3 * corners[t + k].vertex_index + i] += n[i];
    }
  }

  out.Positions.reserve(corners.size() * 3);
  out.Normals.reserve(corners.size() * 3);
  out.TexCoords.reserve(corners.size() * 2);
  out.Indices.reserve(corners.size());
  for (const tinyobj::index_t& c : corners) {
    const float* p = &attrib.vertices[3 * c.vertex_index];
    out.Positions.insert(out.Positions.end(), {p[0], p[1], p[2]});
    float n[3];
    const float* source = c.normal_index >= 0 ? &attrib.normals[3 * c.normal_index] : &smooth[3 * c.vertex_index];
    std::copy_n(source, 3, n);
    Normalise(n);
    out.Normals.insert(out.Normals.end(), {n[0], n[1], n[2]});
    // Pictures are stored top row first; OBJ counts v from the bottom.
    const float u = c.texcoord_index >= 0 ? attrib.texcoords[2 * c.texcoord_index] : 0.0f;
    const float v = c.texcoord_index >= 0 ? attrib.texcoords[2 * c.texcoord_index + 1] : 0.0f;
    out.TexCoords.insert(out.TexCoords.end(), {u, 1.0f - v});
    out.Indices.push_back(static_cast<uint32_t>(out.Indices.size()));
  }
  for (int i = 0; i < 3 && !out.Positions.empty(); ++i) {
    out.Low[i] = out.High[i] = out.Positions[i];
    for (size_t k = i; k < out.Positions.size(); k += 3) {
      out.Low[i] = std::min(out.Low[i], out.Positions[k]);
      out.High[i] = std::max(out.High[i], out.Positions[k]);
    }
  }
  return true;
}

}  // namespace

int8_t OutwardWinding(const TMesh& Mesh) {
  // Corners welded by their position's bits, through a sorted list (a model may have a million).
  const size_t corners = Mesh.Positions.size() / 3;
  std::vector<uint32_t> id(corners);
  uint32_t welded = 0;
  {
    std::vector<std::pair<std::array<uint32_t, 3>, uint32_t>> sorted(corners);
    for (size_t v = 0; v < corners; ++v) {
      std::memcpy(sorted[v].first.data(), &Mesh.Positions[3 * v], sizeof sorted[v].first);
      sorted[v].second = static_cast<uint32_t>(v);
    }
    std::sort(sorted.begin(), sorted.end());
    for (size_t k = 0; k < corners; ++k) {
      if (k > 0 && sorted[k].first != sorted[k - 1].first) ++welded;
      id[sorted[k].second] = welded;
    }
  }
  std::vector<uint32_t> root(corners > 0 ? welded + 1 : 0);
  for (uint32_t k = 0; k < root.size(); ++k) root[k] = k;
  const auto find = [&root](uint32_t k) {
    while (root[k] != k) k = root[k] = root[root[k]];
    return k;
  };
  const auto weldedCorners = [&](size_t t, uint32_t (&c)[3]) {
    for (int k = 0; k < 3; ++k) c[k] = id[Mesh.Indices[t + k]];
    return c[0] != c[1] && c[1] != c[2] && c[2] != c[0];  // else no area: no side to show
  };
  std::vector<uint64_t> edges;  // directed: from << 32 | to
  edges.reserve(Mesh.Indices.size());
  for (size_t t = 0; t + 2 < Mesh.Indices.size(); t += 3) {
    uint32_t c[3];
    if (!weldedCorners(t, c)) continue;
    for (int k = 0; k < 3; ++k) {
      const uint32_t from = c[k], to = c[(k + 1) % 3];
      edges.push_back(uint64_t{from} << 32 | to);
      root[find(from)] = find(to);
    }
  }
  if (edges.empty()) return 0;
  std::sort(edges.begin(), edges.end());
  if (std::adjacent_find(edges.begin(), edges.end()) != edges.end()) return 0;  // run twice one way
  for (const uint64_t edge : edges)
    if (!std::binary_search(edges.begin(), edges.end(), edge << 32 | edge >> 32)) return 0;
  // Six times each closed piece's volume, by its root, about the box's centre.
  const double centre[3] = {0.5 * (double{Mesh.Low[0]} + Mesh.High[0]), 0.5 * (double{Mesh.Low[1]} + Mesh.High[1]),
                            0.5 * (double{Mesh.Low[2]} + Mesh.High[2])};
  std::vector<double> volume(root.size(), 0.0);
  std::vector<bool> piece(root.size(), false);
  for (size_t t = 0; t + 2 < Mesh.Indices.size(); t += 3) {
    uint32_t c[3];
    if (!weldedCorners(t, c)) continue;
    double p[3][3];
    for (int k = 0; k < 3; ++k)
      for (int i = 0; i < 3; ++i) p[k][i] = Mesh.Positions[3 * static_cast<size_t>(Mesh.Indices[t + k]) + i] - centre[i];
    const double cross[3] = {p[1][1] * p[2][2] - p[1][2] * p[2][1], p[1][2] * p[2][0] - p[1][0] * p[2][2],
                             p[1][0] * p[2][1] - p[1][1] * p[2][0]};
    const uint32_t r = find(c[0]);
    volume[r] += p[0][0] * cross[0] + p[0][1] * cross[1] + p[0][2] * cross[2];
    piece[r] = true;
  }
  int8_t side = 0;
  for (size_t r = 0; r < root.size(); ++r) {
    if (!piece[r]) continue;
    const int8_t s = volume[r] > 0 ? 1 : volume[r] < 0 ? -1 : 0;
    if (s == 0 || (side != 0 && s != side)) return 0;
    side = s;
  }
  return side;
}

const TMesh* TModel::Frame(int32_t frame) const {
  if (Meshes.empty()) return nullptr;
  const auto last = static_cast<int32_t>(Meshes.size()) - 1;
  return &Meshes[std::clamp(frame, 0, last)];
}

std::unique_ptr<TModel> ReadModelText(std::string_view Text) {
  int32_t badLine = 0;
  return ReadModelText(Text, badLine);
}

std::unique_ptr<TModel> ReadModelText(std::string_view Text, int32_t& BadLine) {
  const std::optional<std::string> obj = CheckedObjText(Text, BadLine);
  if (!obj) return nullptr;
  tinyobj::attrib_t attrib;
  std::vector<tinyobj::shape_t> shapes;
  std::vector<tinyobj::material_t> materials;
  std::string warnings, errors;
  std::istringstream stream(*obj);
  // No material reader: nothing the file names is ever opened. Polygons stay whole and are cut
  // into fans here, in time linear in their corners.
  try {
    if (!tinyobj::LoadObj(&attrib, &shapes, &materials, &warnings, &errors, &stream, nullptr, false))
      return nullptr;
  } catch (...) {
    return nullptr;
  }
  auto model = std::make_unique<TModel>();
  for (const tinyobj::shape_t& shape : shapes) {
    if (shape.mesh.indices.empty()) continue;
    TMesh mesh;
    if (!ConvertShape(attrib, shape.mesh, mesh)) return nullptr;
    mesh.Outward = OutwardWinding(mesh);
    if (!mesh.Indices.empty()) model->Meshes.push_back(std::move(mesh));
  }
  // Faces before the first `o` make a frame of their own: one more than the `o` lines counted.
  if (model->Meshes.empty() || static_cast<int64_t>(model->Meshes.size()) > MaxModelMeshes) return nullptr;
  return model;
}

std::unique_ptr<TModel> ReadModelFile(const std::filesystem::path& file, int32_t& BadLine) {
  BadLine = 0;
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  if (ec || size == 0 || size > MaxModelFileBytes) return nullptr;
  std::ifstream in(file, std::ios::binary);
  std::string text(size, '\0');
  if (!in.read(text.data(), static_cast<std::streamsize>(size))) return nullptr;
  return ReadModelText(text, BadLine);
}

std::unique_ptr<TModel> ReadModelFile(const std::filesystem::path& file) {
  int32_t badLine = 0;
  return ReadModelFile(file, badLine);
}

namespace {

TSharedFiles<TFileKey, TModel> Read;
std::map<TFileKey, int32_t> BadLines;  // of the files refused for a malformed line
uint64_t ReadCount = 0;

std::shared_ptr<TModel> SharedModel(const TFileKey& file) {
  return Read.Get(file, LoadLimits.ModelsHeld, LoadLimits.ModelBudget, LoadFaultModelBudget,
                  [&]() -> std::shared_ptr<TModel> {
                    ++ReadCount;
                    int32_t badLine = 0;
                    std::shared_ptr<TModel> model = ReadModelFile(file.Path, badLine);
                    if (badLine > 0) BadLines[file] = badLine;
                    if (model) model->BudgetBytes = model->DataBytes();
                    return model;
                  });
}

}  // namespace

uint64_t ModelReadCount() { return ReadCount; }

TModel::~TModel() { LoadLimits.ModelsHeld -= BudgetBytes; }

int64_t TModel::DataBytes() const {
  int64_t bytes = 0;
  for (const TMesh& m : Meshes)
    bytes += static_cast<int64_t>((m.Positions.size() + m.Normals.size() + m.TexCoords.size()) * sizeof(float) +
                                  m.Indices.size() * sizeof(uint32_t));
  return bytes;
}

const TModel* ModelOf(uint32_t handle) {
  const TModelRef* ref = Models.Get(handle);
  return ref != nullptr ? ref->Model.get() : nullptr;
}

TESSAROTH_EXPORT uint32_t LoadModel(const char* FileName, int32_t, int32_t) {
  const std::optional<TFileKey> file = KeyOfDataFile(FileName);
  if (!file) return 0;
  if (Models.Full()) return FailLoad(LoadFaultTableFull);
  std::shared_ptr<const TModel> model = SharedModel(*file);
  if (!model) {
    // A refused file is refused again at every load of it, with the same line.
    if (const auto bad = BadLines.find(*file); bad != BadLines.end() && LoadLimits.LastFault == LoadFaultRefused)
      LoadLimits.LastFaultLine = bad->second;
    return 0;
  }
  return Models.Add(std::make_unique<TModelRef>(TModelRef{std::move(model)}));
}

TESSAROTH_EXPORT void FreeModel(uint32_t Model) { Models.Remove(Model); }
