#include "code/Script_Context.h"

#include <memory>

RScript Script_Context;

void Script_Reset() {
  std::destroy_at(&Script_Context);
  std::construct_at(&Script_Context);
}
