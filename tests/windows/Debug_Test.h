#pragma once
// The debugger over the event world: the built-in variables and functions registered as the
// runner has them, debug mode on, a debugger window (headless: never drawn) with its hooks, and
// scripted answers for its boxes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "code/builtins/Variable_BuiltIn.h"
#include "functions/Function_Main.h"
#include "run/Run_Debug.h"
#include "run/Run_Hooks.h"
#include "run/World_Context.h"
#include "tests/run/Event_World.h"
#include "windows/Debug_Hooks.h"
#include "windows/Debug_Main.h"
#include "windows/Windows_Context.h"

class DebugTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    // The built-in tables alone, not Script_Reset(): the world's resource names and hooks stay.
    Variable_ClearBuiltIns();
    Variable_BuiltIn_Init();
    Function_RegisterAll();
    Variable_InitGlobals();
    World().Runner_DebugMode = true;
    Windows().DebugForm = new TDebugForm;
    Debug_InstallHooks();
    unsetenv("RUNNER_DIALOG_ANSWERS");
  }
  void TearDown() override {
    RWindows& w = Windows();
    delete w.DebugForm;
    w.DebugForm = nullptr;
    Run_Debugger = {};
    unsetenv("RUNNER_DIALOG_ANSWERS");
    WorldTest::TearDown();
    Variable_ClearBuiltIns();
  }

  // The answers the next boxes take, in order (comma-separated).
  static void Answers(const std::string& answers) {
    setenv("RUNNER_DIALOG_ANSWERS", answers.c_str(), 1);
  }
  // The value column of a watch row.
  static const std::string& Value(int row) { return Windows().DebugForm->WatchGrid.Cells(1, row); }

  // A named object with no sprite, and an instance of it.
  CInstance* AddNamed(const std::string& name, double x = 0, double y = 0) {
    int32_t obj = World().Object_List.FindByName(name);
    if (obj < 0) {
      obj = AddObject();
      World().Object_List.SetName(obj, name);  // which the compiler's names follow
      World().Object_List.Get(obj)->o_spriteindex = -1;
    }
    return room->AddInstance(x, y, obj);
  }
};
