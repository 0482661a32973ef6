#pragma once
// Helpers shared by the picture decoders.
#include "platform/picture/Picture.h"

#include <cstdint>

// Pictures larger than this many pixels (1 GiB of pixels) are refused before allocating.
constexpr uint64_t kPictureMaxPixels = uint64_t{1} << 28;

// Pictures drawn from a description (metafiles, SVG) take their size from a few numbers, not
// from the data they hold: they are held to fewer pixels (64 MiB of them, 4096 x 4096).
constexpr uint64_t kPictureMaxDrawnPixels = uint64_t{1} << 24;

inline bool Picture_SizeAllowed(int64_t width, int64_t height) {
  return width > 0 && height > 0 && width <= 0x7FFFFFFF && height <= 0x7FFFFFFF &&
         static_cast<uint64_t>(width) * static_cast<uint64_t>(height) <= kPictureMaxPixels;
}

// The BMP decoder; alpha tells whether the file carries transparency of its own (an alpha bit
// field, or the pixels that run-length data leaves out) rather than a fourth byte that may be
// unused.
bool Picture_DecodeBMPFile(const uint8_t* data, size_t size, TPicture& picture, bool& alpha);
bool Picture_DecodePNG(const uint8_t* data, size_t size, TPicture& picture);
bool Picture_DecodeJPEG(const uint8_t* data, size_t size, TPicture& picture);
bool Picture_DecodeGIF(const uint8_t* data, size_t size, std::vector<TPicture>& frames);
bool Picture_DecodeICO(const uint8_t* data, size_t size, TPicture& picture);
bool Picture_DecodeWMF(const uint8_t* data, size_t size, TPicture& picture);
// The formats read through SDL_image (Picture_Pack.cpp).
bool Picture_DecodePack(const uint8_t* data, size_t size, TPicture& picture);
