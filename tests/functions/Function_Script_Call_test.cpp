// Scripts called from code through the game's own script runner: the argument frames that calls
// share come back clean whatever wrote them, and a call follows its script's code when the
// scripts change.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "code/Code_Arguments.h"
#include "code/Code_Exec.h"
#include "code/Code_Function.h"
#include "code/Script_Context.h"
#include "code/Variable_Main.h"
#include "code/builtins/Variable_BuiltIn.h"
#include "run/World_Context.h"
#include "runner/foundation/Foundation_Context.h"
#include "runner/resources/Resource_Names.h"
#include "runner/resources/Script_Main.h"
#include "tests/functions/Function_Test.h"

namespace {

class ScriptCalls : public FunctionTest {
 protected:
  void SetUp() override {
    FunctionTest::SetUp();
    // the game's own rows for argument0 ... argument15 and argument[], which write the running
    // frame, in place of the world test's; the rest of its script layer stays
    Variable_ClearBuiltIns();
    Variable_BuiltIn_Init();
    Code_Script_Install(Script_World);
    Foundation().ROptions.argerrors = false;
    World().Script_List.Clear();
    Code_Constant_ClearResources();
  }
  void TearDown() override {
    Foundation().ROptions.argerrors = true;
    World().Script_List.Clear();
    Code_Constant_ClearResources();
    FunctionTest::TearDown();
  }
  // Scripts in index order, compiled as a game's are.
  void Scripts(std::initializer_list<std::pair<const char*, const char*>> scripts) {
    World().Script_List.Clear();
    for (auto& [name, text] : scripts) {
      auto s = std::make_unique<CScript>();
      s->s_text = text;
      World().Script_List.Append(std::move(s), name);
    }
    ASSERT_TRUE(Script_CompileAll());
  }
  // Runs code compiled once, as a game runs an action's code again and again.
  std::string Again(const CCode& code) {
    RValue result;
    if (!Code_Execute(AsInstance(self), AsInstance(other), &code, result))
      return "error: " + Script().Code_ErrorText;
    return result.kind == vkReal ? Num(result.val) : "'" + result.str + "'";
  }
};

TEST_F(ScriptCalls, FramesComeBackCleanWhateverWroteThem) {
  Code_Function_Add(
      "poke_frame",
      [](CInstance*, CInstance*, int32_t, RValue*, RValue&) {
        Script().Code_Arguments[6] =
            Code_String("poked");  // engine code writing the running frame itself
      },
      0);
  Scripts({{"scr_set", "argument5 = 'five'; argument[7] = 7; argument0 = 'zero'; return 1"},
           {"scr_poke", "poke_frame(); return 2"},
           {"scr_read",
            "return string(argument0) + string(argument5) + string(argument6) + string(argument7)"},
           {"scr_nest", "var a; a = scr_set(1) + scr_poke(); return scr_read()"}});
  // each call takes the frame that the call before it gave back
  const Case cases[] = {
      {"return string(scr_set(1)) + scr_read()", "'10000'"},
      {"return string(scr_poke()) + scr_read()", "'20000'"},
      {"return string(scr_set(1) + scr_poke()) + scr_read(9)", "'39000'"},
      {"return scr_nest() + scr_read()", "'00000000'"},
      {"return scr_read(1, 2, 3, 4, 5, 6, 7, 8)", "'1678'"},
  };
  for (const Case& c : cases) EXPECT_EQ(RunReport(c.text), c.result) << c.text;
}

TEST_F(ScriptCalls, AFrameKeepsNoArgumentOfAnEarlierCall) {
  Scripts({{"scr_three", "return string(argument0) + string(argument1) + string(argument2)"},
           {"scr_twice", "return scr_three(argument0, argument1) + scr_three(argument2)"}});
  // each call takes the frame that the call before it gave back, filled with fewer arguments
  const Case cases[] = {
      {"return scr_three(1, 2, 3) + scr_three(4)", "'123400'"},
      {"return scr_three(5)", "'500'"},
      {"return scr_three('a', 'b', 'c') + scr_three()", "'abc000'"},
      {"return scr_three(1, 'b') + scr_three(2)", "'1b0200'"},
      {"return scr_twice(1, 2, 3)", "'120300'"},
      {"return scr_three(1, 'a' + q)", "error@27: Unknown variable q"},
      {"return scr_three()", "'000'"},
  };
  for (const Case& c : cases) EXPECT_EQ(RunReport(c.text), c.result) << c.text;
}

TEST_F(ScriptCalls, ACallFollowsItsScriptWhenTheScriptsChange) {
  RWorld& w = World();
  Scripts({{"scr_a", "return 1"}});
  CCode code("return scr_a()", false);
  ASSERT_TRUE(code.Compile());
  EXPECT_EQ(Again(code), "1");
  Scripts({{"scr_a", "return 2"}});  // the list loaded and compiled anew
  EXPECT_EQ(Again(code), "2");
  w.Script_List.Get(0)->s_text = "return 3";
  ASSERT_TRUE(w.Script_List.Get(0)->Compile());  // compiled again in place
  EXPECT_EQ(Again(code), "3");
  w.Script_List.Get(0)->Clear();  // its code gone
  const std::string cleared = Again(code);
  EXPECT_EQ(cleared.rfind("error: In script scr_a:\r", 0), 0u) << cleared;
  EXPECT_NE(cleared.find("Internal Error: Executing non-compiled code."), std::string::npos)
      << cleared;
  w.Script_List.Clear();  // no such script any more
  EXPECT_EQ(Again(code).rfind("error: ", 0), 0u);
}

TEST_F(ScriptCalls, DeepRecursionStopsAtTheDepthLimit) {
  Scripts({{"scr_down", "if (argument0 <= 0) return 0; return scr_down(argument0 - 1) + 1"}});
  EXPECT_EQ(RunReport("return scr_down(2000)"), "2000");
  const std::string deep =
      RunReport("return scr_down(" + std::to_string(Code_Exec_MaxDepth + 10) + ")");
  EXPECT_EQ(deep.rfind("error@", 0), 0u) << deep.substr(0, 80);
  EXPECT_NE(deep.find("Calls are nested too deeply."), std::string::npos) << deep.substr(0, 80);
}

TEST_F(ScriptCalls, CallsGoThroughTheRunnerThatIsInstalled) {
  Scripts({{"scr_a", "return argument0 + 1"}});
  CCode code("return scr_a(1) + scr_a(scr_a(2))", false);
  ASSERT_TRUE(code.Compile());
  EXPECT_EQ(Again(code), "6");  // the calls now remember scr_a and run it in place
  static int calls;
  calls = 0;
  Code_Script_Install({[](int32_t index, CInstance* caller, CInstance* partner, int32_t argc,
                          RValue* args, bool checkargs, RValue& result) {
    ++calls;
    return Script_Execute(index, caller, partner, argc, args, checkargs, result);
  }});
  EXPECT_EQ(RunReport("return scr_a(1) + scr_a(scr_a(2))"), "6");
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(Again(code), "6");
  EXPECT_EQ(calls, 6);
}

TEST_F(ScriptCalls, ScriptsRunInTheCallersLoopKeepTheirResultsAndErrors) {
  Scripts({{"scr_text", "return 'a' + string(argument0)"},
           {"scr_assign", "n = argument0"},
           {"scr_none", "if argument0 n = 1"},
           {"scr_count", "if argument0 <= 0 return 'x'; return scr_count(argument0 - 1) + 'y'"},
           {"scr_wide",
            "var a, b, c, d, e, f, g, h, i, j, k, l, m; a = argument0; b = a; c = b; d = c; e = d; "
            "f = e; g = f; h = g; i = h; j = i; k = j; l = k; m = l; "
            "return a + b + c + d + e + f + g + h + i + j + k + l + m"},
           {"scr_with", "with (self) w = argument0; return w * 2"},
           {"scr_bad", "var v; v = argument0; return v + q"},
           {"scr_step", "var i; for (i = 0; i < 3; i += 1) if i == 1 i = 'a'; return i"},
           {"scr_test",
            "var i, n; n = argument0; for (i = 0; i < n; i += 1) if i == 1 n = 'a'; return i"}});
  const Case cases[] = {
      {"return scr_text(1) + scr_text(2)", "'a1a2'"},
      {"return scr_assign(4) + 5", "9"},  // the value assigned last
      {"return scr_none(0) + 5", "5"},    // nothing: the real 0
      {"return scr_count(3)", "'xyyy'"},
      {"return scr_wide(2) + scr_wide(1)", "39"},  // more registers than a call record holds
      {"return scr_with(4) + scr_with(1)", "10"},
      // errors at their places in the script: an operand, a loop's step, its test's right side
      {"return 1 + scr_bad(1)", "error@34: Unknown variable q"},
      {"return scr_step()", "error@27: Wrong type of arguments to +."},
      {"return scr_test(1) + scr_test(-1)", "1"},
      {"return scr_test(5)", "error@42: Cannot compare arguments."},
  };
  for (const Case& c : cases) EXPECT_EQ(RunReport(c.text), c.result) << c.text;
}

}  // namespace
