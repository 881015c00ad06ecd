/*
 * Turns the bytes of a picture into RGBA rows, top row first, and can make one colour of it
 * transparent. The leading bytes pick the decoder; data that no signature claims is tried as TGA.
 * The decoders hold the declared size against the pixel limit before the buffer is made, and hand
 * their picture over only when all of it was read, so a caller gets a whole picture or nullopt.
 * The libraries report errors by longjmp, so PNG and JPEG each have an outer function that owns
 * the objects and cleans up, and an inner one that holds the setjmp.
 */
#include "engine/images.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>

#include <jpeglib.h>
#include <jerror.h>
#include <png.h>

namespace {

// --- Shared checks ------------------------------------------------------------------------------

// The pixel buffer for a picture of that size, or false when the size is refused.
bool Allocate(TImage& image, int64_t width, int64_t height) {
  // The product is taken in 64 bits, so sizes from a header cannot overflow it: 4096 x 4096 is
  // 16777216 and passes, 4097 x 4096 is refused. A refusal leaves the image untouched.
  if (width <= 0 || height <= 0 || width * height > MaxImagePixels) return false;
  image.Width = static_cast<int32_t>(width);
  image.Height = static_cast<int32_t>(height);
  image.Rgba.assign(static_cast<size_t>(width * height) * 4, 0);
  return true;
}

// The caller must have checked that at + 1 lies inside b. The casts to uint8_t keep a byte of 0x80
// or more from being sign-extended over the other half; the bytes 34 12 give 0x1234.
uint32_t Le16(std::string_view b, size_t at) {
  return static_cast<uint8_t>(b[at]) | static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8;
}

uint32_t Le32(std::string_view b, size_t at) { return Le16(b, at) | Le16(b, at + 2) << 16; }

uint8_t Byte(std::string_view b, size_t at) { return static_cast<uint8_t>(b[at]); }

// --- PNG (libpng) -------------------------------------------------------------------------------

struct TPngSource {
  std::string_view Bytes;
  size_t Pos = 0;
};

void PngRead(png_structp png, png_bytep out, size_t count) {
  auto* source = static_cast<TPngSource*>(png_get_io_ptr(png));
  // png_error does not return: it ends in PngFail, which jumps back to ReadPng, so the copy below
  // runs only when all of count is there. Pos never passes the size, so the subtraction cannot
  // wrap.
  if (count > source->Bytes.size() - source->Pos) png_error(png, "cut short");
  std::memcpy(out, source->Bytes.data() + source->Pos, count);
  source->Pos += count;
}

void PngFail(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PngWarn(png_structp, png_const_charp) {}

// Only C objects live in this frame: a failure jumps back to its setjmp.
bool ReadPng(png_structp png, png_infop info, TImage& image) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_chunk_malloc_max(png, 4u << 20);  // text and other side chunks
  png_set_chunk_cache_max(png, 1000);
  png_read_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
  if (static_cast<int64_t>(width) * height > MaxImagePixels) return false;
  png_set_expand(png);  // palette, low-bit grey and transparency chunks to 8-bit channels
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  // The row pointers below step by width * 4 bytes, so rows of another length would run into their
  // neighbour or past the buffer.
  if (png_get_rowbytes(png, info) != static_cast<size_t>(width) * 4) return false;
  if (!Allocate(image, width, height)) return false;
  // An interlaced picture goes over all its rows once for each pass, and every pass adds pixels to
  // what the earlier ones left in the same buffer.
  for (int pass = 0; pass < passes; ++pass)
    for (png_uint_32 y = 0; y < height; ++y)
      png_read_row(png, &image.Rgba[static_cast<size_t>(y) * width * 4], nullptr);
  return true;
}

std::optional<TImage> DecodePng(std::string_view bytes) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngFail, PngWarn);
  if (png == nullptr) return std::nullopt;
  png_infop info = png_create_info_struct(png);
  // source and image live in this frame, outside the one the jump leaves, so they are destroyed in
  // the normal way after a failure too.
  TPngSource source{bytes};
  TImage image;
  bool ok = false;
  if (info != nullptr) {
    png_set_read_fn(png, &source, PngRead);
    ok = ReadPng(png, info, image);
  }
  png_destroy_read_struct(&png, &info, nullptr);
  if (!ok) return std::nullopt;
  return image;
}

// --- JPEG (libjpeg-turbo) -----------------------------------------------------------------------

struct TJpegErrors {
  // Must stay the first member: JpegFail casts the library's pointer to it back to the whole
  // record.
  jpeg_error_mgr Base;
  jmp_buf Jump;
};

[[noreturn]] void JpegFail(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<TJpegErrors*>(cinfo->err)->Jump, 1); }

// Warnings are passed over, except a file that ends early: its missing part would be drawn grey.
void JpegMessage(j_common_ptr cinfo, int level) {
  if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) JpegFail(cinfo);
}

// The library calls this as it works, also while jpeg_start_decompress is still taking in the
// scans of a progressive file, so scan 257 ends the decoding there.
void JpegProgress(j_common_ptr cinfo) {
  if (cinfo->is_decompressor &&
      reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > MaxJpegScans)
    JpegFail(cinfo);
}

bool ReadJpeg(jpeg_decompress_struct& cinfo, TJpegErrors& errors, jpeg_progress_mgr& progress,
              std::string_view bytes, TImage& image) {
  // Set before the first library call, because jpeg_create_decompress can itself fail through
  // JpegFail and would otherwise jump to an unset buffer.
  if (setjmp(errors.Jump)) return false;
  jpeg_create_decompress(&cinfo);
  cinfo.progress = &progress;  // after the create, which clears the rest of the record
  cinfo.mem->max_memory_to_use = 256l << 20;  // beyond it the decoder fails instead of growing
  jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
  if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) return false;
  if (static_cast<int64_t>(cinfo.image_width) * cinfo.image_height > MaxImagePixels) return false;
  cinfo.out_color_space = JCS_EXT_RGBA;
  jpeg_start_decompress(&cinfo);
  if (cinfo.output_components != 4 || !Allocate(image, cinfo.output_width, cinfo.output_height)) return false;
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = &image.Rgba[static_cast<size_t>(cinfo.output_scanline) * cinfo.output_width * 4];
    if (jpeg_read_scanlines(&cinfo, &row, 1) != 1) return false;
  }
  return true;
}

std::optional<TImage> DecodeJpeg(std::string_view bytes) {
  // Zeroed so that the destroy below finds no memory manager when the create failed before it made
  // one.
  jpeg_decompress_struct cinfo{};
  TJpegErrors errors{};
  cinfo.err = jpeg_std_error(&errors.Base);
  errors.Base.error_exit = JpegFail;
  errors.Base.emit_message = JpegMessage;
  jpeg_progress_mgr progress{};
  progress.progress_monitor = JpegProgress;
  TImage image;
  const bool ok = ReadJpeg(cinfo, errors, progress, bytes, image);
  jpeg_destroy_decompress(&cinfo);
  if (!ok) return std::nullopt;
  return image;
}

// --- BMP ----------------------------------------------------------------------------------------

// A channel of a bit-field pixel, scaled to 0..255; a missing mask gives 0.
uint8_t MaskedChannel(uint32_t pixel, uint32_t mask) {
  // Without this the loop below would find no set bit to stop at.
  if (mask == 0) return 0;
  int shift = 0;
  while (((mask >> shift) & 1u) == 0) ++shift;
  // The greatest value the channel can hold. For mask 0x7C00 the shift is 10 and top is 31, so
  // pixel 0x4000 gives 16 * 255 / 31 = 131 and a full field gives 255. The product is 64-bit
  // because a mask may be up to 32 bits wide.
  const uint32_t top = mask >> shift;
  return static_cast<uint8_t>(static_cast<uint64_t>((pixel & mask) >> shift) * 255u / top);
}

std::optional<TImage> DecodeBmp(std::string_view b) {
  constexpr size_t FileHeader = 14;
  if (b.size() < FileHeader + 12) return std::nullopt;
  const uint32_t dataOffset = Le32(b, 10), infoSize = Le32(b, 14);
  int64_t width = 0, height = 0;
  uint32_t bits = 0, compression = 0, paletteCount = 0;
  size_t paletteEntry = 4;
  if (infoSize == 12) {  // the old OS/2 header
    width = Le16(b, 18);
    height = static_cast<int16_t>(Le16(b, 20));
    bits = Le16(b, 24);
    paletteEntry = 3;
  } else if (infoSize >= 40 && infoSize <= 124 && b.size() >= FileHeader + infoSize) {
    width = static_cast<int32_t>(Le32(b, 18));
    height = static_cast<int32_t>(Le32(b, 22));
    bits = Le16(b, 28);
    compression = Le32(b, 30);
    paletteCount = Le32(b, 46);
  } else {
    return std::nullopt;
  }
  const bool topDown = height < 0;
  height = std::abs(height);
  if (width <= 0 || height <= 0 || width * height > MaxImagePixels) return std::nullopt;

  // Masks follow the 40-byte header for bit fields, or are part of a longer header.
  uint32_t masks[4] = {0, 0, 0, 0};  // red, green, blue, alpha
  bool hasAlpha = false;
  if (compression == 3 && (bits == 16 || bits == 32)) {
    // The masks start at byte 54 in both cases: just after a 40-byte header, or as fields inside a
    // longer one.
    const size_t at = FileHeader + 40;
    if (b.size() < at + 12) return std::nullopt;
    for (int i = 0; i < 3; ++i) masks[i] = Le32(b, at + 4 * i);
    // The alpha mask ends at byte 70, which is where a 56-byte header ends, so the size test on
    // the header already covers this read.
    if (infoSize >= 56) {
      masks[3] = Le32(b, at + 12);
      hasAlpha = masks[3] != 0;
    }
  } else if (compression == 0 && bits == 16) {
    masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
  } else if (compression == 0 && bits == 32) {
    masks[0] = 0x00FF0000, masks[1] = 0x0000FF00, masks[2] = 0x000000FF, masks[3] = 0xFF000000;
    hasAlpha = true;
  } else if (compression != 0 || (bits != 1 && bits != 4 && bits != 8 && bits != 24)) {
    return std::nullopt;  // run-length and embedded formats are not read
  }

  // The palette of a picture of 8 bits or fewer.
  const size_t paletteAt = FileHeader + infoSize + (compression == 3 && infoSize == 40 ? 12 : 0);
  uint32_t colours = 0;
  if (bits <= 8) {
    // A count of 0 stands for the full palette and one too large is cut to it: at 4 bits both give
    // 16. A smaller count is kept, and the pixel loop refuses an index beyond it.
    colours = paletteCount == 0 || paletteCount > (1u << bits) ? 1u << bits : paletteCount;
    if (paletteAt + static_cast<size_t>(colours) * paletteEntry > b.size()) return std::nullopt;
  }

  // The declared pixels must be in the file before anything is allocated.
  const uint64_t stride = (static_cast<uint64_t>(width) * bits + 31) / 32 * 4;
  if (dataOffset > b.size() || stride * static_cast<uint64_t>(height) > b.size() - dataOffset) return std::nullopt;

  TImage image;
  if (!Allocate(image, width, height)) return std::nullopt;
  bool anyAlpha = false;
  for (int64_t row = 0; row < height; ++row) {
    const size_t src = dataOffset + static_cast<size_t>(row * stride);
    const int64_t y = topDown ? row : height - 1 - row;
    uint8_t* out = &image.Rgba[static_cast<size_t>(y * width) * 4];
    for (int64_t x = 0; x < width; ++x, out += 4) {
      if (bits <= 8) {
        const size_t bitPos = static_cast<size_t>(x) * bits;
        // The leftmost pixel sits in the highest bits. At 4 bits, x = 0 shifts by 4 and takes the
        // upper half of the byte, x = 1 shifts by 0 and takes the lower half.
        const uint32_t index = (Byte(b, src + bitPos / 8) >> (8 - bits - bitPos % 8)) & ((1u << bits) - 1);
        if (index >= colours) return std::nullopt;
        const size_t entry = paletteAt + index * paletteEntry;
        out[0] = Byte(b, entry + 2), out[1] = Byte(b, entry + 1), out[2] = Byte(b, entry), out[3] = 255;
      } else if (bits == 24) {
        const size_t p = src + static_cast<size_t>(x) * 3;
        out[0] = Byte(b, p + 2), out[1] = Byte(b, p + 1), out[2] = Byte(b, p), out[3] = 255;
      } else {
        const size_t p = src + static_cast<size_t>(x) * (bits / 8);
        const uint32_t pixel = bits == 16 ? Le16(b, p) : Le32(b, p);
        for (int c = 0; c < 3; ++c) out[c] = MaskedChannel(pixel, masks[c]);
        out[3] = hasAlpha ? MaskedChannel(pixel, masks[3]) : 255;
        anyAlpha = anyAlpha || out[3] != 0;
      }
    }
  }
  // Many writers leave the fourth byte 0: a picture that is transparent throughout is opaque.
  if (hasAlpha && !anyAlpha)
    for (size_t i = 3; i < image.Rgba.size(); i += 4) image.Rgba[i] = 255;
  return image;
}

// --- TGA ----------------------------------------------------------------------------------------

// One pixel of TGA data (or a colour-map entry) of `bits` bits as RGBA.
void TgaColour(std::string_view b, size_t at, uint32_t bits, uint8_t* out) {
  if (bits == 8) {
    out[0] = out[1] = out[2] = Byte(b, at), out[3] = 255;
  } else if (bits == 15 || bits == 16) {
    // Five bits a channel with red highest: 0x7C00 gives red 31 * 255 / 31 = 255 and no green or
    // blue. The top bit is not read, even at 16 bits.
    const uint32_t p = Le16(b, at);
    out[0] = static_cast<uint8_t>(((p >> 10) & 31) * 255 / 31);
    out[1] = static_cast<uint8_t>(((p >> 5) & 31) * 255 / 31);
    out[2] = static_cast<uint8_t>((p & 31) * 255 / 31);
    out[3] = 255;
  } else {
    out[0] = Byte(b, at + 2), out[1] = Byte(b, at + 1), out[2] = Byte(b, at);
    out[3] = bits == 32 ? Byte(b, at + 3) : 255;
  }
}

// TGA has no signature at its start, so the header is accepted only when its fields agree with one
// another. Types 1, 2 and 3 are mapped, true-colour and grey, and 8 more marks run-length data:
// type 10 at 24 bits passes, type 1 without a colour map does not.
bool LooksLikeTga(std::string_view b) {
  if (b.size() < 18) return false;
  const uint8_t mapType = Byte(b, 1), type = Byte(b, 2), bits = Byte(b, 16);
  if (mapType > 1) return false;
  const uint8_t base = type & ~8u;
  if (type != base && type != (base | 8u)) return false;
  if (base == 1) return mapType == 1 && bits == 8;
  if (base == 2) return bits == 15 || bits == 16 || bits == 24 || bits == 32;
  if (base == 3) return bits == 8;
  return false;
}

std::optional<TImage> DecodeTga(std::string_view b) {
  if (!LooksLikeTga(b)) return std::nullopt;
  const uint32_t idLength = Byte(b, 0), mapType = Byte(b, 1), type = Byte(b, 2);
  const uint32_t mapFirst = Le16(b, 3), mapLength = Le16(b, 5), mapBits = Byte(b, 7);
  const int64_t width = Le16(b, 12), height = Le16(b, 14);
  const uint32_t bits = Byte(b, 16), descriptor = Byte(b, 17);
  const bool rle = (type & 8u) != 0, mapped = (type & 7u) == 1;
  if (width <= 0 || height <= 0 || width * height > MaxImagePixels) return std::nullopt;
  if (mapped && mapBits != 15 && mapBits != 16 && mapBits != 24 && mapBits != 32) return std::nullopt;

  const size_t mapAt = 18 + idLength;
  // Counted even when the pixels do not use the map, since they are stored after it. A 15-bit
  // entry takes (15 + 7) / 8 = 2 bytes.
  const size_t mapBytes = mapType == 1 ? static_cast<size_t>(mapLength) * ((mapBits + 7) / 8) : 0;
  const size_t dataAt = mapAt + mapBytes;
  const size_t pixelBytes = (bits + 7) / 8;
  const auto pixels = static_cast<uint64_t>(width * height);
  // The least data that can hold the declared pixels: all of them unpacked, or for run-length
  // data one packet (a count byte and one pixel) per 128 pixels.
  const uint64_t least = rle ? (pixels + 127) / 128 * (1 + pixelBytes) : pixels * pixelBytes;
  if (dataAt > b.size() || least > b.size() - dataAt) return std::nullopt;

  TImage image;
  if (!Allocate(image, width, height)) return std::nullopt;
  auto colourAt = [&](size_t at, uint8_t* out) {
    if (!mapped) {
      TgaColour(b, at, bits, out);
      return true;
    }
    const uint32_t index = Byte(b, at);
    // Indexes count from mapFirst. The lower bound is tested first so that the subtraction cannot
    // wrap.
    if (index < mapFirst || index - mapFirst >= mapLength) return false;
    TgaColour(b, mapAt + (index - mapFirst) * ((mapBits + 7) / 8), mapBits, out);
    return true;
  };
  // Pixels in file order; rows are turned over below unless the picture starts at the top.
  size_t at = dataAt;
  uint64_t done = 0;
  while (done < pixels) {
    uint64_t count = 1;
    bool repeat = false;
    if (rle) {
      if (at >= b.size()) return std::nullopt;
      const uint8_t head = Byte(b, at++);
      // The low seven bits hold the count less one: 0x83 is one pixel repeated 4 times, 0x03 is 4
      // pixels stored one after another.
      count = (head & 0x7Fu) + 1u;
      repeat = (head & 0x80u) != 0;
      // A last packet may claim more pixels than the picture has left; uncut, its writes would run
      // past the buffer.
      count = std::min(count, pixels - done);
    }
    for (uint64_t k = 0; k < count; ++k) {
      if (at + pixelBytes > b.size()) return std::nullopt;
      uint8_t* out = &image.Rgba[static_cast<size_t>(done++) * 4];
      if (!colourAt(at, out)) return std::nullopt;
      // A repeated pixel is read again for each copy and stepped over only after the last.
      if (!repeat || k + 1 == count) at += pixelBytes;
    }
  }
  // With this bit clear the file starts at the bottom row. Swapping row pairs from the outside in
  // leaves the middle row of an odd height where it is.
  if ((descriptor & 0x20u) == 0) {
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    for (int64_t y = 0; y < height / 2; ++y)
      std::swap_ranges(image.Rgba.begin() + y * rowBytes, image.Rgba.begin() + (y + 1) * rowBytes,
                       image.Rgba.begin() + (height - 1 - y) * rowBytes);
  }
  return image;
}

}  // namespace

std::optional<TImage> DecodeImage(std::string_view Bytes) {
  if (Bytes.size() >= 8 && std::memcmp(Bytes.data(), "\x89PNG\r\n\x1a\n", 8) == 0) return DecodePng(Bytes);
  if (Bytes.size() >= 3 && std::memcmp(Bytes.data(), "\xFF\xD8\xFF", 3) == 0) return DecodeJpeg(Bytes);
  if (Bytes.size() >= 2 && Bytes[0] == 'B' && Bytes[1] == 'M') return DecodeBmp(Bytes);
  return DecodeTga(Bytes);
}

std::optional<TImage> DecodeImageFile(const std::filesystem::path& file) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  if (ec || size == 0 || size > MaxImageFileBytes) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  std::string bytes(size, '\0');
  // A read that comes up short fails, so a file that shrank since its size was taken is refused
  // instead of being decoded with zeros at its end.
  if (!in.read(bytes.data(), static_cast<std::streamsize>(size))) return std::nullopt;
  return DecodeImage(bytes);
}

void ApplyColourKey(TImage& image, int32_t colourKey) {
  if (colourKey == -1) return;
  const auto key = static_cast<uint32_t>(colourKey);
  // 0x00102030 gives r = 0x30, g = 0x20 and b = 0x10; the top byte is ignored.
  const uint8_t r = key & 0xFF, g = (key >> 8) & 0xFF, b = (key >> 16) & 0xFF;
  const size_t count = static_cast<size_t>(image.Width) * image.Height;
  if (image.Rgba.size() < count * 4) return;
  // The second pass cannot go by alpha 0, which a kept pixel may have had from the file, nor by
  // colour, which that pass changes as it goes.
  std::vector<bool> keyed(count);
  for (size_t i = 0; i < count; ++i) {
    uint8_t* p = &image.Rgba[i * 4];
    keyed[i] = p[0] == r && p[1] == g && p[2] == b;
    if (keyed[i]) p[3] = 0;
  }
  // A keyed pixel takes the colour of a kept neighbour, so filtering at the picture's edges blends
  // towards the picture instead of towards the key colour.
  for (int32_t y = 0; y < image.Height; ++y)
    for (int32_t x = 0; x < image.Width; ++x) {
      const size_t i = static_cast<size_t>(y) * image.Width + x;
      if (!keyed[i]) continue;
      const int32_t nx[4] = {x - 1, x + 1, x, x}, ny[4] = {y, y, y - 1, y + 1};
      for (int k = 0; k < 4; ++k) {
        if (nx[k] < 0 || ny[k] < 0 || nx[k] >= image.Width || ny[k] >= image.Height) continue;
        const size_t j = static_cast<size_t>(ny[k]) * image.Width + nx[k];
        // Only pixels kept by the first pass give their colour, so the fill reaches one pixel out
        // from the picture and does not spread. Left is tried first, then right, above and below;
        // a keyed pixel with no kept neighbour stays in the key colour.
        if (keyed[j]) continue;
        // Three bytes only, so the alpha stays 0.
        std::copy_n(&image.Rgba[j * 4], 3, &image.Rgba[i * 4]);
        break;
      }
    }
}
