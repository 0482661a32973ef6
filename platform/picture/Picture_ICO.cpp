// Icon and cursor files: the largest image of the directory, stored as PNG or as a device-
// independent bitmap of twice the height followed by a 1-bit transparency mask.
#include "platform/picture/Picture_Internal.h"

#include <cstring>

namespace {

uint32_t Le16(const uint8_t* p) { return p[0] | (p[1] << 8); }
uint32_t Le32(const uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

bool DecodeDib(const uint8_t* dib, size_t size, TPicture& picture, RPictureBudget& budget) {
  if (size < 40) return false;
  const uint32_t hsize = Le32(dib);
  if (hsize < 40 || hsize > size) return false;
  const int32_t width = static_cast<int32_t>(Le32(dib + 4));
  const int32_t height2 = static_cast<int32_t>(Le32(dib + 8));
  const uint32_t bpp = Le16(dib + 14);
  if (width <= 0 || height2 <= 0 || height2 % 2 != 0 || bpp > 32) return false;
  const int32_t height = height2 / 2;
  uint64_t colours = Le32(dib + 32);
  if (colours == 0 && bpp <= 8) colours = uint64_t{1} << bpp;
  if (bpp > 8) colours = 0;
  if (colours > 256) return false;
  const uint64_t offbits = 14 + static_cast<uint64_t>(hsize) + colours * 4;

  // Rebuild a BMP file of the upper half and let the BMP decoder read the colour bits.
  std::vector<uint8_t> file(14);
  file[0] = 'B';
  file[1] = 'M';
  for (int i = 0; i < 4; ++i) file[10 + i] = static_cast<uint8_t>(offbits >> (8 * i));
  file.insert(file.end(), dib, dib + size);
  for (int i = 0; i < 4; ++i)
    file[14 + 8 + i] = static_cast<uint8_t>(static_cast<uint32_t>(height) >> (8 * i));
  TPicture pic;
  bool bitfield;  // an icon's own alpha is in its pixels, or else in its mask
  if (!Picture_DecodeBMPFile(file.data(), file.size(), pic, bitfield, budget)) return false;

  // The mask after the colour bits: a set bit is transparent.
  const uint64_t colourstride = ((static_cast<uint64_t>(width) * bpp + 31) / 32) * 4;
  const uint64_t maskstart = offbits - 14 + colourstride * height;
  const uint64_t maskstride = ((static_cast<uint64_t>(width) + 31) / 32) * 4;
  bool alpha = false;
  if (bpp == 32)
    for (uint32_t v : pic.pixels) alpha = alpha || (v >> 24) != 0;
  if (!alpha) {
    const bool hasmask = maskstart + maskstride * height <= size;
    for (int y = 0; y < height; ++y) {
      const uint8_t* row = dib + maskstart + maskstride * (height - 1 - y);
      uint32_t* dst = pic.pixels.data() + static_cast<size_t>(y) * width;
      for (int x = 0; x < width; ++x) {
        const bool clear = hasmask && ((row[x >> 3] >> (7 - (x & 7))) & 1);
        dst[x] = clear ? (dst[x] & 0x00FFFFFFu) : (dst[x] | 0xFF000000u);
      }
    }
  }
  picture = std::move(pic);
  return true;
}

}  // namespace

bool Picture_DecodeICO(const uint8_t* data, size_t size, TPicture& picture,
                       RPictureBudget& budget) {
  if (size < 6 || Le16(data) != 0 || (Le16(data + 2) != 1 && Le16(data + 2) != 2)) return false;
  const uint32_t count = Le16(data + 4);
  if (count == 0 || 6 + static_cast<uint64_t>(count) * 16 > size) return false;
  // The largest image, then the deepest.
  int best = -1;
  uint64_t bestkey = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* e = data + 6 + i * 16;
    const uint64_t w = e[0] ? e[0] : 256, h = e[1] ? e[1] : 256;
    const uint64_t key = (w * h) << 8 | (Le16(e + 6) & 0xFF);
    const uint64_t len = Le32(e + 8), off = Le32(e + 12);
    if (len == 0 || off > size || len > size - off) continue;
    if (best < 0 || key > bestkey) {
      best = static_cast<int>(i);
      bestkey = key;
    }
  }
  if (best < 0) return false;
  const uint8_t* e = data + 6 + best * 16;
  const size_t off = Le32(e + 12), len = Le32(e + 8);
  const uint8_t* image = data + off;
  // A PNG ends itself: it may run past the length the directory gives, within the file.
  if (len >= 8 && std::memcmp(image, "\x89PNG\r\n\x1a\n", 8) == 0)
    return Picture_DecodePNG(image, size - off, picture, budget);
  return DecodeDib(image, len, picture, budget);
}
