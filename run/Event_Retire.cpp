#include "run/Event_Retire.h"

#include <cstdint>
#include <vector>

namespace {

struct REventRetire {
  int32_t depth = 0;  // event lists running
  std::vector<std::shared_ptr<void>> bin;
};
REventRetire Retire;

}  // namespace

void Event_Retire(std::shared_ptr<void> thing) {
  if (Retire.depth > 0) Retire.bin.push_back(std::move(thing));
}

CEventRunGuard::CEventRunGuard() { Retire.depth++; }

CEventRunGuard::~CEventRunGuard() {
  if (--Retire.depth == 0) Retire.bin.clear();
}
