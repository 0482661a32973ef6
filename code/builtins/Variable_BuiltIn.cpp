/*
 * Registers the built-in variables in a fixed order, instance rows first, because the table gives
 * out ids in order of registration.
 */
#include "code/builtins/Variable_BuiltIn.h"

#include "code/builtins/Variable_BuiltIn_Rows.h"
#include "functions/Builtins_Context.h"

void Variable_RegisterGlobalBuiltIns() {
  Variable_RegisterGameBuiltIns();
  Variable_RegisterRoomBuiltIns();
  Variable_RegisterSystemBuiltIns();
}

void Variable_BuiltIn_Init() {
  RBuiltins& b = Builtins();
  b.OS_Type = 0;
  b.OS_Device = 0;
  Variable_RegisterInstanceBuiltIns();
  Variable_RegisterGlobalBuiltIns();
}
