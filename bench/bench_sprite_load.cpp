// Loading the sprites chunk of a game with 1,000 sprites of 64 x 64 with precise masks, against
// inflating the same compressed entries alone. The counter "x_inflate" is the load time over the
// inflate time (target: at most 2).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>

#include "graphics/device/Device_Context.h"
#include "graphics/device/Graphics_D3D.h"
#include "graphics/device/Graphics_Texture.h"
#include "graphics/device/Graphics_Window.h"
#include "platform/window/Window.h"
#include "run/World_Context.h"
#include "runner/resources/Sprite_Main.h"

namespace {

constexpr int kSprites = 1000, kSize = 64;

// A shaded ball on a transparent field, a little different for every sprite.
TPicture Ball(int n) {
  TBitmap32 bm(kSize, kSize);
  const double r = 20 + n % 12;
  for (int y = 0; y < kSize; y++)
    for (int x = 0; x < kSize; x++) {
      const double d = std::hypot(x - 32 + 0.5, y - 32 + 0.5);
      if (d >= r) continue;
      const uint32_t shade = static_cast<uint32_t>(255 * (1 - d / r));
      const uint32_t grain = static_cast<uint32_t>((x * 7 + y * 13 + n) % 16);
      bm.SetPixel(x, y, 0xFF000000u | (shade << 16) | ((shade / 2 + grain) << 8) | (n & 0xFF));
    }
  return *bm.CreateBitmap();
}

const CStream& Chunk() {
  static const CStream chunk = [] {
    World().Sprite_List.Clear();
    for (int i = 0; i < kSprites; i++) {
      auto s = std::make_unique<CSprite>();
      const TPicture p = Ball(i);
      s->CreateFromBitmap(&p, 0, false, 32, 32);
      World().Sprite_List.Append(std::move(s), "spr_" + std::to_string(i));
    }
    CStream c;
    Sprite_SaveToStream(c);
    World().Sprite_List.Clear();
    return c;
  }();
  return chunk;
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void InflateAll(CStream& chunk) {
  chunk.SetPosition(0);
  chunk.ReadInteger();
  const int32_t count = chunk.ReadInteger();
  for (int32_t i = 0; i < count; i++) benchmark::DoNotOptimize(chunk.ReadStreamC());
}

void BM_SpriteChunkLoad(benchmark::State& state) {
  CStream chunk = Chunk();
  double load = 0, inflate = 0;
  for (auto _ : state) {
    auto t = std::chrono::steady_clock::now();
    InflateAll(chunk);
    inflate += Seconds(t);
    t = std::chrono::steady_clock::now();
    chunk.SetPosition(0);
    if (!Sprite_LoadFromStream(chunk)) state.SkipWithError("the chunk did not load");
    const double elapsed = Seconds(t);
    load += elapsed;
    state.SetIterationTime(elapsed);
  }
  state.counters["x_inflate"] = load / inflate;
  state.counters["MB"] = static_cast<double>(chunk.Size()) / 1e6;
  World().Sprite_List.Clear();
}
BENCHMARK(BM_SpriteChunkLoad)->UseManualTime()->Unit(benchmark::kMillisecond);

// The textures made at graphics start for the loaded sprites, on a hidden window.
void BM_SpriteInitTextures(benchmark::State& state) {
  TWindow form;
  GR_Window_Init(&form);
  if (!GR_D3D_Init(GR_Window_Get_Handle(), 320, 240, false)) {
    state.SkipWithError("no graphics device");
    return;
  }
  CStream chunk = Chunk();
  chunk.SetPosition(0);
  if (!Sprite_LoadFromStream(chunk)) state.SkipWithError("the chunk did not load");
  for (auto _ : state) Sprite_InitTextures();
  World().Sprite_List.Clear();
  GR_Texture_Init();
  GR_D3D_Free();
  Device().GR_Window_Form = nullptr;
}
BENCHMARK(BM_SpriteInitTextures)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
