/*
 * Checks what names and literals in the source become once compiled: resource indexes, constant
 * values, function ids, variable ids, numbers and UTF-8 strings. The tests first fill the shared
 * tables of the script context with deliberately clashing names, then compile short texts and
 * compare the resulting tree, value or error. Since lookup happens during compilation, the tables
 * have to be filled beforehand.
 */
#include "code/Code_Phase2.h"

#include "code/Script_Context.h"
#include "tests/code/Code_TestHelp.h"

namespace {

class Resolve : public CodeTest {};

// A resource stands for its index within its own kind. Objects win over sprites, rooms over
// triggers, and both resources and triggers over added constants. Among resources of one kind the
// first slot of a name counts, among constants the last one added. A name found nowhere stays a
// variable.
TEST_F(Resolve, NameLookupOrder) {
  Script().Code_Constant_Resources[rkSprite].Add("spr");
  Script().Code_Constant_Resources[rkSprite].Add("both");  // sprite 1
  Script().Code_Constant_Resources[rkObject].Add("obj");
  Script().Code_Constant_Resources[rkObject].Add("twice");
  Script().Code_Constant_Resources[rkObject].Add("twice");  // first slot wins
  Script().Code_Constant_Resources[rkObject].Add("both");   // object 3 beats sprite 1
  Script().Code_Constant_Resources[rkRoom].Add("room0");
  Script().Code_Constant_Resources[rkRoom].Add("trig");
  // The empty name takes slot 0, so that trig is trigger 1 and tc is trigger 2.
  Script().Code_Constant_Triggers.Add("");
  Script().Code_Constant_Triggers.Add("trig");  // room 1 beats trigger 1
  Script().Code_Constant_Triggers.Add("tc");
  Code_Constant_AddReal("c_red", 1);  // hides the earlier c_red 255
  Code_Constant_AddReal("obj", 99);   // never found: the object wins
  Code_Constant_AddReal("tc", 7);
  Code_Constant_Add("s", Code_String("abc"));
  struct Case {
    const char* expr;
    const char* tree;
  } cases[] = {{"both", "3"},  {"twice", "1"}, {"spr", "0"},          {"trig", "1"},
               {"tc", "2"},    {"c_red", "1"}, {"obj", "0"},          {"s", "'abc'"},
               {"room0", "0"}, {"self", "-1"}, {"unknown", "unknown"}};
  for (const Case& c : cases) EXPECT_EQ(CompileText(c.expr, true).tree, c.tree) << c.expr;
}

// Scripts are searched first, then extensions, then built-ins. The id tells them apart: built-ins
// use their table row, scripts 100000 plus their slot, extensions 500000 plus their index. So scr,
// present in all three, gives 100001, and both gives 500001.
TEST_F(Resolve, FunctionLookupOrder) {
  Code_Function_Add("f2", NoRoutine, 5);  // a second row of that name is never found
  Code_Function_Add("both", NoRoutine, 0);
  Code_Function_Add("scr", NoRoutine, 0);
  Code_Function_AddExtension("e0", 3);
  Code_Function_AddExtension("both", 1);
  Code_Function_AddExtension("scr", 1);
  Script().Code_Constant_Resources[rkScript].Add("s0");
  Script().Code_Constant_Resources[rkScript].Add("scr");
  struct Case {
    const char* name;
    int32_t id;
  } cases[] = {{"f0", 0},       {"f2", 2},      {"both", 500001},
               {"scr", 100001}, {"e0", 500000}, {"nope", -1}};
  for (const Case& c : cases) {
    // Starts at a value no case expects, so the -1 for an unknown name must have been written by
    // the lookup.
    int32_t id = 42;
    EXPECT_EQ(Code_Function_Find(c.name, id), c.id >= 0) << c.name;
    EXPECT_EQ(id, c.id) << c.name;
  }
  // A count of -1 means any number of arguments and -100 that the id belongs to no function. Every
  // id from 100000 to 499999 counts as a script, whether or not one is loaded there: 499999 gives
  // -1.
  struct Count {
    int32_t id, count;
  } counts[] = {{0, 0},       {2, 2},      {3, -1},       {-1, -100},
                {4, 5},       {7, -100},   {99999, -100}, {100000, -1},
                {499999, -1}, {500000, 3}, {500002, 1},   {500003, -100}};
  for (const Count& c : counts) EXPECT_EQ(Code_Function_ArgCount(c.id), c.count) << c.id;
  // a script named like a built-in is called instead of it, with any argument count
  EXPECT_EQ(CompileText("scr(1, 2, 3)", true).tree, "(script1 1 2 3)");
}

// Only the stored name is shortened, not the one searched for, so the full 70 characters no longer
// match their own entry.
TEST_F(Resolve, LongNamesAreCutAt64) {
  std::string name(70, 'n');
  Code_Function_Add(name, NoRoutine, 0);
  EXPECT_EQ(Script().Code_Function_Table.back().f_name.size(), 64u);
  int32_t id;
  EXPECT_TRUE(Code_Function_Find(name.substr(0, 64), id));
  EXPECT_FALSE(Code_Function_Find(name, id));
}

// Compilation stops at the first unknown function, so other_bad is not mentioned.
TEST_F(Resolve, UnknownFunction) {
  CompileResult r = CompileText("a = 1; nofunc(2); other_bad(3)");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.position, 8);
  EXPECT_EQ(r.message, "Unknown function or script: nofunc");
  // a name not followed by ( is a variable even when a function has that name
  EXPECT_EQ(CompileText("f0", true).tree, "f0");
}

// Dots after the first are dropped, so 1.2.3 reads as 1.23, and a lone $ is 0. The last case is
// 2^53 + 1, which lies halfway between two doubles and goes to the even one, 2^53.
TEST_F(Resolve, NumbersAreCorrectlyRounded) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {{"0.3", 0.3},
               {"0.1", 0.1},
               {"0.5", 0.5},
               {"1.2.3", 1.23},
               {"5.", 5.0},
               {".5", 0.5},
               {"$1f", 31.0},
               {"$FF", 255.0},
               {"$", 0.0},
               {"123456789012345678901234567890", 1.2345678901234568e29},
               {"3.141592653589793238", 3.141592653589793},
               {"9007199254740993", 9007199254740992.0}};
  for (const Case& c : cases) {
    CCode code(c.text, true);
    ASSERT_TRUE(code.Compile()) << c.text;
    EXPECT_EQ(code.Kind(), ckConstant);
    EXPECT_EQ(code.Value().val, c.value) << c.text;  // exact: the nearest double
  }
  // A 1 with 400 zeros exceeds the range of a double; this is an error at the number's position,
  // not an infinity.
  CompileResult huge = CompileText("x = 1" + std::string(400, '0'));
  EXPECT_EQ(huge.message, "Number too large.");
  EXPECT_EQ(huge.position, 5);
}

// The source is held as UTF-16, but the value of a string is stored as UTF-8.
TEST_F(Resolve, StringsAreUtf8) {
  CCode code(u"'\u00e9\U0001F600'", true);
  ASSERT_TRUE(code.Compile());
  EXPECT_EQ(code.Value().kind, 1);
  EXPECT_EQ(code.Value().str, "\xC3\xA9\xF0\x9F\x98\x80");
}

TEST_F(Resolve, VariableIdsAndArgumentTrackers) {
  // Asking for the id registers the name, and the compilation below has to reuse that id instead
  // of giving a new one.
  int32_t before = Code_Variable_GetId("later");
  CCode a("b = later + x", false);
  ASSERT_TRUE(a.Compile());
  EXPECT_EQ(Code_Variable_GetId("later"), before);  // shared by every piece of code
  EXPECT_EQ(Code_Variable_GetId("x"), 0);
  EXPECT_EQ(Code_Variable_GetName(before), "later");
  EXPECT_EQ(Code_Variable_GetName(400), "<unknown built-in variable>");
  EXPECT_EQ(Code_Variable_GetName(-3), "<unknown built-in variable>");
  EXPECT_EQ(Code_Variable_GetName(199999), "<unknown variable>");

  // The count is the highest argument number used plus one, so argument3 gives 4 even though 1 and
  // 2 do not appear. Use of the argument array is tracked separately and does not raise the count.
  struct Case {
    const char* text;
    int32_t args;
    bool array;
  } cases[] = {{"a = argument3 + argument0", 4, false},
               {"a = argument[1]", 0, true},
               {"argument15 = 1", 16, false},
               {"a = 1", 0, false},
               {"a = argument0; b = argument", 1, true}};
  for (const Case& c : cases) {
    CCode code(c.text, false);
    ASSERT_TRUE(code.Compile()) << c.text;
    EXPECT_EQ(code.Args(), c.args) << c.text;
    EXPECT_EQ(code.ArgsArray(), c.array) << c.text;
  }
}

}  // namespace
