// The collision phase through packed games (gamepack beside this program, or in BENCH_BIN): a
// room of invisible 16 x 16 instances of one object with a collision event with itself, dense
// (2,000 over 1024 x 768) and sparse (10,000 over 8192 x 6144), plain and solid. Each game runs
// 100 timed steps after 10 others and writes the milliseconds per step; the same game without
// the collision event is the yardstick, so the difference is the collision phase. Targets: under
// 5 ms (dense) and 2 ms (sparse) per step. The first argument is the number of rounds (default
// 3); the best figure of each is printed. Run headless (the games set SDL's offscreen driver).
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "runner/foundation/BM32_Bitmap.h"

namespace fs = std::filesystem;

namespace {

constexpr int kSteps = 100;

struct Case {
  const char* name;
  int instances, width, height;
  bool solid;
};
constexpr Case kCases[] = {{"dense", 2000, 1024, 768, false},
                           {"dense solid", 2000, 1024, 768, true},
                           {"sparse", 10000, 8192, 6144, false},
                           {"sparse solid", 10000, 8192, 6144, true}};

// The game of a case; with events false the balls have no collision event.
std::string GameJson(const Case& c, bool events) {
  const std::string n = std::to_string(c.instances), w = std::to_string(c.width),
                    h = std::to_string(c.height);
  const std::string steps = std::to_string(kSteps);
  const std::string create = "random_set_seed(7) global.c = 0 global.n = 0 repeat (" + n +
                             ") instance_create(random(" + w + "), random(" + h + "), obj_ball)";
  const std::string end =
      "global.n += 1 if (global.n == 10) global.t = current_time if (global.n == 10 + " + steps +
      ") { f = file_text_open_write('result.txt') file_text_write_string(f, string((current_time - "
      "global.t) / " +
      steps + ")) file_text_close(f) game_end() }";
  const std::string collision =
      events
          ? R"j({"type": "collision", "number": "obj_ball", "actions": [{"code": "global.c += 1"}]})j"
          : "";
  return R"j({"sprites": [{"name": "spr", "images": ["spr.png"], "mask": {"kind": 1, "bbox": "full"}}],
    "objects": [
      {"name": "obj_ball", "sprite": "spr", "visible": false, "solid": )j" +
         std::string(c.solid ? "true" : "false") + R"j(, "events": [)j" + collision + R"j(]},
      {"name": "obj_ctl", "events": [
        {"type": "create", "actions": [{"code": ")j" +
         create + R"j("}]},
        {"type": "step", "number": "end", "actions": [{"code": ")j" +
         end + R"j("}]}]}],
    "rooms": [{"name": "rm", "speed": 9999, "width": )j" +
         w + R"j(, "height": )j" + h + R"j(, "enableviews": true,
      "view": [{"visible": true, "wview": 640, "hview": 480, "wport": 640, "hport": 480}],
      "instances": [{"object": "obj_ctl", "x": 0, "y": 0}]}]})j";
}

// Packs a game into dir; false when that fails.
bool PackGame(const fs::path& bin, const fs::path& dir, const std::string& json) {
  fs::create_directories(dir / "game");
  TBitmap32 sprite(16, 16, 0xFFFFFFFF);
  if (!sprite.SaveToImageFile((dir / "game" / "spr.png").string())) return false;
  std::ofstream(dir / "game" / "game.json") << json;
  const std::string cmd = "'" + (bin / "gamepack").string() + "' '" + (dir / "game").string() +
                          "' -o '" + (dir / "game.exe").string() + "' >/dev/null";
  return std::system(cmd.c_str()) == 0;
}

// Milliseconds per step of one run; 0 when it failed.
double RunGame(const fs::path& dir) {
  fs::remove(dir / "result.txt");
  const std::string cmd =
      "cd '" + dir.string() +
      "' && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null ./game.exe "
      ">/dev/null 2>&1";
  if (std::system(cmd.c_str()) != 0) return 0;
  double ms = 0;
  std::ifstream(dir / "result.txt") >> ms;
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  const char* other = std::getenv("BENCH_BIN");
  const fs::path bin = other ? fs::path(other) : fs::canonical("/proc/self/exe").parent_path();
  const fs::path dir =
      fs::temp_directory_path() / ("bench_collision_game_" + std::to_string(getpid()));
  constexpr size_t kCount = std::size(kCases);
  for (size_t k = 0; k < kCount; k++)
    for (bool events : {true, false})
      if (!PackGame(bin, dir / (std::to_string(k) + (events ? "e" : "n")),
                    GameJson(kCases[k], events))) {
        std::printf("the games could not be packed\n");
        return 1;
      }
  double with[kCount], without[kCount];
  std::fill(std::begin(with), std::end(with), 1e30);
  std::fill(std::begin(without), std::end(without), 1e30);
  auto best = [](double& b, double v) {
    if (v > 0) b = std::min(b, v);
  };
  for (int round = 0; round < rounds; round++)
    for (size_t k = 0; k < kCount; k++) {
      best(with[k], RunGame(dir / (std::to_string(k) + "e")));
      best(without[k], RunGame(dir / (std::to_string(k) + "n")));
    }
  std::printf("%-14s %12s %12s %14s\n", "case", "ms/step", "no events", "collision ms");
  for (size_t k = 0; k < kCount; k++)
    std::printf("%-14s %12.2f %12.2f %14.2f\n", kCases[k].name, with[k], without[k],
                with[k] - without[k]);
  if (!std::getenv("BENCH_KEEP")) fs::remove_all(dir);
  return 0;
}
