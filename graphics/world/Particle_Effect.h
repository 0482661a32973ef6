#pragma once
// The built-in effects: twelve kinds in three sizes and any colour, made of ordinary particle
// types in two ordinary particle systems, one behind and one in front of all instances. Speeds
// and lifetimes are scaled so that an effect looks the same at any room speed.
#include <array>
#include <cstdint>

inline constexpr int32_t Effect_KindCount = 12;  // ef_explosion 0 ... ef_snow 11
inline constexpr double Effect_DepthBelow = 100000, Effect_DepthAbove = -100000;

// The effect types, in the order they are made: per size the explosion's two, then per kind the
// three sizes of ring, ellipse, firework, smoke, smoke up, star, spark, flare and cloud, then rain
// and snow.
struct REffectTypes {
  std::array<std::array<int32_t, 2>, 3> explosion{};
  std::array<int32_t, 3> ring{}, ellipse{}, firework{}, smoke{}, smokeup{}, star{}, spark{},
      flare{}, cloud{};
  int32_t rain = -1, snow = -1;
};

struct REffectGlobal {
  int32_t Effect_SystemBelow = -1;  // until made
  int32_t Effect_SystemAbove = -1;
  bool Effect_TypesReady = false;
  REffectTypes Effect_Types;
};

// One effect at (x, y) in the system below (below true) or above; size 0 small, 1 medium,
// 2 large (others are taken as the nearest). A kind outside 0..11 does nothing.
void Effect_Create(bool below, int32_t kind, int32_t size, int32_t color, double x, double y);
void Effect_Clear();  // removes the particles of both effect systems
// 1 up to room speed 30; above it 30 over the room speed, or over the measured steps per
// second when those fall short by a fifth or more.
double Effect_Speed_Factor();
