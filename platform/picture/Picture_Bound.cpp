// The bounds of one picture load: the largest side, set from above by the graphics device, and
// the pixels that a load's frames and canvases may take together.
#include <algorithm>

#include "platform/picture/Picture_Internal.h"
#include "platform/process/Memory.h"

namespace {

// The layer's one piece of state, this file's own, as only the two routines below reach it: the
// largest side the device takes.
int max_side = kPictureDefaultSide;

}  // namespace

void Picture_SetMaxSide(int side) { max_side = side > 0 ? side : kPictureDefaultSide; }

int Picture_MaxSide() { return max_side; }

uint64_t Picture_MaxPixels() { return std::min(kPictureMaxPixels, Memory_Limit() / 16); }

bool Picture_SizeAllowed(int64_t width, int64_t height) {
  RPictureBudget budget;
  return budget.Take(width, height);
}

bool RPictureBudget::Take(int64_t width, int64_t height, uint64_t count) {
  if (width <= 0 || height <= 0 || width > side || height > side) return false;
  const uint64_t pixels = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
  return count <= left / pixels && TakePixels(pixels * count);
}

bool RPictureBudget::TakePixels(uint64_t pixels) {
  if (pixels > left) return false;
  left -= pixels;
  return true;
}
