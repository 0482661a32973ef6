#pragma once
// The built-ins behind the actions of objects and time lines (movement, instances, sprites,
// sounds, rooms, timing, time lines, splash screens, the game, resources and questions, then
// score, particles, CD, cursor and drawing), with
// the obsolete action names that old games still call.

// Appends them to the function table in their fixed order.
void Register_ActionFunctions();
