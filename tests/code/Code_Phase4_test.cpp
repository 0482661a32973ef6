/*
 * Checks what the compiler works out ahead of running: constant expressions become a single value,
 * operator faults become compile errors, and a variable with a known owner becomes a direct
 * variable carrying that owner's number. Expressions are compiled through CCode where the kind of
 * the result matters, and whole programs through CompileText where the dumped tree or the error is
 * enough. One test looks at a node itself, because the dump leaves out the children of direct
 * variables.
 */
#include "code/Code_Phase4.h"

#include <cmath>

#include "code/Script_Context.h"
#include "tests/code/Code_TestHelp.h"

namespace {

class Fold : public CodeTest {};

TEST_F(Fold, ConstantExpressions) {
  Script().Code_Constant_Resources[rkObject].Add("obj0");
  Script().Code_Constant_Resources[rkObject].Add("obj1");
  struct Case {
    const char* text;
    const char* value;
  } cases[] = {
      {"10 div 3", "3"},
      {"7 mod -2", "1"},
      {"-7 mod 2", "-1"},
      {"-7 div 2", "-3"},
      {"7.5 mod 2", "1.5"},
      {"2*3+1", "7"},
      {"c_red + obj1", "256"},
      {"3 * 'ab'", "'ababab'"},
      {"0 * 'ab'", "''"},
      {"'a' + 'b'", "'ab'"},
      {"'abc' < 'abd'", "1"},
      {"'B' < 'a'", "1"},
      {"0.1 + 0.2 == 0.3", "1"},
      {"0.1 + 0.2", "0.30000000000000004"},
      {"5 | 2.5", "7"},
      {"1 << 64", "0"},
      {"-1 >> 1", "9223372036854775808"},
      {"1 << -1", "2147483648"},
      {"~0", "-1"},
      {"!0.4", "1"},
      {"!0.5", "0"},
      {"4294967303 div 1", "7"},
      {"600851475143 mod 71", "609885356032"},
      {"1 xor 1", "0"},
      {"0.5 && 1", "1"},
      {"0.4 || 0", "0"},
      {"3 ^ 5", "6"},
      {"'\xF0\x9F\x98\x80' > '\xEE\x80\x80'", "0"},  // UTF-16 order puts surrogates below U+E000
  };
  for (const auto& c : cases) {
    CCode code(c.text, true);
    ASSERT_TRUE(code.Compile()) << c.text << ": " << Script().Code_ErrorText;
    // The kind shows that the whole expression collapsed into one constant. The dump then checks
    // its value, with strings in quotes to tell them from numbers.
    EXPECT_EQ(code.Kind(), ckConstant) << c.text;
    EXPECT_EQ(Dump(code.Token()), c.value) << c.text;
  }
}

// A fault in a binary operator is reported at its right operand: in "x = 5 mod 0" that is column
// 11. For a unary operator it is the operand, not the sign.
TEST_F(Fold, OperatorErrorsFailTheCompile) {
  struct Case {
    std::string text;
    int position;
    const char* message;
  } cases[] = {
      {"x = 1/0", 7, "Division by 0."},
      {"x = 5 mod 0", 11, "Modulo by 0."},
      {"x = 5 div 0", 11, "Division by 0."},
      {"x = 'a'-1", 9, "Wrong type of arguments to -."},
      {"x = 'a'+1", 9, "Wrong type of arguments to +."},
      {"x = 'ab'*3", 10, "Wrong type of arguments to *."},
      {"x = 1=='a'", 8, "Cannot compare arguments."},
      {"x = -'a'", 6, "Wrong type of arguments to unary operator."},
      {"x = 1 || 'a'", 10, "Wrong type of arguments for ||."},
      {"x = 1 | 'a'", 9, "Wrong type of arguments for |."},
      {"x = 'abc'.y", 5, "Left hand side must be a real value."},
      // real overflow is an error, never infinity
      {"x = 1" + std::string(308, '0') + " * 10", 317, "Floating point overflow"},
      {"x = (1/0) + f1(1/0)", 8, "Division by 0."},  // first error only
  };
  for (const auto& c : cases) {
    CompileResult r = CompileText(c.text);
    EXPECT_FALSE(r.ok) << c.text;
    EXPECT_EQ(r.position, c.position) << c.text;
    EXPECT_EQ(r.message, c.message) << c.text;
  }
}

// Owner -7 marks a local. A name becomes local from its var declaration onwards, even after the
// block holding the declaration has closed, and an explicit owner such as other still wins over
// it. An owner known only at run time, like f0(), or an index keeps the node a plain variable.
TEST_F(Fold, LocalsAndDirectVariables) {
  Script().Code_Constant_Resources[rkObject].Add("obj0");
  struct Case {
    const char* text;
    const char* tree;
  } cases[] = {
      {"a = i; var i; i = 1", "(block (set= a i) (var-decl i) (set= (dvar i -7) 1))"},
      {"if a { var i } i = 2", "(block (if a (block (var-decl i))) (set= (dvar i -7) 2))"},
      {"globalvar g; g = 1", "(block (globalvar g) (set= g 1))"},
      {"a[0] = self.a", "(block (set= (var a -6 0) (dvar a -1)))"},
      {"var i; i[1] = other.i + global.i + obj0.i + (100001).i",
       "(block (var-decl i) (set= (var i -7 1) (+ (+ (+ (dvar i -2) (dvar i -5)) (dvar i 0)) (dvar "
       "i 100001))))"},
      {"(f0()).a = (2.5).b",
       "(block (set= (var a (f0)) (dvar b 2)))"},  // owner rounded, halves to even
      {"x = -a + 2*3", "(block (set= x (+ (- a) 6)))"},
  };
  for (const auto& c : cases) EXPECT_EQ(CompileText(c.text).tree, c.tree) << c.text;
}

TEST_F(Fold, DirectVariableKeepsItsOwnerNode) {
  CCode code("self.a = 1", false);
  ASSERT_TRUE(code.Compile());
  const RToken& v = code.Token().items[0].items[0];
  EXPECT_EQ(v.kind, nkDirectVariable);
  EXPECT_EQ(v.ind2, -1);
  ASSERT_EQ(v.itemnumb, 1);
  EXPECT_EQ(v.items[0].kind, nkConstant);
  EXPECT_EQ(v.items[0].value.val, -1);
}

}  // namespace
