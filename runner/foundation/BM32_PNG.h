#pragma once
// The PNG writer of every picture-saving feature: 8-bit RGBA, no interlace, one IDAT chunk
// holding the zlib stream (default level) of unfiltered rows.
#include <cstdint>
#include <string>
#include <vector>

#include "runner/foundation/BM32_Color.h"

// pixels: w x h pixel values, rows from the top. Empty for sizes <= 0 or a missing buffer.
std::vector<uint8_t> BM32_PNG_Encode(const TColor32* pixels, int w, int h);
// Built in memory and written whole, through a temporary file (an old file stays whole when the
// write fails); false when it cannot be built or written.
bool BM32_PNG_SaveToFile(const std::string& fname, const TColor32* pixels, int w, int h);
