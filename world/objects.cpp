#include "world/objects.h"

#include <cmath>
#include <filesystem>
#include <numbers>
#include <optional>

#include "base/cp1251.h"
#include "base/load_errors.h"
#include "engine/paths.h"
#include "base/settings.h"
#include "base/tessaroth_header.h"
#include "base/text_utils.h"
#include "core/train_state.h"
#include "core/gear_tables.h"
#include "core/resources.h"
#include "world/track.h"
#include "world/world_files.h"
#include "core/world_state.h"

namespace {

constexpr size_t ObjectNameLength = 20;
constexpr size_t TagLength = 5;
constexpr size_t MapFields = 7;

std::string WithSeparator(std::string_view Folder) {
  std::string folder(Folder);
  if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += '\\';
  return folder;
}

// The engine finds a kind's file under the data root by the program's own path rules, so the
// name goes to it as written and is looked for once: a route of tens of thousands of kinds starts
// in seconds. What the program checks first is the name alone (it must stay inside its folder).
enum class TKindFile { Loaded, Missing, Failed };

TKindFile LoadKindFile(const std::string& Path, TLoadKind Kind, int32_t& Handle) {
  Handle = 0;
  const auto load = Kind == TLoadKind::Model ? LoadModel : LoadTextureFromFile;
  if (load == nullptr) {
    // No engine (the readers' tests): whether the file is there is all there is to know.
    const std::optional<std::filesystem::path> file = ResolvePath(Path);
    std::error_code ec;
    return file && std::filesystem::is_regular_file(*file, ec) ? TKindFile::Loaded : TKindFile::Missing;
  }
  Handle = static_cast<int32_t>(load(Path.c_str(), 0, Kind == TLoadKind::Model ? 0 : -1));
  if (Handle != 0) return TKindFile::Loaded;
  return LoadFaultOf(Path) == LoadFaultMissing ? TKindFile::Missing : TKindFile::Failed;
}

void LoadRefFile(const std::string& File, std::string_view Folder, std::string_view ModelError,
                 std::string_view TextureError) {
  const std::optional<std::vector<std::string>> lines = LoadTextLines(File);
  if (!lines) return;
  for (const std::string& line : *lines) {
    if (line.empty() || line.front() == ';') continue;
    std::vector<std::string> fields;
    for (int32_t pos = 1; pos <= static_cast<int32_t>(line.size());)
      fields.push_back(GetToken(line, '\t', pos));
    AddObjectKind(fields, Folder, ModelError, TextureError);
  }
}

// One object of route1.map from its two lines; false (with its load error) when the first line
// cannot be read.
bool ReadMapObject(const std::string& First, const std::string& Second, std::string_view File,
                   size_t LineNo) {
  const std::vector<std::string> f = SplitTerminatedFields(First);
  if (f.size() < MapFields) {
    AddLineError(File, LineNo, "мало полей");
    return false;
  }
  if (f.size() > MapFields) AddLineError(File, LineNo, "лишние поля");
  float values[6];
  for (size_t i = 0; i < 6; ++i) {
    const std::optional<float> v = ParseSingle(f[i + 1]);
    if (!v) {
      AddLineError(File, LineNo, "неверное поле " + std::to_string(i + 2));
      return false;
    }
    values[i] = *v;
  }
  TWorldObject& o = World.WorldObjects.emplace_back();
  o.Name = Utf8Left(f[0], ObjectNameLength);
  o.X = values[0], o.Y = values[1], o.Z = values[2];
  o.RotX = values[3], o.RotY = values[4], o.RotZ = values[5];
  o.Tag = Utf8Left(Second, TagLength);
  return true;
}

// Records where the last object went and appends it Side metres to the right of the heading.
void PlaceBeside(std::string_view Name, double X, double Y, double Z, double Heading,
                 int32_t Segment, double Side) {
  World.LastPlacedSegment = Segment;
  World.LastPlacedX = X;
  World.LastPlacedY = Y;
  const double angle = (90.0 - Heading) * std::numbers::pi / 180.0;
  AddWorldObject(Name, X + Side * std::cos(angle), Y - Side * std::sin(angle), Z, 0.0,
                 90.0 - Heading);
}

}  // namespace

void AddObjectKind(const std::vector<std::string>& Fields, std::string_view Folder,
                   std::string_view ModelError, std::string_view TextureError) {
  auto field = [&](size_t i) { return i < Fields.size() ? Fields[i] : std::string(); };
  const std::string folder = WithSeparator(Folder);
  TObjectType& kind = World.ObjectTypes.Append();
  kind.Name = field(0);

  // A file that is there but that the engine does not load is reported with the engine's reason
  // (cannot be read, not a model or picture it reads, its table full, a budget spent).
  const auto dayFile = [&](const std::string& Name, TLoadKind Kind, int32_t& Handle, std::string_view Missing) {
    const std::string path = folder + Name;
    const TKindFile got = IsSafeDataName(Name) ? LoadKindFile(path, Kind, Handle) : TKindFile::Missing;
    if (got == TKindFile::Missing) AddLoadError(std::string(Missing) + path);
    if (got == TKindFile::Failed) ReportFailedLoad(path, Kind);
  };
  dayFile(field(1), TLoadKind::Model, kind.Model, ModelError);
  dayFile(field(2), TLoadKind::Texture, kind.Texture, TextureError);

  // The night texture goes to the engine untested: a missing file gives what the engine returns
  // and is no error, a name that leaves the folder is.
  const std::string night = field(3);
  if (night.empty()) return;
  const std::string path = folder + night;
  const TKindFile got = IsSafeDataName(night) ? LoadKindFile(path, TLoadKind::Texture, kind.NightTexture)
                                              : TKindFile::Missing;
  if (got == TKindFile::Failed) ReportFailedLoad(path, TLoadKind::Texture);
  if (got == TKindFile::Missing && !(IsSafeDataName(night) && ResolvePath(path)))
    AddLoadError(std::string(TextureError) + path);
}

void LoadTrafficRef(std::string_view Folder) {
  const std::string folder = WithSeparator(Folder);
  LoadRefFile(folder + "traffic.ref", folder, "не найдена модель траффика ",
              "не найдена текстура траффика ");
}

void LoadObjectsRef(std::string_view Folder) {
  LoadRefFile(std::string(Folder) + "\\objects.ref", Folder, "не найдена модель ",
              "не найдена текстура ");
}

void LoadRouteMap(std::string_view RouteDir) {
  const std::string file = std::string(RouteDir) + "\\route1.map";
  const std::optional<std::vector<std::string>> lines = LoadTextLines(file);
  if (lines) {
    for (size_t n = 0; n < lines->size(); n += 2) {
      // A last object without its second line has an empty tag.
      const std::string tag = n + 1 < lines->size() ? (*lines)[n + 1] : std::string();
      ReadMapObject((*lines)[n], tag, file, n + 1);
    }
  }
  LoadObjectsRef(RouteDir);
  for (TWorldObject& o : World.WorldObjects) {
    ResolveObjectKind(o);
    o.NightTexture = static_cast<int16_t>(KindNightTexture(o.Name));
  }
}

int32_t KindModel(std::string_view Name) {
  for (const TObjectType& kind : World.ObjectTypes)
    if (kind.Name == Name && kind.Model != 0) return kind.Model;
  if (!Name.empty() && !World.MissingKinds.contains(Name)) {
    World.MissingKinds.emplace(Name);
    AddLoadError("не найдена модель " + std::string(Name));
  }
  return 0;
}

void ResolveObjectKind(TWorldObject& O) {
  const int32_t kinds = World.ObjectTypes.Count();
  if ((O.Model != 0 && O.Texture != 0) || O.KindsLookedUp == kinds) return;
  O.KindsLookedUp = kinds;
  if (O.Model == 0) O.Model = static_cast<int16_t>(KindModel(O.Name));
  if (O.Texture == 0) O.Texture = static_cast<int16_t>(KindTexture(O.Name));
}

const TWorldState::TNamedKind& ResolveNamedKind(TWorldState::TNamedKind& Kind,
                                                std::string_view Name) {
  const int32_t kinds = World.ObjectTypes.Count();
  if (Kind.KindsLookedUp != kinds) {
    Kind.KindsLookedUp = kinds;
    Kind.Model = KindModel(Name);
    Kind.Texture = KindTexture(Name);
  }
  return Kind;
}

int32_t KindTexture(std::string_view Name) {
  for (const TObjectType& kind : World.ObjectTypes)
    if (kind.Name == Name && kind.Texture != 0) return kind.Texture == -1 ? 0 : kind.Texture;
  return 0;
}

int32_t KindNightTexture(std::string_view Name) {
  for (const TObjectType& kind : World.ObjectTypes)
    if (kind.Name == Name) return kind.NightTexture > 0 ? kind.NightTexture : 0;
  return 0;
}

void AddWorldObject(std::string_view Name, double X, double Y, double Z, double RotX,
                    double RotZ) {
  TWorldObject& o = World.WorldObjects.emplace_back();
  o.Name = Utf8Left(Name, ObjectNameLength);
  o.X = static_cast<float>(X);
  o.Y = static_cast<float>(Y);
  o.Z = static_cast<float>(Z);
  o.RotX = static_cast<float>(RotX);
  o.RotZ = static_cast<float>(RotZ);
}

void AddStaticObject(std::string_view Name, double Ahead, double Side) {
  const TSection& head = Gear.Sections[1];
  double x = head.X, y = head.Y, z = head.Z, heading = head.Heading, pitch = head.Pitch;
  int32_t segment = Train.TrackPos;
  const auto route = static_cast<uint8_t>(Cfg.Route);
  MoveAlongTrack(x, y, z, Ahead, heading, pitch, segment, route, 0);
  // A move of 0 m gives the angles of the segment where the point ended.
  MoveAlongTrack(x, y, z, 0.0, heading, pitch, segment, route, 0);
  PlaceBeside(Name, x, y, z, heading, segment, Side);
}

void AddTracksideObject(std::string_view Name, int32_t Segment, double Side) {
  if (!World.Track1.Contains(Segment)) {
    AddLoadError("нет отрезка " + std::to_string(Segment) + " для " + std::string(Name));
    return;
  }
  const TTrackSegment& s = World.Track1[Segment];
  double x = s.X1, y = s.Y1, z = s.Z1, heading = 0.0, pitch = 0.0;
  int32_t segment = Segment;
  MoveAlongTrack(x, y, z, 1.0, heading, pitch, segment, static_cast<uint8_t>(Cfg.Route), 0);
  PlaceBeside(Name, x, y, z, heading, segment, Side);
}
