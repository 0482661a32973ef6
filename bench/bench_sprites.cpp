// Frames per second drawing 10,000 textured 32 x 32 sprites a frame (four textures, moving
// positions) at 640 x 480 through the texture quads and the device, then the same scene drawn
// by LOVE 11 (bench_sprites.lua) in the same run; prints both and their ratio.
// Run headless: SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Draw.h"
#include "graphics/Graphics_Texture.h"
#include "graphics/Graphics_Window.h"
#include "platform/window/Window.h"

namespace {

// SPRITES in the environment changes the count.
const int kSprites = getenv("SPRITES") ? std::max(0, atoi(getenv("SPRITES"))) : 10000;
double runner_fps = 0;

// The same four pictures as the LOVE script: red k/4, green x/32, blue y/32, opaque.
int MakeTexture(int k) {
  std::vector<uint8_t> pixels(32 * 32 * 4);
  for (int y = 0; y < 32; y++)
    for (int x = 0; x < 32; x++) {
      uint8_t* p = &pixels[(y * 32 + x) * 4];
      p[0] = static_cast<uint8_t>(y * 255 / 32);
      p[1] = static_cast<uint8_t>(x * 255 / 32);
      p[2] = static_cast<uint8_t>(k * 255 / 4);
      p[3] = 255;
    }
  return GR_Texture_Create_And_Fill(32, 32, pixels.data());
}

void BM_Sprites(benchmark::State& state) {
  TWindow form;
  GR_Window_Init(&form);
  GR_Window_Set_Region_Size(640, 480, true);
  if (!GR_D3D_Init(GR_Window_Get_Handle(), 640, 480, false)) {
    state.SkipWithError("no device");
    return;
  }
  GR_Window_Set_Visible(true);
  int textures[4];
  for (int k = 0; k < 4; k++) textures[k] = MakeTexture(k + 1);
  GR_D3D_Start_Frame();
  int frame = 0;
  double present_time = 0;
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    GR_Draw_Clear(0);
    for (int i = 0; i < kSprites; i++) {
      double x = (i * 37 + frame * 3) % 608, y = (i * 91 + frame * 5) % 448;
      GR_Texture_Draw(textures[i * 4 / std::max(1, kSprites)], 0, 0, x, y, 1, 1, 0, 0xFFFFFF, 1);
    }
    auto t0 = std::chrono::steady_clock::now();
    GR_D3D_End_Frame();
    present_time += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    GR_D3D_Start_Frame();
    Window_PumpMessages();
    frame++;
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  runner_fps = frame / seconds;
  state.counters["present_ms"] = present_time * 1000 / std::max(1, frame);
  state.counters["fps"] = runner_fps;
  state.counters["draw_calls_per_frame"] =
      static_cast<double>(GR_D3D_Device->DrawCallCount()) / std::max(1, frame);
  GR_Texture_Init();
  GR_D3D_Free();
  GR_Window_Form = nullptr;
}

// The LOVE scene in its own process; 0 when LOVE is missing or fails.
double LoveFps() {
  auto dir = std::filesystem::temp_directory_path() / ("bench_sprites_love_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::filesystem::copy_file(std::filesystem::path(__FILE__).parent_path() / "bench_sprites.lua",
                             dir / "main.lua", std::filesystem::copy_options::overwrite_existing);
  std::string command = "love '" + dir.string() + "' 2>/dev/null";
  double fps = 0;
  if (FILE* p = popen(command.c_str(), "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, p)) std::sscanf(line, "fps %lf", &fps);
    pclose(p);
  }
  std::filesystem::remove_all(dir);
  return fps;
}

}  // namespace

BENCHMARK(BM_Sprites)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5.0);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  setenv("SPRITES", std::to_string(kSprites).c_str(), 1);
  setenv("SECONDS", "5", 1);
  double love = LoveFps();
  std::printf("sprites %d at 640x480: runner %.2f fps, LOVE %.2f fps", kSprites, runner_fps, love);
  if (love > 0) std::printf(", ratio %.2f", runner_fps / love);
  std::printf("\n");
  return 0;
}
