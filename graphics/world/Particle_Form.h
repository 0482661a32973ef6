#pragma once
// The never-shown window that holds the pictures of the 14 particle shapes.
#include <cstdint>

#include "platform/picture/Picture.h"
#include "platform/window/Window.h"

class TParticleForm : public TWindow {
 public:
  // The 64 x 64 grey picture of shape 0..13 (pixel, disk, square, line, star, circle, ring,
  // sphere, flare, spark, explosion, cloud, smoke, snow), its intensity the shape's alpha; an
  // empty picture for another index. Each is drawn when first asked for and then kept.
  static const TPicture& ShapeImage(int32_t shape);
};
