#pragma once
// Calls from the interpreter's loop: a built-in's arguments copied straight into the array it
// reads, the other calls (reading routines that borrow strings, scripts, extension functions)
// out of line. Internal to the interpreter's files.
#include <cstdint>

#include "code/Code_Arguments.h"
#include "code/Code_Exec_Lists.h"
#include "code/Code_Exec_Program.h"
#include "code/Code_Exec_State.h"
#include "code/Script_Context.h"

// The value an argument reads: a register, an argument slot or a constant.
[[gnu::always_inline]] inline const RValue& Code_Exec_ArgumentValue(const RExecContext& ctx,
                                                                    const RArgument& arg) {
  if (arg.kind == RArgumentKind::Register) return Code_Exec_Reg(ctx, arg.offset);
  if (arg.kind == RArgumentKind::Argument)
    return *reinterpret_cast<const RValue*>(reinterpret_cast<const char*>(Script().Code_Arguments) +
                                            arg.offset);
  return *arg.value;
}

// Before a call that does not replace the program's value: a string pending in a variable that the
// call could change is taken as the value first (a var local's no call can reach).
[[gnu::always_inline]] inline void Code_Exec_BeforeCall(RExecContext& ctx, int32_t result) {
  if (result != kValueRegister && Code_Exec_Reg(ctx, kValueRegister).kind == vkPending &&
      ctx.pending.list)
    Code_Exec_Settle(ctx);
}

// The routine of a built-in's call on the first argc slots of window, which the call took: the
// slots past them the real 0, the routine's result in the call's register, the window given back.
[[gnu::always_inline]] inline void Code_Exec_InvokeBuiltIn(RExecContext& ctx, const RInstr& in,
                                                           RCallWindow* window, int32_t argc) {
  const RCallSite& site = Code_Exec_Site(in);
  for (int32_t k = argc; k < window->dirty; ++k) Code_SetReal(window->slots[k], 0);
  window->dirty = argc;
  Code_Exec_BeforeCall(ctx, in.a);
  ++Script().Code_ArgumentWrites;  // the routine may write the running frame's slots
  RValue& result = Code_Exec_Reg(ctx, in.a);
  Code_SetReal(result, 0);
  site.routine(ctx.self, ctx.other, argc, window->slots, result);
  Script().Code_Exec_State.windows.Give(window);
  if (result.kind != vkReal) ctx.wroteText = true;
}

// The arguments of a call from k on into slots, once one is not a real; reals becomes false.
// False after an error.
[[gnu::noinline]] bool Code_Exec_PassOthers(RExecContext& ctx, const RCallSite& site, int32_t k,
                                            RValue* slots, bool& reals);

// The arguments of a call into slots, left to right; reals becomes false when one is not a real
// (even if it fails). False after an error.
[[gnu::always_inline]] inline bool Code_Exec_PassArguments(RExecContext& ctx, const RCallSite& site,
                                                           RValue* slots, bool& reals) {
  const int32_t argc = static_cast<int32_t>(site.args.size());
  int32_t k = 0;
  for (; k < argc; ++k) {
    const RValue& from = Code_Exec_ArgumentValue(ctx, site.args[static_cast<size_t>(k)]);
    if (from.kind != vkReal) [[unlikely]]
      break;
    Code_SetReal(slots[k], from.val);
  }
  return k == argc || Code_Exec_PassOthers(ctx, site, k, slots, reals);
}

// A built-in's call: the arguments into the call's array, then the routine.
[[gnu::always_inline]] inline bool Code_Exec_CallBuiltInInPlace(RExecContext& ctx,
                                                                const RInstr& in) {
  const RCallSite& site = Code_Exec_Site(in);
  RCallWindow* window = Script().Code_Exec_State.windows.Take();
  bool reals = true;
  if (!Code_Exec_PassArguments(ctx, site, window->slots, reals)) return false;
  Code_Exec_InvokeBuiltIn(ctx, in, window, static_cast<int32_t>(site.args.size()));
  return true;
}

bool Code_Exec_CallReading(RExecContext& ctx, const RInstr& in);
// A script call that does not run in place (labels: the loop's table, which a script that the
// call learns to run in place has its program threaded with).
bool Code_Exec_CallScript(RExecContext& ctx, const RInstr& in, const void* const* labels);
bool Code_Exec_CallExtension(RExecContext& ctx, const RInstr& in);
