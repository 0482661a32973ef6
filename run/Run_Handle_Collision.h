#pragma once
// The collision phase of the step: every touching pair of instances of objects that react to each
// other gets the collision event both ways, and solid instances are kept from overlapping.

class CRoom;

// For each collision pair of objects in list order, each touching pair of their non-marked
// instances (one visit per unordered pair of one object's instances).
void Run_HandleCollisions(CRoom& room);
