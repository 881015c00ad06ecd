// Small writers for the sample world: pictures (BMP, TGA, JPG) drawn on a canvas with labels in a
// Cyrillic font, models as Wavefront OBJ text (frame k = the k-th `o` group) and WAV tones.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace sample {

// --- Pictures ---------------------------------------------------------------------------------

struct Rgba {
  uint8_t R = 0, G = 0, B = 0, A = 255;
};

class Canvas {
 public:
  Canvas(int Width, int Height, Rgba Fill);
  int Width() const { return W; }
  int Height() const { return H; }

  void Fill(Rgba C);
  void FillRect(int X, int Y, int W, int H, Rgba C);
  void Frame(int X, int Y, int W, int H, int Thickness, Rgba C);
  void FillCircle(double Cx, double Cy, double R, Rgba C);
  void Ring(double Cx, double Cy, double R, double Thickness, Rgba C);
  void Line(double X1, double Y1, double X2, double Y2, double Thickness, Rgba C);
  // Top to bottom from one colour to the other.
  void VerticalGradient(Rgba Top, Rgba Bottom);
  // Light noise so large areas do not look flat.
  void Speckle(int Amount, uint32_t Seed);
  // UTF-8 text with its top-left corner at (X, Y), Size pixels high.
  void Text(int X, int Y, std::string_view Utf8, double Size, Rgba C);
  // Text centred on (Cx, Cy).
  void TextCentred(double Cx, double Cy, std::string_view Utf8, double Size, Rgba C);
  double TextWidth(std::string_view Utf8, double Size) const;
  // The pixel at (X, Y); white outside the picture.
  Rgba At(int X, int Y) const;

  void SaveBmp(const std::filesystem::path& File) const;  // 24-bit, alpha dropped
  void SaveBmpWithAlpha(const std::filesystem::path& File) const;  // 32-bit, alpha in the top byte
  void SaveTga(const std::filesystem::path& File) const;  // 32-bit with alpha
  void SaveJpg(const std::filesystem::path& File) const;

 private:
  void Blend(int X, int Y, Rgba C, double Coverage);
  int W, H;
  std::vector<Rgba> Pixels;
};

// The font the labels are drawn with (a TrueType file with Cyrillic letters).
bool LoadLabelFont(const std::filesystem::path& TtfFile);

// --- Models -----------------------------------------------------------------------------------

struct Vec3 {
  double X = 0, Y = 0, Z = 0;
};

// An OBJ text being built: every frame is one `o` group; boxes and quads carry texture coordinates
// over the whole picture unless told otherwise.
class Model {
 public:
  void BeginFrame(const std::string& Name);
  // An axis-aligned box: centre and full sizes along X, Y, Z.
  void Box(Vec3 Centre, Vec3 Size, double UStart = 0, double UEnd = 1, double VStart = 0,
           double VEnd = 1);
  // A quad A-B-C-D (counter-clockwise seen from the side it faces) with the picture's corners.
  void Quad(Vec3 A, Vec3 B, Vec3 C, Vec3 D, double U0 = 0, double V0 = 0, double U1 = 1,
            double V1 = 1);
  void Save(const std::filesystem::path& File) const;

 private:
  std::string Text;
  int Vertices = 0, TexCoords = 0, Normals = 0;
};

// --- Sounds -----------------------------------------------------------------------------------

struct Sound {
  std::vector<double> Samples;  // -1..1 at SampleRate
  static constexpr int SampleRate = 22050;

  // Adds a tone (with a few harmonics of falling strength) from Start for Seconds.
  void Tone(double Start, double Seconds, double Frequency, double Amplitude, int Harmonics = 1);
  // Adds noise, low-passed by Smooth (0 white, towards 1 darker).
  void Noise(double Start, double Seconds, double Amplitude, double Smooth, uint32_t Seed);
  // Multiplies a span by an attack-decay envelope.
  void Envelope(double Start, double Seconds, double Attack, double Decay);
  void Save(const std::filesystem::path& File) const;  // 16-bit mono PCM
};

// Writes Bytes to File, creating its folder.
void WriteFile(const std::filesystem::path& File, std::string_view Bytes);

}  // namespace sample
