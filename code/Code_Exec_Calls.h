#pragma once
// Calls from the interpreter's loop: a built-in's arguments copied straight into the array it
// reads, the other calls (reading routines that borrow strings, scripts, extension functions)
// out of line. Internal to the interpreter's files.
#include <cstdint>

#include "code/Code_Arguments.h"
#include "code/Code_Exec_Program.h"
#include "code/Code_Exec_State.h"

// The value an argument reads: a register, an argument slot or a constant.
[[gnu::always_inline]] inline const RValue& Code_Exec_ArgumentValue(const RExecContext& ctx,
                                                                    const RArgument& arg) {
  if (arg.kind == akRegister) return Code_Exec_Reg(ctx, arg.offset);
  if (arg.kind == akArgument)
    return *reinterpret_cast<const RValue*>(reinterpret_cast<const char*>(Code_Arguments) +
                                            arg.offset);
  return *arg.value;
}

// Before a call that does not replace the program's value: a string pending in a variable that the
// call could change is taken as the value first (a var local's no call can reach).
[[gnu::always_inline]] inline void Code_Exec_BeforeCall(RExecContext& ctx, int32_t result) {
  if (result != kValueRegister && Code_Exec_Reg(ctx, kValueRegister).kind == kPending &&
      ctx.pending.list)
    Code_Exec_Settle(ctx);
}

// A built-in's call: the arguments into the call's array, the slots past them the real 0, the
// routine's result in the call's register.
[[gnu::always_inline]] inline bool Code_Exec_CallBuiltInInPlace(RExecContext& ctx,
                                                                const RInstr& in) {
  const RCallSite& site = ctx.program->calls[static_cast<size_t>(in.b)];
  RCallWindow* window = Code_Exec_State.windows.Take();
  RValue* slots = window->slots;
  const int32_t argc = static_cast<int32_t>(site.args.size());
  for (int32_t k = 0; k < argc; ++k) {
    const RArgument& arg = site.args[static_cast<size_t>(k)];
    const RValue& from = Code_Exec_ArgumentValue(ctx, arg);
    if (from.kind == vkReal) {
      slots[k].kind = vkReal;
      slots[k].val = from.val;
    } else if (!Code_Exec_PassArgument(ctx, arg, from, slots[k])) {
      return false;
    }
  }
  for (int32_t k = argc; k < window->dirty; ++k) Code_SetReal(slots[k], 0);
  window->dirty = argc;
  Code_Exec_BeforeCall(ctx, in.a);
  ++Code_ArgumentWrites;  // the routine may write the running frame's slots
  RValue& result = Code_Exec_Reg(ctx, in.a);
  Code_SetReal(result, 0);
  site.routine(ctx.self, ctx.other, argc, slots, result);
  Code_Exec_State.windows.Give(window);
  if (result.kind != vkReal) ctx.wroteText = true;
  return true;
}

bool Code_Exec_CallReading(RExecContext& ctx, const RInstr& in);
bool Code_Exec_CallScript(RExecContext& ctx, const RInstr& in);
bool Code_Exec_CallExtension(RExecContext& ctx, const RInstr& in);
