// Linked into every test program of the game world and above: the hooks the runner installs at
// start-up are installed before the first test, and fixtures that replace one put the installed
// ones back when they end.
#include <gtest/gtest.h>

#include "runner/application/Runner_Modules.h"

namespace {

class WorldHooks : public testing::Environment {
  void SetUp() override { Runner_InitModules(TModulesFor::Tests); }
};

const testing::Environment* const kWorldHooks = testing::AddGlobalTestEnvironment(new WorldHooks);

}  // namespace
