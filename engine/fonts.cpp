/*
 * Opens font faces and turns text into measured, rasterised glyphs. A face comes from a file or
 * from fontconfig's match for a family name and is kept in Fonts under a handle. FontSize makes a
 * size's metrics on first request, FontGlyph fills that size's glyph cache, and MeasureText sums
 * the advances found there. All sizes of a font share one FT_Face, so the pixel size must be set
 * again before a glyph is loaded.
 */
#include "engine/fonts.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/exports.h"
#include "engine/files.h"
#include "engine/load_limits.h"

// Sizes is a std::map, so a TFontSize pointer handed out by FontSize stays good when other sizes
// are added.
struct TFont {
  FT_Face Face = nullptr;
  std::map<int32_t, TFontSize> Sizes;
  ~TFont() {
    if (Face != nullptr) FT_Done_Face(Face);
  }
};

THandleTable<TFont> Fonts;

namespace {

constexpr int32_t MaxTextPixels = 256;

// FreeType and fontconfig are set up on the first font and released with the engine (ReleaseFonts),
// so that a later start sets them up again.
FT_Library TheLibrary = nullptr;
bool FontconfigUp = false;

FT_Library Library() {
  if (TheLibrary == nullptr && FT_Init_FreeType(&TheLibrary) != 0) TheLibrary = nullptr;
  return TheLibrary;
}

// Unloading the library releases them too, for a caller that loaded fonts without a start.
struct TFontLibrariesRelease {
  // Defined after Fonts, so it is destroyed first, while the table can still be cleared. After an
  // earlier ReleaseFonts both libraries are already marked as down and are not released twice.
  ~TFontLibrariesRelease() { ReleaseFonts(); }
} FontLibrariesRelease;

uint32_t OpenFont(const std::string& file) {
  if (Library() == nullptr) return 0;
  auto font = std::make_unique<TFont>();
  if (FT_New_Face(Library(), file.c_str(), 0, &font->Face) != 0) {
    // The destructor closes any face that is not null, so a failed open must leave null here.
    font->Face = nullptr;
    return 0;
  }
  // Only outline fonts can be drawn at every size the callers ask for.
  if (!FT_IS_SCALABLE(font->Face)) return 0;
  // FontGlyph passes Unicode code points to FT_Load_Char, which looks them up in the selected
  // charmap.
  FT_Select_Charmap(font->Face, FT_ENCODING_UNICODE);
  return Fonts.Add(std::move(font));
}

}  // namespace

int32_t TextPixels(double scale) {
  // Written as a negation so that NaN gives 0 too.
  if (!(scale > 0.0)) return 0;
  // The scale is capped before rounding so that a huge one cannot overflow. Scale 1.5 gives 24
  // pixels, 0.01 rounds to 0 and is raised to 1, 20 gives 320 and is cut to 256.
  return static_cast<int32_t>(std::clamp(std::lround(TextEmPixels * std::min(scale, 64.0)), 1l,
                                         static_cast<long>(MaxTextPixels)));
}

TFontSize* FontSize(uint32_t font, int32_t pixels) {
  TFont* f = Fonts.Get(font);
  if (f == nullptr || pixels <= 0) return nullptr;
  auto [it, added] = f->Sizes.try_emplace(pixels);
  TFontSize& size = it->second;
  if (added) {
    size.Pixels = pixels;
    FT_Set_Pixel_Sizes(f->Face, 0, pixels);
    const FT_Size_Metrics& m = f->Face->size->metrics;
    // FreeType counts in 64ths of a pixel; adding 63 before the shift rounds up, so 912 (14.25
    // pixels) becomes 15.
    size.Ascender = static_cast<int32_t>((m.ascender + 63) >> 6);
    size.LineHeight = static_cast<int32_t>((m.ascender - m.descender + 63) >> 6);
  }
  return &size;
}

const TGlyph& FontGlyph(uint32_t font, TFontSize& size, char32_t codePoint) {
  // The entry is made before rasterising, so a character that fails to load stays a blank with no
  // advance and is not tried again while it is cached.
  auto [it, added] = size.Glyphs.try_emplace(codePoint);
  TGlyph& glyph = it->second;
  TFont* f = Fonts.Get(font);
  if (!added || f == nullptr) return glyph;
  FT_Set_Pixel_Sizes(f->Face, 0, size.Pixels);
  if (FT_Load_Char(f->Face, codePoint, FT_LOAD_RENDER) != 0) return glyph;
  const FT_GlyphSlot slot = f->Face->glyph;
  const FT_Bitmap& bitmap = slot->bitmap;
  glyph.Advance = static_cast<float>(slot->advance.x) / 64.0f;
  // The advance is already taken, so a glyph in another pixel format still moves the pen, without
  // a picture.
  if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return glyph;
  glyph.Left = slot->bitmap_left;
  glyph.Top = slot->bitmap_top;
  glyph.Width = static_cast<int32_t>(bitmap.width);
  glyph.Height = static_cast<int32_t>(bitmap.rows);
  glyph.Coverage.resize(static_cast<size_t>(glyph.Width) * glyph.Height);
  // Rows in FreeType's buffer lie pitch bytes apart, which may be more than the width; copying row
  // by row drops the padding.
  for (int32_t row = 0; row < glyph.Height; ++row)
    std::copy_n(bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch, glyph.Width,
                glyph.Coverage.begin() + static_cast<ptrdiff_t>(row) * glyph.Width);
  return glyph;
}

// Fractions are summed and rounded once: four advances of 5.25 make 21, where rounding each would
// give 20.
int32_t MeasureText(uint32_t font, TFontSize& size, const std::u32string& text) {
  float width = 0;
  for (char32_t c : text) width += FontGlyph(font, size, c).Advance;
  return static_cast<int32_t>(std::lround(width));
}

std::u32string DecodeUtf8(const char* text) {
  std::u32string out;
  if (text == nullptr) return out;
  const auto* s = reinterpret_cast<const unsigned char*>(text);
  while (*s != 0) {
    const unsigned char b = *s;
    const int length = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    char32_t c = length == 1 ? b : length == 2 ? b & 0x1F : length == 3 ? b & 0x0F : b & 0x07;
    bool valid = length > 0;
    // Each following byte adds six bits: E2 82 AC gives 0x2, 0x82, then 0x20AC. The closing zero
    // fails the test, so a sequence cut short is not read past its end.
    for (int i = 1; valid && i < length; ++i) {
      valid = (s[i] & 0xC0) == 0x80;
      c = (c << 6) | (s[i] & 0x3F);
    }
    if (!valid) {
      out += U'\uFFFD';
      // Only one byte is skipped, so a good character right after a broken lead byte is still
      // decoded.
      ++s;
      continue;
    }
    out += c;
    s += length;
  }
  return out;
}

void ForgetFontAtlases(void (*release)(const std::vector<uint32_t>& pages)) {
  Fonts.ForEach([&](TFont& font) {
    for (auto& [pixels, size] : font.Sizes) {
      release(size.Pages);
      size.Pages.clear();
      // Glyphs hold places in the released pages, so they go too and are rasterised anew; the
      // size's metrics stay.
      size.Glyphs.clear();
      size.PenX = size.PenY = size.RowHeight = 0;
    }
  });
}

void ReleaseFonts() {
  Fonts.Clear();  // every face before the library that made it
  if (TheLibrary != nullptr) {
    FT_Done_FreeType(TheLibrary);
    TheLibrary = nullptr;
  }
  if (FontconfigUp) {
    FcFini();
    FontconfigUp = false;
  }
}

TESSAROTH_EXPORT uint32_t LoadFontFromFile(const char* FileName) {
  const std::optional<TFileKey> file = KeyOfDataFile(FileName);
  if (!file) return 0;
  // Checked before OpenFont, whose 0 is reported as LoadFaultRefused.
  if (Fonts.Full()) return FailLoad(LoadFaultTableFull);
  const uint32_t font = OpenFont(file->Path);
  return font != 0 ? font : FailLoad(LoadFaultRefused);
}

// The family is looked up as a plain value, never parsed as a fontconfig pattern.
TESSAROTH_EXPORT uint32_t CreateFont3D(const char* FamilyName) {
  if (FcInit() != FcTrue) return 0;
  FontconfigUp = true;
  FcPattern* pattern = FcPatternCreate();
  if (FamilyName != nullptr && *FamilyName != '\0')
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(FamilyName));
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  uint32_t font = 0;
  FcChar8* file = nullptr;
  if (match != nullptr && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch)
    font = OpenFont(reinterpret_cast<const char*>(file));
  // The file name belongs to match, which must therefore outlive the OpenFont call.
  if (match != nullptr) FcPatternDestroy(match);
  FcPatternDestroy(pattern);
  return font;
}

TESSAROTH_EXPORT int32_t GetTextWidth(uint32_t Font, const char* Text, double Scale) {
  TFontSize* size = FontSize(Font, TextPixels(Scale));
  return size != nullptr ? MeasureText(Font, *size, DecodeUtf8(Text)) : 0;
}

// The text is ignored: the height is that of one line at this size, or 0 for a bad handle or
// scale.
TESSAROTH_EXPORT int32_t GetTextHeight(uint32_t Font, const char*, double Scale) {
  const TFontSize* size = FontSize(Font, TextPixels(Scale));
  return size != nullptr ? size->LineHeight : 0;
}
