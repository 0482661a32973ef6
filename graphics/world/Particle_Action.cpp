/*
 * Destroys the particle actions' system and types on release, and clears the matching entries in
 * World() when the engine reports that something they name is gone.
 */
#include "graphics/world/Particle_Action.h"

#include "graphics/world/Particle_Main.h"
#include "run/World_Context.h"

void Action_PartGlobal_Reset() { static_cast<RActionPartGlobal&>(World()) = RActionPartGlobal{}; }

void Action_Part_Release() {
  // Destroying reports back through the routines below, which empty the entries.
  Particle_System_Destroy(World().Action_PartSystem);
  // The loop variable is a copy, so Action_Part_TypeGone can set the entry to -1 during the call
  // without disturbing the loop.
  for (int32_t type : World().Action_PartTypes) Particle_Type_Destroy(type);
  Action_PartGlobal_Reset();
}

void Action_Part_SystemGone(int32_t ind) {
  RWorld& w = World();
  if (ind != w.Action_PartSystem) return;
  w.Action_PartSystem = -1;
  w.Action_PartEmitters = RActionPartGlobal::Unset();
}

void Action_Part_TypeGone(int32_t ind) {
  for (int32_t& type : World().Action_PartTypes)
    if (type == ind) type = -1;
}

void Action_Part_EmitterGone(int32_t ps, int32_t ind) {
  if (ps != World().Action_PartSystem) return;
  for (int32_t& emitter : World().Action_PartEmitters)
    if (ind < 0 || emitter == ind) emitter = -1;
}
