#include "platform/process/Priority.h"

#include <sys/resource.h>

#include <cmath>

namespace {

// The ranks of the priority classes and thread offsets, 1 (idle) to 31 (time-critical
// real-time), with 8 for the normal class and thread.
int32_t Rank(TPriorityClass cls, TThreadPriority thread) {
  const bool realtime = cls == TPriorityClass::RealTime;
  if (thread == TThreadPriority::Idle) return realtime ? 16 : 1;
  if (thread == TThreadPriority::TimeCritical) return realtime ? 31 : 15;
  int32_t base = 8;
  switch (cls) {
    case TPriorityClass::Idle: base = 4; break;
    case TPriorityClass::Normal: base = 8; break;
    case TPriorityClass::High: base = 13; break;
    case TPriorityClass::RealTime: base = 24; break;
  }
  switch (thread) {
    case TThreadPriority::Lowest: return base - 2;
    case TThreadPriority::BelowNormal: return base - 1;
    case TThreadPriority::AboveNormal: return base + 1;
    case TThreadPriority::Highest: return base + 2;
    default: return base;
  }
}

}  // namespace

int32_t Priority_NiceValue(TPriorityClass cls, TThreadPriority thread) {
  // Ranks 1..8 spread over nice 19..0, ranks 8..31 over nice 0..-20.
  const int32_t rank = Rank(cls, thread);
  const double nice = rank <= 8 ? (8 - rank) * 19.0 / 7.0 : (8 - rank) * 20.0 / 23.0;
  return static_cast<int32_t>(std::lround(nice));
}

bool Priority_Set(TPriorityClass cls, TThreadPriority thread) {
  return setpriority(PRIO_PROCESS, 0, Priority_NiceValue(cls, thread)) == 0;
}
