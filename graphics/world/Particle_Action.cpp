#include "graphics/world/Particle_Action.h"

#include "graphics/world/Particle_Main.h"

RActionPartGlobal Action_PartGlobal;

void Action_PartGlobal_Reset() { Action_PartGlobal = RActionPartGlobal{}; }

void Action_Part_Release() {
  // Destroying reports back through the routines below, which empty the entries.
  Particle_System_Destroy(Action_PartSystem);
  for (int32_t type : Action_PartTypes) Particle_Type_Destroy(type);
  Action_PartGlobal_Reset();
}

void Action_Part_SystemGone(int32_t ind) {
  if (ind != Action_PartSystem) return;
  Action_PartSystem = -1;
  Action_PartEmitters = RActionPartGlobal::Unset();
}

void Action_Part_TypeGone(int32_t ind) {
  for (int32_t& type : Action_PartTypes)
    if (type == ind) type = -1;
}

void Action_Part_EmitterGone(int32_t ps, int32_t ind) {
  if (ps != Action_PartSystem) return;
  for (int32_t& emitter : Action_PartEmitters)
    if (ind < 0 || emitter == ind) emitter = -1;
}
