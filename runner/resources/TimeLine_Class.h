#pragma once
// The time line resource: moments in strictly ascending order of step, each with its action list.
#include <cstdint>
#include <memory>
#include <vector>

#include "run/Event_Class.h"

inline constexpr int32_t TimeLine_RecordVersion = 500;

class CTimeLine {
 public:
  // The moments go to the retire bin (run/Event_Retire.h): one of them may be running.
  void Clear();
  // The entry record; false for a wrong version, a bad count or a damaged event record.
  bool LoadFromStream(CStream& str);
  void SaveToStream(CStream& str) const;
  // Compiles every moment's event with Run_EventType 100000 and Run_EventNumber the moment's
  // step; false at the first failure. The caller sets Run_EventObject.
  bool Compile();

  int32_t Count() const { return static_cast<int32_t>(s_step.size()); }
  // nullptr outside 0..count - 1.
  CEvent* GetEvent(int32_t index);
  const CEvent* GetEvent(int32_t index) const;
  int32_t GetStep(int32_t index) const;  // 0 outside the range
  int32_t Find(int32_t step) const;      // the moment with exactly this step, else -1
  // -1 without moments; the count when every step is smaller; else the first step >= step.
  int32_t FindLarger(double step) const;
  // -1 without moments or when the first step is larger; else the last step <= step.
  int32_t FindSmaller(double step) const;
  void AddMoment(int32_t step);     // an empty moment in its place; nothing when it exists
  void DeleteMoment(int32_t step);  // nothing when no moment has this step; retired as Clear

 private:
  // The record's fields in stream order, for reading and writing
  // (runner/foundation/Support_Fields.h).
  template <typename Self, typename Io>
  static bool Fields(Self& r, Io&& io);
  // Held apart, so adding a moment moves no running one.
  std::vector<std::unique_ptr<CEvent>> s_event;
  std::vector<int32_t> s_step;
};
