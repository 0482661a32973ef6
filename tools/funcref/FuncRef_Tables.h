#pragma once
// The runner's own tables of built-in functions, variables and constants, as the reference lists
// them: names in registration order, argument counts, where a variable lives and whether code may
// set it, the value of a constant.
#include <cstdint>
#include <string>
#include <vector>

enum class TEntryKind { Function, Variable, Constant };

struct TTableEntry {
  TEntryKind kind = TEntryKind::Function;
  std::string name;
  int32_t arguments = 0;  // a function's count, -1 any number from 0 to 16
  bool instance = false;  // a variable that each instance has of its own
  bool settable = false;  // a variable that code may set
  double value = 0;       // a constant's value
};

// Registers the built-ins as the runner does at start and reads the three tables.
std::vector<TTableEntry> FuncRef_ReadTables();
// "function", "variable", "constant".
const char* FuncRef_KindName(TEntryKind kind);
