// Reads arbitrary deciphered game data: the header, the settings, the library file and every
// chunk. Bad data must end in a false result or a stream error, never in a crash or a leak.
#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include "fuzz/Fuzz_Input.h"
#include "platform/window/Window.h"
#include "runner/application/Runner_ReadGame.h"
#include "runner/foundation/Support_File.h"
#include "runner/foundation/Support_Stream.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  Window_Init();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A fresh directory for the library file of each input, under the same name in every run (the
  // generator starts at its seed), so that the same input takes the same path through the reader.
  Fuzz_StartInput();
  File_MakeTempDirIn(std::filesystem::temp_directory_path());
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
