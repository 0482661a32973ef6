/*
 * Covers the stored form of triggers and constants, the lookup of triggers by name, and the
 * compilation of their conditions. Trigger makes one record and Chunk saves a list to a rewound
 * stream, which the tests load into the shared World. Constants live in the Script context as
 * parallel lists of names and values with a separate count. Since these contexts are shared, the
 * tests clear what they filled and reset the abort state they caused.
 */
#include <gtest/gtest.h>

#include "code/Code_Constant.h"
#include "code/Code_Error.h"
#include "code/Script_Context.h"
#include "run/World_Context.h"
#include "runner/foundation/Foundation_Context.h"
#include "runner/foundation/Option_Main.h"
#include "runner/resources/Trigger_Main.h"
#include "runner/script/Constant_Main.h"

namespace {

std::unique_ptr<CTrigger> Trigger(const char* name, const char* condition, int32_t moment,
                                  const char* constname) {
  auto t = std::make_unique<CTrigger>();
  t->i_name = name;
  t->i_condition = condition;
  t->i_moment = moment;
  t->i_constname = constname;
  return t;
}

CStream Chunk(TResourceList<CTrigger>& list) {
  CStream s;
  list.SaveToStream(s);
  s.SetPosition(0);
  return s;
}

}  // namespace

TEST(Trigger, ChunkWithoutNameStrings) {
  TResourceList<CTrigger> list("", 1, false);
  list.Append(Trigger("tr_low", "return x < 10", 0, "ev_low"), "");
  // A deleted slot in the middle, so that tr_end must keep index 2.
  list.Append(nullptr, "");
  list.Append(Trigger("tr_end", "return true", 2, "ev_end"), "");
  CStream s = Chunk(list);
  // The entry holds exists and the record, nothing else: version, name, condition, moment, const.
  {
    // Reads from a copy, so the position of s stays at 0 for the real load below.
    CStream probe = s;
    // Two integers come before the first entry.
    probe.ReadInteger();
    probe.ReadInteger();
    std::unique_ptr<CStream> entry = probe.ReadStreamC();
    EXPECT_TRUE(entry->ReadBoolean());
    // The record's version follows the exists flag directly, which shows that no list name was
    // written between them.
    EXPECT_EQ(entry->ReadInteger(), 800);
    EXPECT_EQ(entry->ReadString(), "tr_low");
  }
  ASSERT_TRUE(Trigger_LoadFromStream(s));
  EXPECT_EQ(s.Position(), s.Size());
  EXPECT_EQ(Trigger_Count(), 3);
  const CTrigger* t = World().Trigger_List.Get(0);
  EXPECT_EQ(t->i_name, "tr_low");
  EXPECT_EQ(t->i_condition, "return x < 10");
  EXPECT_EQ(t->i_moment, 0);
  EXPECT_EQ(t->i_constname, "ev_low");
  EXPECT_EQ(Trigger_GetName(0), "tr_low");
  EXPECT_EQ(Trigger_GetName(1), "<Deleted>");
  // An index past either end gives the same text as a deleted slot.
  EXPECT_EQ(Trigger_GetName(3), "<Deleted>");
  EXPECT_EQ(Trigger_GetName(-1), "<Deleted>");
  EXPECT_EQ(Trigger_FindByConstName("ev_end"), 2);
  // The lookup is case sensitive.
  EXPECT_EQ(Trigger_FindByConstName("EV_END"), -1);
  EXPECT_EQ(Trigger_FindByConstName(""), -1);  // the deleted slot is not a match
  // The compiler resolves the constant names to the trigger indices.
  RValue v;
  ASSERT_TRUE(Code_Constant_Find("ev_end", v));
  EXPECT_EQ(v.val, 2);
  World().Trigger_List.Clear();
  Code_Constant_ClearResources();  // the names alone: the program's tables stay for later tests
}

TEST(Trigger, RecordDefaultsAndRefusal) {
  CTrigger t;
  EXPECT_EQ(t.i_moment, 1);
  t.i_name = "a";
  t.i_moment = 2;
  CStream bad;
  bad.WriteInteger(700);
  bad.SetPosition(0);
  // A refused version puts the record back to its defaults: the name "a" is gone and the moment is
  // 1 again, not 2.
  EXPECT_FALSE(t.LoadFromStream(bad));
  EXPECT_TRUE(t.i_name.empty());
  EXPECT_EQ(t.i_moment, 1);
}

TEST(Trigger, PrepareCompilesAndReportsTheFirstFailure) {
  RWorld& w = World();
  RFoundation& f = Foundation();
  f.ROptions.showerrors = false;
  f.ROptions.logerrors = false;
  Script().Code_Aborting = false;
  w.Trigger_List.Clear();
  w.Trigger_List.Append(Trigger("tr_ok", "return 1", 1, "c_ok"), "");
  w.Trigger_List.Append(Trigger("tr_bad", "return )", 1, "c_bad"), "");
  w.Trigger_List.Append(Trigger("tr_late", "return 2", 1, "c_late"), "");
  // Compilation stops at the first failure: tr_ok has its code by then, while tr_late, which is
  // valid, has none.
  EXPECT_FALSE(Trigger_PrepareAll());
  EXPECT_NE(w.Trigger_List.Get(0)->i_code, nullptr);
  EXPECT_TRUE(w.Trigger_List.Get(0)->i_code->Compiled());
  EXPECT_EQ(w.Trigger_List.Get(2)->i_code, nullptr);
  // Searching backwards from position 0 finds the text just when the message starts with it.
  EXPECT_EQ(Script().Code_ErrorLast.rfind("COMPILATION ERROR in condition of trigger tr_bad\r", 0),
            0u)
      << Script().Code_ErrorLast;
  EXPECT_EQ(w.Run_PendingRoomChange, Run_RoomChangeFatal);
  Script().Code_Aborting = false;
  w.Run_PendingRoomChange = Run_RoomChangeNone;
  // With the bad trigger gone and the first one's code dropped, the same list prepares without a
  // failure.
  w.Trigger_List.Delete(1);
  w.Trigger_List.Get(0)->i_code.reset();
  EXPECT_TRUE(Trigger_PrepareAll());
  w.Trigger_List.Clear();
}

TEST(Constant, ChunkRoundTripAndRefusals) {
  // The count is kept apart from the two lists and has to be set with them. The values are stored
  // as source text and not evaluated, so even the incomplete "1 + " comes back as it was.
  Script().Constant_Names = {"MAX_LIVES", "NAME", ""};
  Script().Constant_Values = {"3", "\"hero\"", "1 + "};
  Script().Constant_Count = 3;
  CStream s;
  Constant_SaveToStream(s);
  s.SetPosition(0);
  Constant_Clear();
  EXPECT_EQ(Script().Constant_Count, 0);
  ASSERT_TRUE(Constant_LoadFromStream(s));
  EXPECT_EQ(s.Position(), s.Size());
  EXPECT_EQ(Script().Constant_Count, 3);
  EXPECT_EQ(Script().Constant_Names, (std::vector<std::string>{"MAX_LIVES", "NAME", ""}));
  EXPECT_EQ(Script().Constant_Values, (std::vector<std::string>{"3", "\"hero\"", "1 + "}));

  // One wrong version, then a negative and a far too large count under the accepted version. Three
  // constants are still loaded when the first is tried, so a count of 0 shows that a refusal
  // clears them.
  for (auto [version, count] : {std::pair{799, 0}, {800, -1}, {800, 1000000}}) {
    CStream bad;
    bad.WriteInteger(version);
    bad.WriteInteger(count);
    bad.SetPosition(0);
    EXPECT_FALSE(Constant_LoadFromStream(bad)) << version << " " << count;
    EXPECT_EQ(Script().Constant_Count, 0);
  }
  Constant_Clear();
}
