/*
 * Connects the script list with the interpreter: it loads, saves and compiles the scripts and runs
 * one by index. Script_Execute is the entry for a call; it makes sure that the arguments lie in a
 * frame of the argument stack, copying them into one if needed, and passes the code on to the
 * interpreter. Script_World gives the interpreter the way back to the list and to the error texts.
 */
#include "runner/resources/Script_Main.h"

#include <algorithm>
#include <utility>

#include "code/Code_Arguments.h"
#include "code/Code_Error.h"
#include "code/Code_Exec.h"
#include "code/Code_Function.h"
#include "code/Code_Script.h"
#include "code/Script_Context.h"
#include "run/World_Context.h"
#include "runner/resources/Resource_Names.h"

namespace {

constexpr int32_t kMaxArguments = 16;

// The error of a call whose argument count does not match what the code uses.
void ArgumentCountError(int32_t index, const CCode& code, int32_t argc) {
  Script().Code_ErrorText =
      "Illegal argument count calling script \"" + World().Script_List.GetName(index) + "\".\r" +
      (code.ArgsArray() ? "Script requires at least " : "Script requires ") +
      std::to_string(code.Args()) + " arguments, " + std::to_string(argc) + " have been supplied.";
  Script().Code_ErrorPending = true;
}

// Each call puts its line in front of the text so far, so the name added last stands first.
void NameTheScript(int32_t index) {
  Script().Code_ErrorText =
      "In script " + World().Script_List.GetName(index) + ":\r" + Script().Code_ErrorText;
}

// True means only that the script exists: code is null for one that has not been compiled.
bool ScriptCode(int32_t index, const CCode*& code) {
  if (!World().Script_List.Exists(index)) return false;
  code = World().Script_List.Get(index)->s_code.get();
  return true;
}

// The call with its values copied into a frame of its own.
[[gnu::noinline]] bool RunCopied(int32_t index, CInstance* self, CInstance* other, int32_t argc,
                                 const RValue* args, bool checkargs, RValue& result) {
  CArgumentFrame frame(argc);
  std::copy_n(args, argc, frame.Slots());
  // Enters Script_Execute again, this time with slots that pass its IsFresh test. The frame lives
  // until the run has returned.
  return Script_Execute(index, self, other, argc, frame.Slots(), checkargs, result);
}

}  // namespace

const RScriptWorld Script_World{Script_Execute, ScriptCode, NameTheScript, ArgumentCountError};

std::string Script_Name() {
  RWorld& w = World();
  // An index of 0 or more means that a script is running; otherwise the stored call name is used,
  // if there is one.
  if (Script().Script_Running.index >= 0)
    return w.Script_List.GetName(Script().Script_Running.index);
  return w.Script_CallName.empty() ? "<unknown>" : w.Script_CallName;
}

bool Script_LoadFromStream(CStream& stream) {
  return Resource_LoadAndShareNames(World().Script_List, rkScript, stream);
}
void Script_SaveToStream(CStream& stream) { World().Script_List.SaveToStream(stream); }

bool Script_CompileAll() {
  const bool ok = World().Script_List.ForEach([](int32_t index, CScript& script) {
    if (script.Compile()) return true;
    Code_Error_Report("COMPILATION ERROR in Script: " + World().Script_List.GetName(index) + "\r" +
                          Script().Code_ErrorText,
                      true);
    // Returning false ends the walk, so later scripts stay uncompiled.
    return false;
  });
  return ok;
}

bool Script_Execute(int32_t index, CInstance* self, CInstance* other, int32_t argc, RValue* args,
                    bool checkargs, RValue& result) {
  if (!World().Script_List.Exists(index)) return false;
  // Must come before RunCopied, which sizes its frame and copies by argc: -1 becomes 0 and 20
  // becomes 16.
  argc = std::clamp(argc, 0, kMaxArguments);
  if (!Script().Code_ArgumentStack.IsFresh(args))
    return RunCopied(index, self, other, argc, args, checkargs, result);
  // args is the call's frame, with the real 0 in the slots past argc; the caller gives it back
  return Code_Execute_Script(Script_World, index, World().Script_List.Get(index)->s_code.get(),
                             self, other, argc, args, checkargs, result);
}
