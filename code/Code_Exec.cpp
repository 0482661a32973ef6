#include "code/Code_Exec.h"

#include <sys/resource.h>

#include <cstdint>
#include <memory>
#include <utility>

#include "code/Code_Arguments.h"
#include "code/Code_Error.h"
#include "code/Code_Exec_Calls.h"
#include "code/Code_Exec_Nest.h"
#include "code/Code_Exec_Program.h"
#include "code/Code_Exec_State.h"
#include "code/Code_Function.h"
#include "code/Code_Script.h"
#include "code/Script_Context.h"
#include "runner/foundation/Foundation_Context.h"

void CExecFrames::Advance(size_t need) {
  size_t k = static_cast<size_t>(top_ - chunks_.data());
  while (k < chunks_.size() && chunks_[k].used + need > chunks_[k].size) ++k;
  if (k == chunks_.size()) {
    const size_t size = need > kChunk ? need : kChunk;
    chunks_.push_back({std::make_unique<RVariable[]>(size), size, 0});
  }
  top_ = &chunks_[k];
}

void CExecFrames::Retreat() {
  while (top_ - chunks_.data() > 1 && top_->used == 0) --top_;
}

void CExecFrames::Clean(RVariable* slots, int32_t n) {
  for (int32_t k = 0; k < n; ++k) {
    RVariable& v = slots[k];
    if (v.simplevalue.str.capacity() > kKeptText) std::string().swap(v.simplevalue.str);
    if (!v.value.empty()) v.DropRows();
  }
}

void RExecState::TakeWiths(int32_t levels) {
  withTop += static_cast<size_t>(levels);
  if (withs.size() < withTop) withs.resize(withTop);
}

namespace {

// Bytes of stack that nested runs may use.
uintptr_t StackBudget() {
  constexpr rlim_t cap = rlim_t(64) << 20;
  rlimit limit{};
  rlim_t size = getrlimit(RLIMIT_STACK, &limit) == 0 ? limit.rlim_cur : rlim_t(8) << 20;
  if (size == RLIM_INFINITY || size > cap) size = cap;
  return static_cast<uintptr_t>(size / 4 * 3);
}
// Worked out before any code runs, so that starting a run reads it without a check.
const uintptr_t Budget = StackBudget();

// Nested: a run is known to be under way, whose start set the stack limit.
template <bool Nested>
struct DepthGuard {
  DepthGuard() {
    RExecState& state = Script().Code_Exec_State;
    const char probe = 0;  // its address tells how deep the stack is, without a frame pointer
    const uintptr_t here = reinterpret_cast<uintptr_t>(&probe);
    if (!Nested && state.depth == 0) state.stackLimit = here > Budget ? here - Budget : 0;
    tooDeep = ++state.depth > Code_Exec_MaxDepth || here < state.stackLimit;
  }
  ~DepthGuard() { --Script().Code_Exec_State.depth; }
  bool tooDeep;
};

// A run's registers, the built-in calls' arrays and the with statements' states it may take,
// given back however the run ends.
class CRunFrame {
 public:
  explicit CRunFrame(const CProgram& program)
      : n_(program.registers), space_(Script().Code_Exec_State.Open(program)) {}
  ~CRunFrame() { Script().Code_Exec_State.Close(space_, n_, clean); }
  CRunFrame(const CRunFrame&) = delete;
  CRunFrame& operator=(const CRunFrame&) = delete;
  char* Base() const { return reinterpret_cast<char*>(space_.slots); }
  size_t WithBase() const { return space_.withBase; }
  bool clean = true;  // the registers may hold strings or arrays

 private:
  int32_t n_;
  RRunSpace space_;
};

// The program of code run for self and other into result, once the checks of a run have passed.
// Call: a script called by a running program.
template <bool Call>
[[gnu::always_inline]] inline bool Run(CInstance* self, CInstance* other, const CCode* code,
                                       const CProgram& program, RValue& result) {
  DepthGuard<Call> depth;
  if (depth.tooDeep) return Code_Exec_Refuse(code, "Calls are nested too deeply.");
  CRunFrame frame(program);
  RExecContext ctx;  // set field by field: the pending string's record is left unset
  ctx.self = self;
  ctx.other = other;
  ctx.base = frame.Base();
  ctx.code = code;
  ctx.program = &program;
  ctx.withBase = frame.WithBase();
  ctx.wroteText = false;
  ctx.selfVars = ctx.otherVars = nullptr;
  Code_Exec_ReachInstances(ctx);
  const bool ok = Code_Exec_Loop(ctx);
  Code_Exec_TakeValue(ctx, result);
  frame.clean = ctx.wroteText;
  return ok;
}

[[gnu::always_inline]] inline bool Execute(CInstance* self, CInstance* other, const CCode* code,
                                           RValue& result) {
  Script().Code_ErrorPending = false;
  // a program exactly when the code compiled to something other than a constant
  if (const CProgram* program = code->Program()) [[likely]] {
    if (!self || !other)
      return Code_Exec_Refuse(code, "Internal Error: Executing code for nil instance.");
    return Run<false>(self, other, code, *program, result);
  }
  if (!code->Compiled())
    return Code_Exec_Refuse(code, "Internal Error: Executing non-compiled code.");
  Code_CopyValue(result, code->Value());
  return true;
}

bool ArgumentCountWrong(const CCode& code, int32_t argc) {
  return code.ArgsArray() ? argc < code.Args() : argc != code.Args();
}

// The result of a script whose run failed.
[[gnu::cold, gnu::noinline]] bool RunFailed(RValue& result) {
  result = Code_String("ERROR");
  return false;
}

[[gnu::cold, gnu::noinline]] bool NotCompiled(RValue& result) {
  Script().Code_ErrorPending = false;
  Code_Error_Set(nullptr, 0, "Internal Error: Executing non-compiled code.");
  return RunFailed(result);
}

// A script's run in a frame its caller took and filled (see Code_Execute_Script).
[[gnu::always_inline]] inline bool RunScript(const RScriptWorld& world, int32_t index,
                                             const CCode* code, CInstance* self, CInstance* other,
                                             int32_t argc, RValue* args, bool checkargs,
                                             RValue& result) {
  CArgumentEntry entry(args);
  const RScriptRunning saved = std::exchange(Script().Script_Running, {argc, index});
  Code_SetReal(result, 0);
  bool ok;
  if (!code) {
    ok = NotCompiled(result);
  } else if (!(ok = Execute(self, other, code, result))) {
    RunFailed(result);
  }
  if (!ok) world.failed(index);
  // Checked after the run: the script has already run with the arguments given.
  if (checkargs && Foundation().ROptions.argerrors && code && ArgumentCountWrong(*code, argc)) {
    world.argumentError(index, *code, argc);
    ok = false;
  }
  Script().Script_Running = saved;
  return ok;
}

// A script call whose script is not known yet, or not known to be run in place; afterwards the
// call knows whether it is.
bool CallScript(RExecContext& ctx, const RCallSite& site, int32_t argc, RValue* args,
                RValue& result, const void* const* labels) {
  const int32_t index = site.id - Code_Function_ScriptBase;
  const RScriptWorld& scripts = Code_Script_World();
  if (!scripts.code) return scripts.execute(index, ctx.self, ctx.other, argc, args, true, result);
  RScriptCache& script = site.script;
  if (script.epoch != Script().Code_Script_Epoch) {
    const CCode* code = nullptr;
    if (!scripts.code(index, code)) return false;
    const CProgram* program =
        code && code->Compiled() && code->Kind() == ckProgram && code->Program()->blockRoot
            ? code->Program()
            : nullptr;
    if (program && program->threadedWith != labels) Code_Exec_Thread(*program, labels);
    const bool countWrong = code && ArgumentCountWrong(*code, argc);
    script = {program ? Script().Code_Script_Epoch : 0,
              code,
              program,
              program ? program->code.data() : nullptr,
              {argc, index},
              program ? static_cast<int32_t>(program->localIds.size()) : 0,
              countWrong,
              countWrong ||
                  (program && (program->registers > kRecordRegisters || program->withLevels > 0))};
  }
  return RunScript(scripts, index, script.code, ctx.self, ctx.other, argc, args, true, result);
}

}  // namespace

bool Code_Exec_Refuse(const CCode* code, const char* message) {
  Code_Error_Set(code, 0, message);
  return false;
}

void Code_Exec_ScriptFailed(int32_t index, RValue& result) {
  RunFailed(result);
  Code_Script_World().failed(index);
}

// A call of a script that does not run in place: the arguments into the call's frame, then the
// script's code, run here when the script list lets the interpreter reach it.
bool Code_Exec_CallScript(RExecContext& ctx, const RInstr& in, const void* const* labels) {
  const RCallSite& site = Code_Exec_Site(in);
  const int32_t argc = static_cast<int32_t>(site.args.size());
  CArgumentFrame frame(argc, true);
  RValue* args = frame.Slots();
  bool reals = true;
  const bool passed = Code_Exec_PassArguments(ctx, site, args, reals);
  if (!reals) frame.WroteOther();  // a value in a slot, or what a failed one left there
  if (!passed) return false;
  Code_Exec_BeforeCall(ctx, in.a);
  RValue& result = Code_Exec_Reg(ctx, in.a);
  const bool ok = CallScript(ctx, site, argc, args, result, labels);
  if (result.kind != vkReal) ctx.wroteText = true;
  return ok;
}

bool Code_Execute(CInstance* self, CInstance* other, const CCode* code, RValue& result) {
  return Execute(self, other, code, result);
}

bool Code_Execute_Script(const RScriptWorld& world, int32_t index, const CCode* code,
                         CInstance* self, CInstance* other, int32_t argc, RValue* args,
                         bool checkargs, RValue& result) {
  return RunScript(world, index, code, self, other, argc, args, checkargs, result);
}

bool Code_Execute_Report(CInstance* self, CInstance* other, const CCode* code, RValue& result) {
  if (Execute(self, other, code, result)) [[likely]]
    return true;
  Code_Error_Runtime(Script().Code_ErrorText, false, Script().Code_ErrorSource);
  Script().Code_ErrorPending = false;
  return false;
}
