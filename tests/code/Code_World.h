/*
 * Lets compiled code run against plain test instances instead of the game's own. WorldTest
 * installs a set of small functions in Variable_World, through which the variable routines reach
 * instances, and a script hook that runs the programs in TestScripts. Those functions capture
 * nothing and find the fixture's room through CurrentRoom, so that pointer must be set before code
 * runs. A test adds its scripts first and then calls Run, which compiles what is still uncompiled
 * and returns the result or the error as text.
 */
#pragma once
// A minimal room of instances for running code, reached through the variable routines' world.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "code/Code_Error.h"
#include "code/Code_Exec.h"
#include "code/Script_Context.h"
#include "code/Variable_Main.h"
#include "run/Run_Hooks.h"
#include "run/World_Context.h"
#include "runner/foundation/Foundation_Context.h"
#include "runner/foundation/Option_Main.h"
#include "tests/code/Code_TestHelp.h"

// Travels through the code under test as a CInstance pointer but is not one. It may be read only
// after AsTest has turned it back, so code that touches CInstance members directly cannot be run
// with it.
struct TestInstance {
  int32_t id = 0;
  int32_t object = 0;
  bool marked = false;
  CVariableList vars;
};

inline TestInstance* AsTest(const CInstance* inst) {
  return reinterpret_cast<TestInstance*>(const_cast<CInstance*>(inst));
}
inline CInstance* AsInstance(TestInstance* inst) { return reinterpret_cast<CInstance*>(inst); }

struct TestRoom {
  std::vector<std::unique_ptr<TestInstance>> instances;
  std::vector<int32_t> parent;  // by object, -1 none

  TestInstance* Add(int32_t object, int32_t id) {
    auto inst = std::make_unique<TestInstance>();
    inst->id = id;
    inst->object = object;
    // Instances are held by pointer, so the addresses handed out earlier stay valid when the
    // vector grows.
    instances.push_back(std::move(inst));
    return instances.back().get();
  }
  bool IsA(int32_t object, int32_t ancestor) const {
    // Climbs from an object to its ancestors, the object itself included. Objects beyond the end
    // of parent have no parent, so with an empty table an object matches only itself. The table
    // must hold no cycle, or a search without a match would not end.
    for (int32_t o = object; o >= 0; o = o < static_cast<int32_t>(parent.size()) ? parent[o] : -1)
      if (o == ancestor) return true;
    return false;
  }
  std::vector<TestInstance*> OfObject(int32_t object) const {
    std::vector<TestInstance*> out;
    for (const auto& inst : instances)
      if (IsA(inst->object, object)) out.push_back(inst.get());
    return out;
  }
};

inline TestRoom* CurrentRoom = nullptr;

// The game's scripts: index = script id - 100000.
inline std::vector<std::unique_ptr<CCode>> TestScripts;

inline bool TestScriptExecute(int32_t index, CInstance* self, CInstance* other, int32_t argc,
                              RValue* args, bool, RValue& result) {
  if (index < 0 || index >= static_cast<int32_t>(TestScripts.size())) return false;
  // Arguments live in sixteen global slots, so the caller's values are set aside and put back
  // after the call; without that a nested call would change its caller's arguments. Slots past
  // argc are filled with 0: with two arguments, slots 2 to 15 read 0.
  RValue saved[16];
  for (int i = 0; i < 16; ++i) saved[i] = Script().Code_Arguments[i];
  for (int i = 0; i < 16; ++i) Script().Code_Arguments[i] = i < argc ? args[i] : Code_Real(0);
  result = Code_Real(0);
  bool ok = Code_Execute_Quiet(self, other, TestScripts[static_cast<size_t>(index)].get(), result);
  for (int i = 0; i < 16; ++i) Script().Code_Arguments[i] = saved[i];
  return ok;
}

// A getter is not told which row it serves, so each argument row gets its own instance with the
// slot number built in.
template <int N>
bool ArgumentGet(CInstance*, int32_t, RValue& v) {
  v = Script().Code_Arguments[N];
  return true;
}
// Expands to one assignment per number. The rows must already be registered with consecutive ids,
// so this runs after CodeTest::SetUp.
template <int... N>
void SetArgumentGetters(std::integer_sequence<int, N...>) {
  ((Script().Variable_BuiltInTable[Script().Code_Variable_Argument0Id + N].b_getter =
        ArgumentGet<N>),
   ...);
}

class WorldTest : public CodeTest {
 protected:
  void SetUp() override {
    CodeTest::SetUp();
    SetArgumentGetters(std::make_integer_sequence<int, 16>());
    Variable_InitGlobals();
    Foundation().ROptions.uninitzero = false;
    World_Reset();
    TestScripts.clear();
    CurrentRoom = &room;
    // Counts and lookups by object build the matching list anew on each call, in order of
    // creation. An index must lie below the count reported for the same object.
    Variable_World = {
        [](CInstance* i) { return &AsTest(i)->vars; },
        [](const CInstance* i) { return AsTest(i)->id; },
        [](const CInstance* i) { return AsTest(i)->marked; },
        [] { return static_cast<int32_t>(CurrentRoom->instances.size()); },
        [](int32_t n) { return AsInstance(CurrentRoom->instances[static_cast<size_t>(n)].get()); },
        [](int32_t obj) { return static_cast<int32_t>(CurrentRoom->OfObject(obj).size()); },
        [](int32_t obj, int32_t n) {
          return AsInstance(CurrentRoom->OfObject(obj)[static_cast<size_t>(n)]);
        },
    };
    Code_Script_Install({TestScriptExecute});
    self = room.Add(0, 100001);
    other = room.Add(1, 100002);
  }
  void TearDown() override {
    // CurrentRoom points at a member of this fixture, so it is cleared before the fixture goes
    // away. The uninitzero option is global and would carry over into the next test.
    Run_InstallHooks();
    World_Reset();
    TestScripts.clear();
    CurrentRoom = nullptr;
    Foundation().ROptions.uninitzero = false;
  }

  void AddScript(const std::string& name, const std::string& text) {
    // The name and the program are added side by side, so the script's resource index is also its
    // index in TestScripts. Compiling waits until Run, which lets a script call one that is added
    // after it.
    Script().Code_Constant_Resources[rkScript].Add(name);
    TestScripts.push_back(std::make_unique<CCode>(text, false));
  }
  bool CompileScripts() {
    for (auto& s : TestScripts)
      if (!s->Compiled() && !s->Compile()) return false;
    return true;
  }

  // Runs a program for self and other: its result, or "error@column: message".
  std::string Run(const std::string& text) {
    CCode code(text, false);
    if (!CompileScripts() || !code.Compile()) return "compile error: " + Script().Code_ErrorText;
    RValue result;
    if (!Code_Execute(AsInstance(self), AsInstance(other), &code, result))
      return "error@" + ErrorAt();
    return result.kind == vkReal ? Num(result.val) : "'" + result.str + "'";
  }
  // "column: message" of the recorded error.
  static std::string ErrorAt() {
    size_t at = Script().Code_ErrorText.rfind("position ");
    return at == std::string::npos ? Script().Code_ErrorText
                                   : Script().Code_ErrorText.substr(at + 9);
  }

  double Var(TestInstance* inst, const std::string& name, int32_t index = 0) {
    RValue v;
    // The value -12345 stands for a variable that is not set, which keeps it apart from one that
    // holds 0.
    if (!inst->vars.GetVar(Code_Variable_GetId(name), index, v)) return -12345;
    return v.val;
  }

  TestRoom room;
  TestInstance* self = nullptr;
  TestInstance* other = nullptr;
};
