// Game constants whose value is only known by running it take it from a temporary instance.
#include <gtest/gtest.h>

#include "code/Code_Constant.h"
#include "code/Script_Context.h"
#include "run/Instance_Class.h"
#include "runner/foundation/Foundation_Context.h"
#include "runner/foundation/Option_Main.h"
#include "runner/script/Constant_Main.h"
#include "tests/Script_Start.h"

namespace {

bool DefineAll(std::vector<std::string> names, std::vector<std::string> values) {
  Script().Constant_Names = std::move(names);
  Script().Constant_Values = std::move(values);
  Script().Constant_Count = static_cast<int32_t>(Script().Constant_Names.size());
  return Code_Constant_DefineAll();
}

double Value(const std::string& name) {
  RValue v;
  EXPECT_TRUE(Code_Constant_Find(name, v)) << name;
  return v.val;
}

TEST(ConstantInstance, ValuesThatNeedRunningCodeRunOnATemporaryInstance) {
  RFoundation& f = Foundation();
  Test_StartScripts();
  ASSERT_TRUE(DefineAll({"three", "more"}, {"abs(-3)", "sqrt(three * 12) + three"}));
  EXPECT_EQ(Value("three"), 3);
  EXPECT_EQ(Value("more"), 9);

  // A name defined later is a variable of the temporary instance: an error, or 0 when
  // uninitialised variables read as 0.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(DefineAll({"first", "later"}, {"later + 1", "2"}));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Value for constant first  is not valid."),
            std::string::npos);
  f.ROptions.uninitzero = true;
  EXPECT_TRUE(DefineAll({"first", "later"}, {"later + 1", "2"}));
  f.ROptions.uninitzero = false;
  EXPECT_EQ(Value("first"), 1);
  Constant_Clear();
  Code_Constant_Init();
}

}  // namespace
