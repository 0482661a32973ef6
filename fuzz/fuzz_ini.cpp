// Reads arbitrary input as an INI file through the ini_ built-ins, changes it and closes it (which
// writes it back): nothing may crash, and what was written reads back after opening it again.
#include <cstdint>
#include <string>

#include "fuzz/Fuzz_Files.h"

namespace {
std::string folder;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  folder = Fuzz_Setup("fuzz_ini");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Fuzz_StartInput();
  const std::string path = folder + "/input.ini";
  Fuzz_Check(Fuzz_WriteFile(path, data, size));
  Fuzz_Call("ini_open", {Code_String(path)});
  for (const char* section : {"", "a", "s"}) {
    Fuzz_Call("ini_section_exists", {Code_String(section)});
    for (const char* key : {"", "k", "a"}) {
      Fuzz_Call("ini_key_exists", {Code_String(section), Code_String(key)});
      Fuzz_Call("ini_read_string", {Code_String(section), Code_String(key), Code_String("d")});
      Fuzz_Call("ini_read_real", {Code_String(section), Code_String(key), Code_Real(-1)});
    }
  }
  Fuzz_Call("ini_key_delete", {Code_String("s"), Code_String("a")});
  Fuzz_Call("ini_section_delete", {Code_String("")});
  Fuzz_Call("ini_write_string", {Code_String("a"), Code_String("k"), Code_String("v")});
  Fuzz_Call("ini_write_real", {Code_String("s"), Code_String("k"), Code_Real(1.5)});
  Fuzz_Call("ini_close");

  Fuzz_Call("ini_open", {Code_String(path)});
  Fuzz_Check(
      Fuzz_Call("ini_read_string", {Code_String("a"), Code_String("k"), Code_String("")}).str ==
      "v");
  Fuzz_Check(Fuzz_Call("ini_read_real", {Code_String("s"), Code_String("k"), Code_Real(0)}).val ==
             1.5);
  Fuzz_Check(Fuzz_Call("ini_key_exists", {Code_String("s"), Code_String("a")}).val == 0);
  Fuzz_Call("ini_close");
  return 0;
}
