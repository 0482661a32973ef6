#pragma once
// Picture files made for tests and fuzzing seeds: run-length BMPs, PNGs of any colour type, depth
// and interlacing (written by libpng), JPEGs (by libjpeg), icons with any directory lengths, and
// one-frame GIFs.
#include <gif_lib.h>
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>
// libjpeg's header needs FILE and size_t declared first.
#include <jpeglib.h>

#include "platform/picture/Picture.h"

namespace picture_write {

using Bytes = std::vector<uint8_t>;

inline void Le(Bytes& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; i++) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// A bottom-up BMP of 8 (RLE8) or 4 (RLE4) bits per pixel holding the given run-length data;
// palette entries 0x00RRGGBB.
inline Bytes BmpRunLength(int32_t width, int32_t height, uint32_t bpp,
                          const std::vector<uint32_t>& palette, const Bytes& runs) {
  const uint32_t offbits = 14 + 40 + static_cast<uint32_t>(palette.size()) * 4;
  Bytes f = {'B', 'M'};
  Le(f, offbits + static_cast<uint32_t>(runs.size()), 4);
  Le(f, 0, 4);
  Le(f, offbits, 4);
  Le(f, 40, 4);
  Le(f, static_cast<uint32_t>(width), 4);
  Le(f, static_cast<uint32_t>(height), 4);
  Le(f, 1, 2);
  Le(f, bpp, 2);
  Le(f, bpp == 8 ? 1 : 2, 4);
  Le(f, static_cast<uint32_t>(runs.size()), 4);
  Le(f, 2835, 4);
  Le(f, 2835, 4);
  Le(f, static_cast<uint32_t>(palette.size()), 4);
  Le(f, 0, 4);
  for (uint32_t c : palette) Le(f, c, 4);
  f.insert(f.end(), runs.begin(), runs.end());
  return f;
}

// A PNG described sample by sample at its own depth: per pixel, its channels in file order (one
// palette index for PNG_COLOR_TYPE_PALETTE).
struct RPng {
  int width = 0, height = 0;
  int colour = PNG_COLOR_TYPE_RGB_ALPHA;
  int depth = 8;
  bool interlace = false;
  std::vector<uint16_t> samples;
  std::vector<png_color> palette;       // PNG_COLOR_TYPE_PALETTE
  std::vector<png_byte> palette_alpha;  // its transparency chunk, when not empty
  bool key = false;                     // grey or RGB: a transparency chunk with this colour
  png_color_16 key_colour{};
};

inline int Png_Channels(int colour) {
  switch (colour) {
    case PNG_COLOR_TYPE_GRAY:
    case PNG_COLOR_TYPE_PALETTE: return 1;
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    case PNG_COLOR_TYPE_RGB: return 3;
    default: return 4;
  }
}

inline void Png_Out(png_structp png, png_bytep data, size_t length) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}
inline void Png_Flush(png_structp) {}

inline Bytes Png(const RPng& d) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &out, Png_Out, Png_Flush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(d.width), static_cast<png_uint_32>(d.height),
               d.depth, d.colour, d.interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!d.palette.empty())
    png_set_PLTE(png, info, d.palette.data(), static_cast<int>(d.palette.size()));
  if (!d.palette_alpha.empty())
    png_set_tRNS(png, info, d.palette_alpha.data(), static_cast<int>(d.palette_alpha.size()),
                 nullptr);
  if (d.key) png_set_tRNS(png, info, nullptr, 0, &d.key_colour);
  png_write_info(png, info);
  // Rows packed at the file's depth: several samples per byte from the high bits, or two bytes
  // per sample with the high byte first.
  const int channels = Png_Channels(d.colour);
  const size_t per_row = static_cast<size_t>(d.width) * channels;
  std::vector<Bytes> rows(static_cast<size_t>(d.height));
  std::vector<png_bytep> pointers;
  for (int y = 0; y < d.height; y++) {
    Bytes& row = rows[static_cast<size_t>(y)];
    row.assign((per_row * d.depth + 7) / 8, 0);
    for (size_t i = 0; i < per_row; i++) {
      const uint16_t v = d.samples[static_cast<size_t>(y) * per_row + i];
      if (d.depth == 16) {
        row[2 * i] = static_cast<png_byte>(v >> 8);
        row[2 * i + 1] = static_cast<png_byte>(v);
      } else {
        const size_t bit = i * d.depth;
        row[bit / 8] |= static_cast<png_byte>(v << (8 - d.depth - bit % 8));
      }
    }
    pointers.push_back(row.data());
  }
  png_write_image(png, pointers.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// A JPEG of the picture's colours (its alpha left out) at the quality, grey or progressive when
// asked.
inline Bytes Jpeg(const TPicture& p, int quality = 75, bool gray = false,
                  bool progressive = false) {
  jpeg_compress_struct info{};
  jpeg_error_mgr err{};
  info.err = jpeg_std_error(&err);
  jpeg_create_compress(&info);
  unsigned char* mem = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &mem, &size);
  info.image_width = static_cast<JDIMENSION>(p.width);
  info.image_height = static_cast<JDIMENSION>(p.height);
  info.input_components = 4;
  info.in_color_space = JCS_EXT_BGRA;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  if (gray) jpeg_set_colorspace(&info, JCS_GRAYSCALE);
  if (progressive) jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    auto* row = reinterpret_cast<JSAMPROW>(
        const_cast<uint32_t*>(p.pixels.data() + size_t(info.next_scanline) * size_t(p.width)));
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  Bytes out(mem, mem + size);
  jpeg_destroy_compress(&info);
  std::free(mem);
  return out;
}

// An icon file: each image with its directory entry; the length the entry gives is the image's
// own unless stated.
struct RIconImage {
  int width = 0, height = 0, bpp = 32;
  Bytes data;  // a PNG, or a device-independent bitmap of twice the height with its mask
  int64_t stated = -1;
};

inline Bytes Icon(const std::vector<RIconImage>& images) {
  Bytes out;
  Le(out, 0, 2);
  Le(out, 1, 2);
  Le(out, static_cast<uint32_t>(images.size()), 2);
  uint32_t offset = 6 + 16 * static_cast<uint32_t>(images.size());
  for (const RIconImage& image : images) {
    out.push_back(static_cast<uint8_t>(image.width));
    out.push_back(static_cast<uint8_t>(image.height));
    Le(out, 0, 2);
    Le(out, 1, 2);
    Le(out, static_cast<uint32_t>(image.bpp), 2);
    Le(out,
       static_cast<uint32_t>(image.stated >= 0 ? image.stated
                                               : static_cast<int64_t>(image.data.size())),
       4);
    Le(out, offset, 4);
    offset += static_cast<uint32_t>(image.data.size());
  }
  for (const RIconImage& image : images)
    out.insert(out.end(), image.data.begin(), image.data.end());
  return out;
}

// The device-independent bitmap of an icon: colour bits of bpp (1, 4, 8 with a palette of
// 0x00RRGGBB entries, or 32 with pixels 0xAARRGGBB), then the mask; rows given top row first,
// each as its colour bytes and its mask bytes (a set bit is transparent).
inline Bytes IconBitmap(int width, int height, int bpp, const std::vector<uint32_t>& palette,
                        const std::vector<Bytes>& colour_rows,
                        const std::vector<Bytes>& mask_rows) {
  Bytes dib;
  Le(dib, 40, 4);
  Le(dib, static_cast<uint32_t>(width), 4);
  Le(dib, static_cast<uint32_t>(height * 2), 4);
  Le(dib, 1, 2);
  Le(dib, static_cast<uint32_t>(bpp), 2);
  for (int i = 0; i < 4; i++) Le(dib, 0, 4);
  Le(dib, static_cast<uint32_t>(palette.size()), 4);
  Le(dib, 0, 4);
  for (uint32_t c : palette) Le(dib, c, 4);
  const size_t stride = ((static_cast<size_t>(width) * bpp + 31) / 32) * 4;
  const size_t mask_stride = ((static_cast<size_t>(width) + 31) / 32) * 4;
  for (int y = height - 1; y >= 0; y--) {
    Bytes row = colour_rows[static_cast<size_t>(y)];
    row.resize(stride, 0);
    dib.insert(dib.end(), row.begin(), row.end());
  }
  for (int y = height - 1; y >= 0; y--) {
    Bytes row = mask_rows[static_cast<size_t>(y)];
    row.resize(mask_stride, 0);
    dib.insert(dib.end(), row.begin(), row.end());
  }
  return dib;
}

inline int Gif_Out(GifFileType* gif, const GifByteType* data, int length) {
  auto* out = static_cast<Bytes*>(gif->UserData);
  out->insert(out->end(), data, data + length);
  return length;
}

// A GIF of one frame covering the screen, indices per pixel row by row from the top, with an
// optional transparent index (-1 none).
inline Bytes Gif(int width, int height, const std::vector<GifColorType>& colours,
                 const std::vector<GifPixelType>& indices, int transparent) {
  Bytes out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, Gif_Out, &error);
  ColorMapObject* map = GifMakeMapObject(static_cast<int>(colours.size()), colours.data());
  EGifSetGifVersion(gif, true);
  EGifPutScreenDesc(gif, width, height, 8, 0, map);
  GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 0, transparent};
  GifByteType extension[4];
  EGifGCBToExtension(&control, extension);
  EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension);
  EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr);
  std::vector<GifPixelType> row;
  for (int y = 0; y < height; y++) {
    row.assign(indices.begin() + y * width, indices.begin() + (y + 1) * width);
    EGifPutLine(gif, row.data(), width);
  }
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
  return out;
}

}  // namespace picture_write
