// Fonts through FreeType: a font file of any format FreeType reads, or a family name resolved by
// fontconfig. Text is laid out at whole pixel sizes: scale 1.0 is a 16-pixel em; each size keeps
// its glyphs, rasterised the first time they are met, for the drawing layer to pack into atlases.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/handles.h"

struct TGlyph {
  int32_t Left = 0, Top = 0;  // bitmap corner from the pen on the baseline (Top upwards)
  int32_t Width = 0, Height = 0;
  float Advance = 0;
  std::vector<uint8_t> Coverage;  // Width x Height, kept until the drawing layer packs it
  // Set by the drawing layer: where the glyph sits in its atlas.
  int32_t Page = -1;
  float U0 = 0, V0 = 0, U1 = 0, V1 = 0;
};

struct TFontSize {
  int32_t Pixels = 0;
  int32_t Ascender = 0, LineHeight = 0;
  std::unordered_map<char32_t, TGlyph> Glyphs;
  // The drawing layer's atlas pages and its packing position in the last one.
  std::vector<uint32_t> Pages;
  int32_t PenX = 0, PenY = 0, RowHeight = 0;
};

struct TFont;
extern THandleTable<TFont> Fonts;

inline constexpr double TextEmPixels = 16.0;
// The top of a line of 2D text lies this many pixels below the y it is drawn at, at every scale:
// the engine's text cell starts with a margin, which the callers' label boxes allow for (a label's
// box starts 7 pixels below its text's y and is as high as the text).
inline constexpr double TextTopMargin = 7.0;

// Pixel size of the em for a 2D scale; 0 for a scale that draws nothing.
int32_t TextPixels(double scale);

TFontSize* FontSize(uint32_t font, int32_t pixels);
const TGlyph& FontGlyph(uint32_t font, TFontSize& size, char32_t codePoint);
// Whole pixels from the first pen position to the last advance.
int32_t MeasureText(uint32_t font, TFontSize& size, const std::u32string& text);

std::u32string DecodeUtf8(const char* text);

// The drawing layer's atlases are gone with its context: every size starts afresh, handing its
// pages to Release first.
void ForgetFontAtlases(void (*release)(const std::vector<uint32_t>& pages));

// Closes every font and releases FreeType and fontconfig; the engine calls it when it shuts down.
// Font handles are void afterwards; the next font loaded sets the libraries up again.
void ReleaseFonts();
