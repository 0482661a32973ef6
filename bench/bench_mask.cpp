// Precise collision of two 64 x 64 masks in the worst case: their boxes overlap fully and no
// pixel is set in both, so every pixel of the overlap is tested.
#include <benchmark/benchmark.h>

#include <cmath>

#include "runner/foundation/Sprite_Mask.h"

namespace {

constexpr int kSize = 64;

// The left (or right) half of the image set.
TMask Half(bool left) {
  TBitmap32 bm(kSize, kSize);
  bm.FillRect(left ? 0 : kSize / 2, 0, kSize / 2, kSize, 0xFF000000, BM32_BLEND_COPY);
  return TMask(&bm, MASK_BOX_FULL, {}, MASK_PRECISE, 0);
}

// The room box of the image rotated about its centre, as the instance code computes it.
TRect RotatedBox(int x, int y, double angle) {
  const double c = std::abs(std::cos(angle * M_PI / 180)),
               s = std::abs(std::sin(angle * M_PI / 180));
  const double half = (kSize * c + kSize * s) / 2;
  return {static_cast<int>(std::floor(x - half)), static_cast<int>(std::floor(y - half)),
          static_cast<int>(std::ceil(x + half)), static_cast<int>(std::ceil(y + half))};
}

void BM_MaskWorstCase(benchmark::State& state) {
  const TMask a = Half(true), b = Half(false);
  const double angle = static_cast<double>(state.range(0));
  const int x = 100, y = 100, o = kSize / 2;
  const TRect bb = angle == 0 ? TRect{x - o, y - o, x - o + kSize - 1, y - o + kSize - 1}
                              : RotatedBox(x, y, angle);
  bool hit = false;
  for (auto _ : state) {
    hit |= a.CollisionMask(bb, x, y, o, o, 1, 1, angle, &b, bb, x, y, o, o, 1, 1, angle);
    benchmark::DoNotOptimize(hit);
  }
  if (hit) state.SkipWithError("the halves must not collide");
  state.counters["pixels"] = static_cast<double>(bb.Right - bb.Left + 1) * (bb.Bottom - bb.Top + 1);
}
BENCHMARK(BM_MaskWorstCase)->Arg(0)->Arg(30)->Unit(benchmark::kNanosecond);

// Scaled but unrotated: the real mapping without trigonometry.
void BM_MaskWorstCaseScaled(benchmark::State& state) {
  const TMask a = Half(true), b = Half(false);
  const TRect bb{0, 0, 2 * kSize - 1, 2 * kSize - 1};
  bool hit = false;
  for (auto _ : state) {
    hit |= a.CollisionMask(bb, 0, 0, 0, 0, 2, 2, 0, &b, bb, 0, 0, 0, 0, 2, 2, 0);
    benchmark::DoNotOptimize(hit);
  }
  if (hit) state.SkipWithError("the halves must not collide");
}
BENCHMARK(BM_MaskWorstCaseScaled)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
