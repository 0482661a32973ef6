#pragma once
// What the data-structure fuzz target and its seed generator share: the six classes by the
// input's first byte, each filled with a small sample of reals and strings.
#include <cstdint>
#include <string>

#include "functions/Support_Data_Structures.h"

constexpr int kFuzzClasses = 6;  // stack, queue, list, map, priority queue, grid

// The first byte of an input: the class, and whether the rest is the record's bytes (written out
// as hexadecimal text before reading) or the text itself.
inline int Fuzz_Class(uint8_t selector) { return selector % kFuzzClasses; }
inline bool Fuzz_IsText(uint8_t selector) { return selector / kFuzzClasses % 2 == 1; }

inline RValue Fuzz_Sample(int k) {
  return k % 3 ? Code_Real(k * 1.5) : Code_String("s" + std::to_string(k));
}

inline void Fuzz_Fill(CDS_Stack& ds) {
  for (int k = 0; k < 5; ++k) ds.Push(Fuzz_Sample(k));
}
inline void Fuzz_Fill(CDS_Queue& ds) {
  for (int k = 0; k < 5; ++k) ds.Enqueue(Fuzz_Sample(k));
  ds.Dequeue();
}
inline void Fuzz_Fill(CDS_List& ds) {
  for (int k = 0; k < 5; ++k) ds.Add(Fuzz_Sample(k));
}
inline void Fuzz_Fill(CDS_Map& ds) {
  for (int k = 0; k < 5; ++k) ds.Add(Fuzz_Sample(k % 3), Fuzz_Sample(k));
}
inline void Fuzz_Fill(CDS_Priority& ds) {
  for (int k = 0; k < 5; ++k) ds.Add(Fuzz_Sample(k), Code_Real(k % 2));
}
inline void Fuzz_Fill(CDS_Grid& ds) {
  ds.Resize(3, 2);
  for (int k = 0; k < 6; ++k) ds.Cell_Operation(1, k % 3, k / 3, Fuzz_Sample(k));
}
