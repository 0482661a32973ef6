#pragma once
// The step's phases besides input and collisions, each over the room being run: step triggers and
// events, time lines, alarms, motion with the end of paths, the outside and boundary events of the
// room and its views, and animation.
#include <cstdint>

class CRoom;

// Triggers of the moment (0 normal, 1 begin, 2 end step) whose condition holds, then the step
// events of that moment.
void Run_HandleStep(CRoom& room, int32_t moment);
// Each running time line advances by its speed and performs the moments it passed.
void Run_HandleTimeLines(CRoom& room);
// Alarms 0..11 count down for the instances of objects with that alarm event; one reaching
// exactly 0 fires.
void Run_HandleAlarms(CRoom& room);
// Friction and gravity, the path and the speeds of every active instance; the end-of-path event.
void Run_HandleMotion(CRoom& room);
// Outside room, intersect boundary, then outside and boundary of each visible view.
void Run_HandleOtherEvents(CRoom& room);
// Each active instance's image advances; passing the last sub-image gives animation end.
void Run_HandleAnimation(CRoom& room);
