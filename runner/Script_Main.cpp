#include "runner/Script_Main.h"

#include <algorithm>
#include <utility>

#include "code/Code_Arguments.h"
#include "code/Code_Error.h"
#include "code/Code_Exec.h"
#include "code/Code_Function.h"
#include "runner/Option_Main.h"
#include "runner/Resource_Names.h"

TResourceList<CScript> Script_List("");
int32_t Script_ArgumentCount = 0;
int32_t Script_Index = -1;
std::string Script_CallName;

namespace {

constexpr int32_t kMaxArguments = 16;

bool ArgumentCountWrong(const CCode& code, int32_t argc) {
  return code.ArgsArray() ? argc < code.Args() : argc != code.Args();
}

// The error of a call whose argument count does not match what the code uses.
[[gnu::noinline]] void ArgumentCountError(int32_t index, const CCode& code, int32_t argc) {
  Code_ErrorText = "Illegal argument count calling script \"" + Script_List.GetName(index) + "\".\r" +
                   (code.ArgsArray() ? "Script requires at least " : "Script requires ") +
                   std::to_string(code.Args()) + " arguments, " + std::to_string(argc) + " have been supplied.";
  Code_ErrorPending = true;
}

// A script called before the scripts were compiled.
[[gnu::noinline]] bool NotCompiled(RValue& result) {
  Code_ErrorPending = false;
  Code_Error_Set(nullptr, 0, "Internal Error: Executing non-compiled code.");
  result = Code_String("ERROR");
  return false;
}

[[gnu::noinline]] void NameTheScript(int32_t index) {
  Code_ErrorText = "In script " + Script_List.GetName(index) + ":\r" + Code_ErrorText;
}

// The call with its values copied into a frame of its own.
[[gnu::noinline]] bool RunCopied(int32_t index, CInstance* self, CInstance* other, int32_t argc, const RValue* args,
                                 bool checkargs, RValue& result) {
  CArgumentFrame frame(argc);
  std::copy_n(args, argc, frame.Slots());
  return Script_Execute(index, self, other, argc, frame.Slots(), checkargs, result);
}

}  // namespace

std::string Script_Name() {
  if (Script_Index >= 0) return Script_List.GetName(Script_Index);
  return Script_CallName.empty() ? "<unknown>" : Script_CallName;
}

bool Script_LoadFromStream(CStream& stream) {
  return Resource_LoadAndShareNames(Script_List, rkScript, stream);
}
void Script_SaveToStream(CStream& stream) { Script_List.SaveToStream(stream); }

bool Script_CompileAll() {
  return Script_List.ForEach([](int32_t index, CScript& script) {
    if (script.Compile()) return true;
    Code_Error_Report("COMPILATION ERROR in Script: " + Script_List.GetName(index) + "\r" +
                          Code_ErrorText,
                      true);
    return false;
  });
}

bool Script_Execute(int32_t index, CInstance* self, CInstance* other, int32_t argc, RValue* args,
                    bool checkargs, RValue& result) {
  if (!Script_List.Exists(index)) return false;
  argc = std::clamp(argc, 0, kMaxArguments);
  if (!Code_ArgumentStack.IsFresh(args)) return RunCopied(index, self, other, argc, args, checkargs, result);
  // args is the call's frame, with the real 0 in the slots past argc; the caller gives it back
  CArgumentEntry entry(args);
  const int32_t saved_count = std::exchange(Script_ArgumentCount, argc);
  const int32_t saved_index = std::exchange(Script_Index, index);
  const CCode* code = Script_List.Get(index)->s_code.get();
  Code_SetReal(result, 0);
  bool ok = code ? Code_Execute_Quiet(self, other, code, result) : NotCompiled(result);
  if (!ok) NameTheScript(index);
  // Checked after the run: the script has already run with the arguments given.
  if (checkargs && ROptions.argerrors && code && ArgumentCountWrong(*code, argc)) {
    ArgumentCountError(index, *code, argc);
    ok = false;
  }
  Script_ArgumentCount = saved_count;
  Script_Index = saved_index;
  return ok;
}
