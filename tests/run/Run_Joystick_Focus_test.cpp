/*
 * Runs whole game steps on SDL input and checks which events they perform. The fixture's object
 * logs its key and joystick events, and Step() returns the log of one Run_Step. One test moves a
 * virtual SDL joystick; the other sends focus messages to a window and follows the held key, the
 * step count and the freeze option.
 */
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "graphics/device/Device_Context.h"
#include "graphics/device/Graphics_Window.h"
#include "platform/window/Window.h"
#include "run/Run_Step.h"
#include "run/World_Context.h"
#include "runner/foundation/Foundation_Context.h"
#include "runner/foundation/Option_Main.h"
#include "tests/run/Run_Step_World.h"

namespace {

// One instance with an event writing "type,number" for key A and every joystick number; steps
// run without drawing.
class StepInputTest : public StepWorldTest {
 protected:
  void SetUp() override {
    StepWorldTest::SetUp();
    const int32_t obj = AddSpriteObject(false);
    AddActions(obj, etKeyboard, 65, FunctionAction("event"));
    for (int32_t n = 16; n <= 43; n++) AddActions(obj, etMouse, n, FunctionAction("event"));
    Object_BuildEventLists();
    room->AddInstance(0, 0, obj);
    drew = World().Run_AutomaticDraw;
    World().Run_AutomaticDraw = false;
  }
  void TearDown() override {
    // The world and the options outlive the test, so they are put back; the device is reset
    // because its GR_Window_Form was set to a window local to the second test.
    World().Run_AutomaticDraw = drew;
    Foundation().ROptions.freezeonfocus = false;
    Device_Reset();
    StepWorldTest::TearDown();
  }
  static std::string Step() {
    World_Log.clear();
    Run_Step();
    // Each log entry ends in a space; dropping the last one gives "6,16 6,22".
    if (!World_Log.empty()) World_Log.pop_back();
    return World_Log;
  }
  bool drew = false;
};

TEST_F(StepInputTest, AVirtualJoystickFiresItsEventsThroughTheStep) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0);
  // Two axes, eight buttons and no hat.
  const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 8, 0);
  ASSERT_GE(index, 0) << SDL_GetError();
  SDL_Joystick* j = SDL_JoystickOpen(index);
  ASSERT_NE(j, nullptr);
  SDL_JoystickSetVirtualAxis(j, 0, -32768);  // pushed left
  // SDL counts buttons from 0, so index 1 is the second button and gives event 22.
  SDL_JoystickSetVirtualButton(j, 1, SDL_PRESSED);
  EXPECT_EQ(Step(), "6,16 6,22");
  SDL_JoystickSetVirtualAxis(j, 0, 0);
  SDL_JoystickSetVirtualAxis(j, 1, 32767);  // pulled down
  SDL_JoystickSetVirtualButton(j, 1, SDL_RELEASED);
  EXPECT_EQ(Step(), "6,19");
  SDL_JoystickClose(j);
  // Axis 1 is still pulled down here, so the empty step shows that a detached joystick leaves no
  // direction behind.
  SDL_JoystickDetachVirtual(index);
  EXPECT_EQ(Step(), "");
  SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

// The game window loses and regains the focus through the window system's messages.
TEST_F(StepInputTest, AnInactiveWindowClearsInputOrFreezesTheGame) {
  RWorld& w = World();
  ASSERT_TRUE(Window_InitVideo());
  TWindow form;
  form.SetClientSize(64, 64);
  form.Show();
  Device().GR_Window_Form = &form;
  // Sends the message and pumps it at once, so that form.Active() is up to date before the next
  // step.
  auto focus = [&](bool gained) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = form.NativeId();
    e.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&e);
    Window_PumpMessages();
  };
  input.FormKeyDown(65, false);
  EXPECT_EQ(Step(), "5,65");  // shown where no one sees it: active
  focus(false);
  EXPECT_FALSE(form.Active());
  EXPECT_EQ(Step(), "");  // the held key is forgotten
  EXPECT_FALSE(IO_CheckKey(65));
  // The step without focus still counted: losing the focus alone does not stop the game.
  EXPECT_EQ(w.Run_StepCount, 2);

  Foundation().ROptions.freezeonfocus = true;
  input.FormKeyDown(65, false);
  EXPECT_EQ(Step(), "");
  EXPECT_EQ(w.Run_StepCount, 2);  // frozen: nothing ran, the key waits
  EXPECT_TRUE(IO_CheckKeyPressed(65));
  focus(true);
  EXPECT_EQ(Step(), "5,65");
  EXPECT_EQ(w.Run_StepCount, 3);
}

}  // namespace
