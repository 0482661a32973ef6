#pragma once
// The main loop: a step, the wait that keeps room_speed steps per second, the frame presented,
// the pending room change carried out, the window messages dispatched. Also what the debugger
// calls to start, pause, step and stop it, and the function keys the step checks first.

// Runs steps until the game stops or is paused.
void Run_MainLoop();
// Starts the game when none is running, then runs the loop; ends the game when the loop stopped
// it (a pause leaves it as it is).
void Run_Start();
// Stops the game; when paused, ends it at once.
void Run_Stop();
// The loop returns after its current iteration, the game still running.
void Run_Pause();
// One step while paused.
void Run_StepOnce();
// One step with its frame and the pending change.
void Run_SingleStep();
// Carries out the pending room change; false when it stopped the game (end or fatal error).
bool Run_HandlePendingChange();
// The function keys of the last key pressed, each acting once per press. Always false.
bool Run_HandleFunctionKeys();
