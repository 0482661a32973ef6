#pragma once
// The time line resource: moments in strictly ascending order of step, each with its action list.
// The action lists are kept as their stored event records until the event classes read them.
#include <cstdint>
#include <vector>

#include "runner/Resource_Stored.h"

inline constexpr int32_t TimeLine_RecordVersion = 500;

class CTimeLine {
 public:
  void Clear();
  // The entry record; false for a wrong version, a bad count or a damaged event record.
  bool LoadFromStream(CStream& str);
  void SaveToStream(CStream& str) const;

  int32_t Count() const { return static_cast<int32_t>(s_step.size()); }
  // nullptr outside 0..count - 1.
  const TStoredRecord* GetEvent(int32_t index) const;
  int32_t GetStep(int32_t index) const;  // 0 outside the range
  int32_t Find(int32_t step) const;      // the moment with exactly this step, else -1
  // -1 without moments; the count when every step is smaller; else the first step >= step.
  int32_t FindLarger(double step) const;
  // -1 without moments or when the first step is larger; else the last step <= step.
  int32_t FindSmaller(double step) const;
  void AddMoment(int32_t step);     // an empty moment in its place; nothing when it exists
  void DeleteMoment(int32_t step);  // nothing when no moment has this step

 private:
  std::vector<TStoredRecord> s_event;
  std::vector<int32_t> s_step;
};

// Reads one event record (its actions included) into record; false for a wrong version or a
// count that cannot fit in what is left.
bool TimeLine_ReadEventRecord(CStream& str, TStoredRecord& record);
