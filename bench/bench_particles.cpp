// Frames per second with 100,000 particles updated and drawn every frame at 640 x 480: white
// disks 8 pixels across, a hundredth of them streamed each frame over a 400 x 300 area, living 100
// frames, moving 1 to 3 pixels a frame in any direction and fading out. The same scene runs in
// this process (the particle engine on the device), in a packed game (gamepack beside this
// program; the game's code sets the scene up with the particle built-ins and the step updates and
// draws it) and in LOVE 11's ParticleSystem (bench_particles.lua), interleaved, in one run. Each
// counts the frames of a span after 100 frames that fill the system, and ends the span by
// reading a pixel back, so every frame counted was drawn. Best of the rounds; the ratios are
// ours / LOVE's. Run headless: SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
// ALSOFT_DRIVERS=null. Arguments: the rounds (3) and the seconds of a span (5); PARTICLES in the
// environment changes the count.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "graphics/device/Device_Context.h"
#include "graphics/device/Graphics_D3D.h"
#include "graphics/device/Graphics_Draw.h"
#include "graphics/device/Graphics_Texture.h"
#include "graphics/device/Graphics_Window.h"
#include "graphics/world/Particle_Main.h"
#include "graphics/world/Particle_Parts.h"
#include "platform/window/Window.h"

namespace fs = std::filesystem;

namespace {

const int kParticles = getenv("PARTICLES") ? std::max(100, atoi(getenv("PARTICLES"))) : 100000;
constexpr int kWarmup = 100;

struct Result {
  double fps = 0;
  int particles = 0;  // alive at the end
};

// The scene's system and type, through the engine's routines or as the game's code.
constexpr const char* kSceneCode =
    "ps = part_system_create() t = part_type_create() part_type_shape(t, pt_shape_disk) "
    "part_type_size(t, 0.125, 0.125, 0, 0) part_type_life(t, 100, 100) "
    "part_type_speed(t, 1, 3, 0, 0) part_type_direction(t, 0, 360, 0, 0) "
    "part_type_alpha2(t, 1, 0) e = part_emitter_create(ps) "
    "part_emitter_region(ps, e, 120, 520, 90, 390, ps_shape_rectangle, ps_distr_linear) ";

int32_t MakeScene() {
  const int32_t ps = Particle_System_Create(), t = Particle_Type_Create();
  Particle_Type_Set_Shape(t, 1);
  Particle_Type_Set_Size(t, 0.125, 0.125, 0, 0);
  Particle_Type_Set_Life(t, 100, 100);
  Particle_Type_Set_Speed(t, 1, 3, 0, 0);
  Particle_Type_Set_Direction(t, 0, 360, 0, 0);
  Particle_Type_Set_Alpha2(t, 1, 0);
  const int32_t e = Particle_Emitter_Create(ps);
  Particle_Emitter_Set_Region(ps, e, 120, 520, 90, 390, 0, 0);
  Particle_Emitter_Stream(ps, e, t, kParticles / 100);
  return ps;
}

Result RunInProcess(double seconds) {
  TWindow form;
  GR_Window_Init(&form);
  GR_Window_Set_Region_Size(640, 480, true);
  Result result;
  if (!GR_D3D_Init(GR_Window_Get_Handle(), 640, 480, false)) return result;
  GR_Window_Set_Visible(true);
  const int32_t ps = MakeScene();
  GR_D3D_Start_Frame();
  int frames = 0;
  auto start = std::chrono::steady_clock::now();
  for (;; frames++) {
    if (frames == kWarmup) start = std::chrono::steady_clock::now();
    Particle_System_Update_All();
    GR_Draw_Clear(0);
    Particle_System_Draw_At_Depth(Particle_System_Max_Depth());
    const bool last =
        frames > kWarmup &&
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() >= seconds;
    if (last) {
      GR_D3D_Get_Screen_Pixel(0, 0);
      break;
    }
    GR_D3D_End_Frame();
    GR_D3D_Start_Frame();
    Window_PumpMessages();
  }
  const double elapsed =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  result = {(frames - kWarmup) / elapsed, Particle_System_Particle_Count(ps)};
  Particle_Global_Reset();
  GR_Texture_Init();
  GR_D3D_Free();
  Device().GR_Window_Form = nullptr;
  return result;
}

// The game counts its steps from the 100th on and, in the draw event after the span, reads a
// pixel back before it takes the time and writes "fps particles".
std::string GameJson(double seconds) {
  const std::string ms = std::to_string(static_cast<int>(seconds * 1000));
  const std::string create = std::string(kSceneCode) + "part_emitter_stream(ps, e, t, " +
                             std::to_string(kParticles / 100) + ") frames = 0 start = 0";
  const std::string step =
      "frames += 1 if frames == " + std::to_string(kWarmup) + " start = current_time";
  const std::string draw =
      "if frames > " + std::to_string(kWarmup) + " && current_time - start >= " + ms +
      " { c = draw_getpixel(0, 0) t = current_time - start "
      "f = file_text_open_write('fps.txt') file_text_write_string(f, string((frames - " +
      std::to_string(kWarmup) +
      ") * 1000 / t) + ' ' + string(part_particles_count(ps))) "
      "file_text_close(f) game_end() }";
  auto event = [](const char* type, const std::string& code) {
    return std::string("{\"type\": \"") + type + "\", \"actions\": [{\"code\": \"" + code + "\"}]}";
  };
  return "{\"objects\": [{\"name\": \"obj_bench\", \"events\": [" + event("create", create) + ", " +
         event("step", step) + ", " + event("draw", draw) +
         "]}], \"rooms\": [{\"name\": \"rm_bench\", \"width\": 640, \"height\": 480, "
         "\"speed\": 9999, \"color\": 0, \"showcolor\": true, "
         "\"instances\": [{\"object\": \"obj_bench\", \"x\": 0, \"y\": 0}]}]}";
}

bool PackGame(const fs::path& bin, const fs::path& dir, double seconds) {
  fs::create_directories(dir / "game");
  std::ofstream(dir / "game" / "game.json") << GameJson(seconds);
  const std::string cmd = "'" + (bin / "gamepack").string() + "' '" + (dir / "game").string() +
                          "' -o '" + (dir / "game.exe").string() + "'";
  return std::system(cmd.c_str()) == 0;
}

Result RunGame(const fs::path& dir) {
  fs::remove(dir / "fps.txt");
  Result result;
  if (std::system(("cd '" + dir.string() + "' && ./game.exe >/dev/null 2>&1").c_str()) != 0)
    return result;
  std::ifstream(dir / "fps.txt") >> result.fps >> result.particles;
  return result;
}

// The LOVE scene in its own process; 0 frames per second when LOVE is missing or fails.
Result RunLove(const fs::path& dir, double seconds) {
  fs::create_directories(dir / "love");
  Result result;
  std::error_code error;
  fs::copy_file(BENCH_PARTICLES_LUA, dir / "love" / "main.lua",
                fs::copy_options::overwrite_existing, error);
  if (error) return result;
  const std::string command = "PARTICLES=" + std::to_string(kParticles) +
                              " SECONDS=" + std::to_string(seconds) + " love '" +
                              (dir / "love").string() + "' 2>/dev/null";
  if (FILE* p = popen(command.c_str(), "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, p))
      std::sscanf(line, "fps %lf particles %d", &result.fps, &result.particles);
    pclose(p);
  }
  return result;
}

void Keep(Result& best, const Result& r) {
  if (r.fps > best.fps) best = r;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  const double seconds = argc > 2 ? std::max(0.5, std::atof(argv[2])) : 5;
  const fs::path bin = fs::canonical("/proc/self/exe").parent_path();
  const fs::path dir = fs::temp_directory_path() / ("bench_particles_" + std::to_string(getpid()));
  const bool packed = PackGame(bin, dir, seconds);
  if (!packed) std::printf("the game could not be packed: no packed-game figures\n");
  Result ours, game, love;
  for (int round = 0; round < rounds; ++round) {
    const Result a = RunInProcess(seconds), b = packed ? RunGame(dir) : Result{},
                 c = RunLove(dir, seconds);
    std::printf(
        "round %d: in process %.2f fps (%d particles), packed game %.2f fps (%d), "
        "LOVE %.2f fps (%d)\n",
        round + 1, a.fps, a.particles, b.fps, b.particles, c.fps, c.particles);
    std::fflush(stdout);
    Keep(ours, a);
    Keep(game, b);
    Keep(love, c);
  }
  std::printf(
      "%d particles at 640x480, best of %d: in process %.2f fps, packed game %.2f fps, LOVE %.2f "
      "fps",
      kParticles, rounds, ours.fps, game.fps, love.fps);
  if (love.fps > 0) std::printf(", ratios %.2f and %.2f", ours.fps / love.fps, game.fps / love.fps);
  std::printf("\n");
  fs::remove_all(dir);
  return 0;
}
