// gamepack: writes the game data of GAME_DIR/game.json and appends it to a copy of the runner;
// with --run it plays the packed game at once.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "runner/application/Runner_Modules.h"
#include "runner/application/Runner_ReadGame.h"
#include "runner/foundation/GameData_Cipher.h"
#include "runner/foundation/Support_Stream.h"
#include "runner/foundation/Support_Various.h"
#include "tools/gamepack/GamePack_Describe.h"
#include "tools/gamepack/GamePack_Fields.h"
#include "tools/gamepack/GamePack_Play.h"

namespace {

const char* const kUsage =
    "usage: gamepack GAME_DIR -o GAME_EXE [--runner PATH]\n"
    "       gamepack --run GAME_DIR [-o GAME_EXE] [--runner PATH] [-- GAME_ARGS...]\n";

// The usage, after what is wrong with the command line when that is known.
int Usage(const char* wrong = nullptr) {
  if (wrong) std::fprintf(stderr, "gamepack: %s\n", wrong);
  std::fputs(kUsage, stderr);
  std::fputs("gamepack --help tells more\n", stderr);
  return 2;
}

// The format reference: the installed copy (in DIR/share/doc/runner/docs beside
// DIR/bin/gamepack), else the one in the sources.
std::string Reference() {
  std::string installed = Runner_ExeFolder() + "../" GAMEPACK_INSTALLED_REFERENCE;
  std::error_code error;
  if (std::filesystem::exists(installed, error))
    return std::filesystem::path(installed).lexically_normal().string();
  return GAMEPACK_REFERENCE;
}

int Help() {
  std::printf(
      "%s\n"
      "Packs the game that GAME_DIR/game.json describes behind a copy of the runner; the packed\n"
      "executable plays the game. Every piece of the game's code is compiled while packing, and a\n"
      "mistake is refused with its file, JSON path, line and position.\n"
      "\n"
      "  -o GAME_EXE     the game executable to write\n"
      "  --run           play the packed game at once, in the current directory (packed into a\n"
      "                  temporary file unless -o is given); gamepack then ends with the game's\n"
      "                  exit status\n"
      "  -- GAME_ARGS    with --run: what follows goes to the game as its arguments\n"
      "  --runner PATH   the runner to copy (by default the runner beside gamepack)\n"
      "  --help          this text\n"
      "\n"
      "The format of game.json, with a minimal game to copy: docs/game-format.md\n"
      "(%s).\n",
      kUsage, Reference().c_str());
  return 0;
}

// "gamepack: FILE: PATH: REASON" and the lines that show it.
int Refuse(const std::string& file, const EDescription& e) {
  std::string where = e.file.empty() ? file : e.file;
  std::fprintf(stderr, "gamepack: %s: %s%s%s\n", where.c_str(), e.field.c_str(),
               e.field.empty() ? "" : ": ", e.what());
  for (const std::string& line : e.detail) std::fprintf(stderr, "%s\n", line.c_str());
  return 2;
}

int Refuse(const std::string& file, const std::string& reason) {
  return Refuse(file, EDescription("", reason));
}

// The runner with the game data of desc and options behind it, written beside output and renamed
// over it, so a failure leaves no partial game.
int WriteGame(const std::string& runner, const std::string& output, const TGameDataDesc& desc,
              const TOptions& options) {
  CStream exe;
  if (!exe.LoadFromFile(runner)) return Refuse(runner, "cannot read the runner");
  // A marker inside the runner's own image would hide the game data from the loader.
  if (GameData_FindMarker(exe.Memory(), static_cast<size_t>(exe.Size())) >= 0)
    return Refuse(runner, "the runner's image already holds a game-data marker");
  int64_t runner_size = exe.Size();
  GameData_WriteGame(exe, desc, options);
  if (GameData_FindMarker(exe.Memory(), static_cast<size_t>(exe.Size())) != runner_size)
    return Refuse(output, "the container cannot be found behind the runner");
  std::string temporary = output + ".part" + std::to_string(getpid());
  if (!exe.SaveToFile(temporary) || chmod(temporary.c_str(), 0755) != 0 ||
      std::rename(temporary.c_str(), output.c_str()) != 0) {
    std::remove(temporary.c_str());
    return Refuse(output, "cannot be written");
  }
  return 0;
}

// "12 KiB", "3.4 MiB".
std::string Size(int64_t bytes) {
  if (bytes < 1024 * 1024) return std::to_string((bytes + 1023) / 1024) + " KiB";
  char text[32];
  std::snprintf(text, sizeof text, "%.1f MiB", double(bytes) / (1024 * 1024));
  return text;
}

// The name of a game folder, for the executable that plays it: its window takes that title.
std::string GameName(const std::string& game_dir) {
  std::string name = std::filesystem::absolute(game_dir).lexically_normal().filename().string();
  if (name.empty()) name = std::filesystem::absolute(game_dir).parent_path().filename().string();
  return name.empty() ? "game" : name;
}

}  // namespace

int main(int argc, char** argv) {
  std::string game_dir, output, runner = Runner_ExeFolder() + "runner";
  bool run = false, passed = false;
  std::vector<std::string> game_args;
  for (int i = 1; i < argc; i++) {
    std::string arg = argv[i];
    if (passed) {
      game_args.push_back(arg);
    } else if (arg == "--") {
      passed = true;
    } else if (arg == "--help" || arg == "-h") {
      return Help();
    } else if (arg == "-o") {
      if (i + 1 >= argc) return Usage("-o needs the name of the game executable to write");
      output = argv[++i];
    } else if (arg == "--runner" && i + 1 < argc) {
      runner = argv[++i];
    } else if (arg == "--run") {
      run = true;
    } else if (game_dir.empty() && !arg.empty() && arg[0] != '-') {
      game_dir = arg;
    } else {
      return Usage();
    }
  }
  if (game_dir.empty() || (passed && !run)) return Usage();
  if (output.empty() && !run)
    return Usage(
        "-o GAME_EXE is missing: name the game executable to write (or play the game "
        "at once with --run)");

  std::error_code error;
  if (!std::filesystem::exists(game_dir, error)) return Refuse(game_dir, "no such folder");
  if (!std::filesystem::is_directory(game_dir, error))
    return Refuse(game_dir, "not a folder (gamepack takes the folder that holds game.json)");
  std::string json_file = game_dir + "/game.json";
  if (!std::filesystem::exists(json_file, error))
    return Refuse(json_file, "no such file (a game folder holds its description in game.json)");
  std::ifstream in(json_file, std::ios::binary);
  if (!in) return Refuse(json_file, "cannot be read");
  std::stringstream text;
  text << in.rdbuf();

  // The compiler sees the built-in constants, variables and functions as the runner has them.
  Runner_InitModules(TModulesFor::GamePack);
  TGameDataDesc desc;
  TOptions options;
  try {
    GamePack_Describe(text.str(), game_dir, desc, options);
  } catch (const EDescription& e) {
    return Refuse(json_file, e);
  }

  std::string folder;
  if (output.empty()) {
    folder = GamePack_MakePlayFolder();
    if (folder.empty()) return Refuse("a temporary folder", "cannot be made");
    output = folder + "/" + GameName(game_dir);
  }
  int status = WriteGame(runner, output, desc, options);
  if (status == 0) {
    std::uintmax_t size = std::filesystem::file_size(output, error);
    std::printf("gamepack: wrote %s (%s): %s\n", output.c_str(), Size(int64_t(size)).c_str(),
                GamePack_Summary().c_str());
    std::fflush(stdout);
  }
  if (status == 0 && run) status = GamePack_Play(output, game_args);
  if (!folder.empty()) {
    std::remove(output.c_str());
    rmdir(folder.c_str());  // kept when the game left files there (a trace log)
  }
  return status;
}
