#pragma once
// The script's built-in variables: names that read and write engine state through a getter and
// an optional setter, registered once at program start into the built-in variable table.
#include <cstdint>

// The per-instance rows (ids 0 ... 50), then the global ones.
void Variable_RegisterInstanceBuiltIns();
void Variable_RegisterGlobalBuiltIns();
// OS_Type and OS_Device to 0, then both registrations.
void Variable_BuiltIn_Init();
