#pragma once
// Code runs against the tiny world with the built-in library registered.
#include <string>

#include "code/Code_Error.h"
#include "code/Script_Context.h"
#include "functions/Function_Main.h"
#include "run/World_Context.h"
#include "runner/foundation/Foundation_Context.h"
#include "tests/code/Code_World.h"

class FunctionTest : public WorldTest {
 protected:
  void SetUp() override {
    RFoundation& f = Foundation();
    WorldTest::SetUp();
    Function_RegisterAll();
    f.ROptions.showerrors = false;
    f.ROptions.logerrors = false;
    f.ROptions.aborterrors = false;
    Script().Code_Aborting = false;
    Script().Code_ErrorLast.clear();
  }

  // The result of the program, then " !" and the reported message when it reported one.
  std::string RunReport(const std::string& text) {
    Script().Code_ErrorLast.clear();
    std::string result = Run(text);
    if (Script().Code_ErrorLast.empty()) return result;
    size_t at = Script().Code_ErrorLast.rfind("\r\n");
    return result + " !" + Script().Code_ErrorLast.substr(at == std::string::npos ? 0 : at + 2);
  }
};

struct Case {
  const char* text;
  const char* result;
};
