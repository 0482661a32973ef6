// Reads arbitrary input as a text file through the file_text_ built-ins (or the single file's
// file_ ones), in an order the first byte picks: nothing may crash, a string read holds no line
// break, and a file of that many bytes is read to its end within as many steps.
#include <cstdint>
#include <string>

#include "fuzz/Fuzz_Files.h"

namespace {

std::string folder;

// The two families: slot built-ins take the file's number first, the single file's none.
struct RFamily {
  const char *open, *close, *read_string, *read_real, *readln, *eof, *eoln;
};
constexpr RFamily kSlots{"file_text_open_read", "file_text_close",  "file_text_read_string",
                         "file_text_read_real", "file_text_readln", "file_text_eof",
                         "file_text_eoln"};
constexpr RFamily kSingle{"file_open_read", "file_close", "file_read_string", "file_read_real",
                          "file_readln",    "file_eof",   "file_eoln"};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  folder = Fuzz_Setup("fuzz_text");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Fuzz_StartInput();
  if (size == 0) return 0;
  const uint8_t order = data[0];
  const std::string path = folder + "/input.txt";
  Fuzz_Check(Fuzz_WriteFile(path, data + 1, size - 1));
  const bool single = order & 0x80;
  const RFamily& f = single ? kSingle : kSlots;
  auto call = [&](const char* name) {
    return single ? Fuzz_Call(name) : Fuzz_Call(name, {Code_Real(1)});
  };
  if (single)
    Fuzz_Call(f.open, {Code_String(path)});
  else
    Fuzz_Check(Fuzz_Call(f.open, {Code_String(path)}).val == 1);
  // Every third step a line ends, so the end comes within three steps per byte.
  size_t step = 0;
  for (; step <= 3 * size && call(f.eof).val == 0; step++) {
    switch (step % 3 == 2 ? 2 : (order >> (step % 6)) & 3) {
      case 0: {
        const std::string s = call(f.read_string).str;
        Fuzz_Check(s.find_first_of("\r\n") == std::string::npos);
        break;
      }
      case 1: call(f.read_real); break;
      case 2: call(f.readln); break;
      default: call(f.eoln); break;
    }
  }
  Fuzz_Check(step <= 3 * size);
  call(f.close);
  return 0;
}
