/*
 * Starts the program's modules by walking one table of steps, skipping those the calling program
 * does not take. The table's order is the order of execution, and no step reports a result.
 */
#include "runner/application/Runner_Modules.h"

#include <cstdlib>

#include "code/Code_Constant.h"
#include "code/builtins/Variable_BuiltIn.h"
#include "functions/Function_Main.h"
#include "platform/registry/Registry.h"
#include "run/Run_Hooks.h"
#include "runner/application/Runner_Error.h"
#include "runner/application/Runner_Form.h"
#include "runner/foundation/Support_File.h"
#include "runner/foundation/Support_Random.h"
#include "runner/foundation/Support_Various.h"
#include "windows/Debug_Hooks.h"
#include "windows/Windows_Hooks.h"

namespace {

struct TModuleStep {
  void (*init)();
  bool gamepack, tests;  // the runner takes every step
};

// The second value admits gamepack, the third the test programs. Runner_Finalize is registered
// last: exit handlers run in reverse order, so it runs before handlers registered by earlier steps
// and before the destructors of static objects already constructed by then.
const TModuleStep kModuleSteps[] = {
    {Timing_Init, false, false},
    {File_InitTempDir, false, false},
    {Registry_RemoveLeftTemporaries, false, false},
    {Random_Randomize, false, false},
    // The built-in constants, variables and functions.
    {Code_Constant_Init, true, false},
    {Variable_BuiltIn_Init, true, false},
    {Function_RegisterAll, true, false},
    // The hooks by which the lower layers reach the higher ones.
    {Run_InstallHooks, false, true},
    {Runner_InstallErrorHooks, false, true},
    {Debug_InstallHooks, false, false},
    {Windows_InstallHooks, false, true},
    {[] { std::atexit(Runner_Finalize); }, false, false},
};

}  // namespace

void Runner_InitModules(TModulesFor program) {
  for (const TModuleStep& step : kModuleSteps) {
    // GamePack thus gets the three built-in tables, and Tests the run, error and window hooks.
    bool taken = program == TModulesFor::Runner ||
                 (program == TModulesFor::GamePack && step.gamepack) ||
                 (program == TModulesFor::Tests && step.tests);
    if (taken) step.init();
  }
}
