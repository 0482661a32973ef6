#include "tools/script_fuzz/ScriptFuzz_Game.h"

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "runner/foundation/BM32_Bitmap.h"
#include "tools/script_fuzz/ScriptFuzz_Run.h"

namespace fs = std::filesystem;

namespace {

std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c == '\n' ? std::string("\\n") : std::string(1, c);
  }
  return out + "\"";
}

std::string Code(const std::string& code) { return R"([{"code": )" + Quoted(code) + "}]"; }

// A second driver (made by a program) removes itself, unless it replaces a destroyed one.
const char* const kCreate =
    "if (variable_global_exists('rp_driver')) if (instance_exists(global.rp_driver) && "
    "global.rp_driver != id && !global.rp_replacing) { instance_destroy(); exit; } "
    "global.rp_replacing = false; global.rp_driver = id; global.rp_in_prog = false; "
    "persistent = true; v0 = 0; v1 = 1; v2 = 'ab'; v3 = -1;";
const char* const kDestroy =
    "if (global.rp_driver == id) { global.rp_replacing = true; instance_create(x, y, "
    "obj_driver); }";

// A room without one (after a program cleared the first room's instances and restarted the game)
// makes one.
const char* const kRoomCode =
    "if (!instance_exists(obj_driver)) instance_create(10, 10, obj_driver);";

// Runs the next programs, once the main loop runs (an exception there ends only its iteration;
// the first room's first drawing comes before it); code run from inside one (a redraw, an event
// performed) may run the ones after it, each still once. Instances beyond a few hundred are
// removed between programs, so that programs that multiply them do not add up; a room's
// transition takes its steps' frames without window messages, so its steps are kept few; and a
// driver that a program deactivated or made not persistent is made a driver again, and one that
// it changed into another object is replaced.
std::string Drive(size_t count, bool step) {
  return std::string(step ? "global.rp_looping = true; " : "") +
         "if (global.rp_driver != id || !variable_global_exists('rp_looping')) exit; "
         "repeat (10) { rp_k = registry_read_real('" +
         std::string(ScriptFuzz_NextValue) + "'); if (rp_k >= " + std::to_string(count) +
         ") { game_end(); exit; } registry_write_real('" + ScriptFuzz_NextValue +
         "', rp_k + 1); if (instance_count > 200) with (all) if (id != global.rp_driver) "
         "instance_destroy(); random_set_seed(rp_k); v0 = 0; v1 = 1; v2 = 'ab'; v3 = -1; "
         "global.rp_in_prog = false; script_execute(rp_k); instance_activate_object(obj_driver); "
         "persistent = true; if (!instance_exists(obj_driver)) { global.rp_replacing = true; "
         "instance_create(0, 0, obj_driver); } "
         "transition_steps = min(transition_steps, 100); if (global.rp_driver != id) exit; }";
}

// A program reached from another (script_execute of its index) does not run inside it.
const char* const kGuard = "if (global.rp_in_prog) exit; global.rp_in_prog = true;\n";

bool WriteWave(const fs::path& path) {
  constexpr uint32_t kRate = 8000, kSamples = 800;
  std::ofstream out(path, std::ios::binary);
  auto u32 = [&out](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&out](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out << "RIFF";
  u32(36 + kSamples);
  out << "WAVEfmt ";
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(kRate);
  u32(kRate);
  u16(1);
  u16(8);
  out << "data";
  u32(kSamples);
  for (uint32_t i = 0; i < kSamples; i++) out.put(static_cast<char>(i % 40 < 20 ? 200 : 56));
  return bool(out);
}

std::string Description(size_t count) {
  std::string scripts;
  for (size_t i = 0; i < count; i++)
    scripts += std::string(i ? ", " : "") + R"({"name": "prog_)" + std::to_string(i) +
               R"(", "file": "code/prog_)" + std::to_string(i) + R"(.gml"})";
  const std::string driver_events =
      R"([{"type": "create", "actions": )" + Code(kCreate) +
      R"(}, {"type": "destroy", "actions": )" + Code(kDestroy) +
      R"(}, {"type": "step", "actions": )" + Code(Drive(count, true)) +
      R"(}, {"type": "draw", "actions": )" + Code(Drive(count, false)) + "}]";
  return R"({"game_id": )" + std::to_string(ScriptFuzz_GameId) +
         R"(, "settings": {"showerrors": false},
  "sounds": [{"name": "snd_a", "file": "a.wav"}],
  "sprites": [{"name": "spr_a", "images": ["a0.png", "a1.png"], "xorig": 4, "yorig": 4},
              {"name": "spr_b", "images": ["b.png"], "mask": {"kind": 1}}],
  "backgrounds": [{"name": "bk_a", "image": "bk.png"}],
  "paths": [{"name": "pth_a", "points": [[0, 0], [40, 0], [40, 30, 50]]}],
  "scripts": [)" +
         scripts +
         R"(],
  "fonts": [{"name": "fnt_a", "size": 10}],
  "timelines": [{"name": "tl_a", "moments": [{"step": 1, "actions": [{"code": "v0 = 1"}]}]}],
  "objects": [{"name": "obj_a", "sprite": "spr_a"},
              {"name": "obj_b", "sprite": "spr_b", "solid": true, "parent": "obj_a"},
              {"name": "obj_driver", "persistent": true, "events": )" +
         driver_events + R"(}],
  "rooms": [{"name": "rm_a", "width": 320, "height": 240, "speed": 1000, "code": )" +
         Quoted(kRoomCode) + R"(,
             "background": [{"visible": true, "index": "bk_a"}],
             "tiles": [{"index": "bk_a", "w": 8, "h": 8, "x": 16, "y": 16}],
             "instances": [{"object": "obj_driver", "x": 10, "y": 10},
                           {"object": "obj_a", "x": 40, "y": 40},
                           {"object": "obj_b", "x": 44, "y": 40}]},
            {"name": "rm_b", "width": 200, "height": 150, "speed": 1000, "code": )" +
         Quoted(kRoomCode) + R"(, "enableviews": true,
             "view": [{"visible": true, "wview": 100, "hview": 75, "wport": 200, "hport": 150}],
             "instances": [{"object": "obj_a", "x": 5, "y": 5}]}]})";
}

}  // namespace

bool ScriptFuzz_PackGame(const std::string& bin, const std::string& folder,
                         const std::vector<std::string>& programs, std::string& error) {
  const fs::path game = fs::path(folder) / "game";
  std::error_code ec;
  fs::remove_all(game, ec);
  fs::create_directories(game / "code", ec);
  for (size_t i = 0; i < programs.size(); i++)
    std::ofstream(game / "code" / ("prog_" + std::to_string(i) + ".gml")) << kGuard << programs[i];
  std::ofstream(game / "game.json") << Description(programs.size());
  const bool pictures = TBitmap32(8, 8, 0xFFFF0000).SaveToImageFile((game / "a0.png").string()) &&
                        TBitmap32(8, 8, 0x8000FF00).SaveToImageFile((game / "a1.png").string()) &&
                        TBitmap32(6, 10, 0xFF0000FF).SaveToImageFile((game / "b.png").string()) &&
                        TBitmap32(16, 16, 0xFF808080).SaveToImageFile((game / "bk.png").string());
  if (!pictures || !WriteWave(game / "a.wav")) {
    error = "cannot write the game's files in " + game.string();
    return false;
  }
  const std::string log = (fs::path(folder) / "gamepack.txt").string();
  const int status = ScriptFuzz_RunToEnd(
      {bin + "/gamepack", game.string(), "-o", (fs::path(folder) / "game.exe").string()}, log);
  if (status == 0) return true;
  std::ifstream in(log);
  std::stringstream text;
  text << in.rdbuf();
  error = "gamepack failed: " + text.str();
  return false;
}
