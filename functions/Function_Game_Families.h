#pragma once
// The families of game-play built-ins, each registered in its table's order by
// Function_Game_Register, and what their handlers share.
#include <cstdint>

#include "run/Instance_Class.h"

void Function_Game_RegisterMoving();      // moving and placing
void Function_Game_RegisterQueries();     // collision and instance queries
void Function_Game_RegisterInstances();   // creating, changing and destroying
void Function_Game_RegisterActivation();  // deactivating and activating

// The id standing for -1 (self) and -2 (other), -4 when that one is absent; any other selector as
// it is.
inline int32_t Game_SelfOther(int32_t obj, const CInstance* self, const CInstance* other) {
  if (obj != -1 && obj != -2) return obj;
  const CInstance* inst = obj == -1 ? self : other;
  return inst ? inst->i_id : -4;
}

// The instance's sprite or its mask sprite exists, so its box is its shape.
inline bool Game_HasShape(const CInstance& inst) {
  RInstanceSprite spr;
  return Instance_World.sprite(inst.spriteindex(), 0, spr) ||
         Instance_World.sprite(inst.maskindex(), 0, spr);
}

// A found instance's id, or -4 (noone).
inline double Game_Id(const CInstance* inst) { return inst ? inst->i_id : -4; }
