#pragma once
// Action lists, moments and objects that the game's code removes while an event list may be
// running one of them: they stay alive until the outermost list has finished.
#include <memory>
#include <type_traits>
#include <utility>

// Frees thing at once when no event list runs, else when the outermost one ends.
void Event_Retire(std::shared_ptr<void> thing);

template <typename T>
void Event_RetireValue(T&& value) {
  Event_Retire(std::make_shared<std::decay_t<T>>(std::forward<T>(value)));
}

// Held around every run of an event list.
class CEventRunGuard {
 public:
  CEventRunGuard();
  ~CEventRunGuard();
  CEventRunGuard(const CEventRunGuard&) = delete;
  CEventRunGuard& operator=(const CEventRunGuard&) = delete;
};
