#pragma once
// Local motion planners that move an instance toward a goal one step at a time: straight at it,
// stopping at an obstacle, or along a potential field that turns around obstacles. The path
// variants record the steps in a path and put the instance back.
#include <cstdint>

class CInstance;
class CPath;

// Settings of the potential field, shared by every instance.

// Direction in degrees (0 right, 90 up, y downward in the room) from the first point to the second.
double Motion_PointDirection(double x1, double y1, double x2, double y2);
// Smallest angle between two directions, in [0, 180].
double Motion_AngleDifference(double a, double b);
// Whether inst fits at (x, y): obj -3 means no instance (checkall) or no solid one; otherwise no
// instance of obj. The instance is put back.
bool Motion_IsFree(CInstance* inst, int32_t obj, bool checkall, double x, double y);

// Each step is true when the instance is at the goal or was within one step of it.
bool Motion_LinearStep(CInstance* inst, int32_t obj, bool checkall, double x, double y,
                       double stepsize);
bool Motion_PotentialStep(CInstance* inst, int32_t obj, bool checkall, double x, double y,
                          double stepsize);
// Each path is true when it reaches the goal; false without touching anything for a nil path or
// a step size <= 0 (or a factor < 1), and false when the goal is not reached within 10000 points.
bool Motion_LinearPath(CInstance* inst, CPath* path, int32_t obj, bool checkall, double x, double y,
                       double stepsize);
bool Motion_PotentialPath(CInstance* inst, CPath* path, int32_t obj, bool checkall, double x,
                          double y, double stepsize, double factor);
// Each Real below 1 becomes 1.
void Motion_PotentialSettings(double maxrot, double rotstep, double ahead, bool onspot);
