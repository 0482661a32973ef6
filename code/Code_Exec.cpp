#include "code/Code_Exec.h"

#include <sys/resource.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "code/Code_Arguments.h"
#include "code/Code_Error.h"
#include "code/Code_Exec_Node.h"
#include "code/Code_Function.h"
#include "code/Code_Script.h"
#include "code/Code_Variable.h"
#include "code/Variable_Main.h"
#include "platform/signal/Signal.h"
#include "platform/window/Window.h"
#include "runner/foundation/Option_Main.h"
#include "runner/foundation/Support_Round.h"

namespace {

int32_t Depth = 0;         // nested runs
uintptr_t StackLimit = 0;  // the lowest frame address that nested runs may reach

// The var locals of the runs under way: slots taken and given back in order, in chunks that never
// move. Slots keep their storage from run to run.
class CFrames {
 public:
  [[gnu::noinline]] RVariable* Take(int32_t n) {
    const size_t need = static_cast<size_t>(n);
    while (top_ < chunks_.size() && chunks_[top_].used + need > chunks_[top_].size) ++top_;
    if (top_ == chunks_.size()) {
      const size_t size = need > kChunk ? need : kChunk;
      chunks_.push_back({std::make_unique<RVariable[]>(size), size, 0});
    }
    RChunk& chunk = chunks_[top_];
    RVariable* slots = &chunk.slots[chunk.used];
    chunk.used += need;
    for (size_t k = 0; k < need; ++k) slots[k].simplevalue.kind = kAbsent;
    return slots;
  }
  // Gives back the last n slots taken, which start at slots.
  [[gnu::noinline]] void Give(RVariable* slots, int32_t n) {
    for (int32_t k = 0; k < n; ++k) Clean(slots[k]);
    chunks_[top_].used -= static_cast<size_t>(n);
    while (top_ > 0 && chunks_[top_].used == 0) --top_;
  }

 private:
  static constexpr size_t kChunk = 4096;
  static constexpr size_t kKeptText = 1024;  // bytes of text a free slot may keep
  struct RChunk {
    std::unique_ptr<RVariable[]> slots;
    size_t size;
    size_t used;
  };
  static void Clean(RVariable& v) {
    if (v.simplevalue.str.capacity() > kKeptText) std::string().swap(v.simplevalue.str);
    v.Touch();
    if (!v.value.empty()) v.DropRows();
  }
  std::vector<RChunk> chunks_;
  size_t top_ = 0;
};
CFrames Frames;

struct FrameGuard {
  FrameGuard(int32_t count) : n(count), slots(count > 0 ? Frames.Take(count) : nullptr) {}
  ~FrameGuard() {
    if (n > 0) Frames.Give(slots, n);
  }
  int32_t n;
  RVariable* slots;
};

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
    const char probe = 0;  // its address tells how deep the stack is, without a frame pointer
    const uintptr_t here = reinterpret_cast<uintptr_t>(&probe);
    if (!Nested && Depth == 0) StackLimit = here > Budget ? here - Budget : 0;
    tooDeep = ++Depth > Code_Exec_MaxDepth || here < StackLimit;
  }
  ~DepthGuard() { --Depth; }
  bool tooDeep;
};

// --- statements ---

// A signal stops the game: the run ends here, as a failure that no one reports, and the game's
// end is asked for.
[[gnu::cold, gnu::noinline]] int32_t Stopped() {
  Application_Stopping();
  Code_ErrorPending = true;
  return stError;
}

inline int32_t Condition(RExecContext& ctx, const XNode& node) { return node.test(ctx, node); }

// After a loop body: true to go on; otherwise status is what the loop returns.
inline bool NextIteration(int32_t body, int32_t& status) {
  if (body == stNormal || body == stContinue) return true;
  status = body == stBreak ? stNormal : body;
  return false;
}

int32_t Code_Exec_Empty(RExecContext&, const XNode&, RValue&) { return stNormal; }

int32_t Code_Exec_NotAProgram(RExecContext& ctx, const XNode& node, RValue&) {
  return Code_Exec_Fail(ctx, node.position, "This is not a program.");
}

// A node that fails with its message: statements that cannot run, and the wrong statement kinds.
int32_t Code_Exec_Wrong(RExecContext& ctx, const XNode& node, RValue&) {
  return Code_Exec_Fail(ctx, node.position, node.message);
}

inline int32_t Return(RExecContext& ctx, const XNode& node, RValue& result) {
  Code_Exec_Overwrite(ctx, result);
  return Code_Exec_Value(ctx, *node.a, result) ? stExit : stError;
}

int32_t Code_Exec_Return(RExecContext& ctx, const XNode& node, RValue& result) {
  return Return(ctx, node, result);
}

[[gnu::always_inline]] inline int32_t RunBlock(RExecContext& ctx, const XNode& node,
                                               RValue& result) {
  const XNode* const* statement = node.items.data();
  const XNode* const* const end = statement + node.items.size();
  if (statement == end) return stNormal;
  for (;;) {
    if (Signal_Stopping()) [[unlikely]]
      return Stopped();
    const XNode& s = **statement;
    if (++statement == end)  // the last one in the block's place, a return's value in place
      return s.exec == Code_Exec_Return ? Return(ctx, s, result) : s.exec(ctx, s, result);
    if (int32_t status = s.exec(ctx, s, result); status != stNormal) return status;
  }
}

int32_t Code_Exec_Block(RExecContext& ctx, const XNode& node, RValue& result) {
  return RunBlock(ctx, node, result);
}

int32_t Code_Exec_If(RExecContext& ctx, const XNode& node, RValue& result) {
  const int32_t truth = Condition(ctx, *node.a);
  if (truth == stError) return stError;
  if (truth) return node.b->exec(ctx, *node.b, result);
  if (node.c) return node.c->exec(ctx, *node.c, result);
  return stNormal;
}

int32_t Code_Exec_While(RExecContext& ctx, const XNode& node, RValue& result) {
  for (;;) {
    if (Signal_Stopping()) [[unlikely]]
      return Stopped();
    const int32_t truth = Condition(ctx, *node.a);
    if (truth != 1) return truth == stError ? stError : stNormal;
    int32_t status;
    if (!NextIteration(node.b->exec(ctx, *node.b, result), status)) return status;
  }
}

int32_t Code_Exec_Do(RExecContext& ctx, const XNode& node, RValue& result) {
  for (;;) {
    if (Signal_Stopping()) [[unlikely]]
      return Stopped();
    int32_t status;
    if (!NextIteration(node.a->exec(ctx, *node.a, result), status)) return status;
    const int32_t truth = Condition(ctx, *node.b);
    if (truth != 0) return truth == stError ? stError : stNormal;
  }
}

int32_t Code_Exec_For(RExecContext& ctx, const XNode& node, RValue& result) {
  RValue scratch;
  if (int32_t status = node.a->exec(ctx, *node.a, scratch); status != stNormal) return status;
  const XNode &test = *node.b, &step = *node.c, &body = *node.d;
  for (;;) {
    if (Signal_Stopping()) [[unlikely]]
      return Stopped();
    const int32_t truth = Condition(ctx, test);
    if (truth != 1) return truth == stError ? stError : stNormal;
    int32_t status;
    if (!NextIteration(body.exec(ctx, body, result), status)) return status;
    if (status = step.exec(ctx, step, scratch); status != stNormal) return status;
  }
}

int32_t Code_Exec_Repeat(RExecContext& ctx, const XNode& node, RValue& result) {
  const RNum count = node.a->eval(ctx, *node.a, ctx.scratch);
  if (count.state == kFailed) return stError;
  if (count.state != kReal)
    return Code_Exec_Fail(ctx, node.a->position, "Repeat count must be a number");
  const int64_t n = Round_Int64(count.v);
  for (int64_t i = 0; i < n; ++i) {
    if (Signal_Stopping()) [[unlikely]]
      return Stopped();
    int32_t status;
    if (!NextIteration(node.b->exec(ctx, *node.b, result), status)) return status;
  }
  return stNormal;
}

int32_t Code_Exec_Exit(RExecContext&, const XNode&, RValue&) { return stExit; }
int32_t Code_Exec_Break(RExecContext&, const XNode&, RValue&) { return stBreak; }
int32_t Code_Exec_Continue(RExecContext&, const XNode&, RValue&) { return stContinue; }

// if (c) return e; without else, the return run in place.
int32_t Code_Exec_IfReturn(RExecContext& ctx, const XNode& node, RValue& result) {
  const int32_t truth = Condition(ctx, *node.a);
  if (truth != 1) return truth;  // stNormal or stError
  return Return(ctx, *node.b, result);
}

// The lists of self and other, when the program reaches them.
[[gnu::always_inline]] inline void ReachInstances(RExecContext& ctx) {
  if (!ctx.program->instanceVars) return;
  ctx.selfVars = Variable_World.vars(ctx.self);
  ctx.otherVars = ctx.other == ctx.self ? ctx.selfVars : Variable_World.vars(ctx.other);
}

// The body with inst as self and the previous self as other.
int32_t Code_Exec_InInstance(RExecContext& ctx, CInstance* inst, const XNode& body,
                             RValue& result) {
  CInstance* self = ctx.self;
  CInstance* other = ctx.other;
  CVariableList* selfVars = ctx.selfVars;
  CVariableList* otherVars = ctx.otherVars;
  ctx.self = inst;
  ctx.other = self;
  ReachInstances(ctx);
  int32_t status = body.exec(ctx, body, result);
  ctx.self = self;
  ctx.other = other;
  ctx.selfVars = selfVars;
  ctx.otherVars = otherVars;
  return status;
}

int32_t Code_Exec_With(RExecContext& ctx, const XNode& node, RValue& result) {
  const RNum target = node.a->eval(ctx, *node.a, ctx.scratch);
  if (target.state == kFailed) return stError;
  if (target.state != kReal) return Code_Exec_Fail(ctx, node.a->position, "Object id expected");
  const int32_t owner = Round_Int32(target.v);
  const XNode& body = *node.b;
  CInstance* once = nullptr;
  switch (owner) {
    case owSelf:
    case owUnqualified: once = ctx.self; break;
    case owOther: once = ctx.other; break;
    case owGlobal:
      return Code_Exec_Fail(ctx, node.position, "Cannot use global in with statement.");
    case owLocal: return Code_Exec_Fail(ctx, node.position, "Cannot use local in with statement.");
    default:
      if (owner >= 100000) {
        once = Variable_FindInstance(owner);
        if (!once || Variable_World.marked(once)) return stNormal;
      } else if (owner < 0 && owner != owAll) {
        return stNormal;  // noone and other negative codes
      }
      break;
  }
  if (once) {
    int32_t status = Code_Exec_InInstance(ctx, once, body, result);
    return status == stContinue ? stNormal : status;
  }
  const bool all = owner == owAll;
  const int32_t n = all ? Variable_World.count() : Variable_World.objCount(owner);
  for (int32_t i = 0; i < n; ++i) {
    if (Signal_Stopping()) [[unlikely]]
      return Stopped();
    CInstance* inst = all ? Variable_World.instance(i) : Variable_World.objInstance(owner, i);
    if (!inst || Variable_World.marked(inst)) continue;
    int32_t status;
    if (!NextIteration(Code_Exec_InInstance(ctx, inst, body, result), status)) return status;
  }
  return stNormal;
}

bool SameLabel(const RValue& a, const RValue& b) {
  if (a.kind != b.kind) return false;
  return a.kind == vkReal ? a.val == b.val : a.str == b.str;
}

// Where the body starts for value: the first matching label or the first default, -1 for none.
// Labels are evaluated in order when they are not all constants.
int32_t SwitchStart(RExecContext& ctx, const XNode& node, const RValue& value, bool& failed) {
  if (const RSwitchTable* table = node.table.get()) {
    for (size_t k = 0; k < table->labels.size(); ++k)
      if (SameLabel(value, table->labels[k])) return table->starts[k];
    return table->defaultStart;
  }
  // node.c holds the labels in order, node.d's items where each one's statements start
  for (size_t k = 0; k < node.c->items.size(); ++k) {
    const XNode* label = node.c->items[k];
    if (!label) return node.d->items[k]->slot;  // a default
    RValue v;
    if (!Code_Exec_Value(ctx, *label, v)) {
      failed = true;
      return -1;
    }
    if (SameLabel(value, v)) return node.d->items[k]->slot;
  }
  return -1;
}

int32_t Code_Exec_Switch(RExecContext& ctx, const XNode& node, RValue& result) {
  RValue value;
  if (!Code_Exec_Value(ctx, *node.a, value)) return stError;
  bool failed = false;
  const int32_t start = SwitchStart(ctx, node, value, failed);
  if (failed) return stError;
  if (start < 0) return stNormal;
  for (size_t i = static_cast<size_t>(start); i < node.items.size(); ++i) {
    if (Signal_Stopping()) [[unlikely]]
      return Stopped();
    const XNode& statement = *node.items[i];
    int32_t status = statement.exec(ctx, statement, result);
    if (status == stBreak) return stNormal;
    if (status != stNormal) return status;
  }
  return stNormal;
}

int32_t Code_Exec_GlobalVar(RExecContext&, const XNode& node, RValue&) {
  for (const XNode* name : node.items) Variable_DeclareGlobal(name->id);
  return stNormal;
}

// --- building ---

const XNode* BuildCondition(RBuild& build, const RToken& token, const char* message) {
  XNode* node = Code_Exec_BuildCondition(build, token);
  node->message = message;
  return node;
}

// The switch body: labels in order and the statements without them. Constant labels up to the
// first default make a table.
void BuildSwitch(RBuild& build, const RToken& token, XNode& node) {
  node.a = Code_Exec_BuildExpression(build, token.items[0]);
  XNode& labels = build.Add(token);
  XNode& starts = build.Add(token);
  bool constant = true, seenDefault = false;
  for (size_t i = 1; i < token.items.size(); ++i) {
    const RToken& t = token.items[i];
    if (t.kind != nkCase && t.kind != nkDefault) {
      node.items.push_back(Code_Exec_BuildStatement(build, t));
      continue;
    }
    if (seenDefault) continue;  // the scan stops at the first default
    XNode& start = build.Add(t);
    start.slot = static_cast<int32_t>(node.items.size());
    starts.items.push_back(&start);
    if (t.kind == nkDefault) {
      labels.items.push_back(nullptr);
      seenDefault = true;
    } else {
      labels.items.push_back(Code_Exec_BuildExpression(build, t.items[0]));
      if (t.items[0].kind != nkConstant) constant = false;
    }
  }
  if (!constant) {
    node.c = &labels;
    node.d = &starts;
    return;
  }
  auto table = std::make_unique<RSwitchTable>();
  for (size_t k = 0; k < labels.items.size(); ++k) {
    if (!labels.items[k]) {
      table->defaultStart = starts.items[k]->slot;
      break;
    }
    table->labels.push_back(labels.items[k]->value);
    table->starts.push_back(starts.items[k]->slot);
  }
  node.table = std::move(table);
}

}  // namespace

int32_t Code_Exec_Fail(RExecContext& ctx, int32_t position, const std::string& message) {
  Code_Error_Set(ctx.code, position, message);
  return stError;
}

RNum Code_Exec_FailNum(RExecContext& ctx, int32_t position, const std::string& message) {
  Code_Error_Set(ctx.code, position, message);
  return {0, kFailed};
}

int32_t Code_Exec_Fail(RExecContext& ctx, int32_t position, const char* message) {
  return Code_Exec_Fail(ctx, position, std::string(message));
}

RNum Code_Exec_FailNum(RExecContext& ctx, int32_t position, const char* message) {
  return Code_Exec_FailNum(ctx, position, std::string(message));
}

void Code_Exec_Settle(RExecContext& ctx) {
  RPending& p = ctx.pending;
  if (!p.slot) return;
  if (!p.list || p.list->Epoch() == p.epoch) Code_CopyValue(*ctx.value, *p.slot);
  p.slot = nullptr;
}

RNum Code_Exec_Unknown(RExecContext& ctx, int32_t id, int32_t index, int32_t position) {
  if (ROptions.uninitzero) return {0, kReal};
  std::string message = "Unknown variable " + Code_Variable_GetName(id);
  if (index != 0) message += " or array index out of bounds";
  return Code_Exec_FailNum(ctx, position, message);
}

XNode* Code_Exec_BuildStatement(RBuild& build, const RToken& token) {
  switch (token.kind) {
    case nkFunction: return Code_Exec_BuildCall(build, token);
    case nkAssign: return Code_Exec_BuildAssign(build, token);
    default: break;
  }
  XNode& node = build.Add(token);
  switch (token.kind) {
    case nkBlock:
      node.exec = Code_Exec_Block;
      for (const RToken& t : token.items) node.items.push_back(Code_Exec_BuildStatement(build, t));
      break;
    case nkIf:
      node.exec = Code_Exec_If;
      node.a = BuildCondition(build, token.items[0], "Expression expected");
      node.b = Code_Exec_BuildStatement(build, token.items[1]);
      if (token.items.size() > 2)
        node.c = Code_Exec_BuildStatement(build, token.items[2]);
      else if (token.items[1].kind == nkReturn)
        node.exec = Code_Exec_IfReturn;
      break;
    case nkWhile:
      node.exec = Code_Exec_While;
      node.a = BuildCondition(build, token.items[0], "Boolean expression expected");
      node.b = Code_Exec_BuildStatement(build, token.items[1]);
      break;
    case nkDo:
      node.exec = Code_Exec_Do;
      node.a = Code_Exec_BuildStatement(build, token.items[0]);
      node.b = BuildCondition(build, token.items[1], "Boolean expression expected");
      break;
    case nkFor:
      node.exec = Code_Exec_For;
      node.a = Code_Exec_BuildStatement(build, token.items[0]);
      node.b = BuildCondition(build, token.items[1], "Expression expected");
      node.c = Code_Exec_BuildStatement(build, token.items[2]);
      node.d = Code_Exec_BuildStatement(build, token.items[3]);
      break;
    case nkRepeat:
      node.exec = Code_Exec_Repeat;
      node.a = Code_Exec_BuildExpression(build, token.items[0]);
      node.b = Code_Exec_BuildStatement(build, token.items[1]);
      break;
    case nkExit: node.exec = Code_Exec_Exit; break;
    case nkBreak: node.exec = Code_Exec_Break; break;
    case nkContinue: node.exec = Code_Exec_Continue; break;
    case nkWith:
      node.exec = Code_Exec_With;
      node.a = Code_Exec_BuildExpression(build, token.items[0]);
      node.b = Code_Exec_BuildStatement(build, token.items[1]);
      break;
    case nkReturn:
      node.exec = Code_Exec_Return;
      node.a = Code_Exec_BuildExpression(build, token.items[0]);
      break;
    case nkSwitch:
      node.exec = Code_Exec_Switch;
      BuildSwitch(build, token, node);
      break;
    case nkCase:
      node.exec = Code_Exec_Wrong;
      node.message = "Case statement only allowed inside switch statement.";
      break;
    case nkDefault:
      node.exec = Code_Exec_Wrong;
      node.message = "Default statement only allowed inside switch statement.";
      break;
    case nkVar: node.exec = Code_Exec_Empty; break;
    case nkGlobalVar:
      node.exec = Code_Exec_GlobalVar;
      for (const RToken& t : token.items) {
        XNode& name = build.Add(t);
        name.id = t.ind;
        node.items.push_back(&name);
      }
      break;
    default:
      node.exec = Code_Exec_Wrong;
      node.message = "Statement expected.";
      break;
  }
  return &node;
}

std::unique_ptr<CProgram> Code_Exec_Build(const RToken& root, int32_t kind) {
  auto program = std::make_unique<CProgram>();
  RBuild build{*program, {}};
  if (kind != 1) {
    program->root = Code_Exec_BuildExpression(build, root);
  } else if (root.kind == nkEmpty) {
    XNode& node = build.Add(root);
    node.exec = Code_Exec_Empty;
    program->root = &node;
  } else if (root.kind == nkBlock) {
    program->root = Code_Exec_BuildStatement(build, root);
  } else {
    XNode& node = build.Add(root);
    node.exec = Code_Exec_NotAProgram;
    program->root = &node;
  }
  program->locals = static_cast<int32_t>(build.localIds.size());
  return program;
}

namespace {

// A run refused before it starts.
[[gnu::cold, gnu::noinline]] bool Refuse(const CCode* code, const char* message) {
  Code_Error_Set(code, 0, message);
  return false;
}

// The program of code run for self and other into result, once the checks of a run have passed.
// Call: a script called by a running program, whose code is a program with a block for root.
template <bool Call>
[[gnu::always_inline]] inline bool Run(CInstance* self, CInstance* other, const CCode* code,
                                       const CProgram& program, RValue& result) {
  DepthGuard<Call> depth;
  if (depth.tooDeep) return Refuse(code, "Calls are nested too deeply.");
  FrameGuard frame(program.locals);
  RExecContext ctx{self, other, nullptr, nullptr, frame.slots, code, &program, &result, {}, {}};
  ReachInstances(ctx);
  const XNode& root = *program.root;
  int32_t status;
  if constexpr (Call) {
    status = RunBlock(ctx, root, result);
  } else {
    status = code->Kind() == 2 ? (Code_Exec_Value(ctx, root, result) ? stNormal : stError)
             : root.exec == Code_Exec_Block
                 ? RunBlock(ctx, root, result)  // a program's usual root, in place
                 : root.exec(ctx, root, result);
  }
  if (ctx.pending.slot) Code_Exec_Settle(ctx);
  return status != stError;
}

[[gnu::always_inline]] inline bool Execute(CInstance* self, CInstance* other, const CCode* code,
                                           RValue& result) {
  Code_ErrorPending = false;
  if (!code->Compiled()) return Refuse(code, "Internal Error: Executing non-compiled code.");
  if (code->Kind() == 3) {
    Code_CopyValue(result, code->Value());
    return true;
  }
  if (!self || !other) return Refuse(code, "Internal Error: Executing code for nil instance.");
  return Run<false>(self, other, code, *code->Program(), result);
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
  Code_ErrorPending = false;
  Code_Error_Set(nullptr, 0, "Internal Error: Executing non-compiled code.");
  return RunFailed(result);
}

// After a failed run of script index: its result and its name in the error.
[[gnu::cold, gnu::noinline]] void ScriptFailed(const RScriptWorld& world, int32_t index,
                                               RValue& result) {
  RunFailed(result);
  world.failed(index);
}

// A script's run in a frame its caller took and filled (see Code_Execute_Script).
[[gnu::always_inline]] inline bool RunScript(const RScriptWorld& world, int32_t index,
                                             const CCode* code, CInstance* self, CInstance* other,
                                             int32_t argc, RValue* args, bool checkargs,
                                             RValue& result) {
  CArgumentEntry entry(args);
  const RScriptRunning saved = std::exchange(Script_Running, {argc, index});
  Code_SetReal(result, 0);
  bool ok;
  if (!code) {
    ok = NotCompiled(result);
  } else if (!(ok = Execute(self, other, code, result))) {
    RunFailed(result);
  }
  if (!ok) world.failed(index);
  // Checked after the run: the script has already run with the arguments given.
  if (checkargs && ROptions.argerrors && code && ArgumentCountWrong(*code, argc)) {
    world.argumentError(index, *code, argc);
    ok = false;
  }
  Script_Running = saved;
  return ok;
}

// RunScript for a script call whose script is known to be a compiled program with a block (the
// self and other of a run are never missing).
[[gnu::always_inline]] inline bool RunKnownScript(const RScriptWorld& world, int32_t index,
                                                  const RScriptCache& script, CInstance* self,
                                                  CInstance* other, int32_t argc, RValue* args,
                                                  RValue& result) {
  CArgumentEntry entry(args);
  const RScriptRunning saved = std::exchange(Script_Running, {argc, index});
  Code_SetReal(result, 0);
  Code_ErrorPending = false;
  bool ok = Run<true>(self, other, script.code, *script.program, result);
  if (!ok) [[unlikely]]
    ScriptFailed(world, index, result);
  if (script.countWrong && ROptions.argerrors) [[unlikely]] {
    world.argumentError(index, *script.code, argc);
    ok = false;
  }
  Script_Running = saved;
  return ok;
}

// A script call whose script is not known yet, or not known to be run in place.
[[gnu::noinline]] bool CallScriptInFull(RExecContext& ctx, const XNode& node, int32_t argc,
                                        RValue* args, RValue& result) {
  const int32_t index = node.op - Code_Function_ScriptBase;
  const RScriptWorld& scripts = Code_Script_World;
  if (!scripts.execute || scripts.execute != Code_Function_World.scriptExecute)
    return Code_Function_World.scriptExecute(index, ctx.self, ctx.other, argc, args, true, result);
  RScriptCache& script = node.script;
  if (script.epoch != Code_Script_Epoch) {
    const CCode* code = nullptr;
    if (!scripts.code(index, code)) return false;
    const bool direct = code && code->Compiled() && code->Kind() == 1 &&
                        code->Program()->root->exec == Code_Exec_Block;
    script = {direct ? Code_Script_Epoch : 0, code, direct ? code->Program() : nullptr,
              scripts.execute, code && ArgumentCountWrong(*code, argc)};
  }
  return RunScript(scripts, index, script.code, ctx.self, ctx.other, argc, args, true, result);
}

// A call of a script: the arguments straight into the call's frame, then the script's code, run
// here when the script list lets the interpreter reach it.
[[gnu::always_inline]] inline bool CallScript(RExecContext& ctx, const XNode& node,
                                              RValue& result) {
  const int32_t argc = static_cast<int32_t>(node.items.size());
  CArgumentFrame frame(argc, true);
  RValue* args = frame.Slots();
  RValue* slot = args;
  for (const XNode* item : node.items) {
    RValue& arg = *slot++;
    const RNum r = item->eval(ctx, *item, arg);
    if (r.state == kReal) {
      Code_SetReal(arg, r.v);
      continue;
    }
    frame.WroteOther();  // a value in the slot, or what a failed evaluation left there
    if (r.state == kFailed) return false;
  }
  // the script may change any variable but this run's var locals
  if (&result == ctx.value || (ctx.pending.slot && ctx.pending.list))
    Code_Exec_Overwrite(ctx, result);
  const RScriptCache& script = node.script;
  if (script.epoch != Code_Script_Epoch || script.execute != Code_Function_World.scriptExecute)
      [[unlikely]]
    return CallScriptInFull(ctx, node, argc, args, result);
  return RunKnownScript(Code_Script_World, node.op - Code_Function_ScriptBase, script, ctx.self,
                        ctx.other, argc, args, result);
}

}  // namespace

int32_t Code_Exec_CallScript(RExecContext& ctx, const XNode& node, RValue& result) {
  return CallScript(ctx, node, result) ? stNormal : stError;
}

RNum Code_Exec_CallScriptValue(RExecContext& ctx, const XNode& node, RValue& spill) {
  if (!CallScript(ctx, node, spill)) return {0, kFailed};
  return spill.kind == vkReal ? RNum{spill.val, kReal} : RNum{0, kOther};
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
  if (Code_Execute(self, other, code, result)) return true;
  Code_Error_Runtime(Code_ErrorText, false, Code_ErrorSource);
  Code_ErrorPending = false;
  return false;
}
