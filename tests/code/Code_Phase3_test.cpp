/*
 * Compiles short programs and expressions and compares the outcome with text written beside them.
 * A program that compiles is judged by its tree, printed as an S-expression by CompileText; one
 * that fails is judged by the column and message taken from the error text. The names used in the
 * programs, such as f1, fany and self, come from the tables that the base fixture fills before a
 * test runs. Where the printed form drops information, as with positions, the test keeps the CCode
 * object and walks its nodes directly.
 */
#include "code/Code_Phase3.h"

#include "code/Script_Context.h"
#include "tests/code/Code_TestHelp.h"

namespace {

class Parse : public CodeTest {};

// A source text and the dump its tree must give. Dumps are compared as whole strings, so spacing
// and operand order count.
struct TreeCase {
  const char* text;
  const char* tree;
};

// Operands here are mostly names, because an expression made only of numbers is folded and its
// shape is lost. The rows fix two things: which operator binds tighter, and that equal ones group
// to the left. For instance, and, or and xor share one level, so "a or b xor c and d" nests
// strictly from left to right.
TEST_F(Parse, Precedence) {
  TreeCase cases[] = {
      {"a+b*c<d&e", "(< (+ a (* b c)) (& d e))"},
      {"a and b or c", "(|| (&& a b) c)"},
      {"a or b xor c and d", "(&& (^^ (|| a b) c) d)"},
      {"-a.b", "(- (var b a))"},
      {"!x==0", "(== (! x) 0)"},
      {"a = b", "(= a b)"},
      {"a << b + c | d", "(| (<< a (+ b c)) d)"},
      {"a - b - c", "(- (- a b) c)"},
      {"a * b div c mod d / e", "(/ (mod (div (* a b) c) d) e)"},
      {"~a.b.c * -f1(a)", "(* (~ (var c (var b a))) (- (f1 a)))"},
      {"(a + b).c", "(var c (+ a b))"},
      {"a.b[1, 2]", "(var b a 1 2)"},
      {"x > 3 y", "(> x 3)"},  // an expression ends where it ends
      {"", "0"},
  };
  for (const TreeCase& c : cases) EXPECT_EQ(CompileText(c.text, true).tree, c.tree) << c.text;
  // Here everything folds: 4 & 5 is 4, and 7 < 4 is false, which leaves the constant 0. Had &
  // bound looser than <, the result would be (7 < 4) & 5, also 0, so the first row of the table is
  // what fixes that order.
  EXPECT_EQ(CompileText("1+2*3<4&5", true).tree, "0");  // (1 + 6) < (4 & 5)
}

// Semicolons and commas between statements and names are optional, and braces pair freely with
// begin and end. In the dumps an indexed variable without an owner shows -6 as its owner, as in
// (var a -6 1 2), while an unindexed one shows its bare name. An empty index list, a[], gives the
// same tree as plain a.
TEST_F(Parse, Statements) {
  TreeCase cases[] = {
      {"if a = 1 b = 2", "(block (if (= a 1) (set= b 2)))"},
      {"a = 1 b = 2", "(block (set= a 1) (set= b 2))"},
      {"a = 1;;; b = 2;", "(block (set= a 1) (set= b 2))"},
      {";", "(block (none))"},
      {"", "(empty)"},
      {"{a = 1}", "(block (set= a 1))"},
      {"begin a := 1; end", "(block (set= a 1))"},
      {"{a = 1 end", "(block (set= a 1))"},
      {"if a then b = 1 else b = 2", "(block (if a (set= b 1) (set= b 2)))"},
      {"if a if b c = 1; else c = 2", "(block (if a (if b (set= c 1) (set= c 2))))"},
      {"while a do b += 1", "(block (while a (set+= b 1)))"},
      {"do a -= 1 until a < 0", "(block (do (set-= a 1) (< a 0)))"},
      {"for (i = 0; i < 3; i += 1) s *= i",
       "(block (for (set= i 0) (< i 3) (set+= i 1) (set*= s i)))"},
      {"for (i = 0 i < 3 f0()) {}", "(block (for (set= i 0) (< i 3) (f0) (block)))"},
      {"repeat 3 a /= 2", "(block (repeat 3 (set/= a 2)))"},
      {"with (other) do x |= 1", "(block (with -2 (set|= x 1)))"},
      {"return a + 1", "(block (return (+ a 1)))"},
      {"exit break continue", "(block (exit) (break) (continue))"},
      {"switch a { case 1: b ^= 2 break default: }",
       "(block (switch a (case 1) (set^= b 2) (break) (default)))"},
      {"var i, j k; globalvar g", "(block (var-decl i j k) (globalvar g))"},
      {"a.b.c = 1", "(block (set= (var c (var b a)) 1))"},
      {"(a) = 1", "(block (set= a 1))"},
      {"a[1,2] = 3 a[] = 4 a[5,] = 6",
       "(block (set= (var a -6 1 2) 3) (set= a 4) (set= (var a -6 5) 6))"},
      {"f2(1, 2,) fany()", "(block (f2 1 2) (fany))"},
  };
  for (const TreeCase& c : cases) EXPECT_EQ(CompileText(c.text).tree, c.tree) << c.text;
}

TEST_F(Parse, ErrorsAtTheirTokens) {
  // Makes scr a known script name, so that the row with 17 arguments is taken as a script call and
  // fails on its count.
  Script().Code_Constant_Resources[rkScript].Add("scr");
  // Columns count from 1. An error at the end of the text carries the length of the text: "y " is
  // two characters long and reports 2. Argument counts are judged once the list is closed, so
  // f2(1,2,3) reports 9, the closing parenthesis. The fixture registers x as a built-in but not y,
  // which is why only x is refused after var.
  struct Case {
    const char* text;
    int position;
    const char* message;
  } cases[] = {
      {"{a=1} b=2", 7, "Program ends before end of the code."},
      {"var y = 5", 7, "Unexpected symbol in expression."},
      {"var y, x", 8, "Cannot redeclare a builtin variable."},
      {"y ", 2, "Assignment operator expected."},
      {"for(;;) a=1", 7, "Unexpected symbol in expression."},
      {"a[i][j] = 1", 5, "Assignment operator expected."},
      {"b = a[i][j]", 9, "Unexpected symbol in expression."},
      {"a[1,2,3] = 0", 10, "Only 1- and 2-dimensional arrays are supported."},
      {"f2(1,2,3)", 9, "Wrong number of arguments to function or script."},
      {"a = f1()", 8, "Wrong number of arguments to function or script."},
      {"scr(1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17)", 46,
       "Wrong number of arguments to function or script."},
      {"do y = 1 y = 2", 10, "Keyword until expected."},
      {"do y = 1 ", 9, "Keyword until expected."},
      {"{a = 1 ", 7, "Symbol } expected."},
      {"for a=1", 5, "Symbol ( expected."},
      {"for(a=1;a<2;a+=1 b=1", 18, "Symbol ) expected."},
      {"switch a b=1", 10, "Symbol { expected."},
      {"switch a {case 1 b=1}", 18, "Symbol : expected."},
      {"switch a {default b}", 19, "Symbol : expected."},
      {"switch a {b = 1 ", 16, "Symbol } expected."},
      {"a = (1 + 2 b = 1", 12, "Symbol ) expected."},
      {"a = b.1", 7, "Variable name expected."},
      {"-a = 1", 4, "Variable name expected."},
      {"a = f2(1 2)", 10, "Symbol , or ) expected."},
      {"a = f2(1, ", 10, "Symbol ) expected."},
      {"a = c[1 2]", 9, "Symbol , or ] expected."},
      {"a = c[1 ", 8, "Symbol ] expected."},
      {"if a ", 5, "Unexpected end of code reached."},
      {"a = ) b = (", 5, "Unexpected symbol in expression."},  // only the first error is kept
  };
  // A program with several faults, such as "a = ) b = (", must report the one at column 5.
  for (const auto& c : cases) {
    CompileResult r = CompileText(c.text);
    EXPECT_FALSE(r.ok) << c.text;
    EXPECT_EQ(r.position, c.position) << c.text;
    EXPECT_EQ(r.message, c.message) << c.text;
  }
}

// Positions are columns over the whole text, and the line break counts as one character: it is
// column 12, so the brace on the second line is 13 and d is 15. The node references point into the
// tree held by code, which therefore has to outlive them.
TEST_F(Parse, NodePositions) {
  CCode code("if a b = -c\n{ d = e + f }", false);
  ASSERT_TRUE(code.Compile());
  const RToken& root = code.Token();
  EXPECT_EQ(root.position, 1);  // root block: its first token
  const RToken& ifNode = root.items[0];
  EXPECT_EQ(ifNode.position, 4);  // the token after the keyword
  const RToken& assign = ifNode.items[1];
  EXPECT_EQ(assign.position, 6);            // the statement's first token
  EXPECT_EQ(assign.items[1].position, 10);  // unary: the operator
  const RToken& block = root.items[1];
  EXPECT_EQ(block.position, 15);  // the token after the brace
  const RToken& sum = block.items[0].items[1];
  EXPECT_EQ(sum.kind, nkBinary);
  EXPECT_EQ(sum.position, 19);  // binary: its left operand's first token
  EXPECT_EQ(sum.items[1].position, 23);
}

// Nesting that would make the parser or a later tree walk recurse too far must end in an ordinary
// compile error. Brackets, blocks, ifs and unary signs nest in the text itself. The chains of +1
// and .c look flat, but they group to the left, so each link puts the tree one level deeper.
TEST_F(Parse, DeepNestingIsACompileError) {
  const int deep = 100000;
  std::string texts[] = {
      "a = " + std::string(deep, '(') + "1" + std::string(deep, ')'),
      std::string(deep, '{') + std::string(deep, '}'),
      [&] {
        std::string s;
        for (int i = 0; i < deep; ++i) s += "if a ";
        return s + "b = 1";
      }(),
      "a = " + std::string(deep, '-') + "1",
      [&] {
        std::string s = "a = 1";
        for (int i = 0; i < deep; ++i) s += "+1";
        return s;
      }(),
      [&] {
        std::string s = "a = b";
        for (int i = 0; i < deep; ++i) s += ".c";
        return s;
      }(),
  };
  for (const std::string& text : texts) {
    CompileResult r = CompileText(text);
    // Only the first 20 characters go into a failure message, since the texts run to 100000
    // characters and more.
    EXPECT_FALSE(r.ok) << text.substr(0, 20);
    EXPECT_EQ(r.message, "Code is nested too deeply.") << text.substr(0, 20);
  }
  // well below the limit nests fine
  EXPECT_EQ(CompileText("a = " + std::string(200, '(') + "1" + std::string(200, ')')).tree,
            "(block (set= a 1))");
  EXPECT_TRUE(CompileText(std::string(200, '{') + std::string(200, '}')).ok);
  // Adding a variable instead of a number keeps the sum from folding, so the tree really is 1500
  // operators deep when it is accepted.
  std::string sum = "a = b";
  for (int i = 0; i < 1500; ++i) sum += "+b";
  EXPECT_TRUE(CompileText(sum).ok);
}

}  // namespace
