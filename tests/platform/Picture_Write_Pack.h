#pragma once
// Picture files of the picture packs' formats and Windows metafiles, made for tests and fuzzing
// seeds: Targa (plain or run-length), PCX, PPM (raw or text), TIFF, QOI, IFF, xv thumbnails, and
// Windows and enhanced metafiles built record by record. Pixels are 0xAARRGGBB, top row first.
#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "tests/platform/Picture_Write.h"

namespace picture_write {

inline void Be(Bytes& out, uint32_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; i--) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

inline void Add(Bytes& out, const std::string& text) {
  out.insert(out.end(), text.begin(), text.end());
}

// Blue, green, red (and alpha at 32 bits): a Targa pixel.
inline void TargaPixel(Bytes& out, uint32_t p, int bpp) { Le(out, p, bpp / 8); }

// 24 or 32 bits per pixel, top row first. Run-length packets hold runs of equal pixels and lists
// of the others, at most 128 pixels each, and never cross a row.
inline Bytes Targa(int width, int height, int bpp, const std::vector<uint32_t>& pixels, bool rle) {
  Bytes f = {0, 0, static_cast<uint8_t>(rle ? 10 : 2), 0, 0, 0, 0, 0, 0, 0, 0, 0};
  Le(f, static_cast<uint32_t>(width), 2);
  Le(f, static_cast<uint32_t>(height), 2);
  f.push_back(static_cast<uint8_t>(bpp));
  f.push_back(static_cast<uint8_t>(0x20 | (bpp == 32 ? 8 : 0)));  // top row first; alpha bits
  for (int y = 0; y < height; y++) {
    const uint32_t* row = pixels.data() + static_cast<size_t>(y) * width;
    for (int x = 0; x < width;) {
      if (!rle) {
        TargaPixel(f, row[x++], bpp);
        continue;
      }
      int run = 1;
      while (x + run < width && run < 128 && row[x + run] == row[x]) run++;
      if (run > 1) {
        f.push_back(static_cast<uint8_t>(0x80 | (run - 1)));
        TargaPixel(f, row[x], bpp);
      } else {
        while (x + run < width && run < 128 && row[x + run] != row[x + run - 1]) run++;
        f.push_back(static_cast<uint8_t>(run - 1));
        for (int i = 0; i < run; i++) TargaPixel(f, row[x + i], bpp);
      }
      x += run;
    }
  }
  return f;
}

// 8 bits per pixel with the 256-colour palette at the end (0x00RRGGBB), run-length encoded.
inline Bytes Pcx(int width, int height, const std::vector<uint8_t>& indices,
                 const std::vector<uint32_t>& palette) {
  const int stride = (width + 1) & ~1;
  Bytes f = {10, 5, 1, 8};
  for (uint32_t v : {0u, 0u, uint32_t(width - 1), uint32_t(height - 1), 72u, 72u}) Le(f, v, 2);
  f.resize(65, 0);
  f.push_back(1);  // planes
  Le(f, static_cast<uint32_t>(stride), 2);
  Le(f, 1, 2);
  f.resize(128, 0);
  for (int y = 0; y < height; y++)
    for (int x = 0; x < stride; x++) {
      const uint8_t v = x < width ? indices[static_cast<size_t>(y) * width + x] : 0;
      if (v >= 0xC0) f.push_back(0xC1);  // a value that looks like a count is a run of one
      f.push_back(v);
    }
  f.push_back(12);
  for (int i = 0; i < 256; i++) {
    const uint32_t c = i < static_cast<int>(palette.size()) ? palette[static_cast<size_t>(i)] : 0;
    Be(f, c, 3);
  }
  return f;
}

// A pixel map: raw samples (P6) or decimal text (P3).
inline Bytes Ppm(int width, int height, const std::vector<uint32_t>& pixels, bool text) {
  Bytes f;
  Add(f, std::string(text ? "P3" : "P6") + "\n# made by a test\n" + std::to_string(width) + " " +
             std::to_string(height) + "\n255\n");
  for (uint32_t p : pixels)
    for (int shift : {16, 8, 0}) {
      const uint8_t v = static_cast<uint8_t>(p >> shift);
      if (text)
        Add(f, std::to_string(v) + " ");
      else
        f.push_back(v);
    }
  return f;
}

// Little-endian, one uncompressed strip of red, green, blue (and unassociated alpha).
inline Bytes Tiff(int width, int height, const std::vector<uint32_t>& pixels, bool alpha) {
  const uint32_t channels = alpha ? 4 : 3;
  const uint32_t data_at = 8, bytes = static_cast<uint32_t>(width * height) * channels;
  const uint32_t bits_at = data_at + bytes, dir_at = bits_at + 8;
  Bytes f = {'I', 'I', 42, 0};
  Le(f, dir_at, 4);
  for (uint32_t p : pixels) {
    for (int shift : {16, 8, 0}) f.push_back(static_cast<uint8_t>(p >> shift));
    if (alpha) f.push_back(static_cast<uint8_t>(p >> 24));
  }
  for (int i = 0; i < 4; i++) Le(f, 8, 2);  // bits per sample
  struct Entry {
    uint16_t tag, kind;
    uint32_t count, value;
  };
  std::vector<Entry> entries = {{256, 4, 1, uint32_t(width)},
                                {257, 4, 1, uint32_t(height)},
                                {258, 3, channels, channels > 2 ? bits_at : 8},
                                {259, 3, 1, 1},
                                {262, 3, 1, 2},
                                {273, 4, 1, data_at},
                                {277, 3, 1, channels},
                                {278, 4, 1, uint32_t(height)},
                                {279, 4, 1, bytes},
                                {284, 3, 1, 1}};
  if (alpha) entries.push_back({338, 3, 1, 2});
  Le(f, static_cast<uint32_t>(entries.size()), 2);
  for (const Entry& e : entries) {
    Le(f, e.tag, 2);
    Le(f, e.kind, 2);
    Le(f, e.count, 4);
    Le(f, e.value, 4);
  }
  Le(f, 0, 4);
  return f;
}

// Every pixel as its own red, green, blue, alpha operation.
inline Bytes Qoi(int width, int height, const std::vector<uint32_t>& pixels) {
  Bytes f = {'q', 'o', 'i', 'f'};
  Be(f, static_cast<uint32_t>(width), 4);
  Be(f, static_cast<uint32_t>(height), 4);
  f.push_back(4);
  f.push_back(0);
  for (uint32_t p : pixels) {
    f.push_back(0xFF);
    for (int shift : {16, 8, 0, 24}) f.push_back(static_cast<uint8_t>(p >> shift));
  }
  for (int i = 0; i < 7; i++) f.push_back(0);
  f.push_back(1);
  return f;
}

// An IFF picture of chunky 8-bit pixels ("PBM "), uncompressed, with its 256-colour palette
// (0x00RRGGBB); rows padded to a multiple of 16 pixels, as the planar form's words are.
inline Bytes Lbm(int width, int height, const std::vector<uint8_t>& indices,
                 const std::vector<uint32_t>& palette) {
  auto chunk = [](Bytes& f, const char* id, const Bytes& data) {
    Add(f, id);
    Be(f, static_cast<uint32_t>(data.size()), 4);
    f.insert(f.end(), data.begin(), data.end());
    if (data.size() & 1) f.push_back(0);
  };
  Bytes header;
  for (uint32_t v : {uint32_t(width), uint32_t(height), 0u, 0u}) Be(header, v, 2);
  for (uint8_t b : {8, 0, 0, 0}) header.push_back(b);  // planes, masking, compression, pad
  Be(header, 0, 2);                                    // transparent colour
  header.push_back(1);
  header.push_back(1);
  Be(header, static_cast<uint32_t>(width), 2);
  Be(header, static_cast<uint32_t>(height), 2);
  Bytes colours, body;
  for (int i = 0; i < 256; i++) Be(colours, i < int(palette.size()) ? palette[size_t(i)] : 0, 3);
  for (int y = 0; y < height; y++) {
    body.insert(body.end(), indices.begin() + y * width, indices.begin() + (y + 1) * width);
    body.resize(body.size() + (16 - width % 16) % 16, 0);
  }
  Bytes form;
  Add(form, "PBM ");
  chunk(form, "BMHD", header);
  chunk(form, "CMAP", colours);
  chunk(form, "BODY", body);
  Bytes f;
  chunk(f, "FORM", form);
  return f;
}

// An xv thumbnail: one byte a pixel, three bits of red, three of green, two of blue.
inline Bytes Xv(int width, int height, const std::vector<uint8_t>& pixels) {
  Bytes f;
  Add(f, "P7 332\n#XVVERSION:Version 2.28\n#END_OF_COMMENTS\n" + std::to_string(width) + " " +
             std::to_string(height) + " 255\n");
  f.insert(f.end(), pixels.begin(), pixels.end());
  return f;
}

// A colour reference of a metafile: red in the lowest byte.
inline uint32_t ColourRef(uint32_t rgb) {
  return (rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16;
}

// A Windows metafile made record by record: each record its function and its parameters in
// 16-bit words; the end record is added when it is written.
class Metafile {
 public:
  Metafile& Record(uint16_t function, const std::vector<int>& params) {
    Le(m_records, static_cast<uint32_t>(3 + params.size()), 4);
    Le(m_records, function, 2);
    for (int p : params) Le(m_records, static_cast<uint32_t>(p) & 0xFFFF, 2);
    m_objects += function == 0x02FC || function == 0x02FA || function == 0x02FB;
    m_longest = std::max<uint32_t>(m_longest, static_cast<uint32_t>(3 + params.size()));
    return *this;
  }
  // Window origin and extent in logical units.
  Metafile& Window(int x, int y, int w, int h) {
    return Record(0x020B, {y, x}).Record(0x020C, {h, w});
  }
  // A solid brush or pen of colour 0x00RRGGBB, selected at once (objects are numbered in order).
  Metafile& Brush(uint32_t rgb) {
    const uint32_t c = ColourRef(rgb);
    const int index = m_objects;
    return Record(0x02FC, {0, int(c & 0xFFFF), int(c >> 16), 0}).Record(0x012D, {index});
  }
  Metafile& NoPen() {
    const int index = m_objects;
    return Record(0x02FA, {5, 0, 0, 0, 0}).Record(0x012D, {index});
  }
  // A solid pen of the width in logical units.
  Metafile& Pen(uint32_t rgb, int width) {
    const uint32_t c = ColourRef(rgb);
    const int index = m_objects;
    return Record(0x02FA, {0, width, 0, int(c & 0xFFFF), int(c >> 16)}).Record(0x012D, {index});
  }
  // A font of the height in logical units, of the face Times (the URW fonts' look-alike of it).
  Metafile& Font(int height) {
    std::vector<int> params = {height,         0,  0, 0, 400, 0, 0, 0, 0, 'T' | 'i' << 8,
                               'm' | 'e' << 8, 's'};
    params.resize(9 + 16, 0);  // the face's 32 bytes
    const int index = m_objects;
    return Record(0x02FB, params).Record(0x012D, {index});
  }
  // Text of an even number of characters at (x, y).
  Metafile& Text(int x, int y, const std::string& text) {
    std::vector<int> params = {static_cast<int>(text.size())};
    for (size_t i = 0; i + 1 < text.size(); i += 2) params.push_back(text[i] | text[i + 1] << 8);
    params.insert(params.end(), {y, x});
    return Record(0x0521, params);
  }
  Metafile& Rectangle(int left, int top, int right, int bottom) {
    return Record(0x041B, {bottom, right, top, left});
  }

  // Without the placeable header.
  Bytes Plain() const {
    Bytes records = m_records;
    Le(records, 3, 4);
    Le(records, 0, 2);
    Bytes f;
    Le(f, 1, 2);
    Le(f, 9, 2);
    Le(f, 0x0300, 2);
    Le(f, static_cast<uint32_t>((18 + records.size()) / 2), 4);
    Le(f, static_cast<uint32_t>(m_objects), 2);
    Le(f, m_longest, 4);
    Le(f, 0, 2);
    f.insert(f.end(), records.begin(), records.end());
    return f;
  }
  // With the placeable header: the frame in logical units and how many of them make an inch.
  Bytes Placeable(int left, int top, int right, int bottom, int inch) const {
    Bytes f;
    Le(f, 0x9AC6CDD7u, 4);
    Le(f, 0, 2);
    for (int v : {left, top, right, bottom}) Le(f, static_cast<uint32_t>(v) & 0xFFFF, 2);
    Le(f, static_cast<uint32_t>(inch), 2);
    Le(f, 0, 4);
    uint32_t sum = 0;
    for (size_t i = 0; i < f.size(); i += 2) sum ^= f[i] | f[i + 1] << 8;
    Le(f, sum, 2);
    const Bytes plain = Plain();
    f.insert(f.end(), plain.begin(), plain.end());
    return f;
  }

 private:
  Bytes m_records;
  int m_objects = 0;
  uint32_t m_longest = 3;
};

// An enhanced metafile made record by record, each record its type and its parameters in 32-bit
// words. Its reference device has scale device units to a pixel at 96 per inch; the header and
// the end record are added when it is written.
class EnhancedMetafile {
 public:
  explicit EnhancedMetafile(int scale = 1) : m_scale(scale) {}
  EnhancedMetafile& Record(uint32_t type, std::initializer_list<int64_t> params) {
    Le(m_records, type, 4);
    Le(m_records, static_cast<uint32_t>(8 + 4 * params.size()), 4);
    for (int64_t p : params) Le(m_records, static_cast<uint32_t>(p), 4);
    m_count++;
    return *this;
  }
  // A solid geometric pen of the width in device units, or a solid brush, of colour 0x00RRGGBB,
  // selected at once (objects are numbered from 1 in order).
  EnhancedMetafile& Pen(uint32_t rgb, int width) {
    return Record(38, {++m_objects, 0x10000, width, 0, ColourRef(rgb)}).Record(37, {m_objects});
  }
  EnhancedMetafile& Brush(uint32_t rgb) {
    return Record(39, {++m_objects, 0, ColourRef(rgb), 0}).Record(37, {m_objects});
  }
  EnhancedMetafile& Rectangle(int left, int top, int right, int bottom) {
    return Record(43, {left, top, right, bottom});
  }

  // A frame of width x height pixels at 96 per inch (in hundredths of a millimetre, exact for
  // multiples of 24 pixels), its whole drawn.
  Bytes File(int64_t width, int64_t height) const {
    Bytes records = m_records;
    for (uint32_t v : {14u, 20u, 0u, 16u, 20u}) Le(records, v, 4);
    Bytes f;
    Le(f, 1, 4);
    Le(f, 88, 4);
    for (int64_t v : {int64_t{0}, int64_t{0}, width * m_scale, height * m_scale})
      Le(f, static_cast<uint32_t>(v), 4);
    for (int64_t v : {int64_t{0}, int64_t{0}, (width * 2540 + 48) / 96, (height * 2540 + 48) / 96})
      Le(f, static_cast<uint32_t>(v), 4);
    Le(f, 0x464D4520, 4);
    Le(f, 0x10000, 4);
    Le(f, static_cast<uint32_t>(88 + records.size()), 4);
    Le(f, static_cast<uint32_t>(m_count + 2), 4);
    Le(f, static_cast<uint32_t>(m_objects + 1), 2);
    Le(f, 0, 2);
    for (int i = 0; i < 3; i++) Le(f, 0, 4);  // no description, no palette
    // 960 device pixels to 254 millimetres: 96 to the inch, times the scale.
    for (uint32_t v : {960u, 960u}) Le(f, v * static_cast<uint32_t>(m_scale), 4);
    for (uint32_t v : {254u, 254u}) Le(f, v, 4);
    f.insert(f.end(), records.begin(), records.end());
    return f;
  }

 private:
  Bytes m_records;
  int m_scale;
  int m_objects = 0;
  int m_count = 0;
};

}  // namespace picture_write
