#pragma once
// The headers of the picture formats read through SDL_image. Each reader is false when the data
// is not of its format, and else gives the picture's size as the header says.
#include <cstddef>
#include <cstdint>

struct RPackSize {
  int64_t width = 0, height = 0;
  uint64_t most = 0;  // the most pixels a file of this length can hold in the format
  uint64_t held = 0;  // what the reader holds beside its picture (strips, a copy), in pixels
};

bool Pack_TiffHeader(const uint8_t* data, size_t size, RPackSize& picture);
bool Pack_PcxHeader(const uint8_t* data, size_t size, RPackSize& picture);
bool Pack_PnmHeader(const uint8_t* data, size_t size, RPackSize& picture);
bool Pack_LbmHeader(const uint8_t* data, size_t size, RPackSize& picture);
bool Pack_QoiHeader(const uint8_t* data, size_t size, RPackSize& picture);
bool Pack_WebpHeader(const uint8_t* data, size_t size, RPackSize& picture);
bool Pack_XvHeader(const uint8_t* data, size_t size, RPackSize& picture);
bool Pack_SvgHeader(const uint8_t* data, size_t size, RPackSize& picture);
// Targa has no signature: every field of its header must make sense.
bool Pack_TargaHeader(const uint8_t* data, size_t size, RPackSize& picture);
