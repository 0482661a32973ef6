#pragma once
// What the file readers' fuzz targets share: a private folder for the files an input becomes,
// and calls of the built-in functions by name, as game code makes them.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "code/Script_Context.h"
#include "functions/Function_Main.h"
#include "fuzz/Fuzz_Input.h"
#include "runner/foundation/Foundation_Context.h"
#include "runner/foundation/Option_Main.h"

// Registers the built-ins, with errors recorded only (no window, no log).
inline void Fuzz_Builtins() {
  setenv("SDL_VIDEODRIVER", "dummy", 0);  // nothing is shown
  Function_RegisterAll();
  RFoundation& f = Foundation();
  f.ROptions.showerrors = false;
  f.ROptions.logerrors = false;
}

// The built-ins, and the private folder for the files an input becomes. The readers see its path
// in full, and a path of another length takes other paths through the string code, so
// scripts/fuzz.sh names one in FUZZ_FILES that is the same in every run (a link, relative to
// where the fuzzer runs, to a folder of that run's own). Without it: TMPDIR/TARGET.N for the
// first N that no running process holds (a lock held to the end). What an earlier run left there
// goes first, and at exit the folder goes.
inline std::string Fuzz_Setup(const char* target) {
  Fuzz_Builtins();
  static std::string folder;
  std::error_code error;
  if (const char* given = std::getenv("FUZZ_FILES"); given && *given) {
    std::filesystem::create_directories(given, error);
    for (const auto& entry : std::filesystem::directory_iterator(given, error))
      std::filesystem::remove_all(entry.path(), error);
    folder = given;
  }
  for (int n = 0; folder.empty(); n++) {
    if (n == 1000) __builtin_trap();
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / (std::string(target) + "." + std::to_string(n));
    std::filesystem::create_directories(path, error);
    const int lock = open((path / ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock >= 0 && flock(lock, LOCK_EX | LOCK_NB) == 0) {
      for (const auto& entry : std::filesystem::directory_iterator(path, error))
        if (entry.path().filename() != ".lock") std::filesystem::remove_all(entry.path(), error);
      folder = path.string();
    } else if (lock >= 0) {
      close(lock);
    }
  }
  std::atexit([] {
    std::error_code error;
    std::filesystem::remove_all(folder, error);
  });
  return folder;
}

inline bool Fuzz_WriteFile(const std::string& path, const uint8_t* data, size_t size) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  bool ok = f && std::fwrite(data, 1, size, f) == size;
  if (f && std::fclose(f) != 0) ok = false;
  return ok;
}

inline std::vector<uint8_t> Fuzz_ReadFile(const std::string& path) {
  std::vector<uint8_t> bytes;
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    for (int c; (c = std::fgetc(f)) != EOF;) bytes.push_back(static_cast<uint8_t>(c));
    std::fclose(f);
  }
  return bytes;
}

// The result of the built-in name called with args (it must exist and take that many).
inline RValue Fuzz_Call(const char* name, std::vector<RValue> args = {}) {
  int32_t id = -1;
  if (!Code_Function_Find(name, id) || id < 0 || id >= Code_Function_ScriptBase) __builtin_trap();
  const int32_t argnumb = Code_Function_ArgCount(id);
  if (argnumb != -1 && argnumb != static_cast<int32_t>(args.size())) __builtin_trap();
  RValue result = Code_Real(0);
  // What escapes a built-in (a real overflow, say) ends the main loop's iteration in the runner:
  // here it ends the call.
  try {
    Script().Code_Function_Table[static_cast<size_t>(id)].f_routine(
        nullptr, nullptr, static_cast<int32_t>(args.size()), args.data(), result);
  } catch (const std::exception&) {
  }
  return result;
}

inline void Fuzz_Check(bool ok) {
  if (!ok) __builtin_trap();
}
