#include "runner/Script_Main.h"

#include <algorithm>
#include <array>
#include <bit>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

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

// The text for a call whose argument count does not match what the code uses; "" when it does.
std::string ArgumentCountError(int32_t index, const CCode& code, int32_t argc) {
  bool wrong = code.ArgsArray() ? argc < code.Args() : argc != code.Args();
  if (!wrong) return "";
  return "Illegal argument count calling script \"" + Script_List.GetName(index) + "\".\r" +
         (code.ArgsArray() ? "Script requires at least " : "Script requires ") +
         std::to_string(code.Args()) + " arguments, " + std::to_string(argc) +
         " have been supplied.";
}

// The caller's argument slots that a call overwrites, one area per call under way, kept off the
// stack and reused.
using RSaveArea = std::array<RValue, kMaxArguments>;
std::vector<std::unique_ptr<RSaveArea>> SavePool;
size_t SaveTop = 0;

struct SaveArea {
  SaveArea() {
    if (SaveTop == SavePool.size()) SavePool.push_back(std::make_unique<RSaveArea>());
    slots = SavePool[SaveTop++]->data();
  }
  ~SaveArea() { --SaveTop; }
  RValue* slots;
};

// 0 exactly when the value is the real 0 (-0 gives its sign bit).
uint64_t NonZeroBits(const RValue& v) { return static_cast<uint64_t>(v.kind) | std::bit_cast<uint64_t>(v.val); }
bool IsRealZero(const RValue& v) { return NonZeroBits(v) == 0; }

// Whether any slot holds something other than the real 0.
bool AnyLive() {
  uint64_t any = 0;
#pragma GCC unroll 16
  for (const RValue& v : Code_Arguments) any |= NonZeroBits(v);
  return any != 0;
}

// Moves slot i to the save area and leaves the real 0 in it.
void Keep(RValue* saved, int32_t i, uint32_t& changed) {
  saved[i] = std::move(Code_Arguments[i]);
  Code_SetReal(Code_Arguments[i], 0);
  changed |= 1u << i;
}

bool InArgumentSlots(const RValue* args, int32_t argc) {
  return argc > 0 && std::less<>()(std::begin(Code_Arguments), args + argc) &&
         std::less<>()(args, std::end(Code_Arguments));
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
  if (InArgumentSlots(args, argc)) {  // the caller's own slots, which the call overwrites
    RSaveArea copy;
    std::copy_n(args, argc, copy.begin());
    return Script_Execute(index, self, other, argc, copy.data(), checkargs, result);
  }
  const CScript& script = *Script_List.Get(index);

  // The caller's arguments are saved, then the slots beyond them that hold something other than
  // the real 0. Afterwards every slot not saved becomes the real 0 again, which is what it held.
  SaveArea saved;
  uint32_t changed = 0;
  for (int32_t i = 0; i < argc; i++) Keep(saved.slots, i, changed);
  if (AnyLive())
    for (int32_t i = argc; i < kMaxArguments; i++)
      if (!IsRealZero(Code_Arguments[i])) Keep(saved.slots, i, changed);
  for (int32_t i = 0; i < argc; i++) Code_Arguments[i] = args[i];
  const int32_t saved_count = std::exchange(Script_ArgumentCount, argc);
  const int32_t saved_index = std::exchange(Script_Index, index);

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
  if (!ok) Code_ErrorText = "In script " + Script_List.GetName(index) + ":\r" + Code_ErrorText;
  // Checked after the run: the script has already run with the arguments given.
  if (checkargs && ROptions.argerrors && script.s_code) {
    std::string error = ArgumentCountError(index, *script.s_code, argc);
    if (!error.empty()) {
      Code_ErrorText = error;
      Code_ErrorPending = true;
      ok = false;
    }
  }

#pragma GCC unroll 16
  for (RValue& slot : Code_Arguments) Code_SetReal(slot, 0);
  for (uint32_t m = changed; m != 0; m &= m - 1) {
    const int i = std::countr_zero(m);
    Code_Arguments[i] = std::move(saved.slots[i]);
  }
  Script_ArgumentCount = saved_count;
  Script_Index = saved_index;
  return ok;
}
