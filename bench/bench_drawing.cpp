// Drawing benchmarks, each round interleaving this process, packed games (gamepack beside this
// program) and LOVE 11 (bench_drawing.lua), all at 640 x 480:
//   text     200 lines of 80 characters a frame, each wrapped at 320 pixels: CPU milliseconds
//            per frame in this process and in LOVE (printf); wall milliseconds per frame in all
//   sprites  10,000 draw_sprite_ext a frame, turned and scaled, from game code: frames per
//            second against LOVE's draw; the last frame is read back before the clock stops
//   tiled    a 4000 x 4000 room tiled with a 16 x 16 background: milliseconds per frame
//   tiles    every one of N tiles moved by its id through tile_set_position: microseconds for
//            N = 1250 to 10000, which should grow linearly
// Run headless: SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null. The first
// argument is the number of rounds (default 3); the best figure of each is printed. ONLY=text in
// the environment runs the text drawing in this process alone (for a profiler).
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "code/Code_Function.h"
#include "code/Script_Context.h"
#include "functions/Function_Main.h"
#include "graphics/device/Device_Context.h"
#include "graphics/device/Graphics_D3D.h"
#include "graphics/device/Graphics_Draw.h"
#include "graphics/device/Graphics_Texture.h"
#include "graphics/device/Graphics_Window.h"
#include "graphics/world/Graphics_Text.h"
#include "platform/window/Window.h"
#include "run/Room_Class.h"
#include "run/World_Context.h"
#include "runner/foundation/BM32_Bitmap.h"

namespace fs = std::filesystem;

namespace {

constexpr int kLines = 200, kSprites = 10000, kFrames = 60;

// 80 characters of words.
std::string Line() {
  std::string s;
  const char* words[] = {"quick", "brown", "foxes", "jump", "over", "lazy", "dogs", "while"};
  for (int i = 0; s.size() < 80; i++) s += std::string(words[i % 8]) + " ";
  return s.substr(0, 80);
}

double CpuSeconds() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}
double WallSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct FrameTimes {
  double cpu_ms = 1e30, wall_ms = 1e30;
};
void Keep(FrameTimes& best, FrameTimes t) {
  best.cpu_ms = std::min(best.cpu_ms, t.cpu_ms);
  best.wall_ms = std::min(best.wall_ms, t.wall_ms);
}

// kFrames frames of draw after 10 unmeasured ones, each presented; a pixel is read back before
// the clocks stop.
template <class Draw>
FrameTimes Frames(Draw draw) {
  double cpu = 0, wall = 0;
  for (int frame = 0; frame < 10 + kFrames; frame++) {
    if (frame == 10) {
      cpu = CpuSeconds();
      wall = WallSeconds();
    }
    GR_Draw_Clear(0);
    draw(frame);
    GR_D3D_End_Frame();
    GR_D3D_Start_Frame();
    Window_PumpMessages();
  }
  GR_D3D_Get_Screen_Pixel(0, 0);
  return {(CpuSeconds() - cpu) * 1000 / kFrames, (WallSeconds() - wall) * 1000 / kFrames};
}

FrameTimes TextInProcess(const std::string& line) {
  return Frames([&](int) {
    for (int i = 0; i < kLines; i++) GR_Text_Draw(line, -1, 320, (i * 7) % 300, (i * 13) % 440);
  });
}

FrameTimes TiledInProcess(int texture) {
  return Frames([&](int) {
    GR_Texture_Draw_Tiled(texture, true, true, 0, 0, 0, 0, 1, 1, 0, 0, 4000, 4000, 0xFFFFFF, 1);
  });
}

// Microseconds to move each of n tiles by its id.
double TilesById(int n) {
  CRoom room;
  World().Run_CurrentRoom = &room;
  std::vector<int32_t> ids;
  for (int i = 0; i < n; i++) {
    RTile t;
    t.w = t.h = 16;
    int32_t row = room.AddTile(t);
    room.GetTile(row, t);
    ids.push_back(t.id);
  }
  int32_t f = -1;
  Code_Function_Find("tile_set_position", f);
  const RFunction& set = Script().Code_Function_Table[static_cast<size_t>(f)];
  RValue args[3], result;
  const double start = WallSeconds();
  for (int32_t id : ids) {
    Code_SetReal(args[0], id);
    Code_SetReal(args[1], id % 640);
    Code_SetReal(args[2], id % 480);
    set.f_routine(nullptr, nullptr, 3, args, result);
  }
  const double us = (WallSeconds() - start) * 1e6;
  World().Run_CurrentRoom = nullptr;
  return us;
}

// ---- packed games ----

// A game whose one instance draws work in every draw event and, kFrames frames after its
// tenth, reads a pixel back and writes the milliseconds per frame to result.txt, then ends.
std::string GameJson(const std::string& work, const std::string& room) {
  const std::string frames = std::to_string(kFrames);
  const std::string draw = work +
                           " global.n += 1 if (global.n == 10) global.t = current_time "
                           "if (global.n == 10 + " +
                           frames +
                           ") { draw_getpixel(0, 0) "
                           "f = file_text_open_write('result.txt') "
                           "file_text_write_string(f, string((current_time - global.t) / " +
                           frames +
                           ")) "
                           "file_text_close(f) game_end() }";
  return R"({"sprites": [{"name": "spr", "images": ["spr.png"]}],
      "backgrounds": [{"name": "bk", "image": "bk.png"}],
      "objects": [{"name": "obj_bench", "events": [
        {"type": "create", "actions": [{"code": "global.n = 0 global.line = ')" +
         Line() + R"('"}]},
        {"type": "draw", "actions": [{"code": ")" +
         draw + R"("}]}]}],
      "rooms": [{"name": "rm", "speed": 9999, "color": 0, )" +
         room + R"(, "instances": [{"object": "obj_bench", "x": 0, "y": 0}]}]})";
}

// Packs a game into dir; false when that fails.
bool PackGame(const fs::path& bin, const fs::path& dir, const std::string& json) {
  fs::create_directories(dir / "game");
  TBitmap32 sprite(32, 32), back(16, 16);
  sprite.FillRect(0, 0, 32, 32, 0xFFFF8040, BM32_BLEND_COPY);
  back.FillRect(0, 0, 8, 8, 0xFF2080C0, BM32_BLEND_COPY);
  if (!sprite.SaveToImageFile((dir / "game" / "spr.png").string()) ||
      !back.SaveToImageFile((dir / "game" / "bk.png").string()))
    return false;
  std::ofstream(dir / "game" / "game.json") << json;
  const std::string cmd = "'" + (bin / "gamepack").string() + "' '" + (dir / "game").string() +
                          "' -o '" + (dir / "game.exe").string() + "' >/dev/null";
  return std::system(cmd.c_str()) == 0;
}

// Milliseconds per frame of one run of a packed game; 0 when it failed.
double RunGame(const fs::path& dir) {
  fs::remove(dir / "result.txt");
  if (std::system(("cd '" + dir.string() + "' && ./game.exe >/dev/null 2>&1").c_str()) != 0)
    return 0;
  double ms = 0;
  std::ifstream(dir / "result.txt") >> ms;
  return ms;
}

// One LOVE run of a mode: the two numbers it prints after its label, 0 when it fails.
void RunLove(const fs::path& dir, const std::string& mode, double& a, double& b) {
  a = b = 0;
  const std::string cmd = "cd '" + dir.string() + "' && MODE=" + mode + " SECONDS=3 TEXT='" +
                          Line() + "' love love 2>/dev/null";
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char out[256];
    while (std::fgets(out, sizeof out, p)) {
      if (std::sscanf(out, "cpu_ms %lf wall_ms %lf", &a, &b) == 2) continue;
      std::sscanf(out, "fps %lf", &a);
    }
    pclose(p);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  Function_RegisterAll();
  const fs::path bin = fs::canonical("/proc/self/exe").parent_path();
  const fs::path dir = fs::temp_directory_path() / ("bench_drawing_" + std::to_string(getpid()));
  const fs::path text_game = dir / "text", sprite_game = dir / "sprites",
                 tiled_game = dir / "tiled";
  const std::string small_room = R"("width": 640, "height": 480)";
  const bool only = getenv("ONLY") != nullptr;
  const bool packed =
      !only &&
      PackGame(bin, text_game,
               GameJson("for (i = 0; i < 200; i += 1) draw_text_ext((i * 7) mod 300, (i * 13) mod "
                        "440, global.line, -1, 320)",
                        small_room)) &&
      PackGame(
          bin, sprite_game,
          GameJson(
              "for (i = 0; i < 10000; i += 1) draw_sprite_ext(spr, 0, (i * 37 + global.n * 3) mod "
              "608, (i * 91 + global.n * 5) mod 448, 1.5, 1.5, (i + global.n) mod 360, c_white, 1)",
              small_room)) &&
      PackGame(bin, tiled_game,
               GameJson("draw_background_tiled(bk, 0, 0)",
                        R"("width": 4000, "height": 4000, "enableviews": true,
                           "view": [{"visible": true, "wview": 640, "hview": 480, "wport": 640, "hport": 480}])"));
  if (!packed && !only) std::printf("the games could not be packed: no packed-game figures\n");
  fs::create_directories(dir / "love");
  fs::copy_file(fs::path(__FILE__).parent_path() / "bench_drawing.lua", dir / "love" / "main.lua",
                fs::copy_options::overwrite_existing);

  TWindow form;
  GR_Window_Init(&form);
  GR_Window_Set_Region_Size(640, 480, true);
  if (!GR_D3D_Init(GR_Window_Get_Handle(), 640, 480, false)) {
    std::printf("no device\n");
    return 1;
  }
  GR_Window_Set_Visible(true);
  GR_D3D_Start_Frame();
  std::vector<uint8_t> pixels(16 * 16 * 4, 0xFF);
  const int back = GR_Texture_Create_And_Fill(16, 16, pixels.data());
  const std::string line = Line();

  if (only) {
    for (int round = 0; round < rounds; round++) {
      const uint64_t calls = Device().GR_D3D_Device->DrawCallCount();
      FrameTimes t = TextInProcess(line);
      std::printf(
          "text in process %.2f ms CPU %.2f ms wall per frame, %.1f draw calls\n", t.cpu_ms,
          t.wall_ms,
          static_cast<double>(Device().GR_D3D_Device->DrawCallCount() - calls) / (10 + kFrames));
    }
    return 0;
  }
  FrameTimes text_ours, text_love, tiled_ours;
  double text_game_ms = 1e30, sprite_game_ms = 1e30, tiled_game_ms = 1e30, sprite_love_fps = 0;
  const int counts[] = {1250, 2500, 5000, 10000};
  double tiles_us[4] = {1e30, 1e30, 1e30, 1e30};
  auto best = [](double& b, double v) {
    if (v > 0) b = std::min(b, v);
  };
  for (int round = 0; round < rounds; round++) {
    Keep(text_ours, TextInProcess(line));
    Keep(tiled_ours, TiledInProcess(back));
    for (int k = 0; k < 4; k++) best(tiles_us[k], TilesById(counts[k]));
    if (packed) {
      best(text_game_ms, RunGame(text_game));
      best(sprite_game_ms, RunGame(sprite_game));
      best(tiled_game_ms, RunGame(tiled_game));
    }
    double a, b;
    RunLove(dir, "text", a, b);
    if (a > 0) Keep(text_love, {a, b});
    RunLove(dir, "sprites", a, b);
    sprite_love_fps = std::max(sprite_love_fps, a);
  }
  GR_Texture_Init();
  GR_Text_State_Reset();
  GR_D3D_Free();

  auto shown = [](double v) { return v < 1e29 ? v : -1.0; };
  std::printf("text, %d wrapped lines of 80 characters a frame:\n", kLines);
  std::printf("  in process  %8.2f ms CPU  %8.2f ms wall per frame\n", text_ours.cpu_ms,
              text_ours.wall_ms);
  std::printf("  packed game                %8.2f ms wall per frame\n", shown(text_game_ms));
  std::printf("  LOVE        %8.2f ms CPU  %8.2f ms wall per frame   CPU ratio ours/LOVE %.2f\n",
              shown(text_love.cpu_ms), shown(text_love.wall_ms),
              text_ours.cpu_ms / text_love.cpu_ms);
  const double sprite_fps = sprite_game_ms < 1e29 ? 1000 / sprite_game_ms : 0;
  std::printf("sprites, %d turned and scaled a frame:\n", kSprites);
  std::printf("  packed game %8.2f fps   LOVE %8.2f fps   ratio %.2f\n", sprite_fps,
              sprite_love_fps, sprite_love_fps > 0 ? sprite_fps / sprite_love_fps : 0.0);
  std::printf("tiled 4000 x 4000 room, 16 x 16 background:\n");
  std::printf("  in process  %8.2f ms CPU  %8.2f ms wall per frame\n", tiled_ours.cpu_ms,
              tiled_ours.wall_ms);
  std::printf("  packed game                %8.2f ms wall per frame\n", shown(tiled_game_ms));
  std::printf("tiles moved by id:\n");
  for (int k = 0; k < 4; k++)
    std::printf("  %6d tiles %10.1f us  %6.3f us per tile\n", counts[k], tiles_us[k],
                tiles_us[k] / counts[k]);
  fs::remove_all(dir);
  return 0;
}
