/*
 * Tests how stored actions and events are loaded, saved and compiled. Records are written to a
 * stream and loaded into CAction or CEvent, after which Compile() turns argument texts into
 * constants or expressions, and code or variable actions into compiled code. The tests need f1 and
 * f2 in the function table. A record that is refused shows as a false result, while a compile
 * error also leaves its text in Code_ErrorLast and a fatal room change pending.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "code/Code_Error.h"
#include "code/Script_Context.h"
#include "run/Event_Class.h"
#include "run/World_Context.h"
#include "runner/foundation/Foundation_Context.h"
#include "runner/foundation/Option_Main.h"
#include "runner/resources/Object_Main.h"
#include "tests/code/Code_TestHelp.h"
#include "tests/run/Event_Records.h"

namespace {

// Compile errors are reported fatally without a window or a log.
class ActionCompile : public CodeTest {
 protected:
  void SetUp() override {
    RFoundation& f = Foundation();
    CodeTest::SetUp();
    f.ROptions.showerrors = false;
    f.ROptions.logerrors = false;
    Script().Code_Aborting = false;
    Script().Code_ErrorLast.clear();
    World_Reset();
  }
  void TearDown() override {
    Script().Code_Aborting = false;
    World_Reset();
    World().Object_List.Clear();
  }

  // Reading must stop exactly at the record's end, so each test that loads through here also
  // checks that the whole record was consumed.
  static CAction Loaded(const TestAction& a) {
    CAction action;
    CStream s = Written(WriteAction, a);
    EXPECT_TRUE(action.LoadFromStream(s));
    EXPECT_EQ(s.Position(), s.Size());
    return action;
  }
};

// Makes the stored record, not a runnable action. Each pair is an argument's type and text; they
// fill the first of the eight preset slots, so args may hold at most eight pairs, and the rest
// stay 0 and empty.
TestAction FunctionAction(const std::string& function,
                          std::vector<std::pair<int32_t, std::string>> args) {
  TestAction a;
  a.kind = 0;
  a.exetype = 1;
  a.function = function;
  a.argcount = static_cast<int32_t>(args.size());
  for (size_t i = 0; i < args.size(); i++) {
    a.types[i] = args[i].first;
    a.texts[i] = args[i].second;
  }
  return a;
}

}  // namespace

TEST_F(ActionCompile, RecordsRoundTripExactly) {
  TestAction question = FunctionAction("f2", {{0, "x + 1"}, {2, "'a'"}});
  // These fields are moved off their defaults, so one that is dropped on load or save changes the
  // bytes compared below.
  question.question = question.isnot = question.relative = question.userelative = true;
  question.who = 3;
  question.code = "kept";
  TestAction variable = CodeAction("x");
  variable.kind = 6;
  variable.texts[1] = "5";
  CStream s = Written(WriteEvent, std::vector<TestAction>{CodeAction("x = 1"), question, variable});
  CEvent e;
  ASSERT_TRUE(e.LoadFromStream(s));
  EXPECT_EQ(s.Position(), s.Size());
  ASSERT_EQ(e.Count(), 3);
  const CAction& q = *e.GetAction(1);
  EXPECT_EQ(q.act_functionid, 2);  // f2 in the function table
  EXPECT_TRUE(q.act_isquestion && q.act_isnot && q.act_relative);
  EXPECT_EQ(q.act_who, 3);
  EXPECT_EQ(q.act_argstring[1], "'a'");
  EXPECT_EQ(e.GetAction(3), nullptr);
  EXPECT_EQ(e.GetAction(-1), nullptr);
  CStream out;
  e.SaveToStream(out);
  EXPECT_EQ(Bytes(out), Bytes(s));

  // Fewer stored types and texts than the game data's 8 are kept as they are.
  TestAction short_form = FunctionAction("f1", {{1, "a"}});
  // One type and two texts are left, so saving has to write the lengths it read, not eight.
  short_form.types.resize(1);
  short_form.texts.resize(2);
  CStream one = Written(WriteAction, short_form);
  CAction a = Loaded(short_form);
  CStream back;
  a.SaveToStream(back);
  EXPECT_EQ(Bytes(back), Bytes(one));
}

TEST_F(ActionCompile, RecordRefusals) {
  CAction a;
  TestAction wrong = CodeAction("x = 1");
  wrong.version = 430;
  CStream s = Written(WriteAction, wrong);
  EXPECT_FALSE(a.LoadFromStream(s));
  // More than 8 arguments, argument types or texts, or a negative count.
  for (int field = 0; field < 4; field++) {
    TestAction bad = CodeAction("x = 1");
    if (field == 0) bad.argcount = 9;
    if (field == 1) bad.types.assign(9, 0);
    if (field == 2) bad.texts.assign(9, "");
    if (field == 3) bad.argcount = -1;
    CStream b = Written(WriteAction, bad);
    EXPECT_FALSE(a.LoadFromStream(b)) << field;
  }

  CEvent e;
  CStream ev = Written(WriteEvent, std::vector<TestAction>{});
  ev.SetPosition(0);
  ev.WriteInteger(401);
  ev.SetPosition(0);
  EXPECT_FALSE(e.LoadFromStream(ev));
  // A count beyond what is left, and an action of another version inside the event.
  CStream big;
  big.WriteInteger(400);
  big.WriteInteger(1000000);
  big.SetPosition(0);
  EXPECT_FALSE(e.LoadFromStream(big));
  CStream inner = Written(WriteEvent, std::vector<TestAction>{CodeAction("x = 1"), wrong});
  EXPECT_FALSE(e.LoadFromStream(inner));
  CStream cut = Written(WriteEvent, std::vector<TestAction>{CodeAction("x = 1")});
  // Two bytes short, the last action cannot be read to its end; the stream then throws, where the
  // refusals above return false.
  cut.SetSize(cut.Size() - 2);
  EXPECT_THROW(e.LoadFromStream(cut), EStreamError);
}

TEST_F(ActionCompile, UnknownFunctionIsShownAndKeepsNoIndex) {
  testing::internal::CaptureStderr();
  CAction a = Loaded(FunctionAction("no_such_action", {}));
  std::string shown = testing::internal::GetCapturedStderr();
  EXPECT_NE(shown.find("Failed to locate action function no_such_action"), std::string::npos)
      << shown;
  EXPECT_EQ(a.act_functionid, -1);
  // Only function actions need their function.
  TestAction code = CodeAction("x = 1");
  code.function = "no_such_action";
  testing::internal::CaptureStderr();
  Loaded(code);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(ActionCompile, ArgumentsBecomeConstantsOrExpressions) {
  // Types 1 and 15 keep the text as it is, even when it looks like code: x + 1 stays a string.
  // Type 2 takes hello as plain text but evaluates the texts here that begin with a quote, so "a"
  // + 'b' folds to ab. The other types are evaluated: 3 * 4 folds to 12, while x + 1 depends on a
  // variable and stays an expression.
  struct Case {
    int32_t type;
    const char* text;
    int32_t kind;          // -1 constant, 0 expression
    const char* constant;  // the constant's string, or its real in decimal
  } cases[] = {
      {1, "hello", -1, "'hello'"},   {15, "x + 1", -1, "'x + 1'"},   {2, "hello", -1, "'hello'"},
      {2, "'hello'", -1, "'hello'"}, {2, "\"a\" + 'b'", -1, "'ab'"}, {2, "", -1, "''"},
      {0, "3 * 4", -1, "12"},        {5, "c_red", -1, "255"},        {2, "'a' + f1(x)", 0, ""},
      {3, "x + 1", 0, ""},
  };
  for (const Case& c : cases) {
    CAction a = Loaded(FunctionAction("f1", {{c.type, c.text}}));
    ASSERT_TRUE(a.Compile()) << c.text << ": " << Script().Code_ErrorLast;
    EXPECT_EQ(a.act_argtype[0], c.kind) << c.text;
    EXPECT_EQ(a.act_argcode[0] != nullptr, c.kind == 0) << c.text;
    EXPECT_EQ(a.act_argstring[0], "") << c.text;
    if (c.kind == -1) {
      const RValue& v = a.act_argvalue[0];
      EXPECT_EQ(v.kind == vkString ? "'" + v.str + "'" : Num(v.val), c.constant) << c.text;
    }
  }
  // Arguments beyond the count stay as they were.
  CAction a = Loaded(FunctionAction("f2", {{0, "1"}}));
  // A lone bracket would not compile, so a successful Compile() shows that this slot was not
  // looked at.
  a.act_argstring[1] = "(";
  EXPECT_TRUE(a.Compile());
  EXPECT_EQ(a.act_argstring[1], "(");
}

TEST_F(ActionCompile, CodeAndVariableActionsBecomeCode) {
  struct Case {
    int32_t kind;
    bool relative;
    const char* text0;
    const char* text1;
    const char* code;
  } cases[] = {
      {7, false, "x = 3; y = 4", "", "x = 3; y = 4"},
      {6, true, "x", "5", "x += 5"},
      {6, false, "x", "5", "x = 5"},
  };
  for (const Case& c : cases) {
    // For kind 6 the first text is the variable and the second the value, and relative picks +=
    // over =.
    TestAction stored = CodeAction(c.text0);
    stored.kind = c.kind;
    stored.relative = c.relative;
    stored.argcount = 2;
    stored.texts[1] = c.text1;
    CAction a = Loaded(stored);
    ASSERT_TRUE(a.Compile()) << Script().Code_ErrorLast;
    // Compiling rewrites the action: stored as kind 6 or 7, it ends as kind 0 with no arguments,
    // its source string emptied and its code in act_codecode.
    EXPECT_EQ(a.act_kind, 0);
    EXPECT_EQ(a.act_argumentcount, 0);
    ASSERT_NE(a.act_codecode, nullptr);
    EXPECT_EQ(Code_Utf16ToUtf8(a.act_codecode->GetText()), c.code);
    EXPECT_TRUE(a.act_codestring.empty());
  }
  CEvent e;
  e.AddCodeAction("x = 2");
  ASSERT_EQ(e.Count(), 1);
  EXPECT_EQ(e.GetAction(0)->act_kind, 7);
  EXPECT_EQ(e.GetAction(0)->act_exetype, 2);
  ASSERT_TRUE(e.Compile());
  EXPECT_NE(e.GetAction(0)->act_codecode, nullptr);
}

TEST_F(ActionCompile, CompileFailuresAreFatalAndNameTheAction) {
  RWorld& w = World();
  w.Object_List.Clear();
  w.Object_List.AddEmpty();
  w.Object_List.SetName(0, "obj_player");
  // The error text takes its place from these: type 3 with number 2 reads as End Step, and object
  // 0 as the name set above.
  w.Run_EventObject = 0;
  w.Run_EventType = 3;
  w.Run_EventNumber = 2;
  struct Case {
    std::vector<TestAction> actions;
    const char* message;
  } cases[] = {
      {{CodeAction("x = 1"), CodeAction("x = (")},
       "COMPILATION ERROR in code action\rError in code"},
      {{FunctionAction("f2", {{0, "1"}, {3, "1 +"}})},
       "COMPILATION ERROR in argument 1\rError in expression"},
  };
  for (const Case& c : cases) {
    Script().Code_Aborting = false;
    w.Run_PendingRoomChange = Run_RoomChangeNone;
    CEvent e;
    CStream s = Written(WriteEvent, c.actions);
    ASSERT_TRUE(e.LoadFromStream(s));
    EXPECT_FALSE(e.Compile());
    // In both cases the last action is the broken one, so the list's size is its number counted
    // from 1: 2 in the first case, 1 in the second. Arguments count from 0, so "argument 1" is the
    // second text, "1 +".
    std::string action = std::to_string(c.actions.size());
    EXPECT_EQ(Script().Code_ErrorLast.rfind(
                  "FATAL ERROR in\r\naction number " + action +
                      "\r\nof End Step Event\r\nfor object obj_player:\r\n\r\n" + c.message,
                  0),
              0u)
        << Script().Code_ErrorLast;
    EXPECT_EQ(w.Run_PendingRoomChange, Run_RoomChangeFatal);
  }
}
