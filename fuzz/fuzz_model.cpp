// Reads arbitrary input as a 3D model file through d3d_model_load: nothing may crash, and a model
// that loads saves to a file that loads again and saves to the very same bytes.
#include <cstdint>
#include <string>

#include "fuzz/Fuzz_Files.h"

namespace {
std::string folder;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  folder = Fuzz_Setup("fuzz_model");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Fuzz_StartInput();
  const std::string input = folder + "/input.d3d", saved = folder + "/saved.d3d",
                    again = folder + "/again.d3d";
  Fuzz_Check(Fuzz_WriteFile(input, data, size));
  const RValue model = Fuzz_Call("d3d_model_create");
  if (Fuzz_Call("d3d_model_load", {model, Code_String(input)}).val != 0) {
    Fuzz_Check(Fuzz_Call("d3d_model_save", {model, Code_String(saved)}).val != 0);
    Fuzz_Check(Fuzz_Call("d3d_model_load", {model, Code_String(saved)}).val != 0);
    Fuzz_Check(Fuzz_Call("d3d_model_save", {model, Code_String(again)}).val != 0);
    Fuzz_Check(Fuzz_ReadFile(saved) == Fuzz_ReadFile(again));
  }
  Fuzz_Call("d3d_model_destroy", {model});
  return 0;
}
