#pragma once
// One step of the current room: every phase in its fixed order. A room change asked for by an
// event ends the step after the phase that asked; the main loop then carries it out.

// Nothing at all while the game window is not active and the game freezes then; otherwise an
// inactive window's input is cleared first.
// Phases: function keys, previous positions, begin step, time lines, alarms, keyboard, joystick,
// mouse, step, motion, other events, collisions, end step; then removal of destroyed instances,
// drawing, background scrolling, animation, the step count and the clearing of the step's input
// edges. Nothing without a current room.
void Run_Step();
