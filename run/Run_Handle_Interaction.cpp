/*
 * Turns the input state into keyboard and mouse event dispatches over a room's instances. Joystick
 * directions and buttons also go out as etMouse, under numbers of their own. Run_HandleMouse
 * stores the mouse position in World() before it dispatches, and the point tests of the local and
 * enter/leave events read it from there, so those helpers depend on that having been done first.
 */
#include "run/Run_Handle_Interaction.h"

#include "graphics/device/Graphics_Window.h"
#include "platform/window/Joystick.h"
#include "run/IO_Main.h"
#include "run/Run_Dispatch.h"
#include "run/World_Context.h"

namespace {

constexpr int32_t kFirstKey = 8, kLastKey = 255;
// Both lie below kFirstKey, so they never clash with the number of a tested key.
constexpr int32_t kNoKey = 0, kAnyKey = 1;

// One keyboard pass: dispatch for every key that passes test, then the no-key or any-key event.
template <typename Test>
void KeyPass(CRoom& room, int32_t etype, Test test) {
  bool any = false;
  for (int32_t key = kFirstKey; key <= kLastKey; key++) {
    if (!test(key)) continue;
    any = true;
    Run_Dispatch(room, etype, key);
  }
  // Exactly one of the two goes out per pass, after the events of the single keys.
  Run_Dispatch(room, etype, any ? kAnyKey : kNoKey);
}

// Both comparisons are strict: an axis from 20000 to 44000 gives no event, 19999 does.
constexpr uint32_t kAxisLow = 20000, kAxisHigh = 44000;

}  // namespace

void Run_HandleKeyboardKey(CRoom& room, int32_t key) { Run_Dispatch(room, etKeyboard, key); }
void Run_HandleKeyPress(CRoom& room, int32_t key) { Run_Dispatch(room, etKeyPress, key); }
void Run_HandleKeyRelease(CRoom& room, int32_t key) { Run_Dispatch(room, etKeyRelease, key); }

void Run_HandleKeyboard(CRoom& room) {
  // The pressed test lets a key that went down but is no longer held still get its keyboard event.
  KeyPass(room, etKeyboard, [](int32_t k) { return IO_CheckKey(k) || IO_CheckKeyPressed(k); });
  KeyPass(room, etKeyPress, IO_CheckKeyPressed);
  KeyPass(room, etKeyRelease, IO_CheckKeyReleased);
}

bool Run_ReadJoystick(int32_t id, RJoystickState& state) {
  TJoyPosition position;
  // A failed read leaves state as the caller set it.
  if (!Joystick_GetPosition(id, position, false)) return false;
  state.x = position.x;
  state.y = position.y;
  state.buttons = position.buttons;
  return true;
}

void Run_HandleJoystick(CRoom& room) {
  Joystick_Update();  // once for both
  for (int32_t joy = 0; joy < 2; joy++) {
    RJoystickState state;
    if (Run_ReadJoystick(joy, state)) Run_HandleJoystickState(room, joy, state);
  }
}

void Run_HandleJoystickState(CRoom& room, int32_t joy, const RJoystickState& state) {
  // Joystick 0 uses 16..19 and 21..28, joystick 1 uses 31..34 and 36..43. Button 3 of joystick 1
  // is bit 2, so 31 + 5 + 2 = 38. The axes are tested separately, so a diagonal sends two events.
  const int32_t base = joy == 0 ? 16 : 31;  // left; right, up, down follow, buttons from base + 5
  if (state.x < kAxisLow) Run_HandleMouseGlobal(room, base);
  if (state.x > kAxisHigh) Run_HandleMouseGlobal(room, base + 1);
  if (state.y < kAxisLow) Run_HandleMouseGlobal(room, base + 2);
  if (state.y > kAxisHigh) Run_HandleMouseGlobal(room, base + 3);
  for (int32_t b = 0; b < 8; b++)
    if (state.buttons & (1u << b)) Run_HandleMouseGlobal(room, base + 5 + b);
}

void Run_HandleMouseLocal(CRoom& room, int32_t number) {
  Run_DispatchIf(room, etMouse, number, [](CInstance* inst) {
    return inst->Collision_Point(World().Run_MouseX, World().Run_MouseY, true);
  });
}

void Run_HandleMouseGlobal(CRoom& room, int32_t number) { Run_Dispatch(room, etMouse, number); }

// Both points are tested against the instance where it is now, so one that moves under a resting
// mouse gets neither event.
void Run_HandleMouseEnterLeave(CRoom& room) {
  Run_DispatchIf(room, etMouse, 10, [](CInstance* inst) {
    return inst->Collision_Point(World().Run_MouseX, World().Run_MouseY, true) &&
           !inst->Collision_Point(World().Run_MouseXPrevious, World().Run_MouseYPrevious, true);
  });
  Run_DispatchIf(room, etMouse, 11, [](CInstance* inst) {
    return inst->Collision_Point(World().Run_MouseXPrevious, World().Run_MouseYPrevious, true) &&
           !inst->Collision_Point(World().Run_MouseX, World().Run_MouseY, true);
  });
}

void Run_HandleMouse(CRoom& room) {
  RWorld& w = World();
  // The old position must be saved before the new one is read, or enter and leave would compare a
  // point with itself.
  w.Run_MouseXPrevious = w.Run_MouseX;
  w.Run_MouseYPrevious = w.Run_MouseY;
  w.Run_MouseX = GR_Window_Views_Mouse_Get_X();
  w.Run_MouseY = GR_Window_Views_Mouse_Get_Y();

  bool any = false;
  for (int32_t b = 1; b <= 3; b++) {
    if (!IO_CheckButton(b) && !IO_CheckButtonPressed(b)) continue;
    any = true;
    Run_HandleMouseLocal(room, b - 1);
    // Button 2 held gives local 1 and global 51; local 3 stands for no button at all.
    Run_HandleMouseGlobal(room, 49 + b);
  }
  if (!any) Run_HandleMouseLocal(room, 3);
  for (int32_t b = 1; b <= 3; b++) {
    if (!IO_CheckButtonPressed(b)) continue;
    Run_HandleMouseLocal(room, b + 3);
    // Sent once per pressed button, so two buttons pressed in the same step send it twice; 13
    // below does the same for releases.
    Run_HandleMouseGlobal(room, 12);
    Run_HandleMouseGlobal(room, 52 + b);
  }
  for (int32_t b = 1; b <= 3; b++) {
    if (!IO_CheckButtonReleased(b)) continue;
    Run_HandleMouseLocal(room, b + 6);
    Run_HandleMouseGlobal(room, 13);
    Run_HandleMouseGlobal(room, 55 + b);
  }
  Run_HandleMouseEnterLeave(room);
  if (IO_CheckWheelUp()) Run_HandleMouseGlobal(room, 60);
  if (IO_CheckWheelDown()) Run_HandleMouseGlobal(room, 61);
}
