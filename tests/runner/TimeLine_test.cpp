/*
 * Builds time line records by hand in memory streams and checks how CTimeLine loads, saves, edits,
 * searches and compiles them. Record writes the bytes, Loaded turns them into a time line, and
 * Steps reads the step numbers back for comparison. The last two tests work on the list in the
 * shared World, which they clear before and after use.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "code/Code_Constant.h"
#include "code/Code_Error.h"
#include "code/Script_Context.h"
#include "run/World_Context.h"
#include "runner/foundation/Foundation_Context.h"
#include "runner/foundation/Option_Main.h"
#include "runner/resources/TimeLine_Main.h"
#include "tests/run/Event_Records.h"

namespace {

// A time line record with one code action per moment.
CStream Record(std::initializer_list<int32_t> steps, int32_t version = 500) {
  // Record({5, 10}) writes 500, 2, 5, an event, 10, an event. The position then goes back to 0 so
  // that a loader reads from the start.
  CStream s;
  s.WriteInteger(version);
  s.WriteInteger(static_cast<int32_t>(steps.size()));
  for (int32_t step : steps) {
    s.WriteInteger(step);
    WriteEvent(s, {CodeAction("x += 1"), CodeAction("y = \"moment\"")});
  }
  s.SetPosition(0);
  return s;
}

CTimeLine Loaded(std::initializer_list<int32_t> steps) {
  CTimeLine t;
  CStream s = Record(steps);
  // ASSERT_TRUE needs a function that returns void, so a failed load is reported here and the time
  // line is returned anyway.
  EXPECT_TRUE(t.LoadFromStream(s));
  return t;
}

std::vector<int32_t> Steps(const CTimeLine& t) {
  std::vector<int32_t> v;
  for (int32_t i = 0; i < t.Count(); i++) v.push_back(t.GetStep(i));
  return v;
}

}  // namespace

TEST(TimeLine, RecordRoundTripKeepsEventsExactly) {
  CStream s = Record({5, 10, 20});
  CTimeLine t;
  ASSERT_TRUE(t.LoadFromStream(s));
  // The loader has to consume the whole record, since in a larger stream the next data would
  // follow directly.
  EXPECT_EQ(s.Position(), s.Size());
  EXPECT_EQ(Steps(t), (std::vector<int32_t>{5, 10, 20}));
  CStream out;
  t.SaveToStream(out);
  ASSERT_EQ(out.Size(), s.Size());
  EXPECT_EQ(std::vector<uint8_t>(out.Memory(), out.Memory() + out.Size()),
            std::vector<uint8_t>(s.Memory(), s.Memory() + s.Size()));
}

TEST(TimeLine, RecordRefusals) {
  CTimeLine t;
  for (int32_t version : {499, 501, 800}) {
    CStream s = Record({1}, version);
    EXPECT_FALSE(t.LoadFromStream(s)) << version;
  }
  // The version written first is the accepted one, so a refusal must come from what write adds
  // after it.
  auto damaged = [](auto write) {
    CStream s;
    s.WriteInteger(500);
    write(s);
    s.SetPosition(0);
    return s;
  };
  CStream counts[] = {
      damaged([](CStream& s) { s.WriteInteger(-1); }),
      damaged([](CStream& s) { s.WriteInteger(1000000); }),
      // an event of another version
      damaged([](CStream& s) {
        // One moment at step 3, whose event has version 401 and no actions.
        s.WriteInteger(1);
        s.WriteInteger(3);
        s.WriteInteger(401);
        s.WriteInteger(0);
      }),
      // an action of another version
      damaged([](CStream& s) {
        s.WriteInteger(1);
        s.WriteInteger(3);
        s.WriteInteger(400);
        s.WriteInteger(1);
        s.WriteInteger(430);
        // Zeros follow the action's version so that the load is refused for the version and not
        // for running out of data.
        for (int i = 0; i < 12; i++) s.WriteInteger(0);
      }),
  };
  for (CStream& s : counts) EXPECT_FALSE(t.LoadFromStream(s));
  // A truncated action is a stream error.
  CStream cut = Record({1});
  // Losing three bytes of the last action makes the load throw, whereas a wrong version or count
  // makes it return false.
  cut.SetSize(cut.Size() - 3);
  EXPECT_THROW(t.LoadFromStream(cut), EStreamError);
}

TEST(TimeLine, Moments) {
  CTimeLine t = Loaded({5, 20});
  // Goes between 5 and 20: the steps stay in ascending order, whatever the order of the calls.
  t.AddMoment(10);
  EXPECT_EQ(Steps(t), (std::vector<int32_t>{5, 10, 20}));
  // Step 20 is there already, so this adds nothing and leaves its event alone.
  t.AddMoment(20);
  t.AddMoment(0);
  t.AddMoment(30);
  EXPECT_EQ(Steps(t), (std::vector<int32_t>{0, 5, 10, 20, 30}));
  ASSERT_NE(t.GetEvent(2), nullptr);
  EXPECT_EQ(t.GetEvent(2)->Count(), 0);  // an empty event
  EXPECT_EQ(t.GetEvent(1)->Count(), 2);  // the loaded one keeps its actions
  EXPECT_EQ(t.GetEvent(5), nullptr);
  EXPECT_EQ(t.GetEvent(-1), nullptr);
  // Out of range gives 0, which is also a valid step, so GetEvent returning null is the way to
  // tell the two apart.
  EXPECT_EQ(t.GetStep(5), 0);

  t.DeleteMoment(0);
  t.DeleteMoment(30);
  t.DeleteMoment(5);
  EXPECT_EQ(Steps(t), (std::vector<int32_t>{10, 20}));
  t.DeleteMoment(7);
  EXPECT_EQ(Steps(t), (std::vector<int32_t>{10, 20}));
  // Index 1 is now step 20. Its two loaded actions show that the event moved along with its step.
  EXPECT_EQ(t.GetEvent(1)->Count(), 2);

  CTimeLine empty;
  empty.AddMoment(3);
  EXPECT_EQ(Steps(empty), (std::vector<int32_t>{3}));
  // An added moment saves as an event without actions.
  CStream s;
  empty.SaveToStream(s);
  s.SetPosition(0);
  CTimeLine back;
  ASSERT_TRUE(back.LoadFromStream(s));
  EXPECT_EQ(Steps(back), (std::vector<int32_t>{3}));
}

TEST(TimeLine, FindingMoments) {
  CTimeLine t = Loaded({5, 10, 20});
  // larger is the index of the first step at or after the given one, or the count if there is
  // none. smaller is the last at or before it, or -1. Among 5, 10, 20, the value 10.5 gives 2 and
  // 1, and 25 gives 3 and 2.
  struct Case {
    double step;
    int32_t larger, smaller;
  } cases[] = {
      {10.5, 2, 1}, {25, 3, 2}, {4, 0, -1}, {5, 0, 0}, {10, 1, 1}, {20, 2, 2}, {-1e9, 0, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(t.FindLarger(c.step), c.larger) << c.step;
    EXPECT_EQ(t.FindSmaller(c.step), c.smaller) << c.step;
  }
  EXPECT_EQ(t.Find(10), 1);
  EXPECT_EQ(t.Find(11), -1);
  CTimeLine none;
  // With no moments the answer is -1, not the count of 0 that the rule for larger steps would
  // give.
  EXPECT_EQ(none.FindLarger(0), -1);
  EXPECT_EQ(none.FindSmaller(0), -1);
  EXPECT_EQ(none.Find(0), -1);
}

TEST(TimeLine, ListChunk) {
  RWorld& w = World();
  w.TimeLine_List.Clear();
  EXPECT_EQ(w.TimeLine_List.AddEmpty(), 0);
  w.TimeLine_List.Get(0)->AddMoment(4);
  // An empty slot has to survive the round trip, because indices after it depend on it.
  w.TimeLine_List.Append(nullptr, "");
  CStream s;
  TimeLine_SaveToStream(s);
  s.SetPosition(0);
  ASSERT_TRUE(TimeLine_LoadFromStream(s));
  EXPECT_EQ(w.TimeLine_List.GetName(0), "__newtimeline0");
  EXPECT_EQ(w.TimeLine_List.Get(0)->GetStep(0), 4);
  EXPECT_FALSE(w.TimeLine_List.Exists(1));
  // After the load the name is known to scripts as a constant whose value is the index in the
  // list.
  EXPECT_EQ(Script().Code_Constant_Resources[rkTimeLine].Find("__newtimeline0"), 0);
  w.TimeLine_List.Clear();
}

TEST(TimeLine, CompileNamesTheTimeLineAndStep) {
  RWorld& w = World();
  RFoundation& f = Foundation();
  // With showing and logging off, the failure is read from Code_ErrorLast.
  f.ROptions.showerrors = false;
  f.ROptions.logerrors = false;
  Script().Code_Aborting = false;
  w.TimeLine_List.Clear();
  w.TimeLine_List.Append(std::make_unique<CTimeLine>(Loaded({5})), "tl_good");
  w.TimeLine_List.Append(nullptr, "");
  auto bad = std::make_unique<CTimeLine>(Loaded({3, 8}));
  // The loaded event at step 8 has two actions, so this one is reported as action number 3. The
  // empty slot before this time line must not stop the compilation.
  bad->GetEvent(1)->AddCodeAction("x = (");
  w.TimeLine_List.Append(std::move(bad), "tl_bad");
  EXPECT_FALSE(TimeLine_CompileAll());
  EXPECT_EQ(Script().Code_ErrorLast.rfind(
                "FATAL ERROR in\r\naction number 3\r\nat time step 8\r\nof time "
                "line tl_bad:\r\n\r\nCOMPILATION ERROR in code action\r",
                0),
            0u)
      << Script().Code_ErrorLast;
  // The moments before the failure are compiled.
  EXPECT_NE(w.TimeLine_List.Get(2)->GetEvent(0)->GetAction(1)->act_codecode, nullptr);
  EXPECT_NE(w.TimeLine_List.Get(0)->GetEvent(0)->GetAction(0)->act_codecode, nullptr);
  // The failure leaves abort state in the shared contexts, which would affect later tests.
  Script().Code_Aborting = false;
  w.Run_PendingRoomChange = Run_RoomChangeNone;
  w.TimeLine_List.Clear();
}
