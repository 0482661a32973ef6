/*
 * Runs short script programs and checks the value they end with, or the text and position of the
 * error they raise. Most tests hold a table of programs that run in order through Run, so
 * variables left by one program are still there for the next, and some cases build on that. Tests
 * about return values, exceptions and the error state compile a CCode themselves and pass it to
 * the Code_Execute functions. Built-ins, scripts and constants are registered before the programs
 * that name them.
 */
#include "code/Code_Exec.h"

#include "code/Code_Operator.h"
#include "code/Script_Context.h"
#include "runner/foundation/Foundation_Context.h"
#include "tests/code/Code_World.h"

namespace {

// Googletest builds a new fixture object for each test, whereas the cases of one table all run
// against the same one.
class Exec : public WorldTest {};

// The result is compared as text: a real as its digits, a string in single quotes, a failure as
// error@position: message. The position counts from 1 within the line, not from the start of the
// program.
struct Case {
  const char* text;
  const char* result;
};

TEST_F(Exec, ControlFlow) {
  // A switch compares exactly, so 1 does not match case 1.00000000000001 although == takes the two
  // as equal. A default placed before a matching case runs first and falls through into it. A
  // continue inside a switch goes on to the enclosing loop: i = 0 and i = 2 each add 10, which
  // gives 20.
  const Case cases[] = {
      // break and continue in every loop
      {"s = 0 i = 0 while (i < 10) { i += 1 if i == 3 continue if i == 6 break s += i } return s",
       "12"},
      {"s = 0 i = 0 do { i += 1 if i == 3 continue if i == 6 break s += i } until i >= 10 return s",
       "12"},
      {"s = 0 for (i = 1; i < 10; i += 1) { if i == 3 continue if i == 6 break s += i } return s",
       "12"},
      {"s = 0 i = 0 repeat 10 { i += 1 if i == 3 continue if i == 6 break s += i } return s", "12"},
      {"s = 0 repeat (2.5) s += 1 return s", "2"},
      {"s = 0 repeat (3.5) s += 1 return s", "4"},
      {"s = 0 repeat (-1) s += 1 return s", "0"},
      {"s = 1 exit s = 2", "1"},
      {"s = 1 break s = 2", "1"},  // a break at the top ends the code without error
      {"a = 1 return a + 1 a = 5", "2"},
      {"if 0.5 r = 1 else r = 2", "1"},
      {"if 0.4 r = 1 else r = 2", "2"},
      {"s = 0 do s += 1 until s > 0.5", "1"},
      // switch: fall-through, default before a matching case, exact matching
      {"r = '' switch 2 { case 1: r += 'a' case 2: r += 'b' case 3: r += 'c' break case 4: r += "
       "'d' } return r",
       "'bc'"},
      {"r = '' switch 2 { default: r += 'd' case 2: r += 'b' } return r", "'db'"},
      {"r = '' switch 5 { case 2: r += 'b' default: r += 'd' case 3: r += 'c' } return r", "'dc'"},
      {"r = 0 switch 1 { case 1.00000000000001: r = 1 } return r", "0"},
      {"r = 1 == 1.00000000000001", "1"},
      {"r = 0 switch 'a' { case 1: r = 1 } return r", "0"},
      {"r = 0 switch 'ab' { case 'a': r = 1 case 'ab': r = 2 } return r", "2"},
      {"r = 0 switch 3 { case 1: r = 1 } return r", "0"},
      {"s = 0 for (i = 0; i < 3; i += 1) switch i { case 1: continue default: s += 10 } return s",
       "20"},
      // the result is the value of the last call, assignment or return
      {"a = 7", "7"},
      {"a = 1 a += 2", "3"},
      {"a = 'x' f0()", "0"},
      {"", "0"},
      {";", "error@1: Statement expected."},
      {"var i; i = 3; i *= 2; return i", "6"},
      {"var i; i += 1", "error@8: Unknown variable i"},
      {"a = 1 && 0 || 1 ^^ 1", "0"},
  };
  // EXPECT lets the remaining cases run after a failure, and the program text added to the message
  // tells which one failed.
  for (const Case& c : cases) EXPECT_EQ(Run(c.text), c.result) << c.text;
}

// Inside a with, other is the instance that ran the statement, so other.n counts on the outer self
// how often the body ran. A break in a with over an object ends only that with, and n reaches 5;
// in a with over the single instance other it also ends the enclosing repeat, and n stays 1.
TEST_F(Exec, WithOverInstances) {
  room.parent = {-1, -1, 1};  // object 2 is a child of object 1
  TestInstance* a = room.Add(1, 100003);
  TestInstance* b = room.Add(2, 100004);
  TestInstance* gone = room.Add(1, 100005);
  // A marked instance stays in the room's list, yet a with passes over it, whether reached through
  // its object or by its own id.
  gone->marked = true;
  const Case cases[] = {
      {"n = 0 with (1) other.n += 1 return n", "3"},  // other, b and a; the marked one skipped
      {"n = 0 with (all) other.n += 1 return n", "4"},
      {"n = 0 with (2) other.n += 1 return n", "1"},
      {"n = 0 with (7) other.n += 1 return n", "0"},
      {"n = 0 with (100004) other.n += 1 return n", "1"},
      {"n = 0 with (100005) other.n += 1 return n", "0"},  // marked
      {"n = 0 with (100099) other.n += 1 return n", "0"},  // absent
      {"n = 0 with (noone) other.n += 1 return n", "0"},
      {"n = 0 with (1) { other.n += 1 break } return n", "1"},
      {"n = 0 with (1) { continue other.n = 9 } return n", "0"},
      {"n = 0 repeat 5 { n += 1 with (other) break } return n", "1"},  // break leaves the loop too
      {"n = 0 repeat 5 { n += 1 with (1) break } return n", "5"},
      {"with (other) global.r = id return global.r", "100002"},
      {"with (other) with (other) global.r = id return global.r",
       "100001"},  // other is the previous self
      {"with (1) exit n = 5", "0"},
      {"with (global) n = 1", "error@6: Cannot use global in with statement."},
      {"with (local) n = 1", "error@6: Cannot use local in with statement."},
      {"with ('a') n = 1", "error@7: Object id expected"},
  };
  // Names of constants become numbers when a program is compiled, so these have to be registered
  // before the first Run.
  Code_Constant_AddReal("all", -3);
  Code_Constant_AddReal("noone", -4);
  Code_Constant_AddReal("local", -7);
  // The programs read id as an ordinary variable, so every instance in the room, self and other
  // included, needs its own number stored under that name.
  for (auto& inst : room.instances)
    inst->vars.SetVar(Code_Variable_GetId("id"), 0, Code_Real(inst->id));
  for (const Case& c : cases) EXPECT_EQ(Run(c.text), c.result) << c.text;
  // Var answers -12345 for a variable the instance does not hold. The bodies wrote to other.n,
  // which is the outer self, so b never received an n.
  EXPECT_EQ(Var(b, "n"), -12345);  // with only changes self and other
  (void)a;
}

// A number in front of the dot names either an object, as 1 does, or one instance, as 100003 does.
// Writing through an object reaches its children too, while reading takes the value from an
// instance that has the variable. An assignment that finds no instance still gives the program its
// value, so (3).v = 5 results in 5 with nothing stored.
TEST_F(Exec, ObjectAndInstanceOwners) {
  room.parent = {-1, -1, 1};
  TestInstance* a = room.Add(2, 100003);
  TestInstance* lone = room.Add(3, 100004);
  // This is the only instance of object 3, so once it is marked the object counts as having none:
  // writes vanish and reads fail.
  lone->marked = true;
  const Case cases[] = {
      {"(1).v = 5 return (2).v", "5"},  // writes every instance of 1 and its children
      {"(3).v = 5", "5"},               // the only instance is marked: nothing written, no error
      {"return (3).v", "error@12: Unknown variable v"},
      {"return (9).v", "error@12: Unknown variable v"},
      {"(100003).w = 2 return (100003).w", "2"},
      {"(100099).w = 2", "2"},  // an absent id writes nothing
      {"return (100099).w", "error@17: Unknown variable w"},
      {"(-4).w = 1", "error@1: Cannot assign to the variable"},
      {"return (-9).w", "error@13: Unknown variable w"},
  };
  for (const Case& c : cases) EXPECT_EQ(Run(c.text), c.result) << c.text;
  // The write to object 1 reached other, which is of that object, and a, whose object 2 is its
  // child. It passed by the marked instance and self, which belongs to neither object.
  EXPECT_EQ(Var(other, "v"), 5);
  EXPECT_EQ(Var(a, "v"), 5);
  EXPECT_EQ(Var(lone, "v"), -12345);
  EXPECT_EQ(Var(self, "v"), -12345);
}

// The order of the cases matters: the third reads the g that the first left on self, which shows
// that the assignment after globalvar g went to the global instead. A var local is stored on
// neither self nor other, so reading l through them fails.
TEST_F(Exec, GlobalsLocalsAndUnqualified) {
  const Case cases[] = {
      {"g = 1 global.g = 2 return g", "1"},         // unqualified is self
      {"globalvar g; g = 3 return global.g", "3"},  // declared: unqualified is global
      {"return self.g", "1"},
      {"globalvar h; return h", "0"},  // declaring creates the global with 0
      {"var l; l = 4; return self.l", "error@27: Unknown variable l"},
      {"return other.l", "error@14: Unknown variable l"},
  };
  for (const Case& c : cases) EXPECT_EQ(Run(c.text), c.result) << c.text;
  // The declaration is kept by variable id and outlasts the program that made it, while var leaves
  // no such mark.
  EXPECT_TRUE(Variable_IsDeclaredGlobal(Code_Variable_GetId("g")));
  EXPECT_FALSE(Variable_IsDeclaredGlobal(Code_Variable_GetId("l")));
}

// A plain name and index 0 are the same element, and writing arr[3] fills the elements below it
// with 0. The cases build on each other: arr[1, 0] is an error until a later case writes it. One
// index means row 0, so arr[1, 0] + arr[1] is 9 + 0.
TEST_F(Exec, Arrays) {
  const Case cases[] = {
      {"arr[3] = 5 return arr[2]", "0"},
      {"arr[3] = 5 return arr[0] + arr", "0"},
      {"arr = 2 arr[0] = 7 return arr", "7"},
      {"return arr[4]", "error@8: Unknown variable arr or array index out of bounds"},
      {"return arr[1, 0]", "error@8: Unknown variable arr or array index out of bounds"},
      {"arr[1, 0] = 9 return arr[1, 0] + arr[1]", "9"},
      {"arr[-1] = 1", "error@5: Negative array index"},
      {"arr[32000] = 1", "error@5: Array index >= 32000"},
      {"arr[1, 32000] = 1", "error@8: Array index >= 32000"},
      {"arr[-0.4] = 1 return arr", "1"},  // rounds to 0
      {"arr['a'] = 1", "error@5: Wrong type of array index"},
      {"y = ('a').arr[1]", "error@6: Wrong type of variable index"},
      {"n = 0 arr[31999, 31999] = 1 return arr[31999, 31999]", "1"},
      // elements of var locals, globals and strings, read in place
      {"var a; a[2] = 'x' return a[2] + a[2]", "'xx'"},
      {"var a; return a[1]", "error@15: Unknown variable a or array index out of bounds"},
      {"var a; a[3] = 1 return a + a[1] + a[3]", "1"},
      {"global.g[1, 2] = 4 return global.g[1, 2] * 2 + global.g[1, 1]", "8"},
      {"var i; i = 2 str[i] = 'b' str[1] = 'a' return str[1] + str[i]", "'ab'"},
      {"str[0] = 'c' return str + str[0]", "'cc'"},
  };
  for (const Case& c : cases) EXPECT_EQ(Run(c.text), c.result) << c.text;
  // flat index i * 32000 + j, rows and elements made on writing
  RValue v;
  // Row 1, element 0 has the flat index 1 * 32000 + 0 = 32000.
  EXPECT_TRUE(self->vars.GetVar(Code_Variable_GetId("arr"), 32000, v));
  EXPECT_EQ(v.val, 9);
  // The highest flat index is 1023999999, which still fits in a 32-bit signed integer.
  EXPECT_TRUE(self->vars.GetVar(Code_Variable_GetId("arr"), 31999 * 32000 + 31999, v));
  EXPECT_EQ(v.val, 1);
}

// With the option on, a missing variable, array element or instance reads as 0. The first case
// fails with Unknown variable i when the option is off, as ControlFlow shows.
TEST_F(Exec, UninitialisedReadsGiveZeroWhenAsked) {
  Foundation().ROptions.uninitzero = true;
  const Case cases[] = {
      {"var i; i += 1 return i", "1"},
      {"return q + q[5, 5] + (9).q + other.q", "0"},
      {"r = x", "0"},  // a built-in without a getter
  };
  for (const Case& c : cases) EXPECT_EQ(Run(c.text), c.result) << c.text;
}

// Division and remainder cut toward zero, so the remainder takes the sign of the left side. The
// quotient keeps only its low 32 bits, read as signed: 10000000001 div 3 is 3333333333, which
// becomes -961633963, and 10000000001 + 3 * 961633963 gives the 12884901890 expected from mod.
// Comparisons allow a small difference: 1e-14 equals 0, 1e-13 does not.
TEST_F(Exec, OperatorsAtRunTime) {
  // operands from variables, so nothing is folded
  const Case cases[] = {
      {"a = 3 b = 'ab' return a * b", "'ababab'"},
      {"a = 0 b = 'ab' return a * b", "''"},
      {"a = -1 b = 'ab' return a * b", "''"},
      {"a = 'ab' b = 3 return a * b", "error@27: Wrong type of arguments to *."},
      {"a = 'B' b = 'a' return a < b", "1"},
      {"a = 'abc' b = 'abd' return a < b", "1"},
      {"a = '\xC3\xA9' b = 'e' return a > b", "1"},
      {"a = 0.1 b = 0.2 return a + b == 0.3", "1"},
      {"a = 7 return -a div 2", "-3"},
      {"a = 7.5 return a mod 2", "1.5"},
      {"a = 7 return a mod -2", "1"},
      {"a = -7 return a mod 2", "-1"},
      {"a = 4294967303 return a div 1", "7"},  // the low 32 bits of the quotient
      // mod takes the quotient of div: its low 32 bits
      {"a = 4294967303 return a mod 1", "4294967296"},
      {"a = 10000000001 return a mod 3", "12884901890"},
      {"a = 600851475143 return a mod 71", "609885356032"},
      {"a = -600851475143 return a mod 71", "-609885356032"},
      {"a = 1 return a << 64", "0"},
      {"a = 1 return a << 100", "0"},
      {"a = 1 return a << 200", "256"},  // count -56: by -56 mod 32,
      {"a = -1 return a >> 1", "9223372036854775808"},
      {"a = 5 return a | 2.5", "7"},
      {"a = 0 return ~a", "-1"},
      {"a = 0.5 return !a", "0"},
      {"a = 0.4 return !a", "1"},
      {"a = 0.0000000000001 return (a == 0) + (a != 0) * 10", "10"},  // != is exactly not ==
      {"a = 0.00000000000001 if (a == 0) if (a <= 0) if (!(a < 0)) return 1 return 0", "1"},
      {"a = 1 return a / 0", "error@18: Division by 0."},
      {"a = 1 return a mod 0", "error@20: Modulo by 0."},
      {"a = 'a' return a + 1", "error@20: Wrong type of arguments to +."},
      {"a = 1 return a == 'a'", "error@19: Cannot compare arguments."},
      {"a = 'a' return -a", "error@17: Wrong type of arguments to unary operator."},
      {"a = 1073741825 return a * 'a'", "error@27: String too long."},
      {"a = 'x' a -= 1", "error@9: Wrong type of arguments to -."},  // compound: at the statement
      {"a = 'x' a += 'y' return a", "'xy'"},
      {"a = 6 a |= 1 a &= 3 a ^= 1 return a", "2"},
      {"a = 6 a /= 4 return a", "1.5"},
  };
  for (const Case& c : cases) EXPECT_EQ(Run(c.text), c.result) << c.text;
}

// Overflow of a real is not reported like script errors, with a false return and a text; it leaves
// Code_Execute as an EMathError that the caller has to catch. The first program multiplies 10 by
// 10 four hundred times, far past the largest double of about 1.8e308.
TEST_F(Exec, RealErrorsRaiseOneException) {
  CCode code("v = 10 repeat 400 v *= 10", false);
  ASSERT_TRUE(code.Compile());
  RValue result;
  EXPECT_THROW(Code_Execute(AsInstance(self), AsInstance(other), &code, result), EMathError);
  // After 308 rounds v is about 1e308 and still finite, so it is the div by 0.1 that goes out of
  // range.
  CCode nan("v = 1 repeat 308 v *= 10 w = v div 0.1", false);  // the quotient overflows
  ASSERT_TRUE(nan.Compile());
  EXPECT_THROW(Code_Execute(AsInstance(self), AsInstance(other), &nan, result), EMathError);
}

// The position is that of the operand or name at fault, counted in its own line. A carriage return
// ends a line and a line feed after it counts as the first character of the next, so in the CRLF
// case q stands at 6 and not at 5.
TEST_F(Exec, RuntimeErrors) {
  const Case cases[] = {
      {"while ('a') x = 1", "error@8: Boolean expression expected"},
      {"do y = 1 until 'a'", "error@16: Boolean expression expected"},
      {"if 'a' x = 1", "error@4: Expression expected"},
      {"for (i = 0; 'a'; i += 1) {}", "error@13: Expression expected"},
      {"repeat 'a' x = 1", "error@8: Repeat count must be a number"},
      {"case 1: x = 1", "error@6: Case statement only allowed inside switch statement."},
      {"default: x = 1", "error@8: Default statement only allowed inside switch statement."},
      {"x = 1", "error@1: Cannot assign to the variable"},  // a read-only built-in
      {"y = q + 1", "error@5: Unknown variable q"},
      {"a = 1\r\nb = q", "error@6: Unknown variable q"},
      // comparisons as conditions whose operands hold no real
      {"var a; a = 'x'; if (a < 1) x = 1", "error@25: Cannot compare arguments."},
      {"var a; a = 'x'; while (1 < a) {}", "error@28: Cannot compare arguments."},
      {"if (q < 1) x = 1", "error@5: Unknown variable q"},
      {"var a; a = 'x'; if (a + 'y' >= 1) x = 1", "error@32: Cannot compare arguments."},
  };
  for (const Case& c : cases) EXPECT_EQ(Run(c.text), c.result) << c.text;
  // the whole text: line, shown line and caret
  EXPECT_EQ(Run("a = 1\rb = zz"), "error@5: Unknown variable zz");
  // The shown line is indented by three blanks, and the caret line has one blank more than the
  // position, here 5 + 1 = 6.
  EXPECT_EQ(Script().Code_ErrorText,
            "Error in code at line 2:\r   b = zz\r      ^\rat position 5: Unknown variable zz");
}

// Misuse of the entry point is reported like a script error: false is returned and the text is
// left in Code_ErrorText, with no exception.
TEST_F(Exec, EntryChecks) {
  RValue result;
  CCode uncompiled("a = 1", false);
  EXPECT_FALSE(Code_Execute(AsInstance(self), AsInstance(other), &uncompiled, result));
  EXPECT_NE(Script().Code_ErrorText.find("Internal Error: Executing non-compiled code."),
            std::string::npos);
  CCode program("a = 1", false);
  // Compiling also clears the error still pending from the check above. While one is pending, the
  // text of a later error is not kept.
  ASSERT_TRUE(program.Compile());
  EXPECT_FALSE(Code_Execute(nullptr, AsInstance(other), &program, result));
  EXPECT_NE(Script().Code_ErrorText.find("Internal Error: Executing code for nil instance."),
            std::string::npos);
  CCode constant("2 * 3", true);  // a folded expression needs no instance
  ASSERT_TRUE(constant.Compile());
  EXPECT_TRUE(Code_Execute(nullptr, nullptr, &constant, result));
  EXPECT_EQ(result.val, 6);
  CCode expression("other.v + 1", true);
  ASSERT_TRUE(expression.Compile());
  // The variable is stored after compiling, since the expression reads it only when it runs: 4 + 1
  // = 5.
  other->vars.SetVar(Code_Variable_GetId("v"), 0, Code_Real(4));
  EXPECT_TRUE(Code_Execute(AsInstance(self), AsInstance(other), &expression, result));
  EXPECT_EQ(result.val, 5);
  // quiet: "ERROR" in the result, the text kept for the caller
  CCode failing("a = q", false);
  ASSERT_TRUE(failing.Compile());
  EXPECT_FALSE(Code_Execute_Quiet(AsInstance(self), AsInstance(other), &failing, result));
  EXPECT_EQ(result.kind, 1);
  EXPECT_EQ(result.str, "ERROR");
  EXPECT_TRUE(Script().Code_ErrorPending);
  EXPECT_NE(Script().Code_ErrorText.find("Unknown variable q"), std::string::npos);
}

// Code_Execute_Quiet leaves the error pending for its caller. This variant clears it, moves on
// with Code_ErrorOccurred set and keeps the text in Code_ErrorLast.
TEST_F(Exec, ReportClearsTheLatchAndReportsTheText) {
  RFoundation& f = Foundation();
  f.ROptions.showerrors = false;
  CCode failing("a = q", false);
  ASSERT_TRUE(failing.Compile());
  RValue result;
  // Reset first, so that the true expected below can only come from this call.
  Script().Code_ErrorOccurred = false;
  EXPECT_FALSE(Code_Execute_Report(AsInstance(self), AsInstance(other), &failing, result));
  EXPECT_FALSE(Script().Code_ErrorPending);
  EXPECT_TRUE(Script().Code_ErrorOccurred);
  EXPECT_NE(Script().Code_ErrorLast.find("Unknown variable q"), std::string::npos);
  f.ROptions.showerrors = true;
}

// Kept outside the fixture because Record is a plain function and has no access to a test object.
// It holds the last call only: the 16 slots, then the count at index 16.
std::vector<std::string> Seen;  // arguments a built-in received
// Reads all 16 slots whatever argc says, so it relies on the caller handing over a full set of
// arguments and shows what the unused ones hold.
void Record(CInstance*, CInstance*, int32_t argc, RValue* args, RValue& result) {
  Seen.clear();
  for (int i = 0; i < 16; ++i)
    Seen.push_back(args[i].kind == vkReal ? Num(args[i].val) : args[i].str);
  Seen.push_back(std::to_string(argc));
  result = Code_String("done");
}
// Adds 1 to n on the calling instance and ignores its argument. The programs set n = 0 first, so
// the count starts afresh in each.
void Count(CInstance* self, CInstance*, int32_t, RValue*, RValue&) {
  RValue n;
  AsTest(self)->vars.GetVar(Code_Variable_GetId("n"), 0, n);
  AsTest(self)->vars.SetVar(Code_Variable_GetId("n"), 0, Code_Real(n.val + 1));
}

// Both sides of && and || are evaluated even when the left one settles the result: 0 && g(1) ||
// g(2) calls g twice.
TEST_F(Exec, LogicDoesNotShortCircuit) {
  Code_Function_Add("g", Count, 1);
  EXPECT_EQ(Run("n = 0 r = 0 && g(1) || g(2) return n"), "2");
  EXPECT_EQ(Run("n = 0 r = 1 || g(1) return n"), "1");
}

TEST_F(Exec, CallsOfBuiltInsScriptsAndExtensions) {
  // An argument count of -1 accepts any number of arguments; below, record is called with three
  // and with one.
  Code_Function_Add("record", Record, -1);
  AddScript("twice", "return argument0 * 2 + argument1");
  AddScript("noreturn", "a = 1 f0()");
  AddScript("fails", "return q");
  Code_Function_AddExtension("ext", 2);
  // Static, so that the lambda can write to it without a capture.
  static std::string extSeen;
  // A copy of the hooks, from which the extension call is put back before the last check.
  const RFunctionWorld installed = Code_Function_World;
  Code_Function_World.extensionCall = [](int32_t index, CInstance*, CInstance*, RValue& result,
                                         RValue* args, int32_t argc) {
    // The index counts from the first extension, so ext arrives as 0 and not as its function id.
    extSeen = std::to_string(index) + ":" + Num(args[0].val) + "," + Num(args[1].val) + "/" +
              std::to_string(argc);
    result = Code_Real(42);
    return true;
  };
  EXPECT_EQ(Run("return record(1, 'two', 3)"), "'done'");
  ASSERT_EQ(Seen.size(), 17u);
  EXPECT_EQ(Seen[0], "1");
  EXPECT_EQ(Seen[1], "two");
  EXPECT_EQ(Seen[2], "3");
  EXPECT_EQ(Seen[3], "0");  // slots beyond the count are the real 0
  EXPECT_EQ(Seen[16], "3");
  EXPECT_EQ(Run("return twice(5, 1)"), "11");
  // The argument names reach the same slots whether written plainly or through self or other. Slot
  // 3 is not passed and reads as 0, so string_of gets 0 + 1 and the result ends in 1.
  AddScript("join",
            "return argument0 + self.argument1 + other.argument2 + string_of(argument3 + 1)");
  Code_Function_Add(
      "string_of",
      [](CInstance*, CInstance*, int32_t, RValue* args, RValue& result) {
        result = Code_String(Num(args[0].val));
      },
      1);
  EXPECT_EQ(Run("return join('a', 'b', 'c')"),
            "'abc1'");  // strings read from the slots, the rest real 0
  EXPECT_EQ(Run("a = twice(5, 1) return record(7)"),
            "'done'");  // a script call leaves no argument behind
  // The call of twice had put 1 into this slot.
  EXPECT_EQ(Seen[1], "0");
  EXPECT_EQ(Run("return noreturn()"), "0");
  // An error inside a script also ends the program that called it, and the script's message comes
  // through.
  EXPECT_EQ(Run("return fails()"), "error@8: Unknown variable q");
  EXPECT_EQ(Run("return ext(3, 4)"), "42");
  EXPECT_EQ(extSeen, "0:3,4/2");
  Code_Function_World.extensionCall = installed.extensionCall;
  // With the earlier hook back in place the call fails; only the start of the result is compared,
  // so the message is left open.
  EXPECT_EQ(Run("return ext(3, 4)").substr(0, 6), "error@");
}

// Each level adds 1 to the result of the next, so down(n) returns n and needs about n nested
// calls. A depth of 1000 has to work, and a million has to end as an ordinary script error instead
// of exhausting the native stack.
TEST_F(Exec, DeepRecursionIsARuntimeError) {
  AddScript("down", "if argument0 <= 0 return 0 return down(argument0 - 1) + 1");
  EXPECT_EQ(Run("return down(1000)"), "1000");
  std::string r = Run("return down(1000000)");
  EXPECT_EQ(r, "error@1: Calls are nested too deeply.");
  EXPECT_EQ(Run("return down(10)"), "10");  // the depth is back to normal
}

}  // namespace
