/*
 * Gives each test a working folder of its own and points XDG_CONFIG_HOME below it, so that
 * relative file names and stored settings stay off the user's files. The working folder and the
 * environment belong to the whole process, so tests built on this cannot run side by side in
 * threads; SetUp saves both and TearDown puts them back.
 */
#pragma once
// The file built-ins' tests: each runs in a fresh folder, with the registry in a fresh
// configuration folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>

#include "run/World_Context.h"
#include "tests/functions/Function_Test.h"

namespace fs = std::filesystem;

class FileFunctions : public FunctionTest {
 protected:
  void SetUp() override {
    // mkdtemp writes the name it chose over the X's, so this must be a writable array and not a
    // string literal.
    char pattern[] = "/tmp/file_test_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
    old_cwd = fs::current_path();
    fs::current_path(folder);
    fs::create_directory(folder / "config");
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // Copied before setenv, which may invalidate the pointer from getenv. An empty optional means
    // the variable was not set, which differs from set but empty.
    old_config = config ? std::optional<std::string>(config) : std::nullopt;
    setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    World().Runner_GameId = 4242;
    FunctionTest::SetUp();
  }
  // Files the script left open are closed while their folder still exists, and the process leaves
  // the folder before it is deleted.
  void TearDown() override {
    RunReport("file_close() ini_close() file_find_close()");
    for (int slot = 1; slot <= 32; slot++)
      RunReport("file_text_close(" + std::to_string(slot) + ") file_bin_close(" +
                std::to_string(slot) + ")");
    World().Run_SecureMode = false;
    if (old_config)
      setenv("XDG_CONFIG_HOME", old_config->c_str(), 1);
    else
      unsetenv("XDG_CONFIG_HOME");
    fs::current_path(old_cwd);
    fs::remove_all(folder);
    FunctionTest::TearDown();
  }
  static void Write(const fs::path& path, const std::string& bytes) {
    // A bare file name has an empty parent path, which names no folder to create; "." stands in
    // for it.
    fs::create_directories(path.parent_path().empty() ? "." : path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Every file under the folder with its content, to see that a refused call changed nothing.
  std::map<std::string, std::string> Snapshot() {
    std::map<std::string, std::string> files;
    // Folders are listed as well, so a call that only made an empty one still shows as a change.
    for (const auto& e : fs::recursive_directory_iterator(folder))
      files[e.path().string()] = e.is_regular_file() ? Read(e.path()) : "<dir>";
    return files;
  }

  fs::path folder, old_cwd;
  std::optional<std::string> old_config;
};
