#pragma once
// The built-ins' state: the fields of the layer that several of its files read, in one record
// with their start values, reached by its name (RBuiltins& b = Builtins(); then b.DS_Precision).
// The data structures and the open files are their families' own, reached only through their
// built-ins (and freed by Function_Data_Structures_Clear and Function_File_Finalize). Main thread
// only.
#include <cstdint>

struct RBuiltins {
  double DS_Precision = 0.00000001;  // the tolerance of DS_Compare for reals (ds_set_precision)
  int32_t OS_Type = 0;               // os_type
  int32_t OS_Device = 0;             // os_device
};

extern RBuiltins Builtins_Context;  // reached through Builtins()
inline RBuiltins& Builtins() { return Builtins_Context; }

// Every data structure freed, then every field to its start value.
void Builtins_Reset();
