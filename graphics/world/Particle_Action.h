#pragma once
// The particle system, types and emitters that the particle actions use, by their action numbers
// 0..15. The particle engine lets go of an entry whenever what it names goes (a destroyed system,
// type or emitter, a cleared system, a reset), so that a slot reused later is never taken for it.
#include <array>
#include <cstdint>

inline constexpr int32_t Action_PartCount = 16;

struct RActionPartGlobal {
  int32_t Action_PartSystem = -1;  // -1 none
  std::array<int32_t, Action_PartCount> Action_PartTypes = Unset();
  std::array<int32_t, Action_PartCount> Action_PartEmitters = Unset();

  static constexpr std::array<int32_t, Action_PartCount> Unset() {
    std::array<int32_t, Action_PartCount> a{};
    a.fill(-1);
    return a;
  }
};

void Action_PartGlobal_Reset();  // every entry -1; what they named stays

// At game start: the actions' system (with its emitters) and types are destroyed, and every
// entry is -1.
void Action_Part_Release();

// Called by the particle engine when a system, a type or an emitter (ind -1: every emitter of
// system ps) goes.
void Action_Part_SystemGone(int32_t ind);
void Action_Part_TypeGone(int32_t ind);
void Action_Part_EmitterGone(int32_t ps, int32_t ind);
