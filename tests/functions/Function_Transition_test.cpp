/*
 * Checks which transition kinds exist before and after transition_define, and how the world's two
 * parallel tables, function indices and names, grow to hold them.
 */
#include <gtest/gtest.h>

#include "graphics/world/Graphics_Transition.h"
#include "run/World_Context.h"
#include "tests/functions/Function_Test.h"

namespace {

class TransitionTest : public FunctionTest {
 protected:
  // The tables belong to the world, so kinds defined here could otherwise show up in later tests.
  void TearDown() override {
    World().GR_Transition_Funcs.clear();
    World().GR_Transition_Names.clear();
    FunctionTest::TearDown();
  }
};

TEST_F(TransitionTest, KindsExistBuiltInOrDefinedByAFunction) {
  RWorld& w = World();
  // Row order matters: kind 30 must be missing until 'abs' defines it.
  const Case cases[] = {
      {"return transition_exists(0)", "0"},
      {"return transition_exists(1) + transition_exists(21)", "2"},
      {"return transition_exists(22)", "0"},
      {"return transition_define(30, 'no_such_function')", "0"},
      {"return transition_exists(30)", "0"},
      {"return transition_define(30, 'abs')", "1"},
      {"return transition_exists(30) * 10 + transition_exists(29)", "10"},
      {"return transition_define(1000000, 'abs')", "1"},  // out of range: ignored
      {"return transition_exists(1000000)", "0"},
  };
  for (const Case& c : cases) EXPECT_EQ(RunReport(c.text), c.result) << c.text;
  ASSERT_EQ(w.GR_Transition_Funcs.size(), 1030u);  // grown to the kind + 1000
  EXPECT_EQ(w.GR_Transition_Names[30], "abs");
  // Slots passed over while growing hold -1, meaning no function.
  EXPECT_EQ(w.GR_Transition_Funcs[29], -1);
}

}  // namespace
