/*
 * Tests how constants are registered, defined from expressions and found by compiled code. The
 * fixture registers the built-ins, DefineAll puts a game's lists into the script context and has
 * them evaluated in order, and ValueOf reads a result back by compiling a name. The lists are
 * shared script state, so each test leaves them empty.
 */
#include "code/Code_Constant.h"

#include <set>

#include "code/Code_ConstantTable.h"
#include "code/Script_Context.h"
#include "runner/script/Constant_Main.h"
#include "tests/code/Code_TestHelp.h"

namespace {

class Constants : public CodeTest {
 protected:
  void SetUp() override {
    CodeTest::SetUp();
    Code_Constant_Init();
  }
  void TearDown() override { Constant_Clear(); }
  // The game's constants as the game data lists them.
  static bool DefineAll(std::vector<std::string> names, std::vector<std::string> values) {
    // The count is taken from the stored list, because names has been moved from by then.
    Script().Constant_Names = std::move(names);
    Script().Constant_Values = std::move(values);
    Script().Constant_Count = static_cast<int32_t>(Script().Constant_Names.size());
    return Code_Constant_DefineAll();
  }
  // The value a name compiles to in an expression.
  static RValue ValueOf(const std::string& text) {
    // Compiled as an expression, a constant's name must fold to ckConstant, so its value can be
    // read without running any code.
    CCode code(text, true);
    EXPECT_TRUE(code.Compile()) << text << ": " << Script().Code_ErrorText;
    EXPECT_EQ(code.Kind(), ckConstant) << text;
    return code.Value();
  }
};

TEST_F(Constants, BuiltInsAreRegisteredWithTheirValues) {
  // A repeated name would go into the set once and leave it smaller than the table.
  std::set<std::string> names;
  for (const RBuiltInConstant& c : Code_Constant_BuiltIns) {
    names.insert(c.name);
    RValue v;
    ASSERT_TRUE(Code_Constant_Find(c.name, v)) << c.name;
    EXPECT_EQ(v.kind, 0);
    EXPECT_EQ(v.val, c.value) << c.name;
  }
  EXPECT_EQ(names.size(), Code_Constant_BuiltIns.size());  // no name twice
  EXPECT_STREQ(Code_Constant_BuiltIns.front().name, "self");
  EXPECT_STREQ(Code_Constant_BuiltIns.back().name, "OEM_CHARSET");
  struct Case {
    const char* name;
    double value;
  } cases[] = {{"noone", -4},
               {"local", -7},
               {"pi", 3.141592653589793},
               {"c_orange", 4235519},
               {"c_silver", 12632256},
               {"bm_src_alpha_sat", 11},
               {"se_equalizer", 64},
               {"vk_f1", 112},
               {"vk_f12", 123},
               {"vk_numpad9", 105},
               {"vk_ralt", 165},
               {"ev_joystick1_button1", 21},
               {"ev_joystick2_button8", 43},
               {"ev_mouse_wheel_down", 61},
               {"ev_user15", 25},
               {"ev_close_button", 30},
               {"cr_arrrow", -2},
               {"cr_size_nesw", -6},
               {"cr_size_all", -22},
               {"os_linux", 6},
               {"browser_opera", 6},
               {"EASTEUROPE_CHARSET", 238}};
  for (const Case& c : cases) EXPECT_EQ(ValueOf(c.name).val, c.value) << c.name;
  RValue v;
  EXPECT_FALSE(Code_Constant_Find("C_RED", v));  // exact case
}

TEST_F(Constants, NameValidity) {
  // The last name consists of two bytes outside ASCII, which do not count as letters.
  struct Case {
    const char* name;
    bool valid;
  } cases[] = {{"a", true},   {"_", true},    {"Z9_x", true}, {"", false},
               {"2x", false}, {"a-b", false}, {"a b", false}, {"\xC3\xA9", false}};
  for (const Case& c : cases) EXPECT_EQ(Code_Constant_IsValidName(c.name), c.valid) << c.name;
}

TEST_F(Constants, GameConstantsFromTheirExpressions) {
  // The first object name added gets index 0, which is why obj_player gives 0 below and res gives
  // 0 + 5.
  Script().Code_Constant_Resources[rkObject].Add("obj_player");
  // The definitions run in list order, so sum sees c_red as 1 and twice as 2: 16777215 - 1 * 2 + 2
  // = 16777215. The 99 given for obj_player is never seen.
  ASSERT_TRUE(DefineAll(
      {"c_red", "twice", "twice", " spaced\t", "obj_player", "text", "sum", "res"},
      {"1", "1", "2", "3", "99", "'abc'", "c_white - c_red * 2 + twice", "obj_player + 5"}));
  EXPECT_EQ(ValueOf("c_red").val, 1);       // hides the built-in in code compiled after it
  EXPECT_EQ(ValueOf("twice").val, 2);       // the later one is found
  EXPECT_EQ(ValueOf("spaced").val, 3);      // the name is trimmed
  EXPECT_EQ(ValueOf("obj_player").val, 0);  // the object's index wins
  RValue text = ValueOf("text");
  EXPECT_EQ(text.kind, 1);
  EXPECT_EQ(text.str, "abc");
  EXPECT_EQ(ValueOf("sum").val, 16777215 - 2 + 2);  // earlier constants, user and built-in
  EXPECT_EQ(ValueOf("res").val, 5);
}

TEST_F(Constants, BadDefinitionsShowTheirMessageAndStop) {
  // The three cases are a name starting with a digit, a value using a name that is defined
  // nowhere, and an expression that breaks off.
  struct Case {
    std::vector<std::string> names, values;
    const char* message;
    const char* undefined;  // a later constant that must not be defined
  } cases[] = {
      {{"2x", "after"}, {"1", "2"}, "Constant name 2x  is not valid.", "after"},
      {{"first", "after"}, {"later + 1", "2"}, "Value for constant first  is not valid.", "after"},
      {{"broken", "after"}, {"1 +", "2"}, "Value for constant broken  is not valid.", "after"},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStderr();
    EXPECT_FALSE(DefineAll(c.names, c.values));
    std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_NE(printed.find(std::string("] ") + c.message + "\n"), std::string::npos) << printed;
    RValue v;
    // The definition of after is valid in itself, so its absence shows that the run stopped at the
    // bad one before it.
    EXPECT_FALSE(Code_Constant_Find(c.undefined, v));
  }
}

}  // namespace
