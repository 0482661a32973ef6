#pragma once
// Helpers shared by the picture decoders.
#include "platform/picture/Picture.h"

#include <cstdint>

// Pictures larger than this many pixels (1 GiB of pixels) are refused before allocating.
constexpr uint64_t kPictureMaxPixels = uint64_t{1} << 28;

inline bool Picture_SizeAllowed(int64_t width, int64_t height) {
  return width > 0 && height > 0 && width <= 0x7FFFFFFF && height <= 0x7FFFFFFF &&
         static_cast<uint64_t>(width) * static_cast<uint64_t>(height) <= kPictureMaxPixels;
}

bool Picture_DecodePNG(const uint8_t* data, size_t size, TPicture& picture);
bool Picture_DecodeJPEG(const uint8_t* data, size_t size, TPicture& picture);
bool Picture_DecodeGIF(const uint8_t* data, size_t size, std::vector<TPicture>& frames);
bool Picture_DecodeICO(const uint8_t* data, size_t size, TPicture& picture);
