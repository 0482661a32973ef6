#include "run/Run_Handle_Interaction.h"

#include "graphics/device/Graphics_Window.h"
#include "platform/window/Joystick.h"
#include "run/IO_Main.h"
#include "run/Run_Dispatch.h"
#include "run/World_Context.h"

namespace {

constexpr int32_t kFirstKey = 8, kLastKey = 255;
constexpr int32_t kNoKey = 0, kAnyKey = 1;

// One keyboard pass: dispatch for every key that passes test, then the no-key or any-key event.
template <typename Test>
void KeyPass(int32_t etype, Test test) {
  bool any = false;
  for (int32_t key = kFirstKey; key <= kLastKey; key++) {
    if (!test(key)) continue;
    any = true;
    Run_Dispatch(etype, key);
  }
  Run_Dispatch(etype, any ? kAnyKey : kNoKey);
}

constexpr uint32_t kAxisLow = 20000, kAxisHigh = 44000;

}  // namespace

void Run_HandleKeyboardKey(int32_t key) { Run_Dispatch(etKeyboard, key); }
void Run_HandleKeyPress(int32_t key) { Run_Dispatch(etKeyPress, key); }
void Run_HandleKeyRelease(int32_t key) { Run_Dispatch(etKeyRelease, key); }

void Run_HandleKeyboard() {
  KeyPass(etKeyboard, [](int32_t k) { return IO_CheckKey(k) || IO_CheckKeyPressed(k); });
  KeyPass(etKeyPress, IO_CheckKeyPressed);
  KeyPass(etKeyRelease, IO_CheckKeyReleased);
}

bool Run_ReadJoystick(int32_t id, RJoystickState& state) {
  TJoyPosition position;
  if (!Joystick_GetPosition(id, position)) return false;
  state.x = position.x;
  state.y = position.y;
  state.buttons = position.buttons;
  return true;
}

void Run_HandleJoystick() {
  for (int32_t joy = 0; joy < 2; joy++) {
    RJoystickState state;
    if (Run_ReadJoystick(joy, state)) Run_HandleJoystickState(joy, state);
  }
}

void Run_HandleJoystickState(int32_t joy, const RJoystickState& state) {
  const int32_t base = joy == 0 ? 16 : 31;  // left; right, up, down follow, buttons from base + 5
  if (state.x < kAxisLow) Run_HandleMouseGlobal(base);
  if (state.x > kAxisHigh) Run_HandleMouseGlobal(base + 1);
  if (state.y < kAxisLow) Run_HandleMouseGlobal(base + 2);
  if (state.y > kAxisHigh) Run_HandleMouseGlobal(base + 3);
  for (int32_t b = 0; b < 8; b++)
    if (state.buttons & (1u << b)) Run_HandleMouseGlobal(base + 5 + b);
}

void Run_HandleMouseLocal(int32_t number) {
  Run_DispatchIf(etMouse, number, [](CInstance* inst) {
    return inst->Collision_Point(World().Run_MouseX, World().Run_MouseY, true);
  });
}

void Run_HandleMouseGlobal(int32_t number) { Run_Dispatch(etMouse, number); }

void Run_HandleMouseEnterLeave() {
  Run_DispatchIf(etMouse, 10, [](CInstance* inst) {
    return inst->Collision_Point(World().Run_MouseX, World().Run_MouseY, true) &&
           !inst->Collision_Point(World().Run_MouseXPrevious, World().Run_MouseYPrevious, true);
  });
  Run_DispatchIf(etMouse, 11, [](CInstance* inst) {
    return inst->Collision_Point(World().Run_MouseXPrevious, World().Run_MouseYPrevious, true) &&
           !inst->Collision_Point(World().Run_MouseX, World().Run_MouseY, true);
  });
}

void Run_HandleMouse() {
  RWorld& w = World();
  w.Run_MouseXPrevious = w.Run_MouseX;
  w.Run_MouseYPrevious = w.Run_MouseY;
  w.Run_MouseX = GR_Window_Views_Mouse_Get_X();
  w.Run_MouseY = GR_Window_Views_Mouse_Get_Y();

  bool any = false;
  for (int32_t b = 1; b <= 3; b++) {
    if (!IO_CheckButton(b) && !IO_CheckButtonPressed(b)) continue;
    any = true;
    Run_HandleMouseLocal(b - 1);
    Run_HandleMouseGlobal(49 + b);
  }
  if (!any) Run_HandleMouseLocal(3);
  for (int32_t b = 1; b <= 3; b++) {
    if (!IO_CheckButtonPressed(b)) continue;
    Run_HandleMouseLocal(b + 3);
    Run_HandleMouseGlobal(12);
    Run_HandleMouseGlobal(52 + b);
  }
  for (int32_t b = 1; b <= 3; b++) {
    if (!IO_CheckButtonReleased(b)) continue;
    Run_HandleMouseLocal(b + 6);
    Run_HandleMouseGlobal(13);
    Run_HandleMouseGlobal(55 + b);
  }
  Run_HandleMouseEnterLeave();
  if (IO_CheckWheelUp()) Run_HandleMouseGlobal(60);
  if (IO_CheckWheelDown()) Run_HandleMouseGlobal(61);
}
