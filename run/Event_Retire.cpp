/*
 * Decides by the run depth whether a removed thing is kept or let go.
 */
#include "run/Event_Retire.h"

#include "run/World_Context.h"

void Event_Retire(std::shared_ptr<void> thing) {
  if (World().Event_RetireState.depth > 0)
    World().Event_RetireState.bin.push_back(std::move(thing));
}

void Event_RetireEmpty() { World().Event_RetireState.bin.clear(); }
