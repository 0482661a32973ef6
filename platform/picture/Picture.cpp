// Picture files: the format is recognised by its first bytes.
#include "platform/picture/Picture.h"
#include "platform/picture/Picture_Internal.h"

#include <cstdio>
#include <cstring>

void Picture_TestAlpha(TPicture& picture) {
  for (uint32_t v : picture.pixels)
    if (v >> 24) return;
  for (uint32_t& v : picture.pixels) v |= 0xFF000000u;
}

bool Picture_Decode(const uint8_t* data, size_t size, std::vector<TPicture>& frames) {
  frames.clear();
  if (data == nullptr || size < 4) return false;
  bool ok = false, alpha = true, claimed = true;
  TPicture one;
  if (data[0] == 'B' && data[1] == 'M') {
    ok = Picture_DecodeBMPFile(data, size, one, alpha);
  } else if (size >= 8 && std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) == 0) {
    ok = Picture_DecodePNG(data, size, one);
  } else if (data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) {
    ok = Picture_DecodeJPEG(data, size, one);
  } else if (size >= 6 && (std::memcmp(data, "GIF87a", 6) == 0 || std::memcmp(data, "GIF89a", 6) == 0)) {
    ok = Picture_DecodeGIF(data, size, frames);
    if (!ok) frames.clear();
  } else if (data[0] == 0 && data[1] == 0 && (data[2] == 1 || data[2] == 2) && data[3] == 0) {
    // A Targa file can begin as an icon does.
    ok = claimed = Picture_DecodeICO(data, size, one);
  } else {
    claimed = false;
  }
  if (!claimed) {
    // Metafiles draw opaque pictures; the formats of the picture packs may have lost their alpha.
    ok = Picture_DecodeWMF(data, size, one) || Picture_DecodePack(data, size, one);
    alpha = false;
  }
  if (!ok) return false;
  // Only a format without transparency of its own can have lost it: the other decoders give
  // alpha as the file holds it (opaque where it has none).
  if (!alpha) Picture_TestAlpha(one);
  if (frames.empty()) frames.push_back(std::move(one));
  return true;
}

bool Picture_LoadFile(const std::string& filename, std::vector<TPicture>& frames) {
  frames.clear();
  FILE* f = std::fopen(filename.c_str(), "rb");
  if (f == nullptr) return false;
  std::vector<uint8_t> data;
  uint8_t buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data.insert(data.end(), buf, buf + n);
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) return false;
  return Picture_Decode(data.data(), data.size(), frames);
}
