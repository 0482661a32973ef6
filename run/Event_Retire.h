#pragma once
// Action lists, moments and objects that the game's code removes while an event list may be
// running one of them: they stay alive until the outermost list has finished.
#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

// Frees thing at once when no event list runs, else when the outermost one ends.
void Event_Retire(std::shared_ptr<void> thing);

template <typename T>
void Event_RetireValue(T&& value) {
  Event_Retire(std::make_shared<std::decay_t<T>>(std::forward<T>(value)));
}

// What event lists keep while they run: their depth, and what was removed meanwhile.
struct REventRetire {
  int32_t depth = 0;  // event lists running
  std::vector<std::shared_ptr<void>> bin;
};
extern REventRetire Event_RetireState;

// Frees what the bin holds (the outermost list has ended).
void Event_RetireEmpty();

// Held around every run of an event list; inline, as every event performed takes one.
class CEventRunGuard {
 public:
  CEventRunGuard() { Event_RetireState.depth++; }
  ~CEventRunGuard() {
    if (--Event_RetireState.depth == 0 && !Event_RetireState.bin.empty()) Event_RetireEmpty();
  }
  CEventRunGuard(const CEventRunGuard&) = delete;
  CEventRunGuard& operator=(const CEventRunGuard&) = delete;
};
