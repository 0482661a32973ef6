// Reads arbitrary deciphered game data: the header, the settings, the library file and every
// chunk. Bad data must end in a false result or a stream error, never in a crash or a leak.
#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include "platform/window/Window.h"
#include "runner/application/Runner_ReadGame.h"
#include "runner/foundation/Support_File.h"
#include "runner/foundation/Support_Stream.h"

namespace {
std::string base_dir;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  Window_Init();
  base_dir =
      (std::filesystem::temp_directory_path() / ("fuzz_container_" + std::to_string(getpid())))
          .string();
  std::filesystem::create_directories(base_dir);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  File_MakeTempDirIn(base_dir);  // a fresh directory for the library file of each input
  CStream stream;
  stream.Write(data, size);
  stream.SetPosition(0);
  try {
    Runner_ReadHeader(stream);
  } catch (const EStreamError&) {
  }
  File_RemoveTempDir();
  return 0;
}
