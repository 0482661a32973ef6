// Picture files: the format is recognised by its first bytes.
#include "platform/picture/Picture.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "platform/picture/Picture_Internal.h"

namespace {

// The formats recognised further into their data, in the order they are tried, each on a budget
// of its own: metafiles draw opaque pictures, an X pixmap's transparency is its own, and the
// formats of the picture packs may have lost theirs.
struct ROtherFormat {
  bool (*decode)(const uint8_t* data, size_t size, TPicture& picture, RPictureBudget& budget);
  bool alpha;
};
constexpr ROtherFormat kOtherFormats[] = {
    {Picture_DecodeWMF, false},
    {Picture_DecodeEMF, false},
    {Picture_DecodeXPM, true},
    {Picture_DecodePack, false},
};

}  // namespace

void Picture_TestAlpha(TPicture& picture) {
  for (uint32_t v : picture.pixels)
    if (v >> 24) return;
  for (uint32_t& v : picture.pixels) v |= 0xFF000000u;
}

bool Picture_Decode(const uint8_t* data, size_t size, std::vector<TPicture>& frames) {
  frames.clear();
  if (data == nullptr || size < 4) return false;
  RPictureBudget budget;
  bool ok = false, alpha = true, claimed = true;
  TPicture one;
  if (data[0] == 'B' && data[1] == 'M') {
    ok = Picture_DecodeBMPFile(data, size, one, alpha, budget);
  } else if (size >= 8 && std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) == 0) {
    ok = Picture_DecodePNG(data, size, one, budget);
  } else if (data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) {
    ok = Picture_DecodeJPEG(data, size, one, budget);
  } else if (size >= 6 &&
             (std::memcmp(data, "GIF87a", 6) == 0 || std::memcmp(data, "GIF89a", 6) == 0)) {
    ok = Picture_DecodeGIF(data, size, frames, budget);
    if (!ok) frames.clear();
  } else if (data[0] == 0 && data[1] == 0 && (data[2] == 1 || data[2] == 2) && data[3] == 0) {
    // A Targa file can begin as an icon does.
    ok = claimed = Picture_DecodeICO(data, size, one, budget);
  } else {
    claimed = false;
  }
  if (!claimed) {
    for (const ROtherFormat& other : kOtherFormats) {
      RPictureBudget own;
      ok = other.decode(data, size, one, own);
      if (ok) {
        alpha = other.alpha;
        break;
      }
    }
  }
  if (!ok) return false;
  // Only a format without transparency of its own can have lost it: the other decoders give
  // alpha as the file holds it (opaque where it has none).
  if (!alpha) Picture_TestAlpha(one);
  if (frames.empty()) frames.push_back(std::move(one));
  return true;
}

bool Picture_ReadFile(const std::string& filename, std::vector<uint8_t>& data) {
  FILE* f = std::fopen(filename.c_str(), "rb");
  if (f == nullptr) return false;
  struct stat st;
  // Even stored without compression, a picture takes 4 bytes a pixel and a header.
  const uint64_t most = Picture_MaxPixels() * 4 + (uint64_t{1} << 20);
  bool ok = fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode) &&
            static_cast<uint64_t>(st.st_size) <= most;
  if (ok) {
    data.resize(static_cast<size_t>(st.st_size));
    ok = std::fread(data.data(), 1, data.size(), f) == data.size();
  }
  std::fclose(f);
  return ok;
}

bool Picture_LoadFile(const std::string& filename, std::vector<TPicture>& frames) {
  frames.clear();
  std::vector<uint8_t> data;
  return Picture_ReadFile(filename, data) && Picture_Decode(data.data(), data.size(), frames);
}
