#pragma once
// Script calls that the loop runs in place: the caller's run is kept in a record while the
// callee's runs in the same loop, with the steps of a nested run (an argument frame, the script
// and its argument count, the depth, registers) taken and given back in the same order. Internal
// to the interpreter's files.
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "code/Code_Arguments.h"
#include "code/Code_Error.h"
#include "code/Code_Exec.h"
#include "code/Code_Exec_Calls.h"
#include "code/Code_Exec_State.h"
#include "code/Code_Script.h"
#include "code/Script_Context.h"
#include "runner/foundation/Foundation_Context.h"

// The lists of self and other, when the program reaches them and the run has none yet.
[[gnu::always_inline]] inline void Code_Exec_ReachInstances(RExecContext& ctx) {
  if (!ctx.program->instanceVars || ctx.selfVars) return;
  ctx.selfVars = Variable_World.vars(ctx.self);
  ctx.otherVars = ctx.other == ctx.self ? ctx.selfVars : Variable_World.vars(ctx.other);
}

// The program's value into result at the end of a run: a pending string settled first, nothing
// when no statement gave a value.
[[gnu::always_inline]] inline void Code_Exec_TakeValue(RExecContext& ctx, RValue& result) {
  RValue& value = Code_Exec_Reg(ctx, kValueRegister);
  if (value.kind == vkPending) Code_Exec_Settle(ctx);
  if (value.kind == vkAbsent) return;
  result.kind = value.kind;
  result.val = value.val;
  if (value.kind != vkReal) {
    result.str.swap(value.str);
    ctx.wroteText = true;
  }
}

// A script's failed run: its result "ERROR" and its name in the error.
[[gnu::cold]] void Code_Exec_ScriptFailed(int32_t index, RValue& result);
// The error of a run refused before it starts.
[[gnu::cold]] bool Code_Exec_Refuse(const CCode* code, const char* message);

// Whether the script of a call runs in place: its code known to be a program with a block since
// the scripts or their runner last changed.
[[gnu::always_inline]] inline bool Code_Exec_InPlace(const RCallSite& site) {
  return site.script.epoch == Script().Code_Script_Epoch;
}

// Starts the call at pc, whose script runs in place: the arguments into the argument frame of a
// record of the call, the callee's context in the record, and cx that context. False after an
// error (a callee refused has its context, so that it ends as a failed run).
[[gnu::always_inline]] inline bool Code_Exec_EnterScript(RExecContext*& cx, const RInstr* pc) {
  RExecContext& ctx = *cx;
  const RCallSite& site = Code_Exec_Site(*pc);
  const RScriptCache& script = site.script;
  const int32_t argc = script.running.argumentCount;
  RExecState& state = Script().Code_Exec_State;
  RCallRecord* r = state.calls.Take();
  CArgumentStack::Open(r->args, argc, true);
  if (!Code_Exec_PassArguments(ctx, site, r->args.slots, r->args.reals)) [[unlikely]] {
    CArgumentStack::Close(r->args);
    state.calls.Give(r);
    return false;
  }
  Code_Exec_BeforeCall(ctx, pc->a);
  r->caller = cx;
  r->pc = pc;
  r->outerArgs = Script().Code_Arguments;
  r->running = Script().Script_Running;
  Script().Code_Arguments = r->args.slots;
  Script().Script_Running = script.running;
  Script().Code_ErrorPending = false;
  const CProgram& program = *script.program;
  RExecContext& callee = r->ctx;
  callee.self = ctx.self;
  callee.other = ctx.other;
  callee.selfVars = ctx.selfVars;
  callee.otherVars = ctx.otherVars;
  callee.code = script.code;
  callee.program = &program;
  callee.withBase = state.withTop;
  callee.wroteText = false;
  RVariable* slots = r->regs;
  if (script.unusual) [[unlikely]] {
    if (program.registers > kRecordRegisters) slots = state.frames.Take(program.registers, 0);
    if (program.withLevels > 0) state.TakeWiths(program.withLevels);
  }
  CExecFrames::MarkAbsent(slots, script.locals);
  callee.base = reinterpret_cast<char*>(slots);
  Code_Exec_ReachInstances(callee);
  cx = &callee;
  if (++state.depth > Code_Exec_MaxDepth) [[unlikely]]
    return Code_Exec_Refuse(script.code, "Calls are nested too deeply.");
  return true;
}

static_assert(std::is_standard_layout_v<RCallRecord> && offsetof(RCallRecord, ctx) == 0);

// Ends the innermost call run in place (ok: its run did not fail): the callee's value into the
// call's register, everything the call took given back, cx the caller's context again and pc at
// its call. The calls' arrays are left to the loop's own run, which gives them back as it ends.
// False when the call fails. real: the callee's value, a real its return gave, else nullptr.
[[gnu::always_inline]] inline bool Code_Exec_LeaveScript(RExecContext*& cx, bool ok,
                                                         const RInstr*& pc,
                                                         const double* real = nullptr) {
  RExecState& state = Script().Code_Exec_State;
  RExecContext& callee = *cx;
  RCallRecord* r = reinterpret_cast<RCallRecord*>(cx);
  RExecContext& caller = *r->caller;
  pc = r->pc;
  const RCallSite& site = Code_Exec_Site(*pc);
  RValue& result = Code_Exec_Reg(caller, pc->a);
  if (real)
    Code_SetReal(result, *real);
  else if (ok && Code_Exec_Reg(callee, kValueRegister).kind != vkAbsent)
    Code_Exec_TakeValue(callee, result);
  else
    Code_SetReal(result, 0);
  RVariable* slots = reinterpret_cast<RVariable*>(callee.base);
  if (slots != r->regs) [[unlikely]]
    state.frames.Give(slots, callee.program->registers, callee.wroteText);
  else if (callee.wroteText) [[unlikely]]
    CExecFrames::Clean(slots, callee.program->registers);
  state.withTop = callee.withBase;
  --state.depth;
  if (!ok) [[unlikely]]
    Code_Exec_ScriptFailed(site.script.running.index, result);
  if (site.script.countWrong && Foundation().ROptions.argerrors) [[unlikely]] {
    Code_Script_World().argumentError(site.script.running.index, *site.script.code,
                                      site.script.running.argumentCount);
    ok = false;
  }
  Script().Script_Running = r->running;
  Script().Code_Arguments = r->outerArgs;
  CArgumentStack::Close(r->args);
  if (!real && result.kind != vkReal) caller.wroteText = true;
  state.calls.Give(r);
  cx = &caller;
  return ok;
}
