// gamepack GAME_DIR -o GAME_EXE [--runner PATH]: writes the game data of GAME_DIR/game.json and
// appends it to a copy of the runner.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "functions/Function_Main.h"
#include "runner/GameData_Cipher.h"
#include "runner/Runner_ReadGame.h"
#include "runner/Support_Stream.h"
#include "runner/Support_Various.h"
#include "tools/gamepack/GamePack_Describe.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: gamepack GAME_DIR -o GAME_EXE [--runner PATH]\n");
  return 2;
}

int Refuse(const std::string& file, const std::string& field, const std::string& reason) {
  std::fprintf(stderr, "gamepack: %s%s%s: %s\n", file.c_str(), field.empty() ? "" : ": ",
               field.c_str(), reason.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string game_dir, output, runner = Runner_ExeFolder() + "runner";
  for (int i = 1; i < argc; i++) {
    std::string arg = argv[i];
    if (arg == "-o" && i + 1 < argc) {
      output = argv[++i];
    } else if (arg == "--runner" && i + 1 < argc) {
      runner = argv[++i];
    } else if (game_dir.empty() && !arg.empty() && arg[0] != '-') {
      game_dir = arg;
    } else {
      return Usage();
    }
  }
  if (game_dir.empty() || output.empty()) return Usage();

  std::string json_file = game_dir + "/game.json";
  std::ifstream in(json_file, std::ios::binary);
  if (!in) return Refuse(json_file, "", "cannot be read");
  std::stringstream text;
  text << in.rdbuf();

  // Function actions name built-in functions, looked up as the loader does.
  Function_RegisterAll();
  TGameDataDesc desc;
  TOptions options;
  try {
    GamePack_Describe(text.str(), game_dir, desc, options);
  } catch (const EDescription& e) {
    return Refuse(json_file, e.field, e.what());
  }

  CStream exe;
  if (!exe.LoadFromFile(runner)) return Refuse(runner, "", "cannot read the runner");
  // A marker inside the runner's own image would hide the game data from the loader.
  if (GameData_FindMarker(exe.Memory(), static_cast<size_t>(exe.Size())) >= 0)
    return Refuse(runner, "", "the runner's image already holds a game-data marker");
  int64_t runner_size = exe.Size();
  GameData_WriteGame(exe, desc, options);
  if (GameData_FindMarker(exe.Memory(), static_cast<size_t>(exe.Size())) != runner_size)
    return Refuse(output, "", "the container cannot be found behind the runner");

  // Written beside the target and renamed over it, so a failure leaves no partial game.
  std::string temporary = output + ".part" + std::to_string(getpid());
  if (!exe.SaveToFile(temporary) || chmod(temporary.c_str(), 0755) != 0 ||
      std::rename(temporary.c_str(), output.c_str()) != 0) {
    std::remove(temporary.c_str());
    return Refuse(output, "", "cannot be written");
  }
  return 0;
}
