#pragma once
// Event types and numbers, and finding the event an object defines directly or through its
// ancestors.
#include <cstdint>

class CEvent;

enum : int32_t {
  etCreate = 0,
  etDestroy = 1,
  etAlarm = 2,
  etStep = 3,
  etCollision = 4,
  etKeyboard = 5,
  etMouse = 6,
  etOther = 7,
  etDraw = 8,
  etKeyPress = 9,
  etKeyRelease = 10,
  etTrigger = 11,
};
inline constexpr int32_t Event_TypeCount = 12;
inline constexpr int32_t Event_TimeLineType = 100000;  // the context type of a time-line moment

// The highest number the per-event lists keep a row for; -1 for collisions (no rows). Triggers
// have one row per trigger.
int32_t Event_LastNumber(int32_t etype);
// The highest number an object may store for the type: the last row, for collisions the last
// object of the list.
int32_t Event_LastStoredNumber(int32_t etype);

// The event for (etype, enumb) of object objind or its nearest ancestor that has one, and for
// collisions then against each ancestor of the other object, nearest first; nullptr when none.
// defobj receives the object that defines it.
CEvent* Event_Find(int32_t objind, int32_t etype, int32_t enumb, int32_t& defobj);
