// Strings grown in place by s += e and s = s + e: the variable and the program's value (the
// last assignment's) come out as if every step had been copied.
#include "tests/code/Code_World.h"

namespace {

class Append : public WorldTest {};

struct Case {
  const char* text;
  const char* result;
};

TEST_F(Append, ProgramValueIsTheLastWrittenOne) {
  AddScript("scr", "s = 'changed' return 0");
  const Case cases[] = {
      {"s = 'a' s += 'b'", "'ab'"},
      {"s = 'a' repeat 3 s += 'b'", "'abbb'"},
      {"var s; s = '' for (i = 0; i < 3; i += 1) s += 'x'",
       "'xxx'"},  // the step's value is not kept
      {"s = 'a' s += 'b' exit", "'ab'"},
      {"s = 'a' s += 'b' if (0) t = 1", "'ab'"},
      {"s = 'a' s += 'b' t = 1", "1"},
      {"s = 'a' s += 'b' f0()", "0"},
      {"s = 'a' s += 'b' return 5", "5"},
      {"s = 'a' s += 'b' if (scr()) {}", "'ab'"},  // a call may change s: the value is taken first
      {"var s; s = 'a' s += 'b' if (scr()) {}", "'ab'"},  // but never a var local
      {"s = '' for (i = 0; i < 2; s += 'y') { i += 1 s += 'x' }", "'xyx'"},
      {"s = 'a' s += 'b' t = 'c' t += 'd'", "'cd'"},
      {"other.s = 'o' with (other) s += 'p'", "'op'"},
      {"global.g = 'a' global.g += 'b'", "'ab'"},
  };
  for (const Case& c : cases) EXPECT_EQ(Run(c.text), c.result) << c.text;
}

TEST_F(Append, VariableGrowsAsByCopies) {
  AddScript("scr", "s = 'changed' return 'x'");
  const Case cases[] = {
      {"s = 'a' t = 'b' s = s + t s = s + 'c' return s", "'abc'"},
      {"s = 'a' s = s + s return s", "'aa'"},             // reads s: evaluated in order
      {"s = 'a' s = s + scr() return s", "'ax'"},         // the call changes s afterwards
      {"var s; s = 'a' s = s + scr() return s", "'ax'"},  // a var local no call can reach
      {"s = 'a' s += s return s", "'aa'"},
      {"s = 1 s = s + 1 return s", "2"},
      {"s = 'a' s = s + 1", "error@17: Wrong type of arguments to +."},
      {"s = 'a' s += 1", "error@9: Wrong type of arguments to +."},
      {"u = u + 'a'", "error@5: Unknown variable u"},
      {"s[2] = 'a' s[2] = s[2] + 'b' return s[2]", "'ab'"},
  };
  for (const Case& c : cases) EXPECT_EQ(Run(c.text), c.result) << c.text;
}

}  // namespace
