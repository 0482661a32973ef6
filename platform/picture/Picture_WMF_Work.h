#pragma once
// What a Windows metafile asks of libwmf's raster device, counted before the device does it: the
// pixels its shapes cover, its pens and glyphs stamp (the device draws a wide pen pixel by pixel
// of its width, a pen as wide as the page for every pixel of a line), and the bitmaps it reads.
// Past the bound the device is asked nothing more and the file is refused.
#include <cstdint>

#include <libwmf/api.h>
#include <libwmf/ipa.h>

#include "platform/picture/Picture_Internal.h"

// The pixels a metafile's drawing may touch together (eight pages of 4096 x 4096).
constexpr uint64_t kMetafileMaxWork = kPictureMaxDrawnPixels * 8;

struct RMetafileWork {
  wmfFunctionReference device{};  // the raster device's own functions
  RPictureBudget* budget = nullptr;
  double scale_x = 0, scale_y = 0;  // device pixels to a unit of the page
  uint64_t page = 0;                // the page's pixels
  uint64_t left = kMetafileMaxWork;
  bool over = false;
};

// Puts the counting between libwmf's player and the device made with api; the work's budget
// holds the bitmaps the device reads, its scale and page are set before the file is played.
void Picture_CountMetafileWork(wmfAPI* api, RMetafileWork& work);
