// Frames per second and peak memory drawing 10,000 textured 32 x 32 sprites a frame (four
// textures, moving positions) at 640 x 480: in a process of its own through the texture quads
// and the device, in a packed game (gamepack beside this program; its draw event calls
// draw_sprite) and in LOVE 11 (bench_sprites.lua), interleaved, in one run. Each counts the
// frames between two read-backs of the screen, so every frame counted was drawn, and each runs
// as a child whose peak resident memory is taken when it ends. Prints every round and the range
// of the rounds. Headless: SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null;
// in a window: the same under xvfb-run with SDL_VIDEODRIVER=x11. Arguments: the rounds (3) and
// the seconds of a span (5); SPRITES in the environment changes the count, STILL=1 keeps every
// sprite in its place. "--pack DIR SECONDS" only packs the game into DIR (DIR/game.exe), for
// profiling it alone.
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/Bench_Range.h"
#include "graphics/device/Device_Context.h"
#include "graphics/device/Graphics_D3D.h"
#include "graphics/device/Graphics_Draw.h"
#include "graphics/device/Graphics_Texture.h"
#include "graphics/device/Graphics_Window.h"
#include "platform/window/Window.h"
#include "runner/foundation/BM32_Bitmap.h"

namespace fs = std::filesystem;

namespace {

const int kSprites = getenv("SPRITES") ? std::max(1, atoi(getenv("SPRITES"))) : 10000;
// How far the positions move a frame: 1, or 0 when the sprites stand still.
const int kMoving = getenv("STILL") && std::strcmp(getenv("STILL"), "1") == 0 ? 0 : 1;
constexpr int kWarmup = 10;

// The same four pictures as the LOVE script: red k/4, green x/32, blue y/32, opaque (bytes
// blue, green, red, alpha).
std::vector<uint8_t> Picture(int k) {
  std::vector<uint8_t> pixels(32 * 32 * 4);
  for (int y = 0; y < 32; y++)
    for (int x = 0; x < 32; x++) {
      uint8_t* p = &pixels[(y * 32 + x) * 4];
      p[0] = static_cast<uint8_t>(y * 255 / 32);
      p[1] = static_cast<uint8_t>(x * 255 / 32);
      p[2] = static_cast<uint8_t>(k * 255 / 4);
      p[3] = 255;
    }
  return pixels;
}

double Since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Processor time of the whole process (the driver's threads too).
double CpuSeconds() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The scene in this process: prints "fps F cpu_ms C draws D" (processor milliseconds and OpenGL
// draw calls a frame).
int RunScene(double seconds) {
  RDevice& d = Device();
  TWindow form;
  GR_Window_Init(&form);
  GR_Window_Set_Region_Size(640, 480, true);
  if (!GR_D3D_Init(GR_Window_Get_Handle(), 640, 480, false)) return 1;
  GR_Window_Set_Visible(true);
  int textures[4];
  for (int k = 0; k < 4; k++)
    textures[k] = GR_Texture_Create_And_Fill(32, 32, Picture(k + 1).data());
  GR_D3D_Start_Frame();
  auto start = std::chrono::steady_clock::now();
  double cpu = 0;
  uint64_t calls = 0;
  int frame = 0;
  for (;; frame++) {
    if (frame == kWarmup) {
      GR_D3D_Get_Screen_Pixel(0, 0);
      start = std::chrono::steady_clock::now();
      cpu = CpuSeconds();
      calls = d.GR_D3D_Device->DrawCallCount();
    }
    if (frame > kWarmup && Since(start) >= seconds) break;
    GR_Draw_Clear(0);
    for (int i = 0; i < kSprites; i++) {
      double x = (i * 37 + frame * kMoving * 3) % 608, y = (i * 91 + frame * kMoving * 5) % 448;
      GR_Texture_Draw(textures[i * 4 / kSprites], 0, 0, x, y, 1, 1, 0, 0xFFFFFF, 1);
    }
    GR_D3D_End_Frame();
    GR_D3D_Start_Frame();
    Window_PumpMessages();
  }
  GR_D3D_Get_Screen_Pixel(0, 0);
  const int frames = frame - kWarmup;
  std::printf("fps %.3f cpu_ms %.3f draws %.1f\n", frames / Since(start),
              (CpuSeconds() - cpu) * 1000 / frames,
              static_cast<double>(d.GR_D3D_Device->DrawCallCount() - calls) / frames);
  GR_Texture_Init();
  GR_D3D_Free();
  d.GR_Window_Form = nullptr;
  return 0;
}

// The game: four sprites, filtered as the other two scenes filter them, and one instance whose
// draw event draws the scene and, a span after its tenth frame, writes the frames per second
// between its two read-backs.
std::string GameJson(double seconds) {
  const std::string n = std::to_string(kSprites), ms = std::to_string(int(seconds * 1000));
  const std::string step = kMoving ? "global.n" : "0";
  const std::string draw = "for (i = 0; i < " + n + "; i += 1) draw_sprite((i * 4) div " + n +
                           ", 0, (i * 37 + " + step + " * 3) mod 608, (i * 91 + " + step +
                           " * 5) mod 448) global.n += 1 "
                           "if (global.n == " +
                           std::to_string(kWarmup) +
                           ") { draw_getpixel(0, 0) global.t = current_time } "
                           "else if (global.n > " +
                           std::to_string(kWarmup) + " && current_time - global.t >= " + ms +
                           ") { draw_getpixel(0, 0) f = file_text_open_write('fps.txt') "
                           "file_text_write_string(f, string((global.n - " +
                           std::to_string(kWarmup) +
                           ") * 1000 / (current_time - global.t))) file_text_close(f) game_end() }";
  std::string sprites;
  for (int k = 0; k < 4; k++)
    sprites += std::string(k ? ", " : "") + "{\"name\": \"spr" + std::to_string(k) +
               "\", \"images\": [\"spr" + std::to_string(k) + ".png\"]}";
  return "{\"settings\": {\"interpolate\": true}, \"sprites\": [" + sprites +
         "], "
         "\"objects\": [{\"name\": \"obj_bench\", \"events\": ["
         "{\"type\": \"create\", \"actions\": [{\"code\": \"global.n = 0 global.t = 0\"}]}, "
         "{\"type\": \"draw\", \"actions\": [{\"code\": \"" +
         draw +
         "\"}]}]}], "
         "\"rooms\": [{\"name\": \"rm\", \"width\": 640, \"height\": 480, \"speed\": 9999, "
         "\"color\": 0, \"instances\": [{\"object\": \"obj_bench\", \"x\": 0, \"y\": 0}]}]}";
}

bool PackGame(const fs::path& bin, const fs::path& dir, double seconds) {
  fs::create_directories(dir / "game");
  for (int k = 0; k < 4; k++) {
    TBitmap32 picture(32, 32);
    std::memcpy(picture.Data(), Picture(k + 1).data(), 32 * 32 * 4);
    if (!picture.SaveToImageFile((dir / "game" / ("spr" + std::to_string(k) + ".png")).string()))
      return false;
  }
  std::ofstream(dir / "game" / "game.json") << GameJson(seconds);
  const std::string cmd = "'" + (bin / "gamepack").string() + "' '" + (dir / "game").string() +
                          "' -o '" + (dir / "game.exe").string() + "' >/dev/null";
  return std::system(cmd.c_str()) == 0;
}

struct Run {
  double fps = 0;
  double cpu_ms = 0;  // processor time a frame, all threads (not known for the packed game)
  double mib = 0;     // peak resident memory
  std::string out;
};

// Runs a shell command as a child: its standard output and its peak resident memory.
Run RunChild(const std::string& command) {
  Run run;
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) return run;
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(pipe_ends[1], 1);
    close(pipe_ends[0]);
    close(pipe_ends[1]);
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(pipe_ends[1]);
  char buffer[512];
  for (ssize_t n; (n = read(pipe_ends[0], buffer, sizeof buffer)) > 0;) run.out.append(buffer, n);
  close(pipe_ends[0]);
  int status = 0;
  rusage usage{};
  if (pid > 0 && wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status) &&
      WEXITSTATUS(status) == 0)
    run.mib = static_cast<double>(usage.ru_maxrss) / 1024;
  return run;
}

Run Ours(const fs::path& self, double seconds) {
  Run run =
      RunChild("exec '" + self.string() + "' --scene " + std::to_string(seconds) + " 2>/dev/null");
  std::sscanf(run.out.c_str(), "fps %lf cpu_ms %lf", &run.fps, &run.cpu_ms);
  return run;
}

Run Game(const fs::path& dir) {
  fs::remove(dir / "fps.txt");
  Run run = RunChild("cd '" + dir.string() + "' && exec ./game.exe >/dev/null 2>&1");
  std::ifstream(dir / "fps.txt") >> run.fps;
  return run;
}

Run Love(const fs::path& dir, double seconds) {
  Run run = RunChild("SPRITES=" + std::to_string(kSprites) + " SECONDS=" + std::to_string(seconds) +
                     " MOVING=" + std::to_string(kMoving) + " exec love '" +
                     (dir / "love").string() + "' 2>/dev/null");
  std::sscanf(run.out.c_str(), "fps %lf cpu_ms %lf", &run.fps, &run.cpu_ms);
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2 && std::strcmp(argv[1], "--scene") == 0) return RunScene(std::atof(argv[2]));
  if (argc > 3 && std::strcmp(argv[1], "--pack") == 0)
    return PackGame(fs::canonical("/proc/self/exe").parent_path(), argv[2], std::atof(argv[3])) ? 0
                                                                                                : 1;
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  const double seconds = argc > 2 ? std::max(0.5, std::atof(argv[2])) : 5;
  const fs::path self = fs::canonical("/proc/self/exe");
  const fs::path dir = fs::temp_directory_path() / ("bench_sprites_" + std::to_string(getpid()));
  const bool packed = PackGame(self.parent_path(), dir, seconds);
  if (!packed) std::printf("the game could not be packed: no packed-game figures\n");
  fs::create_directories(dir / "love");
  fs::copy_file(BENCH_SPRITES_LUA, dir / "love" / "main.lua", fs::copy_options::overwrite_existing);
  const char* driver = getenv("SDL_VIDEODRIVER");
  std::printf("%d %s sprites at 640x480, video driver %s\n", kSprites, kMoving ? "moving" : "still",
              driver ? driver : "(default)");
  Bench_Range fps[3], cpu[3], mib[3];
  for (int round = 0; round < rounds; round++) {
    const Run runs[3] = {Ours(self, seconds), packed ? Game(dir) : Run{}, Love(dir, seconds)};
    std::printf(
        "round %d: in process %.2f fps %.1f ms CPU %.0f MiB, packed game %.2f fps %.0f "
        "MiB, LOVE %.2f fps %.1f ms CPU %.0f MiB\n",
        round + 1, runs[0].fps, runs[0].cpu_ms, runs[0].mib, runs[1].fps, runs[1].mib, runs[2].fps,
        runs[2].cpu_ms, runs[2].mib);
    std::fflush(stdout);
    for (int k = 0; k < 3; k++) {
      fps[k].Add(runs[k].fps);
      cpu[k].Add(runs[k].cpu_ms);
      mib[k].Add(runs[k].mib);
    }
  }
  const char* names[3] = {"in process", "packed game", "LOVE"};
  for (int k = 0; k < 3; k++)
    std::printf("%-12s %8.2f - %8.2f fps  %7.1f - %7.1f ms CPU a frame  %5.0f - %5.0f MiB peak\n",
                names[k], fps[k].low, fps[k].high, cpu[k].low, cpu[k].high, mib[k].low,
                mib[k].high);
  fs::remove_all(dir);
  return 0;
}
