#pragma once
// One event's action list, as objects and time-line moments hold it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "run/Action_Class.h"

inline constexpr int32_t Event_RecordVersion = 400;

class CEvent {
 public:
  // The actions go to the retire bin (Event_Retire.h): a walker may be running one of them.
  void Clear();
  // Appended; the actions already there stay where they are.
  CAction& AddCodeAction(const std::string& code) {
    return *e_actions.emplace_back(std::make_unique<CAction>(CAction::CreateCode(code)));
  }
  // The event record; false for a wrong version, a count that cannot fit in what is left or a
  // refused action.
  bool LoadFromStream(CStream& str);
  void SaveToStream(CStream& str) const;
  // Compiles the actions in order with Run_EventAction set to each; false at the first failure.
  bool Compile();

  int32_t Count() const { return static_cast<int32_t>(e_actions.size()); }
  // nullptr outside 0..count - 1.
  CAction* GetAction(int32_t index) {
    return index >= 0 && index < Count() ? e_actions[static_cast<size_t>(index)].get() : nullptr;
  }
  const CAction* GetAction(int32_t index) const {
    return const_cast<CEvent*>(this)->GetAction(index);
  }

 private:
  // The record's fields in stream order, for reading and writing
  // (runner/foundation/Support_Fields.h).
  template <typename Self, typename Io>
  static bool Fields(Self& r, Io&& io);
  // Held apart: actions never move, so one that runs may add actions to its own list.
  std::vector<std::unique_ptr<CAction>> e_actions;
};
