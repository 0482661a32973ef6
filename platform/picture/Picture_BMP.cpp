// BMP files: decoding 1, 4, 8, 16, 24 and 32 bits per pixel (uncompressed or bit fields),
// bottom-up or top-down, and run-length data of 4 and 8 bits per pixel; encoding 32 bits per
// pixel with alpha in the fourth byte.
#include "platform/picture/Picture.h"
#include "platform/picture/Picture_Internal.h"

#include <algorithm>
#include <cstring>

namespace {

uint32_t Le16(const uint8_t* p) { return p[0] | (p[1] << 8); }
uint32_t Le32(const uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(v & 0xFF);
  out.push_back((v >> 8) & 0xFF);
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// One channel taken out of a packed pixel through its mask, scaled to 0..255.
struct Channel {
  uint32_t mask = 0;
  int shift = 0;
  uint32_t max = 0;
  explicit Channel(uint32_t m) : mask(m) {
    if (m == 0) return;
    while (!((m >> shift) & 1)) ++shift;
    max = m >> shift;
  }
  uint32_t Get(uint32_t v, uint32_t none) const {
    if (mask == 0) return none;
    uint32_t c = (v & mask) >> shift;
    return static_cast<uint32_t>((static_cast<uint64_t>(c) * 255 + max / 2) / max);
  }
};

// Run-length data of 8 or 4 bits per pixel, bottom row first, into a picture whose pixels are
// all transparent: pixels that the runs pass over (with a delta or the end of a line or of the
// bitmap) stay so. False for data that ends before the end-of-bitmap mark, a run cut short, or a
// run or delta that passes the edge of the picture.
bool DecodeRunLength(const uint8_t* p, const uint8_t* end, uint32_t bpp,
                     const std::vector<uint32_t>& palette, TPicture& out) {
  const int64_t w = out.width, h = out.height;
  int64_t x = 0, row = 0;
  // Pixel i of a run: a byte of its own at 8 bits, else the high then the low half of byte i / 2.
  const auto index = [bpp](const uint8_t* bytes, uint32_t i) -> uint32_t {
    return bpp == 8 ? bytes[i] : (i & 1) ? bytes[i / 2] & 15 : bytes[i / 2] >> 4;
  };
  const auto fits = [&](uint32_t n) { return row < h && n <= w - x; };
  const auto put = [&](uint32_t i) {
    out.pixels[static_cast<size_t>((h - 1 - row) * w + x++)] = palette[i];
  };
  while (end - p >= 2) {
    const uint32_t count = p[0], code = p[1];
    p += 2;
    if (count > 0) {  // count pixels of one byte: the same index, or two alternating ones
      if (!fits(count)) return false;
      const uint8_t byte = static_cast<uint8_t>(code);
      for (uint32_t i = 0; i < count; ++i) put(index(&byte, bpp == 8 ? 0 : i & 1));
    } else if (code == 0) {  // end of line
      x = 0;
      ++row;
    } else if (code == 1) {  // end of bitmap
      return true;
    } else if (code == 2) {  // delta: right and up
      if (end - p < 2) return false;
      x += p[0];
      row += p[1];
      p += 2;
      if (x > w || row > h) return false;
    } else {  // code pixels as they are, padded to a whole number of 16-bit words
      const size_t bytes = bpp == 8 ? code : (code + 1) / 2;
      const size_t padded = bytes + (bytes & 1);
      if (static_cast<size_t>(end - p) < padded || !fits(code)) return false;
      for (uint32_t i = 0; i < code; ++i) put(index(p, i));
      p += padded;
    }
  }
  return false;
}

}  // namespace

bool Picture_DibSize(const uint8_t* header, size_t size, int64_t& width, int64_t& height) {
  if (header == nullptr || size < 16 || Le32(header) < 12) return false;
  const bool core = Le32(header) == 12;
  width = core ? Le16(header + 4) : static_cast<int32_t>(Le32(header + 4));
  height = core ? static_cast<int16_t>(Le16(header + 6)) : static_cast<int32_t>(Le32(header + 8));
  height = height < 0 ? -height : height;
  return width > 0 && height > 0;
}

bool Picture_DecodeBMP(const uint8_t* data, size_t size, TPicture& picture) {
  bool alpha;
  RPictureBudget budget;
  return Picture_DecodeBMPFile(data, size, picture, alpha, budget);
}

bool Picture_DecodeBMPFile(const uint8_t* data, size_t size, TPicture& picture, bool& alpha,
                           RPictureBudget& budget) {
  if (data == nullptr || size < 14 + 12 || data[0] != 'B' || data[1] != 'M') return false;
  const uint64_t offbits = Le32(data + 10);
  const uint8_t* h = data + 14;
  const uint32_t hsize = Le32(h);
  if (hsize < 12 || 14 + static_cast<uint64_t>(hsize) > size) return false;

  int64_t width, height;
  uint32_t bpp, compression = 0, used = 0;
  size_t palentry = 4;
  if (hsize == 12) {  // core header: 16-bit sizes, 3-byte palette entries
    width = Le16(h + 4);
    height = static_cast<int16_t>(Le16(h + 6));
    if (Le16(h + 8) != 1) return false;
    bpp = Le16(h + 10);
    palentry = 3;
  } else {
    if (hsize < 40) return false;
    width = static_cast<int32_t>(Le32(h + 4));
    height = static_cast<int32_t>(Le32(h + 8));
    if (Le16(h + 12) != 1) return false;
    bpp = Le16(h + 14);
    compression = Le32(h + 16);
    used = Le32(h + 32);
  }
  const bool topdown = height < 0;
  if (topdown) height = -height;
  if (width <= 0 || height <= 0) return false;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return false;

  // Masks for 16 and 32 bits: the defaults, or bit fields after (or inside) the header.
  uint32_t rmask = 0, gmask = 0, bmask = 0, amask = 0;
  if (bpp == 16) {
    rmask = 0x7C00;
    gmask = 0x03E0;
    bmask = 0x001F;
  } else if (bpp == 32) {
    rmask = 0xFF0000;
    gmask = 0xFF00;
    bmask = 0xFF;
    amask = 0xFF000000u;
  }
  if (compression == 3 || compression == 6) {  // bit fields (6: with an alpha mask)
    if (bpp != 16 && bpp != 32) return false;
    const uint32_t masks = compression == 6 ? 4 : 3;
    const uint64_t end = 14 + 40 + static_cast<uint64_t>(masks) * 4;
    if (hsize == 40 ? end > size : hsize < 40 + masks * 4) return false;
    const uint8_t* m = h + 40;
    rmask = Le32(m);
    gmask = Le32(m + 4);
    bmask = Le32(m + 8);
    amask = (masks == 4 || hsize >= 56) ? Le32(m + 12) : 0;
    if (rmask == 0 || gmask == 0 || bmask == 0) return false;
  } else if (compression == 1 || compression == 2) {  // run-length: 8 or 4 bits, bottom-up only
    if (bpp != (compression == 1 ? 8u : 4u) || topdown) return false;
  } else if (compression != 0) {
    return false;  // embedded JPEG or PNG data is not supported
  }

  // Palette.
  std::vector<uint32_t> palette;
  if (bpp <= 8) {
    uint64_t count = used ? used : (1u << bpp);
    if (count > 256) return false;
    const uint64_t start = 14 + static_cast<uint64_t>(hsize);
    if (offbits >= start) count = std::min<uint64_t>(count, (offbits - start) / palentry);
    if (start + count * palentry > size) return false;
    palette.resize(1u << bpp, 0xFF000000u);
    for (uint64_t i = 0; i < count && i < palette.size(); ++i) {
      const uint8_t* e = data + start + i * palentry;
      palette[i] = 0xFF000000u | (e[2] << 16) | (e[1] << 8) | e[0];
    }
  }

  if (offbits > size || !budget.Take(width, height)) return false;
  const int w = static_cast<int>(width), ht = static_cast<int>(height);
  TPicture out;
  out.width = w;
  out.height = ht;
  if (compression == 1 || compression == 2) {
    out.pixels.assign(static_cast<size_t>(w) * ht, 0u);
    if (!DecodeRunLength(data + offbits, data + size, bpp, palette, out)) return false;
    picture = std::move(out);
    alpha = true;  // the pixels the runs leave out
    return true;
  }
  const uint64_t stride = ((static_cast<uint64_t>(width) * bpp + 31) / 32) * 4;
  if (stride * static_cast<uint64_t>(height) > size - offbits) return false;

  const Channel rc(rmask), gc(gmask), bc(bmask), ac(amask);
  out.pixels.resize(static_cast<size_t>(w) * ht);
  for (int y = 0; y < ht; ++y) {
    const uint8_t* row = data + offbits + stride * static_cast<uint64_t>(topdown ? y : ht - 1 - y);
    uint32_t* dst = out.pixels.data() + static_cast<size_t>(y) * w;
    for (int x = 0; x < w; ++x) {
      switch (bpp) {
        case 1: dst[x] = palette[(row[x >> 3] >> (7 - (x & 7))) & 1]; break;
        case 4: dst[x] = palette[(row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15]; break;
        case 8: dst[x] = palette[row[x]]; break;
        case 24: {
          const uint8_t* p = row + x * 3;
          dst[x] = 0xFF000000u | (p[2] << 16) | (p[1] << 8) | p[0];
          break;
        }
        default: {
          const uint32_t v = bpp == 16 ? Le16(row + x * 2) : Le32(row + x * 4);
          dst[x] =
              (ac.Get(v, 255) << 24) | (rc.Get(v, 0) << 16) | (gc.Get(v, 0) << 8) | bc.Get(v, 0);
        }
      }
    }
  }
  picture = std::move(out);
  alpha = compression != 0 && amask != 0;  // an alpha bit field of its own
  return true;
}

std::vector<uint8_t> Picture_EncodeBMP(const TPicture& picture) {
  std::vector<uint8_t> out;
  const uint64_t count = static_cast<uint64_t>(picture.width) * picture.height;
  if (picture.width <= 0 || picture.height <= 0 || picture.pixels.size() != count ||
      count * 4 > 0xFFFFFFFFu - 54)
    return out;
  const uint32_t bytes = static_cast<uint32_t>(count * 4);
  out.reserve(54 + bytes);
  out.push_back('B');
  out.push_back('M');
  Put32(out, 54 + bytes);
  Put32(out, 0);
  Put32(out, 54);
  Put32(out, 40);
  Put32(out, picture.width);
  Put32(out, picture.height);  // bottom-up
  Put16(out, 1);
  Put16(out, 32);
  Put32(out, 0);  // uncompressed; the fourth byte of each pixel is alpha
  Put32(out, bytes);
  Put32(out, 2835);  // 72 dots per inch
  Put32(out, 2835);
  Put32(out, 0);
  Put32(out, 0);
  out.resize(54 + static_cast<size_t>(bytes));
  uint8_t* dst = out.data() + 54;
  for (int y = picture.height - 1; y >= 0; --y) {
    const uint32_t* src = picture.pixels.data() + static_cast<size_t>(y) * picture.width;
    for (int x = 0; x < picture.width; ++x, dst += 4) {
      const uint32_t v = src[x];
      dst[0] = v & 0xFF;
      dst[1] = (v >> 8) & 0xFF;
      dst[2] = (v >> 16) & 0xFF;
      dst[3] = v >> 24;
    }
  }
  return out;
}
