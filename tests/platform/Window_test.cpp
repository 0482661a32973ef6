/*
 * Checks timers, the message loop and a window's state. The handlers run while the test itself
 * pumps, through Timing_WaitMicroseconds or Application_Run, and report through local variables
 * captured by reference. The loops that wait for a timer have an upper bound, so one that never
 * fires fails an expectation instead of hanging the test.
 */
#include "platform/window/Window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "runner/foundation/Support_Various.h"

TEST(Window, TimerFiresInsideNestedWaitButNeverReentersItself) {
  Timing_Init();
  int outer_calls = 0, depth = 0, max_depth = 0, inner_calls = 0, inner_inside = 0;
  TTimer inner(2, true, [&] {
    inner_calls++;
    if (depth > 0) inner_inside++;
  });
  TTimer outer(1, true, [&] {
    outer_calls++;
    // A second entry before the first has left would raise depth to 2.
    max_depth = std::max(max_depth, ++depth);
    // A modal wait inside the handler: it pumps until the other timer has fired a few times.
    for (int i = 0; i < 2000 && inner_inside < 3; i++) Timing_WaitMicroseconds(1000);
    depth--;
  });
  for (int i = 0; i < 2000 && outer_calls == 0; i++) Timing_WaitMicroseconds(1000);
  EXPECT_GE(outer_calls, 1);
  EXPECT_GE(inner_inside, 3);
  EXPECT_EQ(max_depth, 1);
}

TEST(Window, DisabledTimerAndTimerDestroyedByAnotherHandler) {
  int fired = 0;
  TTimer off(1, false, [&] { fired++; });
  auto* victim = new TTimer(1, true, [&] { fired += 100; });
  TTimer killer(1, true, [&] {
    delete victim;
    victim = nullptr;
  });
  // Both due in the same pass: whichever runs first, nothing touches a deleted timer.
  Timing_WaitMicroseconds(20000);
  delete victim;
  // The victim may fire once before the killer deletes it, which gives 100; 200 would mean that it
  // fired again.
  EXPECT_LT(fired, 200);
  EXPECT_FALSE(off.Enabled());
}

TEST(Window, ExceptionFromTimerGoesToApplicationHandler) {
  std::string caught;
  Application_SetExceptionHandler([&](const std::exception& e) { caught = e.what(); });
  {
    TTimer thrower(1, true, [] { throw std::runtime_error("boom"); });
    for (int i = 0; i < 2000 && caught.empty(); i++) Timing_WaitMicroseconds(1000);
  }
  // The handler refers to the local string, so it has to go before the string does.
  Application_SetExceptionHandler(nullptr);
  EXPECT_EQ(caught, "boom");
}

TEST(Window, MessageLoopEndsWhenTerminatedFromTimer) {
  int ticks = 0;
  TTimer stop(10, true, [&] {
    if (++ticks == 3) Application_Terminate();
  });
  Application_Run();
  EXPECT_EQ(ticks, 3);
}

TEST(Window, HeadlessUnderOffscreenDriver) {
  EXPECT_TRUE(Window_Headless());
  TWindow w;
  w.SetBounds(10, 20, 64, 48);
  w.Show();
  EXPECT_TRUE(w.Visible());
  EXPECT_EQ(w.Width(), 64);
  w.Hide();
  EXPECT_FALSE(w.Visible());
}
