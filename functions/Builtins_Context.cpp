/*
 * Holds the built-ins' shared record; resetting frees data structures first.
 */
#include "functions/Builtins_Context.h"

#include "functions/Function_Data_Structures.h"

RBuiltins Builtins_Context;

void Builtins_Reset() {
  Function_Data_Structures_Clear();
  Builtins() = RBuiltins{};
}
