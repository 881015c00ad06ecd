/*
 * Builds pictures, OBJ models and WAV sounds in memory and turns each into the finished bytes of a
 * file, which WriteFile puts on disk in one go. Canvas shapes with soft edges and letters go
 * through Blend, which clips them and mixes the colour by coverage, while rectangles overwrite
 * pixels outright. The label font is state shared by all canvases: until LoadLabelFont succeeds,
 * text draws nothing and measures zero. Model appends text and keeps running index counts, and
 * Sound sums its layers unclipped until it is saved.
 */
#include "tools/sample/media.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace sample {

namespace fs = std::filesystem;

namespace {

// Font keeps a pointer into these bytes rather than a copy, so they must stay alive and unchanged
// for as long as text is drawn.
std::vector<unsigned char> FontBytes;
stbtt_fontinfo Font;
bool FontLoaded = false;

// Takes well-formed UTF-8: the lead byte alone gives the length, and each following byte adds six
// bits. The bytes D1 86 give 0x11, then 0x11 << 6 | 0x06 = 0x446. A sequence cut off by the end of
// the string yields the bits read so far.
std::u32string DecodeUtf8(std::string_view s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    int len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    char32_t c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    for (int k = 1; k < len && i + k < s.size(); ++k) c = (c << 6) | (s[i + k] & 0x3F);
    out += c;
    i += len;
  }
  return out;
}

// Four decimals are the finest step a model can hold: a part 0.001 thick still gets distinct faces
// at -0.0005 and 0.0005.
std::string Num(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.4f", v);
  return buf;
}

// Writes the low byte first whatever the host's byte order, and drops bits above the given byte
// count: 1078 in four bytes becomes 36 04 00 00.
void PutLE(std::string& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

}  // namespace

void WriteFile(const fs::path& File, std::string_view Bytes) {
  fs::create_directories(File.parent_path());
  std::ofstream out(File, std::ios::binary | std::ios::trunc);
  out.write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
  // A failed open leaves the stream in a failed state too, so this one check covers both opening
  // and writing.
  if (!out) throw std::runtime_error("cannot write " + File.string());
}

bool LoadLabelFont(const fs::path& TtfFile) {
  std::ifstream in(TtfFile, std::ios::binary);
  // A file that cannot be opened leaves an earlier loaded font in use; past this line the old
  // font's bytes are gone.
  if (!in) return false;
  FontBytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  FontLoaded = stbtt_InitFont(&Font, FontBytes.data(), stbtt_GetFontOffsetForIndex(FontBytes.data(), 0)) != 0;
  return FontLoaded;
}

// --- Canvas -----------------------------------------------------------------------------------

Canvas::Canvas(int Width, int Height, Rgba FillColour)
    : W(Width), H(Height), Pixels(static_cast<size_t>(Width) * Height, FillColour) {}

void Canvas::Fill(Rgba C) { std::fill(Pixels.begin(), Pixels.end(), C); }

// Coverage is the share of the pixel the shape takes; callers pass raw distances, so values below
// 0 and above 1 are expected and cut here. Opaque white at coverage 0.5 over black gives 128.
void Canvas::Blend(int X, int Y, Rgba C, double Coverage) {
  if (X < 0 || Y < 0 || X >= W || Y >= H || Coverage <= 0) return;
  Rgba& p = Pixels[static_cast<size_t>(Y) * W + X];
  const double a = std::min(1.0, Coverage) * C.A / 255.0;
  p.R = static_cast<uint8_t>(std::lround(p.R + (C.R - p.R) * a));
  p.G = static_cast<uint8_t>(std::lround(p.G + (C.G - p.G) * a));
  p.B = static_cast<uint8_t>(std::lround(p.B + (C.B - p.B) * a));
  // Alpha takes the larger of the old and the drawn value, so a soft edge never makes an opaque
  // pixel see-through.
  p.A = static_cast<uint8_t>(std::max<double>(p.A, std::lround(255 * a)));
}

// Replaces the pixel with its alpha instead of blending, so it can also paint see-through areas.
// The loop bounds clip it to the canvas, and a zero or negative size paints nothing.
void Canvas::FillRect(int X, int Y, int Wd, int Ht, Rgba C) {
  for (int y = std::max(0, Y); y < std::min(H, Y + Ht); ++y)
    for (int x = std::max(0, X); x < std::min(W, X + Wd); ++x) Pixels[static_cast<size_t>(y) * W + x] = C;
}

// The thickness grows inwards, so the frame's outer edge is exactly the given box.
void Canvas::Frame(int X, int Y, int Wd, int Ht, int T, Rgba C) {
  FillRect(X, Y, Wd, T, C);
  FillRect(X, Y + Ht - T, Wd, T, C);
  FillRect(X, Y, T, Ht, C);
  FillRect(X + Wd - T, Y, T, Ht, C);
}

void Canvas::FillCircle(double Cx, double Cy, double R, Rgba C) {
  for (int y = static_cast<int>(Cy - R - 1); y <= Cy + R + 1; ++y)
    for (int x = static_cast<int>(Cx - R - 1); x <= Cx + R + 1; ++x) {
      const double d = std::hypot(x + 0.5 - Cx, y + 0.5 - Cy);
      // Distance is taken from the pixel's centre, which spreads the edge over one pixel: with R
      // 10, coverage is 1 at 9.5, 0.5 at 10 and 0 at 10.5.
      Blend(x, y, C, R + 0.5 - d);
    }
}

void Canvas::Ring(double Cx, double Cy, double R, double T, Rgba C) {
  for (int y = static_cast<int>(Cy - R - 1); y <= Cy + R + 1; ++y)
    for (int x = static_cast<int>(Cx - R - 1); x <= Cx + R + 1; ++x) {
      const double d = std::hypot(x + 0.5 - Cx, y + 0.5 - Cy);
      // R is the outer radius and T is measured inwards; the nearer edge decides. With R 10 and T
      // 2, a pixel at 9 is full and one at 8 gets 0.5.
      Blend(x, y, C, std::min(R + 0.5 - d, d - (R - T) + 0.5));
    }
}

void Canvas::Line(double X1, double Y1, double X2, double Y2, double T, Rgba C) {
  const double len = std::hypot(X2 - X1, Y2 - Y1);
  const int x0 = static_cast<int>(std::min(X1, X2) - T - 1), x1 = static_cast<int>(std::max(X1, X2) + T + 1);
  const int y0 = static_cast<int>(std::min(Y1, Y2) - T - 1), y1 = static_cast<int>(std::max(Y1, Y2) + T + 1);
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      const double px = x + 0.5 - X1, py = y + 0.5 - Y1;
      // Position of the pixel's nearest point along the line, 0 at the start and 1 at the end.
      // Clamping it gives the line round ends, and a line of no length becomes a dot.
      double t = len > 0 ? (px * (X2 - X1) + py * (Y2 - Y1)) / (len * len) : 0;
      t = std::clamp(t, 0.0, 1.0);
      const double d = std::hypot(px - t * (X2 - X1), py - t * (Y2 - Y1));
      Blend(x, y, C, T / 2 + 0.5 - d);
    }
}

// Overwrites the whole canvas with opaque rows, so it has to come before anything drawn on top.
void Canvas::VerticalGradient(Rgba Top, Rgba Bottom) {
  for (int y = 0; y < H; ++y) {
    const double t = H > 1 ? static_cast<double>(y) / (H - 1) : 0;
    const Rgba c{static_cast<uint8_t>(Top.R + (Bottom.R - Top.R) * t),
                 static_cast<uint8_t>(Top.G + (Bottom.G - Top.G) * t),
                 static_cast<uint8_t>(Top.B + (Bottom.B - Top.B) * t), 255};
    FillRect(0, y, W, 1, c);
  }
}

void Canvas::Speckle(int Amount, uint32_t Seed) {
  for (Rgba& p : Pixels) {
    // The noise depends only on the seed, so repeated runs give the same picture. The top byte is
    // used because the low bits of such a generator repeat after short periods. One shift serves
    // all three channels, changing brightness without adding a tint of its own; alpha is
    // untouched.
    Seed = Seed * 1664525u + 1013904223u;
    const int d = static_cast<int>(Seed >> 24) % (2 * Amount + 1) - Amount;
    p.R = static_cast<uint8_t>(std::clamp(p.R + d, 0, 255));
    p.G = static_cast<uint8_t>(std::clamp(p.G + d, 0, 255));
    p.B = static_cast<uint8_t>(std::clamp(p.B + d, 0, 255));
  }
}

// Sums the same advances by which Text moves its pen, without kerning in either; the two must stay
// alike or centred labels drift.
double Canvas::TextWidth(std::string_view Utf8, double Size) const {
  if (!FontLoaded) return 0;
  const float scale = stbtt_ScaleForPixelHeight(&Font, static_cast<float>(Size));
  double w = 0;
  for (char32_t c : DecodeUtf8(Utf8)) {
    int advance, bearing;
    stbtt_GetCodepointHMetrics(&Font, static_cast<int>(c), &advance, &bearing);
    w += advance * scale;
  }
  return w;
}

Rgba Canvas::At(int X, int Y) const {
  if (X < 0 || Y < 0 || X >= W || Y >= H) return Rgba{255, 255, 255, 255};
  return Pixels[static_cast<size_t>(Y) * static_cast<size_t>(W) + static_cast<size_t>(X)];
}

void Canvas::Text(int X, int Y, std::string_view Utf8, double Size, Rgba C) {
  if (!FontLoaded) return;
  const float scale = stbtt_ScaleForPixelHeight(&Font, static_cast<float>(Size));
  int ascent, descent, gap;
  stbtt_GetFontVMetrics(&Font, &ascent, &descent, &gap);
  // Glyph offsets count from the baseline, while Y is the top of the text, so the font's ascent is
  // added first.
  const double baseline = Y + ascent * scale;
  double pen = X;
  for (char32_t c : DecodeUtf8(Utf8)) {
    int advance, bearing;
    stbtt_GetCodepointHMetrics(&Font, static_cast<int>(c), &advance, &bearing);
    int gw, gh, ox, oy;
    unsigned char* bitmap =
        stbtt_GetCodepointBitmap(&Font, scale, scale, static_cast<int>(c), &gw, &gh, &ox, &oy);
    // The pen keeps its fraction and is rounded only for placing a glyph, so rounding errors do
    // not add up along the label.
    const int left = static_cast<int>(std::lround(pen)) + ox;
    const int top = static_cast<int>(std::lround(baseline)) + oy;
    // A space has an empty bitmap, so nothing is drawn and only the pen moves on.
    for (int y = 0; y < gh; ++y)
      for (int x = 0; x < gw; ++x) Blend(left + x, top + y, C, bitmap[y * gw + x] / 255.0);
    stbtt_FreeBitmap(bitmap, nullptr);
    pen += advance * scale;
  }
}

void Canvas::TextCentred(double Cx, double Cy, std::string_view Utf8, double Size, Rgba C) {
  // Places the top 0.55 of the size above the centre: at size 20 the text starts 11 pixels above
  // Cy.
  Text(static_cast<int>(std::lround(Cx - TextWidth(Utf8, Size) / 2)),
       static_cast<int>(std::lround(Cy - Size * 0.55)), Utf8, Size, C);
}

namespace {

// A BMP of 24 bits, or of 32 with the alpha in the top byte of each pixel; rows bottom-up.
std::string BmpBytes(int W, int H, const std::vector<Rgba>& Pixels, bool Alpha) {
  const int bytes = Alpha ? 4 : 3;
  // BMP rows are padded to a multiple of four bytes: 5 pixels of 3 bytes are 15, stored as 16.
  const int row = (W * bytes + 3) / 4 * 4;
  std::string out;
  out += "BM";
  // 54 is the 14-byte file header plus the 40-byte info header, and so also the offset of the
  // pixels below.
  PutLE(out, 54 + row * H, 4);
  PutLE(out, 0, 4);
  PutLE(out, 54, 4);
  PutLE(out, 40, 4);
  PutLE(out, W, 4);
  PutLE(out, H, 4);  // bottom-up
  PutLE(out, 1, 2);
  PutLE(out, 8 * bytes, 2);
  PutLE(out, 0, 4);
  PutLE(out, row * H, 4);
  PutLE(out, 2835, 4);
  PutLE(out, 2835, 4);
  PutLE(out, 0, 4);
  PutLE(out, 0, 4);
  for (int y = H - 1; y >= 0; --y) {
    for (int x = 0; x < W; ++x) {
      const Rgba& p = Pixels[static_cast<size_t>(y) * W + x];
      out += static_cast<char>(p.B);
      out += static_cast<char>(p.G);
      out += static_cast<char>(p.R);
      // An uncompressed BMP with this header formally leaves the fourth byte unused, so only a
      // reader that looks for alpha there sees it.
      if (Alpha) out += static_cast<char>(p.A);
    }
    out.append(row - W * bytes, '\0');
  }
  return out;
}

}  // namespace

void Canvas::SaveBmp(const fs::path& File) const { WriteFile(File, BmpBytes(W, H, Pixels, false)); }

void Canvas::SaveBmpWithAlpha(const fs::path& File) const { WriteFile(File, BmpBytes(W, H, Pixels, true)); }

void Canvas::SaveTga(const fs::path& File) const {
  std::string out;
  out += '\0';  // no id
  out += '\0';  // no colour map
  out += '\2';  // true colour, uncompressed
  out.append(5, '\0');
  PutLE(out, 0, 2);
  PutLE(out, 0, 2);
  PutLE(out, W, 2);
  PutLE(out, H, 2);
  out += static_cast<char>(32);
  // The top-left origin lets the pixels go out in canvas order; without that bit the picture would
  // appear upside down.
  out += static_cast<char>(0x28);  // top-left origin, 8 alpha bits
  for (const Rgba& p : Pixels) {
    out += static_cast<char>(p.B);
    out += static_cast<char>(p.G);
    out += static_cast<char>(p.R);
    out += static_cast<char>(p.A);
  }
  WriteFile(File, out);
}

void Canvas::SaveJpg(const fs::path& File) const {
  std::vector<unsigned char> rgb;
  rgb.reserve(Pixels.size() * 3);
  for (const Rgba& p : Pixels) {
    rgb.push_back(p.R);
    rgb.push_back(p.G);
    rgb.push_back(p.B);
  }
  std::string bytes;
  // The encoder hands over its output in pieces, so the callback appends each to the string passed
  // as its context. JPEG has no alpha, hence the three-channel copy.
  stbi_write_jpg_to_func(
      [](void* ctx, void* data, int size) {
        static_cast<std::string*>(ctx)->append(static_cast<const char*>(data), size);
      },
      &bytes, W, H, 3, rgb.data(), 92);
  WriteFile(File, bytes);
}

// --- Models -----------------------------------------------------------------------------------

void Model::BeginFrame(const std::string& Name) { Text += "o " + Name + "\n"; }

void Model::Quad(Vec3 A, Vec3 B, Vec3 C, Vec3 D, double U0, double V0, double U1, double V1) {
  const Vec3 e1{B.X - A.X, B.Y - A.Y, B.Z - A.Z}, e2{D.X - A.X, D.Y - A.Y, D.Z - A.Z};
  // Cross product of A-B and A-D: with B along X and D along Y it points to +Z, so the corner
  // order decides which way the face looks. A quad without area keeps a zero normal instead of
  // dividing by zero.
  Vec3 n{e1.Y * e2.Z - e1.Z * e2.Y, e1.Z * e2.X - e1.X * e2.Z, e1.X * e2.Y - e1.Y * e2.X};
  const double len = std::sqrt(n.X * n.X + n.Y * n.Y + n.Z * n.Z);
  if (len > 0) n = {n.X / len, n.Y / len, n.Z / len};
  for (const Vec3& v : {A, B, C, D}) Text += "v " + Num(v.X) + " " + Num(v.Y) + " " + Num(v.Z) + "\n";
  Text += "vt " + Num(U0) + " " + Num(V0) + "\nvt " + Num(U1) + " " + Num(V0) + "\nvt " + Num(U1) +
          " " + Num(V1) + "\nvt " + Num(U0) + " " + Num(V1) + "\n";
  Text += "vn " + Num(n.X) + " " + Num(n.Y) + " " + Num(n.Z) + "\n";
  // OBJ indices start at 1 and run through the whole file, not restarting at a new group, so the
  // counts outlive BeginFrame. The second quad's first corner is 5/5/2.
  const int v = Vertices, t = TexCoords, nn = Normals + 1;
  Text += "f";
  for (int k = 1; k <= 4; ++k)
    Text += " " + std::to_string(v + k) + "/" + std::to_string(t + k) + "/" + std::to_string(nn);
  Text += "\n";
  Vertices += 4;
  TexCoords += 4;
  Normals += 1;
}

// Every face lists its corners counter-clockwise from outside, so the normals point outwards, and
// the side faces start at the bottom edge. All six show the same part of the picture. The ranges
// come here as U pair then V pair, but Quad takes them corner by corner.
void Model::Box(Vec3 c, Vec3 s, double Us, double Ue, double Vs, double Ve) {
  const double x0 = c.X - s.X / 2, x1 = c.X + s.X / 2, y0 = c.Y - s.Y / 2, y1 = c.Y + s.Y / 2;
  const double z0 = c.Z - s.Z / 2, z1 = c.Z + s.Z / 2;
  Quad({x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}, Us, Vs, Ue, Ve);  // top
  Quad({x0, y1, z0}, {x1, y1, z0}, {x1, y0, z0}, {x0, y0, z0}, Us, Vs, Ue, Ve);  // bottom
  Quad({x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}, Us, Vs, Ue, Ve);  // -Y
  Quad({x1, y1, z0}, {x0, y1, z0}, {x0, y1, z1}, {x1, y1, z1}, Us, Vs, Ue, Ve);  // +Y
  Quad({x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1}, Us, Vs, Ue, Ve);  // +X
  Quad({x0, y1, z0}, {x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1}, Us, Vs, Ue, Ve);  // -X
}

void Model::Save(const fs::path& File) const { WriteFile(File, Text); }

// --- Sounds -----------------------------------------------------------------------------------

namespace {
// Negative times count as the start, and fractions of a sample are dropped: 0.5 s is sample 11025.
size_t SampleAt(double Seconds) { return static_cast<size_t>(std::max(0.0, Seconds) * Sound::SampleRate); }
}  // namespace

// Adds to what is already there and lengthens the sound if needed, so tones can overlap. Harmonic
// h has 1/h of the strength: amplitude 0.3 with three harmonics sums waves of 0.3, 0.15 and 0.1.
// The phase starts at zero, so a whole-number frequency over one second ends on a full cycle and
// loops without a jump.
void Sound::Tone(double Start, double Seconds, double Frequency, double Amplitude, int Harmonics) {
  const size_t a = SampleAt(Start), b = SampleAt(Start + Seconds);
  if (Samples.size() < b) Samples.resize(b, 0.0);
  for (size_t i = a; i < b; ++i) {
    const double t = static_cast<double>(i - a) / SampleRate;
    double v = 0;
    for (int h = 1; h <= Harmonics; ++h) v += std::sin(2 * M_PI * Frequency * h * t) / h;
    Samples[i] += Amplitude * v;
  }
}

void Sound::Noise(double Start, double Seconds, double Amplitude, double Smooth, uint32_t Seed) {
  const size_t a = SampleAt(Start), b = SampleAt(Start + Seconds);
  if (Samples.size() < b) Samples.resize(b, 0.0);
  double last = 0;
  for (size_t i = a; i < b; ++i) {
    Seed = Seed * 1664525u + 1013904223u;
    // The upper 24 bits of the seed map to -1 up to just under 1.
    const double white = (Seed >> 8) / 8388608.0 - 1.0;
    last = last * Smooth + white * (1 - Smooth);
    // Smoothing weakens the noise, so it is amplified again: at Smooth 0.9 the divisor is 0.19.
    // The factor 0.9 keeps the divisor above zero even at Smooth 1, where the filter yields
    // silence.
    Samples[i] += Amplitude * last / (1 - Smooth * 0.9);
  }
}

// Call it after the tones and noise it should shape, since it scales existing samples and never
// lengthens the sound. Decay is a time constant running from the start, alongside the attack: with
// 0.05 and 0.4 the gain is about 0.88 at 0.05 s and 0.22 at 0.6 s. Zero switches either part off.
void Sound::Envelope(double Start, double Seconds, double Attack, double Decay) {
  const size_t a = SampleAt(Start), b = std::min(Samples.size(), SampleAt(Start + Seconds));
  for (size_t i = a; i < b; ++i) {
    const double t = static_cast<double>(i - a) / SampleRate;
    double g = Attack > 0 ? std::min(1.0, t / Attack) : 1.0;
    if (Decay > 0) g *= std::exp(-t / Decay);
    Samples[i] *= g;
  }
}

void Sound::Save(const fs::path& File) const {
  std::string data;
  for (double s : Samples) {
    // Overlapping layers may exceed 1, and this clamp keeps them from wrapping round in 16 bits.
    // Full scale is 32000, a little under the format's limit.
    const auto v = static_cast<int16_t>(std::lround(std::clamp(s, -1.0, 1.0) * 32000));
    PutLE(data, static_cast<uint16_t>(v), 2);
  }
  std::string out = "RIFF";
  // The RIFF size leaves out its own first 8 bytes, so the 44-byte header counts as 36.
  PutLE(out, 36 + data.size(), 4);
  out += "WAVEfmt ";
  PutLE(out, 16, 4);
  PutLE(out, 1, 2);  // PCM
  PutLE(out, 1, 2);  // mono
  PutLE(out, SampleRate, 4);
  PutLE(out, SampleRate * 2, 4);
  PutLE(out, 2, 2);
  PutLE(out, 16, 2);
  out += "data";
  PutLE(out, data.size(), 4);
  WriteFile(File, out + data);
}

}  // namespace sample
