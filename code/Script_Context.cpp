#include "code/Script_Context.h"

#include <memory>

RScript Script_Context;

void Script_Reset() {
  // Code compiled before the reset may outlive it: its calls must not trust what they remember.
  const uint64_t epoch = Script_Context.Code_Script_Epoch;
  std::destroy_at(&Script_Context);
  std::construct_at(&Script_Context);
  Script_Context.Code_Script_Epoch = epoch + 1;
}
