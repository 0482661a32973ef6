#pragma once
// Action lists, moments and objects that the game's code removes while an event list may be
// running one of them: they stay alive until the outermost list has finished.
#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "run/World_Context.h"

// Frees thing at once when no event list runs, else when the outermost one ends.
void Event_Retire(std::shared_ptr<void> thing);

template <typename T>
void Event_RetireValue(T&& value) {
  Event_Retire(std::make_shared<std::decay_t<T>>(std::forward<T>(value)));
}

// Frees what the bin holds (the outermost list has ended).
void Event_RetireEmpty();

// Held around every run of an event list; inline, as every event performed takes one.
class CEventRunGuard {
 public:
  CEventRunGuard() { World().Event_RetireState.depth++; }
  ~CEventRunGuard() {
    if (--World().Event_RetireState.depth == 0 && !World().Event_RetireState.bin.empty())
      Event_RetireEmpty();
  }
  CEventRunGuard(const CEventRunGuard&) = delete;
  CEventRunGuard& operator=(const CEventRunGuard&) = delete;
};
