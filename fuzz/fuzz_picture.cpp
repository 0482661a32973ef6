// Decodes arbitrary bytes as a picture file (BMP, ICO, JPEG, PNG, GIF, metafiles, X pixmaps and
// the picture packs' formats). Bad data must give a false result, never a crash or a leak; a
// decoded picture has exactly its pixels.
#include <cstdint>
#include <vector>

#include "platform/picture/Picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<TPicture> frames;
  if (!Picture_Decode(data, size, frames)) return 0;
  for (const TPicture& f : frames)
    if (f.width <= 0 || f.height <= 0 || f.pixels.size() != size_t(f.width) * size_t(f.height))
      __builtin_trap();
  return 0;
}
