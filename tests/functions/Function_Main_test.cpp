#include <gtest/gtest.h>

#include "functions/Function_Main.h"

namespace {

// Arguments are read without a kind check; integers round halves to even; truth is 0.5 or more.
TEST(FunctionArguments, ReadWithoutKindCheck) {
  RValue text = Code_String("12");
  RValue real = Code_String("old");
  Code_SetReal(real, 2.5);  // a real keeps its old text
  EXPECT_EQ(Arg_Real(text), 0.0);
  EXPECT_EQ(Arg_Text(real), "");
  EXPECT_EQ(Arg_Text(text), "12");
  EXPECT_EQ(Arg_Int(real), 2);
  EXPECT_EQ(Arg_Int(Code_Real(3.5)), 4);
  EXPECT_EQ(Arg_Int(Code_Real(-2.5)), -2);
  EXPECT_TRUE(Arg_Bool(Code_Real(0.5)));
  EXPECT_FALSE(Arg_Bool(Code_Real(0.49)));
  EXPECT_FALSE(Arg_Bool(Code_String("1")));
}

}  // namespace
