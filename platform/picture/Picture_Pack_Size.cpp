// The headers of the formats read through SDL_image: each reader recognises its format by the
// first bytes and gives the picture's size, and how many pixels a file of this length can hold at
// most (what its densest encoding packs into a byte), so that a header claiming more is refused
// before anything is decoded.
#include "platform/picture/Picture_Internal.h"
#include "platform/picture/Picture_Pack.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

constexpr uint64_t kUnbounded = UINT64_MAX;

uint32_t Le16(const uint8_t* p) { return p[0] | p[1] << 8; }
uint32_t Be16(const uint8_t* p) { return p[0] << 8 | p[1]; }
uint32_t Le24(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16; }
uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; }
uint32_t Le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }

bool Starts(const uint8_t* d, size_t n, std::string_view magic) {
  return n >= magic.size() && std::memcmp(d, magic.data(), magic.size()) == 0;
}

// Whole numbers of a text header: blanks and "#" comments to the end of the line between them.
struct TextHeader {
  const uint8_t* d;
  size_t n, pos;
  bool Number(int64_t& value) {
    while (pos < n && (std::isspace(d[pos]) || d[pos] == '#')) {
      if (d[pos] == '#')
        while (pos < n && d[pos] != '\n') pos++;
      else
        pos++;
    }
    if (pos >= n || !std::isdigit(d[pos])) return false;
    value = 0;
    while (pos < n && std::isdigit(d[pos]) && value < (int64_t{1} << 40))
      value = value * 10 + (d[pos++] - '0');
    return true;
  }
};

// A length of the root element of a picture in scalable vector graphics, in pixels at 96 per
// inch; false for a share of the viewer or a unit of the font.
bool SvgLength(std::string_view text, double& px) {
  char* end = nullptr;
  const std::string number(text);
  const double value = std::strtod(number.c_str(), &end);
  if (end == number.c_str() || !std::isfinite(value)) return false;
  const std::string_view unit = std::string_view(end);
  struct Unit {
    std::string_view name;
    double scale;
  } units[] = {{"", 1},           {"px", 1},         {"pt", 96.0 / 72}, {"pc", 16},
               {"mm", 96 / 25.4}, {"cm", 96 / 2.54}, {"in", 96}};
  for (const Unit& u : units)
    if (unit == u.name) {
      px = value * u.scale;
      return true;
    }
  return false;
}

// The value of attribute name inside the tag text.
bool SvgAttribute(std::string_view tag, std::string_view name, std::string_view& value) {
  for (size_t at = tag.find(name); at != std::string_view::npos; at = tag.find(name, at + 1)) {
    if (at == 0 || !std::isspace(static_cast<unsigned char>(tag[at - 1]))) continue;
    size_t pos = at + name.size();
    while (pos < tag.size() && std::isspace(static_cast<unsigned char>(tag[pos]))) pos++;
    if (pos >= tag.size() || tag[pos] != '=') continue;
    pos++;
    while (pos < tag.size() && std::isspace(static_cast<unsigned char>(tag[pos]))) pos++;
    if (pos >= tag.size() || (tag[pos] != '"' && tag[pos] != '\'')) continue;
    const size_t close = tag.find(tag[pos], pos + 1);
    if (close == std::string_view::npos) return false;
    value = tag.substr(pos + 1, close - pos - 1);
    return true;
  }
  return false;
}

}  // namespace

// Truevision Targa: no signature, so the header's fields must all make sense. Run-length packets
// repeat a pixel at most 128 times in at least two bytes.
bool Pack_TargaHeader(const uint8_t* d, size_t n, RPackSize& s) {
  if (n < 18) return false;
  const int colormap = d[1], type = d[2], depth = d[16];
  const bool mapped = type == 1 || type == 9;
  if (colormap > 1 || (mapped && colormap != 1) ||
      !(type == 1 || type == 2 || type == 3 || type == 9 || type == 10 || type == 11))
    return false;
  if (depth != 8 && depth != 15 && depth != 16 && depth != 24 && depth != 32) return false;
  if (mapped && depth != 8) return false;
  if (colormap == 1 && (d[7] != 15 && d[7] != 16 && d[7] != 24 && d[7] != 32)) return false;
  if (d[17] & 0xC0) return false;  // interleaving is not used by any writer
  s.width = Le16(d + 12);
  s.height = Le16(d + 14);
  const uint64_t bytes = (depth + 7) / 8;
  s.most = type >= 9 ? uint64_t(n) * 64 : n / bytes;
  return true;
}

// TIFF (classic, either byte order): the first directory's width and length. libtiff holds one
// strip or tile at a time beside the picture, at the file's bytes per pixel.
bool Pack_TiffHeader(const uint8_t* d, size_t n, RPackSize& s) {
  if (n < 8) return false;
  const bool le = Starts(d, n, "II*\0");
  if (!le && !Starts(d, n, {"MM\0*", 4})) return false;
  auto u16 = [&](size_t at) { return le ? Le16(d + at) : Be16(d + at); };
  auto u32 = [&](size_t at) { return le ? Le32(d + at) : Be32(d + at); };
  const size_t dir = u32(4);
  if (dir > n - 2) return false;
  const size_t count = u16(dir);
  s.width = s.height = 0;
  int64_t bits = 1, samples = 1, rows = INT64_MAX, tile_width = 0, tile_length = 0;
  for (size_t i = 0; i < count && dir + 2 + 12 * (i + 1) <= n; i++) {
    const size_t e = dir + 2 + 12 * i;
    const uint32_t tag = u16(e), kind = u16(e + 2);
    // A value of one short or long; the first of several shorts lies where the entry points.
    size_t at = e + 8;
    if (kind == 3 && u32(e + 4) > 2) at = u32(e + 8) <= n - 2 ? u32(e + 8) : n;
    const int64_t value = at >= n ? 0 : kind == 3 ? u16(at) : kind == 4 ? u32(at) : 0;
    switch (tag) {
      case 256: s.width = value; break;
      case 257: s.height = value; break;
      case 258: bits = value; break;
      case 277: samples = value; break;
      case 278: rows = value; break;
      case 322: tile_width = value; break;
      case 323: tile_length = value; break;
    }
  }
  const int64_t part_width = tile_width ? tile_width : s.width;
  const int64_t part_length = tile_width ? tile_length : std::min(rows, s.height);
  const uint64_t part = uint64_t(std::max<int64_t>(part_width, 0)) *
                        uint64_t(std::clamp<int64_t>(part_length, 0, INT32_MAX));
  const uint64_t bytes =
      (uint64_t(std::max<int64_t>(bits, 1)) * uint64_t(std::max<int64_t>(samples, 1)) + 7) / 8;
  s.held = part > kPictureMaxPixels ? kUnbounded : (part * bytes + 3) / 4;
  s.most = kUnbounded;  // compressed strips may hold any number of pixels
  return true;
}

// ZSoft PCX: run-length pairs give at most 63 bytes each.
bool Pack_PcxHeader(const uint8_t* d, size_t n, RPackSize& s) {
  if (n < 128 || d[0] != 10 || d[1] > 5 || d[1] == 1 || d[2] > 1) return false;
  const int bits = d[3], planes = d[65];
  if ((bits != 1 && bits != 2 && bits != 4 && bits != 8) || planes < 1 || planes > 4) return false;
  s.width = int64_t(Le16(d + 8)) - Le16(d + 4) + 1;
  s.height = int64_t(Le16(d + 10)) - Le16(d + 6) + 1;
  // Each plane's row takes its bytes, a whole number of them, and fewer than 32768.
  const int64_t row = Le16(d + 66);
  if (row <= 0 || row >= 0x8000 || row < (s.width * bits + 7) / 8) return false;
  s.most = uint64_t(n) * 32 / uint64_t(row * planes) * uint64_t(s.width);
  return true;
}

// Portable bitmap, grey map and pixel map, as text (P1-P3) or raw samples (P4-P6).
bool Pack_PnmHeader(const uint8_t* d, size_t n, RPackSize& s) {
  if (n < 3 || d[0] != 'P' || d[1] < '1' || d[1] > '6' || !std::isspace(d[2])) return false;
  TextHeader h{d, n, 2};
  if (!h.Number(s.width) || !h.Number(s.height)) return false;
  const int kind = d[1] - '0';
  // A text bitmap may write its digits without blanks; every other text sample needs a blank.
  const uint64_t per_pixel[] = {0, 1, 2, 6, 0, 1, 3};
  s.most = kind == 4 ? uint64_t(n) * 8 : n / per_pixel[kind];
  return true;
}

// Interchange file format bitmaps: the size is the "BMHD" chunk's; byte runs give at most 128
// bytes for two.
bool Pack_LbmHeader(const uint8_t* d, size_t n, RPackSize& s) {
  if (n < 12 || !Starts(d, n, "FORM") ||
      (std::memcmp(d + 8, "ILBM", 4) != 0 && std::memcmp(d + 8, "PBM ", 4) != 0))
    return false;
  for (size_t at = 12; at + 8 <= n;) {
    const uint64_t length = Be32(d + at + 4);
    if (std::memcmp(d + at, "BMHD", 4) == 0) {
      if (length < 20 || at + 8 + 20 > n) return false;
      s.width = Be16(d + at + 8);
      s.height = Be16(d + at + 10);
      const int planes = std::max<int>(1, d[at + 16]);
      s.most = uint64_t(n) * 64 * 8 / planes;
      return true;
    }
    at += 8 + length + (length & 1);
  }
  return false;
}

// The "quite OK" format: a run repeats the previous pixel up to 62 times in one byte.
bool Pack_QoiHeader(const uint8_t* d, size_t n, RPackSize& s) {
  if (n < 14 || !Starts(d, n, "qoif")) return false;
  s.width = Be32(d + 4);
  s.height = Be32(d + 8);
  s.most = uint64_t(n) * 62;
  return true;
}

// WebP: the size is in the first chunk, lossy, lossless or extended.
bool Pack_WebpHeader(const uint8_t* d, size_t n, RPackSize& s) {
  if (n < 30 || !Starts(d, n, "RIFF") || std::memcmp(d + 8, "WEBP", 4) != 0) return false;
  const uint8_t* c = d + 12;
  if (std::memcmp(c, "VP8 ", 4) == 0) {
    if (c[11] != 0x9D || c[12] != 0x01 || c[13] != 0x2A) return false;
    s.width = Le16(c + 14) & 0x3FFF;
    s.height = Le16(c + 16) & 0x3FFF;
  } else if (std::memcmp(c, "VP8L", 4) == 0) {
    if (c[8] != 0x2F) return false;
    const uint32_t bits = Le32(c + 9);
    s.width = (bits & 0x3FFF) + 1;
    s.height = ((bits >> 14) & 0x3FFF) + 1;
  } else if (std::memcmp(c, "VP8X", 4) == 0) {
    s.width = int64_t(Le24(c + 12)) + 1;
    s.height = int64_t(Le24(c + 15)) + 1;
  } else {
    return false;
  }
  s.most = kUnbounded;
  // A lossless picture is decoded whole into the library's own pixels first; a lossy one's alpha
  // plane is held whole too.
  s.held = uint64_t(s.width) * uint64_t(s.height);
  return true;
}

// The thumbnails of the xv viewer: comment lines, then "width height 255", one byte a pixel.
bool Pack_XvHeader(const uint8_t* d, size_t n, RPackSize& s) {
  if (!Starts(d, n, "P7 332")) return false;
  size_t pos = 6;
  while (pos < n) {
    while (pos < n && d[pos] != '\n') pos++;
    if (++pos < n && d[pos] != '#') break;
  }
  TextHeader h{d, n, pos};
  int64_t levels = 0;
  if (!h.Number(s.width) || !h.Number(s.height) || !h.Number(levels) || levels != 255) return false;
  s.most = n;
  return true;
}

// Scalable vector graphics: the root element's width and height, else its view box. The picture
// is drawn at that size, so what the file says inside cannot make it larger.
bool Pack_SvgHeader(const uint8_t* d, size_t n, RPackSize& s) {
  const std::string_view text(reinterpret_cast<const char*>(d), n);
  const size_t start = text.find("<svg");
  if (start == std::string_view::npos || start > 4096) return false;
  const size_t close = text.find('>', start);
  if (close == std::string_view::npos) return false;
  const std::string_view tag = text.substr(start + 4, close - start - 4);
  std::string_view w, h, box;
  double pw = 0, ph = 0;
  if (!(SvgAttribute(tag, "width", w) && SvgAttribute(tag, "height", h) && SvgLength(w, pw) &&
        SvgLength(h, ph))) {
    if (!SvgAttribute(tag, "viewBox", box)) return false;
    double v[4];
    std::string numbers(box);
    std::replace(numbers.begin(), numbers.end(), ',', ' ');
    char* at = numbers.data();
    for (double& x : v) {
      char* end = nullptr;
      x = std::strtod(at, &end);
      if (end == at) return false;
      at = end;
    }
    pw = v[2];
    ph = v[3];
  }
  if (!(pw >= 1 && ph >= 1 && pw < 1e9 && ph < 1e9)) return false;
  s.width = static_cast<int64_t>(std::ceil(pw));
  s.height = static_cast<int64_t>(std::ceil(ph));
  s.most = kPictureMaxDrawnPixels;
  return true;
}
