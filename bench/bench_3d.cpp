// Frames per second of two 3D scenes at 640 x 480, lit by one directional light and ambient
// light, with a depth buffer: "model" draws a model of 50,001 vertices a frame (kept in vertex
// buffers after its first draw); "stream" makes 100,000 d3d_vertex_normal_texture calls a frame
// (four triangle lists of 25,000 vertices). Each round runs both scenes in this process (the
// engine's routines), in a packed game (script code; gamepack beside this program) and in LOVE 11
// (bench_3d.lua), interleaved; the best of the rounds is printed. Run headless:
// SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null. Arguments: rounds (3) and
// seconds per measurement (3).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "graphics/device/Device_Context.h"
#include "graphics/device/Graphics_3D.h"
#include "graphics/device/Graphics_3D_Model.h"
#include "graphics/device/Graphics_D3D.h"
#include "graphics/device/Graphics_Draw.h"
#include "graphics/device/Graphics_Window.h"
#include "platform/window/Window.h"

namespace fs = std::filesystem;

namespace {

constexpr int kModelVertices = 50001, kStreamVertices = 25000, kStreamLists = 4;
const char* const kScenes[] = {"model", "stream"};

// Corner i of the grid of triangles 4 pixels apart, 150 to a row (as in bench_3d.lua).
void Corner(int i, double& x, double& y) {
  int t = i / 3, c = i % 3;
  x = (t % 150) * 4 + (c == 1 ? 3 : 0);
  y = (t / 150) * 4 + (c == 2 ? 3 : 0);
}

void Light() {
  GR_D3D_Set_Lighting(true);
  GR_3D_Light_Define_Ambient(0x404040);
  GR_3D_Light_Define_Direction(0, 0, 0, 1, 0xFFFFFF);
  GR_3D_Light_Enable(0, true);
}

// One scene drawn in this process for the given time: its frames per second.
double InProcess(const char* scene, double seconds) {
  bool model = std::string(scene) == "model";
  int m = -1;
  if (model) {
    m = GR_Model_Create();
    GR_Model_Primitive_Begin(m, 4);
    for (int i = 0; i < kModelVertices; i++) {
      double x, y;
      Corner(i, x, y);
      GR_Model_Vertex_Normal_Texture(m, x, y, 0, 0, 0, -1, 0, 0);
    }
    GR_Model_Primitive_End(m);
  }
  int frames = 0;
  auto start = std::chrono::steady_clock::now();
  double elapsed = 0;
  for (; elapsed < seconds; frames++) {
    GR_D3D_Set_View_Projection(0, 0, 640, 480, 0);
    GR_Draw_Clear(0);
    if (model) {
      GR_Model_Draw(m, 0, 0, 0, -1);
    } else {
      for (int list = 0; list < kStreamLists; list++) {
        GR_3D_Primitive_Begin(4, -1);
        for (int i = 0; i < kStreamVertices; i++) {
          double x, y;
          Corner(i, x, y);
          GR_3D_Vertex_Normal_Texture(x, y, 0, 0, 0, -1, 0, 0);
        }
        GR_3D_Primitive_End();
      }
    }
    GR_D3D_End_Frame();
    GR_D3D_Start_Frame();
    Window_PumpMessages();
    elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  if (model) GR_Model_Destroy(m);
  return frames / elapsed;
}

// The game of a scene: the create event sets up (and builds the model), the draw event draws a
// frame and, after ten frames to warm up and the given time, writes the frames per second to
// fps.txt and ends the game.
std::string GameJson(const char* scene, double seconds) {
  std::string corner =
      "t = i div 3 c = i mod 3 x = (t mod 150) * 4 + (c == 1) * 3 "
      "y = (t div 150) * 4 + (c == 2) * 3 ";
  std::string create =
      "d3d_start() d3d_set_lighting(true) d3d_light_define_ambient(4210752) "
      "d3d_light_define_direction(0, 0, 0, 1, c_white) d3d_light_enable(0, true) "
      "frames = 0 start = 0 ";
  std::string draw;
  if (std::string(scene) == "model") {
    create +=
        "m = d3d_model_create() d3d_model_primitive_begin(m, pr_trianglelist) "
        "for (i = 0; i < " +
        std::to_string(kModelVertices) + "; i += 1) { " + corner +
        "d3d_model_vertex_normal_texture(m, x, y, 0, 0, 0, -1, 0, 0) } "
        "d3d_model_primitive_end(m)";
    draw = "d3d_model_draw(m, 0, 0, 0, -1) ";
  } else {
    draw = "repeat (" + std::to_string(kStreamLists) +
           ") { "
           "d3d_primitive_begin(pr_trianglelist) for (i = 0; i < " +
           std::to_string(kStreamVertices) + "; i += 1) { " + corner +
           "d3d_vertex_normal_texture(x, y, 0, 0, 0, -1, 0, 0) } d3d_primitive_end() } ";
  }
  draw +=
      "frames += 1 if (frames == 10) start = current_time "
      "if (frames > 10 && current_time - start >= " +
      std::to_string(int(seconds * 1000)) +
      ") { f = file_text_open_write('fps.txt') "
      "file_text_write_string(f, string((frames - 10) * 1000 / (current_time - start))) "
      "file_text_close(f) game_end() }";
  return R"({"game_id": 31, "objects": [{"name": "obj_scene", "events": [
      {"type": "create", "actions": [{"code": ")" +
         create + R"("}]},
      {"type": "draw", "actions": [{"code": ")" +
         draw + R"("}]}]}],
    "rooms": [{"name": "rm_scene", "width": 640, "height": 480, "speed": 10000, "color": 0,
               "instances": [{"object": "obj_scene", "x": 0, "y": 0}]}]})";
}

// Packs a scene's game into dir; false when that fails.
bool PackGame(const fs::path& bin, const fs::path& dir, const char* scene, double seconds) {
  fs::create_directories(dir / "game");
  std::ofstream(dir / "game" / "game.json") << GameJson(scene, seconds);
  std::string command = "'" + (bin / "gamepack").string() + "' '" + (dir / "game").string() +
                        "' -o '" + (dir / "game.exe").string() + "'";
  return std::system(command.c_str()) == 0;
}

// One run of a packed scene: the frames per second it wrote, 0 when it failed.
double RunGame(const fs::path& dir) {
  fs::remove(dir / "fps.txt");
  std::string command = "cd '" + dir.string() + "' && ./game.exe >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) return 0;
  double fps = 0;
  std::ifstream(dir / "fps.txt") >> fps;
  return fps;
}

// The LOVE scene in its own process: its frames per second, 0 when LOVE is missing or fails.
double RunLove(const fs::path& dir, const char* scene, double seconds) {
  std::string command = "MODE=" + std::string(scene) + " SECONDS=" + std::to_string(seconds) +
                        " love '" + dir.string() + "' 2>/dev/null";
  double fps = 0;
  if (FILE* p = popen(command.c_str(), "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, p)) std::sscanf(line, "fps %lf", &fps);
    pclose(p);
  }
  return fps;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  const double seconds = argc > 2 ? std::max(0.5, std::atof(argv[2])) : 3.0;
  const fs::path bin = fs::canonical("/proc/self/exe").parent_path();
  const fs::path work = fs::temp_directory_path() / ("bench_3d_" + std::to_string(getpid()));
  fs::create_directories(work / "love");
  fs::copy_file(BENCH_3D_LUA, work / "love" / "main.lua");
  for (const char* scene : kScenes)
    if (!PackGame(bin, work / scene, scene, seconds)) {
      std::printf("the %s game does not pack\n", scene);
      fs::remove_all(work);
      return 1;
    }

  TWindow form;
  GR_Window_Init(&form);
  GR_Window_Set_Region_Size(640, 480, true);
  if (!GR_D3D_Init(GR_Window_Get_Handle(), 640, 480, false)) {
    std::printf("no device\n");
    fs::remove_all(work);
    return 1;
  }
  GR_Window_Set_Visible(true);
  GR_3D_Set_Mode(true);
  Light();
  GR_D3D_Start_Frame();

  double best[2][3] = {};
  for (int round = 0; round < rounds; round++)
    for (int s = 0; s < 2; s++) {
      double fps[3] = {InProcess(kScenes[s], seconds), RunGame(work / kScenes[s]),
                       RunLove(work / "love", kScenes[s], seconds)};
      for (int k = 0; k < 3; k++) best[s][k] = std::max(best[s][k], fps[k]);
      std::printf("round %d %-6s: in process %8.2f fps, packed game %8.2f fps, LOVE %8.2f fps\n",
                  round + 1, kScenes[s], fps[0], fps[1], fps[2]);
    }
  for (int s = 0; s < 2; s++) {
    std::printf("best %-6s: in process %8.2f fps, packed game %8.2f fps, LOVE %8.2f fps",
                kScenes[s], best[s][0], best[s][1], best[s][2]);
    if (best[s][2] > 0) std::printf(", ratio packed game / LOVE %.2f", best[s][1] / best[s][2]);
    std::printf("\n");
  }
  Device_Reset();
  fs::remove_all(work);
  return 0;
}
