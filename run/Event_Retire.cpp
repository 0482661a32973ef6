#include "run/Event_Retire.h"

REventRetire Event_RetireState;

void Event_Retire(std::shared_ptr<void> thing) {
  if (Event_RetireState.depth > 0) Event_RetireState.bin.push_back(std::move(thing));
}

void Event_RetireEmpty() { Event_RetireState.bin.clear(); }
