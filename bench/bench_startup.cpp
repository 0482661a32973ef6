// Start-up of an empty packed game to its first event, against LOVE 11 with an empty game: each
// side starts, reaches its first event (our create event, LOVE's love.load), ends there and
// exits. The two run in turns, one run each per round; the figures are the wall time of a whole
// process from spawn to exit. Run headless: SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
// ALSOFT_DRIVERS=null. The first argument changes the number of rounds (20); a second names another
// runner (an older build, say), whose packed game then runs in the same rounds.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/Bench_Versus.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

const char* const kGame =
    "{\"objects\": [{\"name\": \"obj_first\", \"events\": [{\"type\": \"create\", \"actions\": "
    "[{\"code\": \"game_end()\"}]}]}], \"rooms\": [{\"name\": \"rm_first\", \"instances\": "
    "[{\"object\": \"obj_first\", \"x\": 0, \"y\": 0}]}]}";
const char* const kLove = "function love.load() love.event.quit() end\n";

// Seconds from spawning program (arguments args) in dir to its exit; negative when it failed.
double Run(const fs::path& dir, std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return Seconds(start);
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? -1 : v[v.size() / 2];
}

void Row(const char* name, const std::vector<double>& v) {
  std::printf("%-10s %10.1f %10.1f %10.1f\n", name, *std::min_element(v.begin(), v.end()) * 1e3,
              Median(v) * 1e3, *std::max_element(v.begin(), v.end()) * 1e3);
}

void Ratios(const char* name, std::vector<double> ratio) {
  std::sort(ratio.begin(), ratio.end());
  std::printf("%s per round: %.2f to %.2f, median %.2f (%zu rounds)\n", name, ratio.front(),
              ratio.back(), Median(ratio), ratio.size());
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  const fs::path bin = fs::canonical("/proc/self/exe").parent_path();
  const fs::path dir = fs::temp_directory_path() / ("bench_startup_" + std::to_string(getpid()));
  if (!PackGame(bin, dir, kGame)) {
    std::printf("the game could not be packed\n");
    return 1;
  }
  fs::create_directories(dir / "love");
  std::ofstream(dir / "love" / "main.lua") << kLove;
  const std::string game = (dir / "game.exe").string();
  std::printf("packed game: %.1f MB (runner %.1f MB)\n",
              static_cast<double>(fs::file_size(game)) / 1e6,
              static_cast<double>(fs::file_size(bin / "runner")) / 1e6);
  // The same game behind the other runner.
  const std::string other = (dir / "other.exe").string();
  const bool with_other =
      argc > 2 && std::system(("'" + (bin / "gamepack").string() + "' '" + (dir / "game").string() +
                               "' -o '" + other + "' --runner '" + argv[2] + "'")
                                  .c_str()) == 0;
  if (with_other)
    std::printf("other runner's game: %.1f MB\n", static_cast<double>(fs::file_size(other)) / 1e6);

  // A first run of each puts the files in the cache.
  Run(dir, {game});
  if (with_other) Run(dir, {other});
  Run(dir, {"love", (dir / "love").string()});
  std::vector<double> ours, others, love, ratio, other_ratio;
  for (int round = 0; round < rounds; ++round) {
    const double a = Run(dir, {game});
    const double c = with_other ? Run(dir, {other}) : 0;
    const double b = Run(dir, {"love", (dir / "love").string()});
    if (a < 0 || b < 0 || c < 0) {
      std::printf("round %d failed\n", round + 1);
      continue;
    }
    ours.push_back(a);
    love.push_back(b);
    ratio.push_back(a / b);
    if (with_other) {
      others.push_back(c);
      other_ratio.push_back(c / b);
    }
  }
  fs::remove_all(dir);
  if (ratio.empty()) return 1;
  std::printf("%-10s %10s %10s %10s\n", "", "min ms", "median ms", "max ms");
  Row("game", ours);
  if (with_other) Row("other", others);
  Row("love", love);
  Ratios("game/love", ratio);
  if (with_other) Ratios("other/love", other_ratio);
  return 0;
}
