// Bitmap blending and the PNG writer; zlib's own compression of the same raw rows is the yardstick.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <vector>

#include "runner/foundation/BM32_Bitmap.h"
#include "runner/foundation/BM32_PNG.h"

namespace {

// Builds deterministic pictures outside the timed loops and times three kinds of work on them:
// blending one onto another, encoding one as PNG, and compressing its raw rows with zlib alone.
// The last two use the same seed, so their times and "bytes" counters can be compared directly.
constexpr int kSize = 1024;

// A sprite-like picture: a transparent border, a gradient with soft edges and some noise.
TBitmap32 Picture(uint32_t seed) {
  TBitmap32 bm(kSize, kSize);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      // Unsigned arithmetic wraps, so a seed gives the same picture on every run; the noise below
      // takes high bits, since the low bits of such a generator repeat quickly.
      seed = seed * 1103515245u + 12345u;
      const bool inside = x > 100 && x < 900 && y > 60 && y < 950;
      // Inside the border every seventh diagonal is half transparent: (101, 67) sums to 168 and
      // gets 128, while (102, 67) gets 255.
      const uint32_t alpha = inside ? ((x + y) % 7 == 0 ? 128 : 255) : 0;
      bm.SetPixel(x, y,
                  (alpha << 24) | ((x & 0xFF) << 16) | ((y & 0xFF) << 8) | ((seed >> 28) & 7));
    }
  return bm;
}

void BM_DrawPartAlpha(benchmark::State& state) {
  const TBitmap32 src = Picture(1);
  TBitmap32 dst = Picture(2);
  for (auto _ : state) {
    dst.DrawPart(0, 0, &src, 0, 0, kSize, kSize, static_cast<int>(state.range(0)));
    benchmark::DoNotOptimize(dst.Data());
  }
  state.SetItemsProcessed(state.iterations() * kSize * kSize);
}
BENCHMARK(BM_DrawPartAlpha)
    ->Arg(BM32_BLEND_ALPHA)
    ->Arg(BM32_BLEND_COPY)
    ->Unit(benchmark::kMillisecond);

void BM_PngWrite(benchmark::State& state) {
  const TBitmap32 bm = Picture(3);
  size_t size = 0;
  for (auto _ : state) {
    const std::vector<uint8_t> png = BM32_PNG_Encode(bm.Data(), kSize, kSize);
    size = png.size();
    benchmark::DoNotOptimize(png.data());
  }
  state.counters["bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_PngWrite)->Unit(benchmark::kMillisecond);

// zlib alone on the rows the writer compresses (filter byte and RGBA per pixel).
void BM_ZlibCompressRows(benchmark::State& state) {
  const TBitmap32 bm = Picture(3);
  std::vector<uint8_t> raw(static_cast<size_t>(kSize) * (kSize * 4 + 1));
  for (int y = 0; y < kSize; ++y) {
    uint8_t* row = raw.data() + static_cast<size_t>(y) * (kSize * 4 + 1);
    row[0] = 0;
    for (int x = 0; x < kSize; ++x) {
      // Shifts take the ARGB word apart, so 0x80FF4005 becomes the bytes FF 40 05 80 on any byte
      // order.
      const uint32_t c = bm.Data()[y * kSize + x];
      row[1 + x * 4] = (c >> 16) & 0xFF;
      row[2 + x * 4] = (c >> 8) & 0xFF;
      row[3 + x * 4] = c & 0xFF;
      row[4 + x * 4] = c >> 24;
    }
  }
  std::vector<uint8_t> z(compressBound(raw.size()));
  uLongf zsize = 0;
  for (auto _ : state) {
    // compress2 reads the capacity here and overwrites it with the compressed length, so it must
    // be restored each iteration.
    zsize = z.size();
    compress2(z.data(), &zsize, raw.data(), raw.size(), Z_DEFAULT_COMPRESSION);
    benchmark::DoNotOptimize(z.data());
  }
  state.counters["bytes"] = static_cast<double>(zsize);
}
BENCHMARK(BM_ZlibCompressRows)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
