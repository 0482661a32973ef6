#pragma once
// The particle engine's tables empty at the start and end of each test, and the shared random
// generator on a fixed seed.
#include <gtest/gtest.h>

#include <cstdint>

#include "graphics/world/Particle_Effect.h"
#include "graphics/world/Particle_Main.h"
#include "graphics/world/Particle_Parts.h"
#include "run/World_Context.h"
#include "runner/foundation/Foundation_Context.h"
#include "runner/foundation/Support_Random.h"

class ParticleTest : public testing::Test {
 protected:
  static constexpr uint32_t kSeed = 20240611;

  void SetUp() override {
    World_Reset();
    Foundation().Random_Seed = kSeed;
  }
  void TearDown() override { World_Reset(); }

  static RParticleSystem& Sys(int32_t ps) { return *Particle_System_Get(ps); }
  static RParticle& Part(int32_t ps, int32_t i) {
    return Sys(ps).particles[static_cast<size_t>(i)];
  }
  // A system with one type of fixed life and no randomness but the particle's own phase.
  int32_t NewType(int32_t life = 100) {
    const int32_t t = Particle_Type_Create();
    Particle_Type_Set_Life(t, life, life);
    return t;
  }
};
