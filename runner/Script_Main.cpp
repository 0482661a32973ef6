#include "runner/Script_Main.h"

#include <algorithm>
#include <array>
#include <utility>

#include "code/Code_Error.h"
#include "code/Code_Exec.h"
#include "code/Code_Function.h"
#include "runner/Option_Main.h"
#include "runner/Resource_Names.h"

TResourceList<CScript> Script_List("");
int32_t Script_ArgumentCount = 0;
std::string Script_Name = "<unknown>";

namespace {

constexpr int32_t kMaxArguments = 16;

// The text for a call whose argument count does not match what the code uses; "" when it does.
std::string ArgumentCountError(const std::string& name, const CCode& code, int32_t argc) {
  bool wrong = code.ArgsArray() ? argc < code.Args() : argc != code.Args();
  if (!wrong) return "";
  return "Illegal argument count calling script \"" + name + "\".\r" +
         (code.ArgsArray() ? "Script requires at least " : "Script requires ") +
         std::to_string(code.Args()) + " arguments, " + std::to_string(argc) +
         " have been supplied.";
}

}  // namespace

bool Script_LoadFromStream(CStream& stream) {
  return Resource_LoadAndShareNames(Script_List, rkScript, stream);
}
void Script_SaveToStream(CStream& stream) { Script_List.SaveToStream(stream); }

bool Script_CompileAll() {
  Code_Function_ScriptExecute = Script_Execute;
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
  const CScript& script = *Script_List.Get(index);
  std::string name = Script_List.GetName(index);
  argc = std::clamp(argc, 0, kMaxArguments);

  std::array<RValue, kMaxArguments> saved;
  // Copied, not moved: args may be the caller's own argument slots.
  std::copy(std::begin(Code_Arguments), std::end(Code_Arguments), saved.begin());
  int32_t saved_count = std::exchange(Script_ArgumentCount, argc);
  std::string saved_name = std::exchange(Script_Name, name);
  for (int32_t i = 0; i < kMaxArguments; i++)
    Code_Arguments[i] = i < argc ? args[i] : Code_Real(0);

  Code_SetReal(result, 0);
  bool ok;
  if (script.s_code) {
    ok = Code_Execute_Quiet(self, other, script.s_code.get(), result);
  } else {  // called before the scripts were compiled
    Code_ErrorPending = false;
    Code_Error_Set(nullptr, 0, "Internal Error: Executing non-compiled code.");
    result = Code_String("ERROR");
    ok = false;
  }
  if (!ok) Code_ErrorText = "In script " + name + ":\r" + Code_ErrorText;
  // Checked after the run: the script has already run with the arguments given.
  if (checkargs && ROptions.argerrors && script.s_code) {
    std::string error = ArgumentCountError(name, *script.s_code, argc);
    if (!error.empty()) {
      Code_ErrorText = error;
      Code_ErrorPending = true;
      ok = false;
    }
  }

  std::move(saved.begin(), saved.end(), std::begin(Code_Arguments));
  Script_ArgumentCount = saved_count;
  Script_Name = std::move(saved_name);
  return ok;
}
