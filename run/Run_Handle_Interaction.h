#pragma once
// The input phases of the step: keyboard, joystick and mouse events from the input state, for
// the instances of the room being run.
#include <cstdint>

class CRoom;

// Keys 8..255 held or pressed, pressed, released, each pass followed by its no-key or any-key
// event.
void Run_HandleKeyboard(CRoom& room);
// Each dispatch returns at once for a key without a row in its list (beyond 128).
void Run_HandleKeyboardKey(CRoom& room, int32_t key);
void Run_HandleKeyPress(CRoom& room, int32_t key);
void Run_HandleKeyRelease(CRoom& room, int32_t key);

// What one read of a joystick gives: axes 0..65535, buttons 1..8 in bits 0..7.
struct RJoystickState {
  uint32_t x = 32768, y = 32768;
  uint32_t buttons = 0;
};
// Reads joystick 0 or 1 as the last update of the devices left it; false when it cannot be read.
bool Run_ReadJoystick(int32_t id, RJoystickState& state);
// Both joysticks, after one update of the devices; one whose read fails is skipped.
void Run_HandleJoystick(CRoom& room);
// The events of one read of joystick joy (0 or 1), each a global mouse event.
void Run_HandleJoystickState(CRoom& room, int32_t joy, const RJoystickState& state);

// Reads the mouse position, then buttons held, pressed and released, enter and leave, wheel.
void Run_HandleMouse(CRoom& room);
// Only the listed instances that contain (Run_MouseX, Run_MouseY) precisely.
void Run_HandleMouseLocal(CRoom& room, int32_t number);
// Every listed instance.
void Run_HandleMouseGlobal(CRoom& room, int32_t number);
void Run_HandleMouseEnterLeave(CRoom& room);
