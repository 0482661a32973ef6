// Steps per second of a room of 10,000 instances of 20 objects, each object with a step event of
// a few lines of code and nothing drawn, against LOVE 11 updating as many Lua tables, each through
// its kind's method, every frame (bench_step_game.lua). The same world runs in this process (the
// room stepped without drawing), in a packed game (gamepack beside this program; a controller
// creates the instances, counts the steps and writes the rate) and in LOVE, interleaved, in one
// run. Each counts the steps of a span after 100 steps. The range and the best of the rounds; the
// ratios are ours / LOVE's (best against best). The packed game and LOVE are killed when they run
// far past their span. Run headless: SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
// ALSOFT_DRIVERS=null. Arguments: the rounds (3) and the seconds of a span (5); INSTANCES in the
// environment changes the count, WORKLOAD=position has every instance move (x and y written each
// step, wrapping at the room's edges) instead of working on a variable of its own, KEEP_GAME=1
// keeps the packed game (its folder is printed) for profiling.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "bench/Bench_Range.h"
#include "bench/Bench_Versus.h"
#include "bench/Bench_World.h"
#include "run/Event_Action.h"
#include "run/Event_Class.h"
#include "run/Object_Class.h"
#include "run/Object_Lists.h"
#include "run/World_Context.h"

namespace fs = std::filesystem;

namespace {

const int kInstances = getenv("INSTANCES") ? std::max(1, atoi(getenv("INSTANCES"))) : 10000;
constexpr int kObjects = 20;
constexpr int kWarmup = 100;

// The instances' create and step events, by workload.
struct TWorkload {
  const char* create;
  const char* step;
};
const TWorkload kWorkload =
    getenv("WORKLOAD") && std::strcmp(getenv("WORKLOAD"), "position") == 0
        ? TWorkload{"sp = 2;",
                    "x += sp; if (x > room_width) x = 0; y += 1; if (y > room_height) y = 0;"}
        : TWorkload{"v = 0; w = 0;", "v = v * 0.5 + x * 0.25 + 1; if (v > 100) v -= 100;"};
const char* const kCreate = kWorkload.create;
const char* const kStep = kWorkload.step;

// Steps per second in this process; 0 when the events do not compile or one fails.
double RunInProcess(double seconds) {
  RWorld& w = World();
  Bench_StartWorld();
  for (int o = 0; o < kObjects; o++) {
    const int32_t ind = w.Object_List.AddEmpty();
    CObject& obj = *w.Object_List.Get(ind);
    obj.CreateEvent(etCreate, 0)->AddCodeAction(kCreate);
    obj.CreateEvent(etStep, 0)->AddCodeAction(kStep);
    w.Run_EventObject = ind;
    if (!obj.Compile()) return 0;
  }
  Object_BuildEventLists();
  CRoom room;
  for (int i = 0; i < kInstances; i++) {
    CInstance* inst = room.AddInstance(i % 640, i / 640 * 8, i % kObjects);
    Event_Perform(inst, inst, etCreate, 0);
  }
  w.Run_CurrentRoom = &room;
  w.Run_AutomaticDraw = false;
  w.Run_PendingRoomChange = Run_RoomChangeNone;
  auto start = std::chrono::steady_clock::now();
  int steps = 0;
  for (;; steps++) {
    if (steps == kWarmup) start = std::chrono::steady_clock::now();
    if (steps > kWarmup && Seconds(start) >= seconds) break;
    Run_Step();
  }
  const double rate =
      w.Run_PendingRoomChange == Run_RoomChangeNone ? (steps - kWarmup) / Seconds(start) : 0;
  w.Run_CurrentRoom = nullptr;
  return rate;
}

// The objects obj_0 ... obj_19 (indices 0 to 19), invisible, and the controller, which creates
// the instances and, in its end step, counts the steps from the 100th on and writes "fps.txt"
// after the span.
std::string GameJson(double seconds) {
  auto event = [](const char* type, const std::string& code) {
    return std::string("{\"type\": \"") + type + "\", \"actions\": [{\"code\": \"" + code + "\"}]}";
  };
  std::string objects;
  for (int o = 0; o < kObjects; o++)
    objects += "{\"name\": \"obj_" + std::to_string(o) + "\", \"visible\": false, \"events\": [" +
               event("create", kCreate) + ", " + event("step", kStep) + "]}, ";
  const std::string create = "frames = 0; start = 0; var i; for (i = 0; i < " +
                             std::to_string(kInstances) +
                             "; i += 1) instance_create(i mod 640, i div 640 * 8, i mod " +
                             std::to_string(kObjects) + ");";
  const std::string end =
      "frames += 1; if (frames == " + std::to_string(kWarmup) +
      ") start = current_time; if (frames > " + std::to_string(kWarmup) +
      " && current_time - start >= " + std::to_string(static_cast<int>(seconds * 1000)) +
      ") { f = file_text_open_write('fps.txt'); file_text_write_string(f, string((frames - " +
      std::to_string(kWarmup) +
      ") * 1000 / (current_time - start))); file_text_close(f); game_end(); }";
  return "{\"objects\": [" + objects +
         "{\"name\": \"obj_control\", \"visible\": false, \"events\": [" + event("create", create) +
         ", {\"type\": \"step\", \"number\": 2, \"actions\": [{\"code\": \"" + end +
         "\"}]}]}], \"rooms\": [{\"name\": \"rm_bench\", \"width\": 640, \"height\": 480, "
         "\"speed\": 9999, "
         "\"instances\": [{\"object\": \"obj_control\", \"x\": 0, \"y\": 0}]}]}";
}

// The command under a time-out: killed after the warm-up's allowance and three spans.
std::string Limited(const std::string& command, double seconds) {
  return "timeout -s KILL " + std::to_string(static_cast<int>(60 + 3 * seconds)) + " " + command;
}

double RunPacked(const fs::path& dir, double seconds) {
  fs::remove(dir / "fps.txt");
  const std::string command =
      "cd '" + dir.string() + "' && " + Limited("./game.exe", seconds) + " >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) return 0;
  double fps = 0;
  std::ifstream(dir / "fps.txt") >> fps;
  return fps;
}

// LOVE in its own process; 0 when LOVE is missing or fails.
double RunLove(const fs::path& dir, double seconds) {
  fs::create_directories(dir / "love");
  std::error_code error;
  fs::copy_file(BENCH_STEP_GAME_LUA, dir / "love" / "main.lua",
                fs::copy_options::overwrite_existing, error);
  if (error) return 0;
  const std::string command =
      "INSTANCES=" + std::to_string(kInstances) + " SECONDS=" + std::to_string(seconds) + " " +
      Limited("love '" + (dir / "love").string() + "'", seconds) + " 2>/dev/null";
  double fps = 0;
  if (FILE* p = popen(command.c_str(), "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, p)) {
      if (std::sscanf(line, "fps %lf", &fps) == 1) continue;
      if (std::strncmp(line, "error ", 6) == 0) std::printf("LOVE: %s", line);
    }
    pclose(p);
  }
  return fps;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  const double seconds = argc > 2 ? std::max(0.5, std::atof(argv[2])) : 5;
  const fs::path bin = fs::canonical("/proc/self/exe").parent_path();
  const fs::path dir = fs::temp_directory_path() / ("bench_step_game_" + std::to_string(getpid()));
  const bool packed = PackGame(bin, dir, GameJson(seconds));
  if (!packed) std::printf("the game could not be packed: no packed-game figures\n");
  Bench_Range ours, game, love;
  for (int round = 0; round < rounds; ++round) {
    const double a = RunInProcess(seconds), b = packed ? RunPacked(dir, seconds) : 0,
                 c = RunLove(dir, seconds);
    std::printf("round %d: in process %.1f steps/s, packed game %.1f, LOVE %.1f\n", round + 1, a, b,
                c);
    std::fflush(stdout);
    ours.Add(a);
    game.Add(b);
    love.Add(c);
  }
  std::printf(
      "%d instances, %d rounds: in process %.1f-%.1f steps/s, packed game %.1f-%.1f, LOVE "
      "%.1f-%.1f",
      kInstances, rounds, ours.low, ours.high, game.low, game.high, love.low, love.high);
  if (love.high > 0)
    std::printf(", ratios of the best %.2f and %.2f", ours.high / love.high, game.high / love.high);
  std::printf("\n");
  if (getenv("KEEP_GAME"))
    std::printf("packed game kept in %s\n", dir.c_str());
  else
    fs::remove_all(dir);
  return 0;
}
