#pragma once
// What the particle engine's own files share.
#include <cstdint>
#include <vector>

#include "graphics/world/Particle_Main.h"

// The settings a particle is updated and drawn with: its type's slot, created or not.
const RParticleType& Particle_TypeOf(const RParticle& p);
void Particle_Compute_Color(const RParticleType& t, RParticle& p);
// Removes the dead particles; the others keep their order.
void Particle_Remove_Dead(RParticleSystem& sys);
// A triangle wave between -1 and 1 over period steps (period a multiple of 4).
double Particle_Wiggle(int32_t phase, int32_t period);

// The first slot of a table (types, systems, parts) not in use, or a new one at the end.
template <typename T>
int32_t Particle_Free_Slot(std::vector<T>& table) {
  for (size_t i = 0; i < table.size(); i++)
    if (!table[i].created) return static_cast<int32_t>(i);
  table.emplace_back();
  return static_cast<int32_t>(table.size() - 1);
}
