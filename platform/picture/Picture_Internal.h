#pragma once
// Helpers shared by the picture decoders.
#include "platform/picture/Picture.h"

#include <cstdint>
#include <string>
#include <vector>

// Pictures larger than this many pixels (1 GiB of pixels) are refused before allocating; with
// less memory, Picture_MaxPixels is lower.
constexpr uint64_t kPictureMaxPixels = uint64_t{1} << 28;

// Pictures drawn from a description (metafiles, SVG) take their size from a few numbers, not
// from the data they hold: they are held to fewer pixels (64 MiB of them, 4096 x 4096).
constexpr uint64_t kPictureMaxDrawnPixels = uint64_t{1} << 24;

inline bool Picture_SizeAllowed(int64_t width, int64_t height) {
  return width > 0 && height > 0 && width <= 0x7FFFFFFF && height <= 0x7FFFFFFF &&
         static_cast<uint64_t>(width) * static_cast<uint64_t>(height) <= Picture_MaxPixels();
}

// The bytes of a picture file: false for what is not a file (a device, a pipe, a folder) and for
// a file larger than any picture within the bound.
bool Picture_ReadFile(const std::string& filename, std::vector<uint8_t>& data);

// One frame of a GIF as its blocks lie in the file: the graphic control extension before it
// (size 0 when none) and the image, from its descriptor to its data's terminator.
struct RGifFrameBlocks {
  size_t control = 0, control_size = 0;
  size_t start = 0, end = 0;
};
struct RGifLayout {
  int width = 0, height = 0;  // the logical screen
  size_t head = 0;            // header, screen descriptor and global colour table
  std::vector<RGifFrameBlocks> frames;
};
// The blocks of a GIF, walked without decoding anything; false when they do not hold together,
// the screen is too large or the composed frames would pass Picture_MaxPixels.
bool Picture_GIFLayout(const uint8_t* data, size_t size, RGifLayout& layout);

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
