#pragma once
// A test folder with a game directory: packs game.json with gamepack, runs the packed game
// headless, or reads it back in this process with the engine's loader.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/registry/Registry.h"
#include "runner/application/Runner_ReadGame.h"
#include "runner/foundation/Support_File.h"
#include "runner/foundation/Support_Stream.h"
#include "tests/Script_Start.h"

namespace fs = std::filesystem;

// Text as a JSON string: quotes, backslashes and line breaks escaped.
inline std::string Pack_Quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '\n')
      out += "\\n";
    else if (c == '"' || c == '\\')
      out += std::string("\\") + c;
    else
      out += c;
  }
  return out + "\"";
}

struct PackResult {
  int exit_code;
  std::string err;
};

class PackFixture : public testing::Test {
 protected:
  void SetUp() override {
    // A parameterized test's name holds a slash: the folder is one, not one inside another.
    std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '_');
    dir = fs::temp_directory_path() / ("gamepack_e2e_" + std::to_string(getpid()) + "_" + name);
    fs::remove_all(dir);
    fs::create_directories(dir / "game");
    fs::create_directories(dir / "tmp");
  }
  // KEEP_TEST_DIR=1 keeps the folder for a look after a failure.
  void TearDown() override {
    if (!std::getenv("KEEP_TEST_DIR")) fs::remove_all(dir);
  }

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

  // Starts the packed game headless in the test folder with args, its standard error going to
  // err.txt.
  pid_t Start(const std::vector<std::string>& args = {}) {
    std::vector<char*> argv{const_cast<char*>("game.exe")};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
      fs::current_path(dir);
      setenv("SDL_VIDEODRIVER", "offscreen", 1);
      setenv("TMPDIR", (dir / "tmp").c_str(), 1);
      int err = open("err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (err >= 0) dup2(err, STDERR_FILENO);
      execv("./game.exe", argv.data());
      _exit(127);
    }
    return pid;
  }

  // Waits until the started game's trace shows its graphics started (or it ended), however long
  // a loaded machine takes to get there; whether it is still running.
  bool WaitForStart(pid_t pid) {
    for (int i = 0; i < 1200; i++) {
      if (Read(dir / "Trace.log").find("Init_Graphics :: Finished") != std::string::npos)
        return true;
      siginfo_t ended{};
      if (waitid(P_PID, id_t(pid), &ended, WEXITED | WNOHANG | WNOWAIT) != 0 || ended.si_pid != 0)
        return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
  }

  // Sends sig to the started game and waits up to 30 s for it to end: its wait status, or -1
  // when it kept running and was killed.
  static int Stop(pid_t pid, int sig) {
    kill(pid, sig);
    int status = 0;
    for (int i = 0; i < 600; i++) {
      if (waitpid(pid, &status, WNOHANG) == pid) return status;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
  }

  // Reads the packed game in this process, with the built-in constants and functions registered
  // as the runner has them; the loader's result, its standard error in err.
  bool Load(std::string* err = nullptr) {
    Test_StartScripts();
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

  // Writes the preferences that switch secure mode on into the configuration folder "config"
  // of the test's folder, which the game must then be given as XDG_CONFIG_HOME.
  bool WriteSecureModePreferences() {
    fs::create_directories(dir / "config");
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const std::string saved = config ? config : "";
    setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    const char* key = "\\Software\\Corvane\\Version 8.1\\Preferences";
    const bool written =
        Registry_WriteInteger(TRegistryRoot::CurrentUser, key, "Warning", 1) &&
        Registry_WriteInteger(TRegistryRoot::CurrentUser, key, "CorvaneRunning", 1);
    if (config)
      setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
      unsetenv("XDG_CONFIG_HOME");
    return written;
  }

  fs::path dir;
};
