#pragma once
// Helpers shared by the picture decoders.
#include "platform/picture/Picture.h"

#include <cstdint>
#include <string>
#include <vector>

// The pixels one load may hold at once (256 MiB of them); with less memory, Picture_MaxPixels is
// lower.
constexpr uint64_t kPictureMaxPixels = uint64_t{1} << 26;

// Pictures drawn from a description (metafiles, SVG) take their size from a few numbers, not
// from the data they hold: they are held to fewer pixels (64 MiB of them, 4096 x 4096).
constexpr uint64_t kPictureMaxDrawnPixels = uint64_t{1} << 24;

// What one load may still hold. A decoder takes every canvas from it before making it (its
// frames, the canvases it composes them on, the buffers a library fills); false, and nothing
// taken, when a side passes Picture_MaxSide or the pixels pass what is left.
struct RPictureBudget {
  int side = Picture_MaxSide();
  uint64_t left = Picture_MaxPixels();
  // count canvases of width x height.
  bool Take(int64_t width, int64_t height, uint64_t count = 1);
  // Buffers of no picture's shape (a library's strips, a frame's colour indices), in pixels of
  // 4 bytes.
  bool TakePixels(uint64_t pixels);
};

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
  uint64_t raster = 0;    // the pixels of the largest frame's own rectangle
  bool previous = false;  // a frame restores the screen as it was before it
};
// The blocks of a GIF, walked without decoding anything; false when they do not hold together
// or when the frames with the canvases they are composed on would pass the budget (taken from
// it).
bool Picture_GIFLayout(const uint8_t* data, size_t size, RGifLayout& layout,
                       RPictureBudget& budget);

// The width and height (made positive) that the header of a bitmap without its file header
// gives; false when the size bytes hold none, or one of no pixels.
bool Picture_DibSize(const uint8_t* header, size_t size, int64_t& width, int64_t& height);

// The decoders, each taking what it makes from the load's budget. The BMP decoder's alpha tells
// whether the file carries transparency of its own (an alpha bit field, or the pixels that
// run-length data leaves out) rather than a fourth byte that may be unused.
bool Picture_DecodeBMPFile(const uint8_t* data, size_t size, TPicture& picture, bool& alpha,
                           RPictureBudget& budget);
bool Picture_DecodePNG(const uint8_t* data, size_t size, TPicture& picture, RPictureBudget& budget);
bool Picture_DecodeJPEG(const uint8_t* data, size_t size, TPicture& picture,
                        RPictureBudget& budget);
bool Picture_DecodeGIF(const uint8_t* data, size_t size, std::vector<TPicture>& frames,
                       RPictureBudget& budget);
bool Picture_DecodeICO(const uint8_t* data, size_t size, TPicture& picture, RPictureBudget& budget);
bool Picture_DecodeWMF(const uint8_t* data, size_t size, TPicture& picture, RPictureBudget& budget);
bool Picture_DecodeEMF(const uint8_t* data, size_t size, TPicture& picture, RPictureBudget& budget);
bool Picture_DecodeXPM(const uint8_t* data, size_t size, TPicture& picture, RPictureBudget& budget);
// The formats read through SDL_image (Picture_Pack.cpp).
bool Picture_DecodePack(const uint8_t* data, size_t size, TPicture& picture,
                        RPictureBudget& budget);
