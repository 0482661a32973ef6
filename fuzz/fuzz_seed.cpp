// Writes the deciphered containers of packed games as seed inputs: fuzz_seed OUT_DIR GAME_EXE...
#include <cstdio>
#include <string>

#include "runner/foundation/GameData_Cipher.h"
#include "runner/foundation/Support_Stream.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: fuzz_seed OUT_DIR GAME_EXE...\n");
    return 2;
  }
  for (int i = 2; i < argc; i++) {
    CStream exe;
    if (!exe.LoadFromFile(argv[i])) return 1;
    // A negative offset means that no marker was found, and the run stops at that file.
    int64_t m = GameData_FindMarker(exe.Memory(), size_t(exe.Size()));
    if (m < 0 || !GameData_Unseal(exe, m)) return 1;
    CStream body;
    // The seed starts 16 bytes past the marker's offset: with the marker at 600 in 1000 bytes, it
    // is the 384 bytes from 616 on.
    body.Write(exe.Memory() + m + 16, size_t(exe.Size() - m - 16));
    // Numbering follows the arguments: argv[2], the first game, becomes seed1.
    if (!body.SaveToFile(std::string(argv[1]) + "/seed" + std::to_string(i - 1))) return 1;
  }
  return 0;
}
