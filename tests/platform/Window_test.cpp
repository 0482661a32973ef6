#include "platform/window/Window.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "runner/Support_Various.h"

TEST(Window, TimerFiresInsideNestedWaitButNeverReentersItself) {
  Timing_Init();
  int outer_calls = 0, inner_calls = 0;
  TTimer inner(5, true, [&] { inner_calls++; });
  TTimer outer(1, true, [&] {
    outer_calls++;
    // The handler spins for 60 ms, pumping: other timers fire, this one does not fire again.
    for (int i = 0; i < 40; i++) Timing_WaitMicroseconds(1500);
  });
  Timing_WaitMicroseconds(80000);
  EXPECT_GE(outer_calls, 1);
  EXPECT_LE(outer_calls, 2);
  EXPECT_GE(inner_calls, 5);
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
  EXPECT_LT(fired, 200);
  EXPECT_FALSE(off.Enabled());
}

TEST(Window, ExceptionFromTimerGoesToApplicationHandler) {
  std::string caught;
  Application_SetExceptionHandler([&](const std::exception& e) { caught = e.what(); });
  {
    TTimer thrower(1, true, [] { throw std::runtime_error("boom"); });
    Timing_WaitMicroseconds(10000);
  }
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
