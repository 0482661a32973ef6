/*
 * Sends system commands through a form's WindowProc and checks that 0xF140 and 0xF170 are
 * swallowed, with result -1, only while noscreensaver is set; others reach OnMessage.
 */
#include "runner/application/Runner_Form.h"

#include <gtest/gtest.h>

#include "runner/foundation/Foundation_Context.h"
#include "runner/foundation/Option_Main.h"

TEST(RunnerForm, FilterSysCommandSwallowsOnlyTheExactCommands) {
  struct Case {
    bool noscreensaver;
    // The neighbours 0xF141 and 0xF172 must pass, so the comparison uses the whole value and masks
    // no low bits.
    uint32_t param;
    bool swallowed;
  } cases[] = {{true, 0xF140, true},  {true, 0xF170, true},  {true, 0xF141, false},
               {true, 0xF172, false}, {true, 0xF060, false}, {false, 0xF140, false},
               {false, 0xF170, false}};
  TRunnerForm form;
  int passed_on = 0;
  form.OnMessage = [&](TMessage&) { passed_on++; };
  for (const Case& c : cases) {
    Foundation().ROptions.noscreensaver = c.noscreensaver;
    TMessage m;
    m.kind = TMessageKind::SysCommand;
    m.param = c.param;
    int before = passed_on;
    form.WindowProc(m);
    EXPECT_EQ(m.handled, c.swallowed) << std::hex << c.param;
    EXPECT_EQ(m.result, c.swallowed ? -1 : 0);
    EXPECT_EQ(passed_on - before, c.swallowed ? 0 : 1);
  }
  // The options are shared by the whole process, so the last case's setting must not stay behind.
  Option_SetDefaults();
}
