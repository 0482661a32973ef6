#pragma once
// A test folder with a game directory: packs game.json with gamepack, runs the packed game
// headless, or reads it back in this process with the engine's loader.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "code/Code_Constant.h"
#include "code/Code_Function.h"
#include "functions/Function_Main.h"
#include "runner/Runner_ReadGame.h"
#include "runner/Support_File.h"
#include "runner/Support_Stream.h"

namespace fs = std::filesystem;

struct PackResult {
  int exit_code;
  std::string err;
};

class PackFixture : public testing::Test {
 protected:
  void SetUp() override {
    dir =
        fs::temp_directory_path() / ("gamepack_e2e_" + std::to_string(getpid()) + "_" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir / "game");
    fs::create_directories(dir / "tmp");
  }
  void TearDown() override { fs::remove_all(dir); }

  static std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // The command's exit code and its standard error.
  PackResult Shell(const std::string& cmd) {
    int status = std::system((cmd + " 2>'" + (dir / "err.txt").string() + "'").c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, Read(dir / "err.txt")};
  }

  PackResult Pack(const std::string& json) {
    std::ofstream(dir / "game" / "game.json") << json;
    return Shell("'" + std::string(RUNNER_BINARY_DIR) + "/bin/gamepack' '" +
                 (dir / "game").string() + "' -o '" + (dir / "game.exe").string() + "'");
  }

  PackResult Run() {
    return Shell("cd '" + dir.string() +
                 "' && env PLLOG_TRACE=1 SDL_VIDEODRIVER=offscreen TMPDIR='" +
                 (dir / "tmp").string() + "' ./game.exe");
  }

  // Reads the packed game in this process, with the built-in constants and functions registered
  // as the runner has them; the loader's result, its standard error in err.
  bool Load(std::string* err = nullptr) {
    Code_Constant_Init();
    Code_Function_Clear();
    Function_RegisterAll();
    CStream exe;
    EXPECT_TRUE(exe.LoadFromFile((dir / "game.exe").string()));
    EXPECT_TRUE(File_MakeTempDirIn((dir / "tmp").string()));
    testing::internal::CaptureStderr();
    bool ok = Runner_ReadGameData(exe);
    std::string text = testing::internal::GetCapturedStderr();
    if (err) *err = text;
    File_RemoveTempDir();
    return ok;
  }

  fs::path dir;
};
