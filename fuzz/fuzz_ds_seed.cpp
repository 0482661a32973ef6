// Writes the sample structure of every class as seed inputs, once as record bytes and once as
// text: fuzz_ds_seed OUT_DIR.
#include <cstdio>
#include <string>

#include "fuzz/Fuzz_Data_Structures.h"
#include "runner/foundation/Support_Stream.h"

namespace {

// The selector must be the number that the switch in fuzz_ds_read.cpp gives to T, or the seed is
// read as another class.
template <class T>
bool Seed(const std::string& dir, const char* name, int selector) {
  T ds;
  Fuzz_Fill(ds);
  const std::string text = ds.WriteToString();
  CStream bytes;
  // This is the reverse of what the target does with record bytes, which it turns back into text
  // with ConvertToString.
  bytes.ConvertFromString(text);
  for (bool as_text : {false, true}) {
    FILE* f = std::fopen((dir + "/" + name + (as_text ? "_text" : "_bytes")).c_str(), "wb");
    if (!f) return false;
    // The first byte picks class and form: a list is 2 as record bytes and 2 + kFuzzClasses as
    // text.
    std::fputc(selector + (as_text ? kFuzzClasses : 0), f);
    if (as_text)
      std::fwrite(text.data(), 1, text.size(), f);
    else
      std::fwrite(bytes.Memory(), 1, static_cast<size_t>(bytes.Size()), f);
    // Buffered bytes may reach the disk only here, so a failed close fails the seed.
    if (std::fclose(f) != 0) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_ds_seed OUT_DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  // The && chain stops at the first class that fails, leaving the later ones unwritten.
  const bool ok = Seed<CDS_Stack>(dir, "stack", 0) && Seed<CDS_Queue>(dir, "queue", 1) &&
                  Seed<CDS_List>(dir, "list", 2) && Seed<CDS_Map>(dir, "map", 3) &&
                  Seed<CDS_Priority>(dir, "priority", 4) && Seed<CDS_Grid>(dir, "grid", 5);
  return ok ? 0 : 1;
}
