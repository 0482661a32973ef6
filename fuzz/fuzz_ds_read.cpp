// Reads arbitrary input as a data structure's string form (see Fuzz_Data_Structures.h for the
// first byte). A refused text must leave the structure exactly as it was; a taken one must write
// back to a text that reads again to the same structure, and the structure must then stand every
// kind of operation.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/Fuzz_Data_Structures.h"
#include "fuzz/Fuzz_Input.h"
#include "runner/foundation/Support_Stream.h"

namespace {

void Exercise(CDS_Stack& ds) {
  while (!ds.Empty()) ds.Pop();
}
void Exercise(CDS_Queue& ds) {
  ds.Enqueue(Code_Real(1));
  while (!ds.Empty()) {
    ds.Head();
    ds.Tail();
    ds.Dequeue();
  }
}
void Exercise(CDS_List& ds) {
  ds.Sort(true);
  ds.Insert(ds.Size() / 2, Code_String("x"));
  ds.Find(Code_String("x"));
  ds.Shuffle();
  ds.Sort(false);
  while (!ds.Empty()) ds.Delete(0);
}
void Exercise(CDS_Map& ds) {
  RValue key = ds.FindFirst();
  for (int32_t n = ds.Size(); n > 0; --n) {
    ds.Find(key);
    key = ds.FindNext(key);
  }
  ds.FindPrevious(ds.FindLast());
  for (int32_t n = ds.Size(); n > 0; --n) ds.Delete(ds.FindLast());
}
void Exercise(CDS_Priority& ds) {
  ds.FindMax();
  for (int32_t n = ds.Size(); n > 0; --n) {
    ds.DeleteMin();
    if (ds.Size() != n - 1) __builtin_trap();
  }
}
void Exercise(CDS_Grid& ds) {
  ds.Region_Cells(-1, -1, ds.Width(), ds.Height());
  ds.Disk_Cells(ds.Width() / 2.0, ds.Height() / 2.0, ds.Width());
  ds.Grid_Operation(2, ds, 0, 0, ds.Width(), ds.Height(), 1, 1);
  ds.Shuffle();
  ds.Resize(ds.Height(), ds.Width());
}

template <class T>
void Check(std::string_view text) {
  T ds;
  Fuzz_Fill(ds);
  const std::string before = ds.WriteToString();
  bool taken = false;
  try {
    taken = ds.ReadFromString(text);
  } catch (const EStreamError&) {
  }
  const std::string after = ds.WriteToString();
  if (!taken) {
    if (after != before) __builtin_trap();
    return;
  }
  T copy;
  if (!copy.ReadFromString(after) || copy.WriteToString() != after) __builtin_trap();
  Exercise(ds);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Fuzz_StartInput();
  if (size == 0) return 0;
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  if (!Fuzz_IsText(data[0])) {
    CStream bytes;
    bytes.Write(data + 1, size - 1);
    text = bytes.ConvertToString();
  }
  switch (Fuzz_Class(data[0])) {
    case 0: Check<CDS_Stack>(text); break;
    case 1: Check<CDS_Queue>(text); break;
    case 2: Check<CDS_List>(text); break;
    case 3: Check<CDS_Map>(text); break;
    case 4: Check<CDS_Priority>(text); break;
    default: Check<CDS_Grid>(text); break;
  }
  return 0;
}
