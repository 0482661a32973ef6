// Events and actions stay where they are while code adds to their lists, and what code removes
// while a list runs lives until the outermost list has finished.
#include <gtest/gtest.h>

#include <memory>

#include "run/Event_Class.h"
#include "run/Event_Retire.h"
#include "run/Object_Class.h"
#include "runner/resources/TimeLine_Class.h"

namespace {

TEST(EventStorage, AddingEventsAndActionsMovesNone) {
  CObject obj;
  CEvent* step = obj.CreateEvent(3, 0);
  const CAction* first = &step->AddCodeAction("x = 1");
  obj.CreateEvent(3, 2);  // the type's events grow past the running one
  obj.CreateEvent(4, 500);
  for (int i = 0; i < 200; i++) step->AddCodeAction("x += 1");
  EXPECT_EQ(obj.GetEventDirect(3, 0), step);
  EXPECT_EQ(step->GetAction(0), first);
  EXPECT_EQ(step->Count(), 201);

  CTimeLine timeline;
  timeline.AddMoment(5);
  CEvent* moment = timeline.GetEvent(0);
  timeline.AddMoment(1);
  timeline.AddMoment(9);
  EXPECT_EQ(timeline.GetEvent(timeline.Find(5)), moment);
}

TEST(EventStorage, WhatIsRemovedWhileAListRunsLivesUntilItEnds) {
  auto owner = std::make_shared<int>(0);
  std::weak_ptr<int> watch = owner;
  {
    const CEventRunGuard outer;
    {
      const CEventRunGuard inner;
      Event_Retire(std::move(owner));
    }
    EXPECT_FALSE(watch.expired());  // the outer list still runs

    CEvent event;
    const CAction* running = &event.AddCodeAction("x = 1");
    event.Clear();
    EXPECT_EQ(event.Count(), 0);
    EXPECT_EQ(running->act_argstring[0], "x = 1");  // still alive (the sanitizer build checks)
  }
  EXPECT_TRUE(watch.expired());
  auto now = std::make_shared<int>(0);
  watch = now;
  Event_Retire(std::move(now));  // no list runs: freed at once
  EXPECT_TRUE(watch.expired());
}

}  // namespace
