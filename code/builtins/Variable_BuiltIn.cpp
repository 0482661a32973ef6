#include "code/builtins/Variable_BuiltIn.h"

#include "code/builtins/Variable_BuiltIn_Rows.h"

int32_t OS_Type = 0;
int32_t OS_Device = 0;

void Variable_RegisterGlobalBuiltIns() {
  Variable_RegisterGameBuiltIns();
  Variable_RegisterRoomBuiltIns();
  Variable_RegisterSystemBuiltIns();
}

void Variable_BuiltIn_Init() {
  OS_Type = 0;
  OS_Device = 0;
  Variable_RegisterInstanceBuiltIns();
  Variable_RegisterGlobalBuiltIns();
}
