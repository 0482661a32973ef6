/*
 * Runs scripts from source text to result and checks what a call does to the shared argument
 * slots. Load puts the texts into the world's list by way of a chunk, Script_CompileAll compiles
 * them, and Call executes one and turns the outcome into a string. The order is fixed: a script
 * has no code until it is compiled. The 16 argument slots, the running script and the error state
 * live in Script(), so a call has to give back what its caller had there.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <utility>

#include "code/Code_Error.h"
#include "code/Script_Context.h"
#include "run/World_Context.h"
#include "runner/foundation/Foundation_Context.h"
#include "runner/resources/Script_Main.h"
#include "tests/code/Code_World.h"

namespace {

// Scripts loaded through their chunk, so the compiler knows their names.
class ScriptRun : public WorldTest {
 protected:
  void SetUp() override {
    RFoundation& f = Foundation();
    WorldTest::SetUp();
    Code_Script_Install(Script_World);
    // Makes argument[i] read the same slots as argument0 and its neighbours. An index outside 0 to
    // 15 reads as real 0 and is no error.
    Script().Variable_BuiltInTable[Script().Code_Variable_ArgumentId].b_getter =
        [](CInstance*, int32_t i, RValue& v) {
          v = i >= 0 && i < 16 ? Script().Code_Arguments[i] : Code_Real(0);
          return true;
        };
    f.ROptions.argerrors = true;
    f.ROptions.showerrors = false;
    f.ROptions.logerrors = false;
    Script().Code_Aborting = false;
    Script().Code_ErrorLast.clear();
    // No script is running: index -1 is the state in which Script_Name() answers <unknown>.
    Script().Script_Running.argumentCount = 0;
    Script().Script_Running.index = -1;
  }
  void TearDown() override {
    World().Script_List.Clear();
    Foundation().ROptions.argerrors = true;
    Script().Code_Aborting = false;
    WorldTest::TearDown();
  }

  // Replaces the scripts by those given, whose indices follow the order of the list. Nothing is
  // compiled yet, so a test can also look at scripts that fail to compile.
  void Load(std::initializer_list<std::pair<const char*, const char*>> scripts) {
    TResourceList<CScript> list("");
    for (auto& [name, text] : scripts) {
      auto s = std::make_unique<CScript>();
      s->s_text = text;
      list.Append(std::move(s), name);
    }
    CStream chunk;
    list.SaveToStream(chunk);
    chunk.SetPosition(0);
    ASSERT_TRUE(Script_LoadFromStream(chunk));
  }

  // A real result comes back as its number, a string in single quotes, and a failed call as "fail:
  // " and the error text, so one comparison covers value, kind and failure.
  std::string Call(int32_t index, std::initializer_list<double> values, bool checkargs = true) {
    std::vector<RValue> args;
    for (double v : values) args.push_back(Code_Real(v));
    RValue result;
    if (!Script_Execute(index, AsInstance(self), AsInstance(other),
                        static_cast<int32_t>(args.size()), args.data(), checkargs, result))
      return "fail: " + Script().Code_ErrorText;
    return result.kind == vkReal ? Num(result.val) : "'" + result.str + "'";
  }
};

}  // namespace

TEST(Script, RecordRoundTripAndRefusal) {
  CScript s;
  s.s_text = "return argument0 * 2 // twice\r\n";
  CStream str;
  s.SaveToStream(str);
  str.SetPosition(0);
  CScript t;
  ASSERT_TRUE(t.LoadFromStream(str));
  EXPECT_EQ(t.s_text, s.s_text);
  EXPECT_EQ(t.s_code, nullptr);
  CStream bad;
  bad.WriteInteger(810);
  bad.WriteString("x");
  bad.SetPosition(0);
  EXPECT_FALSE(t.LoadFromStream(bad));
  // t still held the text of the first load, so an empty text shows that a refused record does not
  // keep the old one.
  EXPECT_TRUE(t.s_text.empty());
}

TEST_F(ScriptRun, CompileAllStopsAtTheFirstFailure) {
  RWorld& w = World();
  // The middle script lacks a closing parenthesis. The one before it keeps its compiled code and
  // the one after it is never tried.
  Load({{"scr_good", "return 1"}, {"scr_bad", "return (1"}, {"scr_later", "return 2"}});
  EXPECT_FALSE(Script_CompileAll());
  // rfind with position 0 can only match at the start, so 0 means that the text begins with this
  // line; what follows is left open.
  EXPECT_EQ(Script().Code_ErrorLast.rfind("COMPILATION ERROR in Script: scr_bad\r", 0), 0u)
      << Script().Code_ErrorLast;
  EXPECT_EQ(w.Run_PendingRoomChange, Run_RoomChangeFatal);  // fatal
  EXPECT_NE(w.Script_List.Get(0)->s_code, nullptr);
  EXPECT_EQ(w.Script_List.Get(2)->s_code, nullptr);  // never reached
}

TEST_F(ScriptRun, ArgumentsAndResult) {
  Load({{"scr_sum", "return argument0 + argument1 + argument2"}});
  ASSERT_TRUE(Script_CompileAll());
  EXPECT_EQ(Call(0, {1, 2, 3}), "6");
  // Two arguments where three are used: the run happens, then the count is refused.
  EXPECT_EQ(Call(0, {1, 2}),
            "fail: Illegal argument count calling script \"scr_sum\".\r"
            "Script requires 3 arguments, 2 have been supplied.");
  EXPECT_TRUE(Script().Code_ErrorPending);
  // Too many arguments are refused as well: a script that uses only argument0 to argument2 wants
  // exactly three.
  EXPECT_EQ(Call(0, {1, 2, 3, 4}).substr(0, 6), "fail: ");
  // Not checked, or argument errors off: argument2 reads the real 0.
  EXPECT_EQ(Call(0, {1, 2}, false), "3");
  Foundation().ROptions.argerrors = false;
  EXPECT_EQ(Call(0, {1, 2}), "3");
  // A missing script leaves the result alone.
  RValue result = Code_String("kept");
  EXPECT_FALSE(Script_Execute(7, AsInstance(self), AsInstance(other), 0, nullptr, true, result));
  EXPECT_EQ(result.str, "kept");
}

TEST_F(ScriptRun, ArgumentArrayNeedsAtLeastItsHighestIndex) {
  Load({{"scr_array", "return argument[1] + argument3"}});
  ASSERT_TRUE(Script_CompileAll());
  // argument3 asks for at least four values, but indexing the array leaves the upper limit open,
  // so five are accepted: argument[1] is 2 and argument3 is 4, together 6.
  EXPECT_EQ(Call(0, {1, 2, 3, 4, 5}), "6");
  EXPECT_EQ(Call(0, {1, 2}),
            "fail: Illegal argument count calling script \"scr_array\".\r"
            "Script requires at least 4 arguments, 2 have been supplied.");
}

TEST_F(ScriptRun, NestedCallsKeepTheCallersArguments) {
  Load({{"scr_outer",
         "var r; r = scr_inner(argument1, 100); return r + argument0 * 1000 + argument1"},
        {"scr_inner", "return argument0 + argument1"}});
  ASSERT_TRUE(Script_CompileAll());
  // Values planted as if an outer script were running; the calls below must overwrite and then
  // restore them, along with the argument count.
  Script().Code_Arguments[0] = Code_Real(-1);
  Script().Code_Arguments[15] = Code_String("outermost");
  Script().Script_Running.argumentCount = 9;
  EXPECT_EQ(Call(0, {3, 5}), "3110");  // inner 105, then 3000 + 5 from the outer's own slots
  EXPECT_EQ(Script().Code_Arguments[0].val, -1);
  EXPECT_EQ(Script().Code_Arguments[15].str, "outermost");
  EXPECT_EQ(Script().Script_Running.argumentCount, 9);
  EXPECT_EQ(Script_Name(), "<unknown>");
}

TEST_F(ScriptRun, FailedRunNamesTheScript) {
  Load({{"scr_fail", "return undefined_thing + 1"}});
  ASSERT_TRUE(Script_CompileAll());
  RValue result;
  EXPECT_FALSE(Script_Execute(0, AsInstance(self), AsInstance(other), 0, nullptr, true, result));
  // A script that fails while running sets the result to ERROR, unlike a missing script, which
  // leaves the result untouched.
  EXPECT_EQ(result.str, "ERROR");
  EXPECT_EQ(Script().Code_ErrorText.rfind("In script scr_fail:\r", 0), 0u)
      << Script().Code_ErrorText;
}

// What code run from inside a script (events, executed strings) may do to the argument slots.
TEST_F(ScriptRun, SlotsWrittenDuringTheRunAreGivenBack) {
  // Static, because the function below is passed without captures and can reach only such a
  // variable.
  static std::string seen;
  Code_Function_Add(
      "poke_slots",
      [](CInstance*, CInstance*, int32_t, RValue*, RValue& result) {
        // Notes what slots 5, 9 and 12 hold during the run. The call supplies one argument, so
        // they read real 0 and not the caller's values, which gives the three zeros after the
        // name.
        seen = Script_Name() + " " + Num(Script().Code_Arguments[5].val) +
               Num(Script().Code_Arguments[9].val) +
               std::to_string(Script().Code_Arguments[12].kind);
        // Overwrites a supplied slot and three that were not supplied, since both sorts have to be
        // given back.
        Script().Code_Arguments[0] = Code_String("poked");
        Script().Code_Arguments[5] = Code_String("poked");
        Script().Code_Arguments[9] = Code_Real(2);
        Script().Code_Arguments[12] = Code_Real(3);
        Code_SetReal(result, 1);
      },
      0);
  Load({{"scr_poke", "return argument0 + poke_slots()"}});
  ASSERT_TRUE(Script_CompileAll());
  Script().Code_Arguments[0] = Code_String("caller0");
  // Negative zero equals 0 in a comparison, so only its sign, checked below, shows that the
  // caller's exact value came back and not a fresh 0.
  Script().Code_Arguments[9] = Code_Real(-0.0);
  Script().Code_Arguments[12] = Code_String("caller12");
  // argument0 is read as 4 before poke_slots overwrites it, and the function returns 1.
  EXPECT_EQ(Call(0, {4}), "5");
  EXPECT_EQ(seen, "scr_poke 000");
  EXPECT_EQ(Script().Code_Arguments[0].str, "caller0");
  EXPECT_EQ(Script().Code_Arguments[5].kind, 0);
  EXPECT_EQ(Script().Code_Arguments[5].val, 0);
  EXPECT_TRUE(std::signbit(Script().Code_Arguments[9].val));
  EXPECT_EQ(Script().Code_Arguments[12].kind, 1);
  EXPECT_EQ(Script().Code_Arguments[12].str, "caller12");
  // The slots are shared with later tests, so the planted strings are replaced by real 0.
  for (int i = 0; i < 16; ++i) Script().Code_Arguments[i] = Code_Real(0);
}
