#pragma once
// Picture files whose headers claim more than they hold, made for the tests of the bounds and as
// regression seeds: a GIF of a large screen or of many frames, and a PNG, BMP, TIFF, WebP, JPEG,
// X pixmap and enhanced metafile of any size they claim, each holding a pixel or a few.
#include <zlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/picture/Picture.h"
#include "tests/platform/Picture_Write.h"
#include "tests/platform/Picture_Write_Pack.h"

namespace picture_write {

// frames frames of one pixel each on a w x h screen: each decodes to the whole screen.
inline Bytes GifScreens(int w, int h, int frames) {
  Bytes out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, Gif_Out, &error);
  GifColorType colours[2] = {{0, 0, 0}, {255, 0, 0}};
  ColorMapObject* map = GifMakeMapObject(2, colours);
  EGifPutScreenDesc(gif, w, h, 1, 0, map);
  GifPixelType pixel = 1;
  for (int i = 0; i < frames; i++) {
    EGifPutImageDesc(gif, i % std::min(w, 256), 0, 1, 1, false, nullptr);
    EGifPutLine(gif, &pixel, 1);
  }
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
  return out;
}

inline void Put32(Bytes& f, size_t at, uint32_t v, bool big) {
  for (int i = 0; i < 4; i++) f[at + i] = static_cast<uint8_t>(v >> (big ? 24 - 8 * i : 8 * i));
}

// A one-pixel PNG whose header claims w x h (its check sum made anew).
inline Bytes PngClaiming(uint32_t w, uint32_t h) {
  RPng d;
  d.width = d.height = 1;
  d.samples = {255, 0, 0, 255};
  Bytes f = Png(d);
  Put32(f, 16, w, true);
  Put32(f, 20, h, true);
  Put32(f, 29, static_cast<uint32_t>(crc32(0, f.data() + 12, 17)), true);
  return f;
}

// A BMP claiming w x h: plain (its rows missing), or run-length data of one run.
inline Bytes BmpClaiming(int32_t w, int32_t h, bool runs) {
  if (runs) return BmpRunLength(w, h, 8, {0xFF0000}, {2, 0, 0, 1});
  Bytes f = Picture_EncodeBMP(TPicture{1, 1, {0xFFFF0000u}});
  Put32(f, 18, static_cast<uint32_t>(w), false);
  Put32(f, 22, static_cast<uint32_t>(h), false);
  return f;
}

// A one-pixel TIFF whose directory claims w x h in one strip.
inline Bytes TiffClaiming(uint32_t w, uint32_t h) {
  Bytes f = Tiff(1, 1, {0xFFFF0000u}, false);
  const size_t dir = f[4] | f[5] << 8;
  Put32(f, dir + 2 + 8, w, false);       // width
  Put32(f, dir + 2 + 12 + 8, h, false);  // length
  return f;
}

// An extended WebP header claiming w x h, with a small lossless image.
inline Bytes WebpClaiming(uint32_t w, uint32_t h) {
  Bytes f;
  Add(f, "RIFF");
  Le(f, 4 + 18 + 13, 4);
  Add(f, "WEBPVP8X");
  Le(f, 10, 4);
  Le(f, 0, 4);
  Le(f, w - 1, 3);
  Le(f, h - 1, 3);
  Add(f, "VP8L");
  Le(f, 5, 4);
  f.push_back(0x2F);
  Le(f, 0, 4);
  f.push_back(0);
  return f;
}

// An 8 x 8 JPEG whose frame header claims w x h.
inline Bytes JpegClaiming(uint16_t w, uint16_t h) {
  Bytes f = Jpeg(TPicture{8, 8, std::vector<uint32_t>(64, 0xFF808080u)});
  for (size_t i = 2; i + 9 < f.size(); i++)
    if (f[i] == 0xFF && f[i + 1] == 0xC0) {
      const uint8_t sizes[] = {uint8_t(h >> 8), uint8_t(h), uint8_t(w >> 8), uint8_t(w)};
      std::copy(sizes, sizes + 4, f.begin() + long(i) + 5);
      break;
    }
  return f;
}

inline Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// An X pixmap claiming w x h.
inline Bytes XpmClaiming(int64_t w, int64_t h) {
  return Text("/* XPM */\nstatic char *x[] = {\n\"" + std::to_string(w) + " " + std::to_string(h) +
              " 1 1\",\n\"a c #FF0000\",\n\"a\"};\n");
}

// An enhanced metafile whose frame is w x h pixels.
inline Bytes EmfClaiming(int64_t w, int64_t h) {
  return EnhancedMetafile().Brush(0xFF0000).Rectangle(0, 0, 4, 4).File(w, h);
}

// A placeable metafile of 64 x 64 pixels that draws a bitmap of run-length data claiming w x h.
inline Bytes WmfBitmapClaiming(int32_t w, int32_t h) {
  Bytes dib = BmpClaiming(w, h, true);
  dib.erase(dib.begin(), dib.begin() + 14);  // the file's header
  if (dib.size() % 2) dib.push_back(0);
  // Copied as it is, from its whole to the whole page.
  std::vector<int> params = {0x0020, 0x00CC, 0, std::min(h, 32767), std::min(w, 32767), 0, 0, 64,
                             64,     0,      0};
  for (size_t i = 0; i < dib.size(); i += 2) params.push_back(dib[i] | dib[i + 1] << 8);
  return Metafile().Window(0, 0, 64, 64).Record(0x0F43, params).Placeable(0, 0, 64, 64, 96);
}

// A placeable metafile of 64 x 64 pixels that outlines a square with a pen of the width in
// pixels.
inline Bytes WmfPenClaiming(int width) {
  Metafile m;
  m.Window(0, 0, 64, 64).Pen(0x00FF00, width).Rectangle(8, 8, 24, 24);
  return m.Placeable(0, 0, 64, 64, 96);
}

}  // namespace picture_write
