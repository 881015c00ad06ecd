#include "tools/sample/cab_models.h"

#include <string>

#include "tools/sample/pages.h"

namespace sample {

namespace fs = std::filesystem;

void SaveBoxModel(const fs::path& File, int Frames, Vec3 Centre, Vec3 Size) {
  Model m;
  for (int f = 0; f < Frames; ++f) {
    m.BeginFrame("frame" + std::to_string(f + 1));
    m.Box({Centre.X + 0.01 * f, Centre.Y, Centre.Z}, Size);
  }
  fs::create_directories(File.parent_path());
  m.Save(File);
}

void SaveCabWalls(const fs::path& File) {
  Model m;
  m.BeginFrame("walls");
  m.Quad({-1.2, 1.3, -1.5}, {-1.2, -1.3, -1.5}, {-1.2, -1.3, 1.2}, {-1.2, 1.3, 1.2});
  m.Quad({-1.2, -1.3, -1.5}, {0.2, -1.3, -1.5}, {0.2, -1.3, 1.2}, {-1.2, -1.3, 1.2});
  m.Quad({0.2, 1.3, -1.5}, {-1.2, 1.3, -1.5}, {-1.2, 1.3, 1.2}, {0.2, 1.3, 1.2});
  // The gauge board just beyond the row of needles (pivots 1.034 ahead, 0.457 down, from 0.385
  // right to 1.049 left): the needles show against it. It faces the driver, its picture's left
  // edge on the left (+Y), so the label reads unmirrored.
  m.Quad({1.075, 1.12, -0.52}, {1.075, -0.45, -0.52}, {1.075, -0.45, -0.39}, {1.075, 1.12, -0.39});
  fs::create_directories(File.parent_path());
  m.Save(File);
}

void SaveCabDesk(const fs::path& File, int Frames, Vec3 Centre, Vec3 Size) {
  Model m;
  for (int f = 0; f < Frames; ++f) {
    m.BeginFrame("frame" + std::to_string(f + 1));
    const double x0 = Centre.X + 0.01 * f - Size.X / 2, x1 = x0 + Size.X;
    const double y0 = Centre.Y - Size.Y / 2, y1 = Centre.Y + Size.Y / 2;
    const double z0 = Centre.Z - Size.Z / 2, z1 = Centre.Z + Size.Z / 2;
    m.Quad({x0, y1, z1}, {x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1});  // top
    m.Quad({x0, y1, z0}, {x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1});  // towards the driver
    m.Quad({x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1});  // right
    m.Quad({x1, y1, z0}, {x0, y1, z0}, {x0, y1, z1}, {x1, y1, z1});  // left
    m.Quad({x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1});  // far side
    m.Quad({x0, y1, z0}, {x1, y1, z0}, {x1, y0, z0}, {x0, y0, z0});  // bottom
  }
  fs::create_directories(File.parent_path());
  m.Save(File);
}

void SaveSoundTones(const fs::path& Root, std::span<const TSoundRow> Rows) {
  double frequency = 110;
  for (const TSoundRow& row : Rows) {
    Sound s;
    s.Tone(0, 0.5, frequency, 0.3, 3);
    s.Envelope(0, 0.5, 0.01, 0.2);
    const fs::path file = DataFile(Root, row.File);
    fs::create_directories(file.parent_path());
    s.Save(file);
    frequency *= 1.25;
  }
}

}  // namespace sample
