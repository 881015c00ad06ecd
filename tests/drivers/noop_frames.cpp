/*
 * Points the engine's picture and draw entry points at functions that share one record, Seen, so
 * that a driver can read what a run on the no-op engine would show. Loading a picture fills the
 * handle and size tables, which the texture query and the handle-to-name lookup then read. The
 * draw calls add their lines to the log while Recording is set, a switch the driver turns through
 * the functions given to BindDrawnFrames. NoOpFrameBegins restarts that log, so it has to run
 * before a frame's first draw call.
 */
#include "tests/drivers/noop_frames.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <vector>

#include "base/tessaroth_header.h"
#include "engine/paths.h"
#include "tests/drivers/driver.h"

namespace drivers {

namespace {

// The missing pictures' handle, as the no-op engine gives every picture.
constexpr uint32_t MissingPicture = 1;

struct TSeen {
  bool Recording = false;
  std::string Log;
  int64_t Frames = 0;
  std::map<std::string, uint32_t> Handles;  // by the name the program loads
  // Handles 0 and MissingPicture have their entries from the start, with no size, so the first
  // picture found gets handle 2 and Sizes.size() is the next free handle.
  std::vector<std::pair<int32_t, int32_t>> Sizes = {{0, 0}, {0, 0}};  // by handle
};
TSeen Seen;

void Record(const char* Format, ...) {
  char line[512];
  va_list args;
  va_start(args, Format);
  const int n = std::vsnprintf(line, sizeof line, Format, args);
  va_end(args);
  if (n < 0) return;
  // vsnprintf returns the length the whole text would have had, so a line too long for the buffer
  // is cut to the 511 characters really written.
  Seen.Log.append(line, std::min<size_t>(static_cast<size_t>(n), sizeof line - 1));
  Seen.Log += '\n';
}

// A name is looked up on disk once: the result, a miss included, is kept in Handles, so loading it
// again gives the same handle.
uint32_t LoadSizedPicture(const char* FileName, int32_t, int32_t) {
  const std::string name = FileName != nullptr ? FileName : "";
  if (const auto known = Seen.Handles.find(name); known != Seen.Handles.end()) return known->second;
  const std::optional<std::filesystem::path> file = ResolvePath(name);
  const auto size = file ? PictureFileSize(file->string()) : std::nullopt;
  uint32_t handle = MissingPicture;
  if (size) {
    handle = static_cast<uint32_t>(Seen.Sizes.size());
    Seen.Sizes.push_back(*size);
  }
  Seen.Handles.emplace(name, handle);
  return handle;
}

void PictureInfo(TTextureInfo* Info, uint32_t Texture) {
  if (Info == nullptr) return;
  *Info = {};
  Info->Handle = static_cast<int32_t>(Texture);
  // A handle outside the table still comes back in Info, with the width and height as the reset
  // left them.
  if (Texture < Seen.Sizes.size()) {
    Info->Width = Seen.Sizes[Texture].first;
    Info->Height = Seen.Sizes[Texture].second;
  }
}

// Runs from the last byte down so that the first ends up lowest: 0x80 0x02 gives 0x0280, 640.
uint32_t LittleEndian(const unsigned char* P, int Bytes) {
  uint32_t v = 0;
  for (int i = Bytes - 1; i >= 0; --i) v = (v << 8) | P[i];
  return v;
}

// Only S is lowered, so Tail has to be given in lower case.
bool EndsWith(const std::string& S, const char* Tail) {
  const std::string t(Tail);
  if (S.size() < t.size()) return false;
  for (size_t i = 0; i < t.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(S[S.size() - t.size() + i])) != t[i]) return false;
  return true;
}

}  // namespace

std::optional<std::pair<int32_t, int32_t>> PictureFileSize(const std::string& File) {
  std::ifstream in(File, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<unsigned char> head(64 * 1024);
  in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
  // A file shorter than the buffer is cut to what was read, so the length checks below guard every
  // access to head.
  head.resize(static_cast<size_t>(in.gcount()));
  const size_t n = head.size();
  if (n >= 26 && head[0] == 'B' && head[1] == 'M') {
    const auto w = static_cast<int32_t>(LittleEndian(&head[18], 4));
    const auto h = static_cast<int32_t>(LittleEndian(&head[22], 4));
    return std::pair{w, h < 0 ? -h : h};  // a negative height: rows stored top down
  }
  if (n >= 4 && head[0] == 0xFF && head[1] == 0xD8) {
    // The markers after the start of the image, each with its length, up to a frame header.
    size_t at = 2;
    // The bound keeps the furthest byte read, at + 8, inside the buffer; a frame header beyond the
    // first 64 KB is not found.
    while (at + 9 < n) {
      if (head[at] != 0xFF) return std::nullopt;
      const unsigned char marker = head[at + 1];
      const size_t length = (static_cast<size_t>(head[at + 2]) << 8) | head[at + 3];
      // C4, C8 and CC lie in the range of the frame markers but mark Huffman tables, a reserved
      // extension and arithmetic coding conditions.
      const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
      // Height is stored before width, so the pair is read in reverse: 01 E0 02 80 from at + 5
      // gives 640 by 480.
      if (frame)
        return std::pair{static_cast<int32_t>((head[at + 7] << 8) | head[at + 8]),
                         static_cast<int32_t>((head[at + 5] << 8) | head[at + 6])};
      // The length counts its own two bytes but not the marker's: from 2, a length of 16 leads to
      // 20.
      at += 2 + length;
    }
    return std::nullopt;
  }
  // TGA has no signature at its start, so the file name decides, after the formats that have one.
  if (n >= 18 && EndsWith(File, ".tga"))
    return std::pair{static_cast<int32_t>(LittleEndian(&head[12], 2)), static_cast<int32_t>(LittleEndian(&head[14], 2))};
  return std::nullopt;
}

// Starts from an empty record, so handles given out earlier lose their sizes and names: call it
// before the run loads its pictures.
void SeeNoOpEngineFrames() {
  Seen = {};
  LoadTextureFromFile = LoadSizedPicture;
  GetTextureInfo = PictureInfo;
  // The calls a driver reads, in the headless engine's words.
  BeginObj3D = [] {
    if (Seen.Recording) Record("BeginObj3D");
  };
  EndObj3D = [] {
    if (Seen.Recording) Record("EndObj3D");
  };
  Position3D = [](double X, double Y, double Z) {
    if (Seen.Recording) Record("Position3D %g %g %g", X, Y, Z);
  };
  RotateX = [](double Degrees) {
    if (Seen.Recording) Record("RotateX %g", Degrees);
  };
  RotateY = [](double Degrees) {
    if (Seen.Recording) Record("RotateY %g", Degrees);
  };
  RotateZ = [](double Degrees) {
    if (Seen.Recording) Record("RotateZ %g", Degrees);
  };
  Scale3D = [](double Scale) {
    if (Seen.Recording) Record("Scale3D %g", Scale);
  };
  Color3D = [](uint32_t Colour, int32_t Alpha, int32_t, int32_t) {
    // The mask keeps the low 24 bits, so 0xFF00FF80 is written as 0x00FF80.
    if (Seen.Recording) Record("Color3D 0x%06X %d", Colour & 0xFFFFFF, Alpha);
  };
  SetTexture = [](uint32_t Texture) {
    if (Seen.Recording) Record("SetTexture %u", Texture);
  };
  DrawModel = [](uint32_t Model, int32_t Frame, int32_t Flag) {
    if (Seen.Recording) Record("DrawModel %u %d %d", Model, Frame, Flag);
  };
  Write3D = [](uint32_t Font, const char* Text) {
    if (Seen.Recording) Record("Write3D %u \"%s\"", Font, Text != nullptr ? Text : "");
  };
  Begin2D = [] {
    if (Seen.Recording) Record("Begin2D");
  };
  End2D = [] {
    if (Seen.Recording) Record("End2D");
  };
  DrawTexture2D = [](uint32_t Texture, double X, double Y, double Width, double Height, double Angle, int32_t Alpha,
                     uint32_t Colour, int32_t, int32_t, int32_t Flag) {
    if (Seen.Recording)
      Record("DrawTexture2D %u %g %g %g %g %g %d 0x%06X %d", Texture, X, Y, Width, Height, Angle, Alpha,
             Colour & 0xFFFFFF, Flag);
  };
  DrawTexture2D_Simple = [](uint32_t Texture, double X, double Y, double Width, double Height, int32_t, int32_t) {
    if (Seen.Recording) Record("DrawTexture2D_Simple %u %g %g %g %g", Texture, X, Y, Width, Height);
  };
  DrawRectangle2D = [](double X, double Y, double Width, double Height, uint32_t Colour, int32_t Alpha,
                       int32_t Filled) {
    if (Seen.Recording)
      Record("DrawRectangle2D %g %g %g %g 0x%06X %d %d", X, Y, Width, Height, Colour & 0xFFFFFF, Alpha, Filled);
  };
  DrawLine2D = [](double X1, double Y1, double X2, double Y2, uint32_t Colour, int32_t Alpha, double Width,
                  int32_t) {
    if (Seen.Recording) Record("DrawLine2D %g %g %g %g 0x%06X %d %g", X1, Y1, X2, Y2, Colour & 0xFFFFFF, Alpha, Width);
  };
  DrawCircle2D = [](double X, double Y, double Radius, uint32_t Colour, int32_t Alpha) {
    if (Seen.Recording) Record("DrawCircle2D %g %g %g 0x%06X %d", X, Y, Radius, Colour & 0xFFFFFF, Alpha);
  };
  DrawCircle2D_Fill = [](double X, double Y, double Radius, uint32_t Colour, int32_t Alpha) {
    if (Seen.Recording) Record("DrawCircle2D_Fill %g %g %g 0x%06X %d", X, Y, Radius, Colour & 0xFFFFFF, Alpha);
  };
  DrawText2D = [](uint32_t Font, double X, double Y, const char* Text, uint32_t Colour, int32_t Alpha,
                  double Scale) {
    if (Seen.Recording)
      Record("DrawText2D %u %g %g 0x%06X %d %g \"%s\"", Font, X, Y, Colour & 0xFFFFFF, Alpha, Scale,
             Text != nullptr ? Text : "");
  };
  BindDrawnFrames({[](bool On) { Seen.Recording = On; }, [] { return Seen.Log; }, [] { Seen.Log.clear(); },
                   [](uint32_t Handle) {
                     // Every missing name shares MissingPicture, so that handle has no single name
                     // to give.
                     for (const auto& [name, handle] : Seen.Handles)
                       if (handle == Handle && Handle != MissingPicture) return name;
                     return std::string();
                   }});
}

void NoOpFrameBegins() {
  // Frames count with recording off too, so the number logged is the frame's place in the run
  // since binding.
  ++Seen.Frames;
  if (!Seen.Recording) return;
  // The record holds the latest frame only: the driver reads what the screen shows now.
  Seen.Log.clear();
  Record("frame %lld", static_cast<long long>(Seen.Frames));
}

// The engine's entry points stay bound to the functions here; the reset turns Recording off, so
// further draw calls add nothing.
void StopSeeingNoOpEngineFrames() {
  BindDrawnFrames({});
  Seen = {};
}

}  // namespace drivers
