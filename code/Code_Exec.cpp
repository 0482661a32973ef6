#include "code/Code_Exec.h"

#include <sys/resource.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "code/Code_Operator.h"
#include "code/Code_Phase1.h"
#include "code/Code_Variable.h"
#include "code/Variable_Main.h"
#include "runner/Option_Main.h"
#include "runner/Support_Round.h"

namespace {

// Status of every statement and expression routine.
enum : int32_t { stNormal = 0, stError = -1, stExit = -2, stBreak = -3, stContinue = -4 };

// Owner codes.
enum : int32_t {
  owSelf = -1,
  owOther = -2,
  owAll = -3,
  owNoone = -4,
  owGlobal = -5,
  owUnqualified = -6,
  owLocal = -7
};

// A string variable that an append changed in place, standing for the program's value until it is
// copied out: at the end of the run, or before anything that could change the variable.
struct RPendingValue {
  CVariableList* list = nullptr;  // nullptr: nothing pending
  int32_t id = 0;
  uint32_t hint = 0;
};

struct RExecContext {
  CInstance* self;
  CInstance* other;
  std::unique_ptr<CVariableList> locals;  // made on the first write of a var local
  const CCode* code;
  RValue* value;          // the program's value
  RPendingValue pending;  // what value should hold
};

// value takes the pending variable's text.
void Settle(RExecContext& ctx) {
  RPendingValue& p = ctx.pending;
  if (!p.list) return;
  if (const RValue* v = p.list->Find(p.id, p.hint)) Code_CopyValue(*ctx.value, *v);
  p.list = nullptr;
}

// Before a statement writes result: a pending program value that result replaces is dropped, any
// other is settled.
inline void Overwrite(RExecContext& ctx, const RValue& result) {
  if (!ctx.pending.list) return;
  if (&result == ctx.value) ctx.pending.list = nullptr;
  else Settle(ctx);
}

int32_t Depth = 0;                 // nested runs
uintptr_t StackBase = 0;           // frame of the outermost run

// Argument arrays of the calls under way, kept off the stack and reused.
std::vector<std::unique_ptr<std::array<RValue, 16>>> ArgumentPool;
size_t ArgumentTop = 0;

struct Arguments {
  Arguments() {
    if (ArgumentTop == ArgumentPool.size()) ArgumentPool.push_back(std::make_unique<std::array<RValue, 16>>());
    values = ArgumentPool[ArgumentTop++]->data();
  }
  ~Arguments() { --ArgumentTop; }
  RValue* values;
};

int32_t Fail(RExecContext& ctx, int32_t position, const std::string& message) {
  Code_Error_Set(ctx.code, position, message);
  return stError;
}

// An error at the node, out of line so that the dispatching routines need no frame.
[[gnu::noinline]] int32_t FailAt(RExecContext& ctx, const RToken& node, const char* message) {
  return Fail(ctx, node.position, message);
}

int32_t Code_Exec_Statement(RExecContext& ctx, const RToken& node, RValue& result);
int32_t Code_Exec_Expression(RExecContext& ctx, const RToken& node, RValue& result);

bool QuickReal(RExecContext& ctx, const RToken& node, double& out);

// A condition: status, and its truth in truth; a string gives message at the condition.
int32_t Condition(RExecContext& ctx, const RToken& node, const char* message, bool& truth) {
  double quick;
  if (QuickReal(ctx, node, quick)) {
    truth = quick >= 0.5;
    return stNormal;
  }
  RValue v;
  if (Code_Exec_Expression(ctx, node, v) != stNormal) return stError;
  if (v.kind != 0) return Fail(ctx, node.position, message);
  truth = v.val >= 0.5;
  return stNormal;
}

[[gnu::noinline]] int32_t Code_Exec_Block(RExecContext& ctx, const RToken& node, RValue& result) {
  for (const RToken& statement : node.items)
    if (int32_t status = Code_Exec_Statement(ctx, statement, result); status != stNormal) return status;
  return stNormal;
}

int32_t Code_Exec_Program(RExecContext& ctx, const RToken& root, RValue& result) {
  if (root.kind == nkEmpty) return stNormal;
  if (root.kind == nkBlock) return Code_Exec_Block(ctx, root, result);
  return Fail(ctx, root.position, "This is not a program.");
}

[[gnu::noinline]] int32_t Code_Exec_If(RExecContext& ctx, const RToken& node, RValue& result) {
  bool truth;
  if (Condition(ctx, node.items[0], "Expression expected", truth) != stNormal) return stError;
  if (truth) return Code_Exec_Statement(ctx, node.items[1], result);
  if (node.itemnumb > 2) return Code_Exec_Statement(ctx, node.items[2], result);
  return stNormal;
}

// After a loop body: true to go on; otherwise status is what the loop returns.
inline bool NextIteration(int32_t body, int32_t& status) {
  if (body == stNormal || body == stContinue) return true;
  status = body == stBreak ? stNormal : body;
  return false;
}

[[gnu::noinline]] int32_t Code_Exec_While(RExecContext& ctx, const RToken& node, RValue& result) {
  for (;;) {
    bool truth;
    if (Condition(ctx, node.items[0], "Boolean expression expected", truth) != stNormal) return stError;
    if (!truth) return stNormal;
    int32_t status;
    if (!NextIteration(Code_Exec_Statement(ctx, node.items[1], result), status)) return status;
  }
}

[[gnu::noinline]] int32_t Code_Exec_Do(RExecContext& ctx, const RToken& node, RValue& result) {
  for (;;) {
    int32_t status;
    if (!NextIteration(Code_Exec_Statement(ctx, node.items[0], result), status)) return status;
    bool truth;
    if (Condition(ctx, node.items[1], "Boolean expression expected", truth) != stNormal) return stError;
    if (truth) return stNormal;
  }
}

[[gnu::noinline]] int32_t Code_Exec_For(RExecContext& ctx, const RToken& node, RValue& result) {
  RValue scratch;
  if (int32_t status = Code_Exec_Statement(ctx, node.items[0], scratch); status != stNormal) return status;
  for (;;) {
    bool truth;
    if (Condition(ctx, node.items[1], "Expression expected", truth) != stNormal) return stError;
    if (!truth) return stNormal;
    int32_t status;
    if (!NextIteration(Code_Exec_Statement(ctx, node.items[3], result), status)) return status;
    if (status = Code_Exec_Statement(ctx, node.items[2], scratch); status != stNormal) return status;
  }
}

[[gnu::noinline]] int32_t Code_Exec_Repeat(RExecContext& ctx, const RToken& node, RValue& result) {
  RValue count;
  if (Code_Exec_Expression(ctx, node.items[0], count) != stNormal) return stError;
  if (count.kind != 0) return Fail(ctx, node.items[0].position, "Repeat count must be a number");
  const int64_t n = Round_Int64(count.val);
  for (int64_t i = 0; i < n; ++i) {
    int32_t status;
    if (!NextIteration(Code_Exec_Statement(ctx, node.items[1], result), status)) return status;
  }
  return stNormal;
}

// The body with inst as self and the previous self as other.
int32_t Code_Exec_InInstance(RExecContext& ctx, CInstance* inst, const RToken& body, RValue& result) {
  CInstance* self = ctx.self;
  CInstance* other = ctx.other;
  ctx.self = inst;
  ctx.other = self;
  int32_t status = Code_Exec_Statement(ctx, body, result);
  ctx.self = self;
  ctx.other = other;
  return status;
}

[[gnu::noinline]] int32_t Code_Exec_With(RExecContext& ctx, const RToken& node, RValue& result) {
  RValue target;
  if (Code_Exec_Expression(ctx, node.items[0], target) != stNormal) return stError;
  if (target.kind != 0) return Fail(ctx, node.items[0].position, "Object id expected");
  const int32_t owner = Round_Int32(target.val);
  const RToken& body = node.items[1];
  CInstance* once = nullptr;
  switch (owner) {
    case owSelf:
    case owUnqualified: once = ctx.self; break;
    case owOther: once = ctx.other; break;
    case owGlobal: return Fail(ctx, node.position, "Cannot use global in with statement.");
    case owLocal: return Fail(ctx, node.position, "Cannot use local in with statement.");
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
    CInstance* inst = all ? Variable_World.instance(i) : Variable_World.objInstance(owner, i);
    if (!inst || Variable_World.marked(inst)) continue;
    int32_t status;
    if (!NextIteration(Code_Exec_InInstance(ctx, inst, body, result), status)) return status;
  }
  return stNormal;
}

bool SameLabel(const RValue& a, const RValue& b) {
  if (a.kind != b.kind) return false;
  return a.kind == 0 ? a.val == b.val : a.str == b.str;
}

[[gnu::noinline]] int32_t Code_Exec_Switch(RExecContext& ctx, const RToken& node, RValue& result) {
  RValue value;
  if (Code_Exec_Expression(ctx, node.items[0], value) != stNormal) return stError;
  size_t start = 0;
  for (size_t i = 1; i < node.items.size() && start == 0; ++i) {
    const RToken& label = node.items[i];
    if (label.kind == nkDefault) {
      start = i + 1;
    } else if (label.kind == nkCase) {
      RValue v;
      if (Code_Exec_Expression(ctx, label.items[0], v) != stNormal) return stError;
      if (SameLabel(value, v)) start = i + 1;
    }
  }
  if (start == 0) return stNormal;
  for (size_t i = start; i < node.items.size(); ++i) {
    const RToken& statement = node.items[i];
    if (statement.kind == nkCase || statement.kind == nkDefault) continue;
    int32_t status = Code_Exec_Statement(ctx, statement, result);
    if (status == stBreak) return stNormal;
    if (status != stNormal) return status;
  }
  return stNormal;
}

[[gnu::noinline]] int32_t Code_Exec_GlobalVar(const RToken& node) {
  for (const RToken& name : node.items) Variable_DeclareGlobal(name.ind);
  return stNormal;
}

struct RAddress {
  int32_t owner = owUnqualified;
  int32_t id = 0;
  int32_t index = 0;  // flat index
};

int32_t IndexedAddress(RExecContext& ctx, const RToken& node, RAddress& address);

inline int32_t Code_Exec_VarAddress(RExecContext& ctx, const RToken& node, RAddress& address) {
  address.id = node.ind;
  address.index = 0;
  if (node.kind != nkDirectVariable) return IndexedAddress(ctx, node, address);
  address.owner = node.ind2;
  return stNormal;
}

// Owner and indices evaluated.
int32_t IndexedAddress(RExecContext& ctx, const RToken& node, RAddress& address) {
  RValue v;
  const RToken& owner = node.items[0];
  if (QuickReal(ctx, owner, v.val)) v.kind = 0;
  else if (Code_Exec_Expression(ctx, owner, v) != stNormal) return stError;
  if (v.kind != 0) return Fail(ctx, owner.position, "Wrong type of variable index");
  address.owner = Round_Int32(v.val);
  int64_t flat = 0;
  for (size_t k = 1; k < node.items.size(); ++k) {
    const RToken& index = node.items[k];
    if (QuickReal(ctx, index, v.val)) v.kind = 0;
    else if (Code_Exec_Expression(ctx, index, v) != stNormal) return stError;
    if (v.kind != 0) return Fail(ctx, index.position, "Wrong type of array index");
    const int64_t i = Round_Int64(v.val);
    if (i < 0) return Fail(ctx, index.position, "Negative array index");
    if (i >= Variable_RowLength) return Fail(ctx, index.position, "Array index >= 32000");
    flat = flat * Variable_RowLength + i;
  }
  address.index = static_cast<int32_t>(flat);
  return stNormal;
}

// The list that holds a variable when it is a plain one (locals, globals, self's or other's own
// variables; not a built-in, not an object's instances), or nullptr.
inline CVariableList* PlainList(RExecContext& ctx, int32_t owner, int32_t id) {
  if (id <= Variable_BuiltInLimit) return nullptr;
  switch (owner) {
    case owLocal: return ctx.locals.get();
    case owGlobal: return &Variable_GlobalList;
    case owUnqualified:
      if (Variable_IsDeclaredGlobal(id)) return &Variable_GlobalList;
      return Variable_World.vars(ctx.self);
    case owSelf: return Variable_World.vars(ctx.self);
    case owOther: return Variable_World.vars(ctx.other);
    default: return nullptr;
  }
}

// The stored value of an existing variable at index 0 in a plain list, or nullptr; hint is the
// variable node's remembered position.
inline RValue* Slot(RExecContext& ctx, const RAddress& a, uint32_t& hint) {
  if (a.index != 0) return nullptr;
  CVariableList* list = PlainList(ctx, a.owner, a.id);
  return list ? list->Find(a.id, hint) : nullptr;
}

// The stored value of a direct variable node as Slot finds it.
inline RValue* DirectSlot(RExecContext& ctx, const RToken& node) {
  return Slot(ctx, RAddress{node.ind2, node.ind, 0}, node.hint);
}

// The slot of argument0 ... argument15 read without an owner or through self or other, or nullptr.
// Their built-in rows read these slots and nothing else, so the slot is read here directly. Out of
// line, so that QuickOperand stays small enough to be inlined.
[[gnu::noinline]] const RValue* ArgumentSlot(const RToken& node) {
  const uint32_t n = static_cast<uint32_t>(node.ind - Code_Variable_Argument0Id);
  if (n >= 16 || Code_Variable_Argument0Id < 0) return nullptr;
  return node.ind2 == owUnqualified || node.ind2 == owSelf || node.ind2 == owOther ? &Code_Arguments[n] : nullptr;
}

// The value of a real constant, or of a direct variable that holds a real; false when the node is
// anything else (then nothing has run).
inline bool QuickOperand(RExecContext& ctx, const RToken& node, double& out) {
  const RValue* v = nullptr;
  if (node.kind == nkConstant) v = &node.value;
  else if (node.kind == nkDirectVariable)
    v = node.ind > Variable_BuiltInLimit ? DirectSlot(ctx, node) : ArgumentSlot(node);
  if (!v || v->kind != 0) return false;
  out = v->val;
  return true;
}

// A real worked out without temporary values: a quick operand, or a fast operator on two quick
// operands. False: evaluate the node in full (nothing has run).
bool QuickReal(RExecContext& ctx, const RToken& node, double& out) {
  if (node.kind != nkBinary) return QuickOperand(ctx, node, out);
  double l, r;
  return QuickOperand(ctx, node.items[0], l) && QuickOperand(ctx, node.items[1], r) &&
         Code_Operator_RealFast(node.ind, l, r, out);
}

bool ReadVariable(RExecContext& ctx, const RAddress& a, RValue& value) {
  switch (a.owner) {
    case owSelf: return Variable_GetInstanceVar(ctx.self, a.id, a.index, value);
    case owOther: return Variable_GetInstanceVar(ctx.other, a.id, a.index, value);
    case owUnqualified:
      if (a.id >= Code_Variable_UserBase && Variable_IsDeclaredGlobal(a.id))
        return Variable_GetGlobal(a.id, a.index, value);
      return Variable_GetInstanceVar(ctx.self, a.id, a.index, value);
    case owGlobal: return Variable_GetGlobal(a.id, a.index, value);
    case owLocal: return ctx.locals && ctx.locals->GetVar(a.id, a.index, value);
    case owNoone: return false;
    default: return Variable_GetObjectVar(a.owner, a.id, a.index, value);
  }
}

bool WriteVariable(RExecContext& ctx, const RAddress& a, const RValue& value) {
  switch (a.owner) {
    case owLocal:
      if (!ctx.locals) ctx.locals = std::make_unique<CVariableList>();
      ctx.locals->SetVar(a.id, a.index, value);
      return true;
    case owUnqualified:
      if (a.id >= Code_Variable_UserBase && Variable_IsDeclaredGlobal(a.id)) {
        Variable_SetGlobal(a.id, a.index, value);
        return true;
      }
      return Variable_SetInstanceVar(ctx.self, a.id, a.index, value);
    case owGlobal: Variable_SetGlobal(a.id, a.index, value); return true;
    case owOther: return Variable_SetInstanceVar(ctx.other, a.id, a.index, value);
    case owSelf: return Variable_SetInstanceVar(ctx.self, a.id, a.index, value);
    case owNoone: return false;
    default: return Variable_SetObjectVar(a.owner, a.id, a.index, value);
  }
}

// A read that failed: real 0 when uninitialised reads give 0, else the unknown-variable error.
int32_t UnknownVariable(RExecContext& ctx, const RAddress& a, int32_t position, RValue& value) {
  if (ROptions.uninitzero) {
    Code_SetReal(value, 0);
    return stNormal;
  }
  std::string message = "Unknown variable " + Code_Variable_GetName(a.id);
  if (a.index != 0) message += " or array index out of bounds";
  return Fail(ctx, position, message);
}

int32_t Code_Exec_VarGet(RExecContext& ctx, const RToken& node, RValue& result) {
  RAddress a;
  if (Code_Exec_VarAddress(ctx, node, a) != stNormal) return stError;
  CVariableList* list = PlainList(ctx, a.owner, a.id);
  if (list ? list->GetVar(a.id, a.index, result, node.hint) : ReadVariable(ctx, a, result)) return stNormal;
  return UnknownVariable(ctx, a, node.position, result);
}

// The operator that combines a compound assignment.
int32_t CombiningOperator(int32_t assign) {
  switch (assign) {
    case symAddAssign: return symPlus;
    case symSubAssign: return symMinus;
    case symMulAssign: return symMultiply;
    case symDivAssign: return symDivide;
    case symOrAssign: return symBitOr;
    case symAndAssign: return symBitAnd;
    case symXorAssign: return symBitXor;
    default: return 0;
  }
}

// Whether evaluating node can neither read nor change variable id of owner: it names no variable
// with that id and, unless the variable is a var local (which no other code reaches), calls nothing.
bool BlindTo(const RToken& node, int32_t id, int32_t owner) {
  if ((node.kind == nkDirectVariable || node.kind == nkVariable) && node.ind == id) return false;
  if (node.kind == nkFunction && owner != owLocal) return false;
  for (const RToken& child : node.items)
    if (!BlindTo(child, id, owner)) return false;
  return true;
}

// The e of an assignment s = s + e, or nullptr.
const RToken* AppendOperand(const RToken& node) {
  const RToken& target = node.items[0];
  const RToken& value = node.items[1];
  if (target.kind != nkDirectVariable || value.kind != nkBinary || value.ind != symPlus) return nullptr;
  const RToken& left = value.items[0];
  return left.kind == nkDirectVariable && left.ind == target.ind && left.ind2 == target.ind2 ? &value.items[1]
                                                                                              : nullptr;
}

// The string stored in slot grows by piece. The program's value follows it without a copy.
void Append(RExecContext& ctx, CVariableList* list, int32_t id, uint32_t hint, RValue& slot, const RValue& piece,
            RValue& result) {
  slot.str += piece.str;
  if (&result == ctx.value) ctx.pending = {list, id, hint};
  else Code_CopyValue(result, slot);
}

// s = s + e with a string s that e cannot see: e is appended where s is stored. False when that
// does not apply (nothing has run then).
bool AssignAppend(RExecContext& ctx, const RToken& node, const RAddress& a, RValue& result, int32_t& status) {
  const RToken* piece = a.index == 0 ? AppendOperand(node) : nullptr;
  CVariableList* list = piece ? PlainList(ctx, a.owner, a.id) : nullptr;
  const RToken& target = node.items[0];
  RValue* slot = list ? list->Find(a.id, target.hint) : nullptr;
  if (!slot || slot->kind != 1 || !BlindTo(*piece, a.id, a.owner)) return false;
  RValue right;
  status = stError;
  if (Code_Exec_Expression(ctx, *piece, right) != stNormal) return true;
  if (right.kind == 1) {
    Append(ctx, list, a.id, target.hint, *slot, right, result);
  } else {
    Code_CopyValue(result, *slot);
    if (!Code_Operator_Binary(ctx.code, piece->position, symPlus, result, right)) return true;
    list->SetVar(a.id, a.index, result, target.hint);
  }
  status = stNormal;
  return true;
}

[[gnu::noinline]] int32_t Code_Exec_Assign(RExecContext& ctx, const RToken& node, RValue& result) {
  RAddress a;
  const RToken& target = node.items[0];
  if (&result == ctx.value) ctx.pending.list = nullptr;  // replaced by this assignment's value
  else if (ctx.pending.list && ctx.pending.id == target.ind) Settle(ctx);
  if (Code_Exec_VarAddress(ctx, target, a) != stNormal) return stError;
  const int32_t op = CombiningOperator(node.ind);
  if (op == 0) {
    if (int32_t status; AssignAppend(ctx, node, a, result, status)) return status;
    if (Code_Exec_Expression(ctx, node.items[1], result) != stNormal) return stError;
  } else {
    RValue right;
    double quick;
    if (QuickReal(ctx, node.items[1], quick)) Code_SetReal(right, quick);
    else if (Code_Exec_Expression(ctx, node.items[1], right) != stNormal) return stError;
    // a real combined, or a string appended, in place
    CVariableList* list = a.index == 0 ? PlainList(ctx, a.owner, a.id) : nullptr;
    RValue* slot = list ? list->Find(a.id, target.hint) : nullptr;
    double out;
    if (slot && slot->kind == 0 && right.kind == 0 && Code_Operator_RealFast(op, slot->val, right.val, out)) {
      slot->val = out;
      Code_SetReal(result, out);
      return stNormal;
    }
    if (slot && slot->kind == 1 && right.kind == 1 && op == symPlus) {
      Append(ctx, list, a.id, target.hint, *slot, right, result);
      return stNormal;
    }
    if (!ReadVariable(ctx, a, result) && UnknownVariable(ctx, a, node.position, result) != stNormal)
      return stError;
    if (!Code_Operator_Binary(ctx.code, node.position, op, result, right)) return stError;
  }
  if (CVariableList* list = PlainList(ctx, a.owner, a.id)) {
    list->SetVar(a.id, a.index, result, target.hint);
    return stNormal;
  }
  if (!WriteVariable(ctx, a, result)) return Fail(ctx, node.position, "Cannot assign to the variable");
  return stNormal;
}

[[gnu::noinline]] int32_t Code_Exec_Call(RExecContext& ctx, const RToken& node, RValue& result) {
  Arguments pooled;
  RValue* args = pooled.values;
  const int32_t argc = node.itemnumb;
  for (int32_t i = 0; i < argc; ++i) {
    const RToken& arg = node.items[static_cast<size_t>(i)];
    double quick;  // an operator on quick operands without the full evaluation
    if (arg.kind == nkBinary && QuickReal(ctx, arg, quick)) Code_SetReal(args[i], quick);
    else if (Code_Exec_Expression(ctx, arg, args[i]) != stNormal) return stError;
  }
  // the routine may change any variable but this run's var locals
  if (&result == ctx.value || ctx.pending.list != ctx.locals.get()) Overwrite(ctx, result);
  const int32_t id = node.ind;
  // a script reads only its argc arguments; other routines get the rest as real 0
  if (id < Code_Function_ScriptBase || id >= Code_Function_ExtensionBase)
    for (int32_t i = argc; i < 16; ++i) Code_SetReal(args[i], 0);
  if (id >= Code_Function_ExtensionBase) {
    bool ok = Code_Function_World.extensionCall(id - Code_Function_ExtensionBase, ctx.self, ctx.other, result, args, argc);
    return ok ? stNormal : stError;
  }
  if (id >= Code_Function_ScriptBase) {
    bool ok = Code_Function_World.scriptExecute(id - Code_Function_ScriptBase, ctx.self, ctx.other, argc, args, true, result);
    return ok ? stNormal : stError;
  }
  Code_SetReal(result, 0);
  Code_Function_Table[static_cast<size_t>(id)].f_routine(ctx.self, ctx.other, argc, args, result);
  return stNormal;
}

// A string constant, out of line so that Code_Exec_Expression needs no frame.
[[gnu::noinline]] int32_t CopyConstant(const RToken& node, RValue& result) {
  Code_CopyValue(result, node.value);
  return stNormal;
}

// A direct variable read: the common cases without the general path. Out of line like the
// operators below, so that Code_Exec_Expression itself needs no frame.
[[gnu::noinline]] int32_t Code_Exec_DirectGet(RExecContext& ctx, const RToken& node, RValue& result) {
  if (node.ind <= Variable_BuiltInLimit && (node.ind2 == owUnqualified || node.ind2 == owSelf || node.ind2 == owOther)) {
    if (const RValue* slot = ArgumentSlot(node)) {
      Code_CopyValue(result, *slot);
      return stNormal;
    }
    if (Variable_GetBuiltIn(node.ind2 == owOther ? ctx.other : ctx.self, node.ind, 0, result)) return stNormal;
    return UnknownVariable(ctx, RAddress{node.ind2, node.ind, 0}, node.position, result);
  }
  if (const RValue* slot = DirectSlot(ctx, node)) {
    Code_CopyValue(result, *slot);
    return stNormal;
  }
  return Code_Exec_VarGet(ctx, node, result);
}

[[gnu::noinline]] int32_t Code_Exec_Unary(RExecContext& ctx, const RToken& node, RValue& result) {
  const RToken& operand = node.items[0];
  if (Code_Exec_Expression(ctx, operand, result) != stNormal) return stError;
  return Code_Operator_Unary(ctx.code, operand.position, node.ind, result) ? stNormal : stError;
}

// The right operand in full and the operator, with the left operand's value in result.
[[gnu::noinline]] int32_t BinaryInFull(RExecContext& ctx, const RToken& node, RValue& result) {
  const RToken& right = node.items[1];
  double out;
  RValue r;
  if (Code_Exec_Expression(ctx, right, r) != stNormal) return stError;  // no short circuit
  if (result.kind == 0 && r.kind == 0 && Code_Operator_RealFast(node.ind, result.val, r.val, out)) {
    result.val = out;
    return stNormal;
  }
  return Code_Operator_Binary(ctx.code, right.position, node.ind, result, r) ? stNormal : stError;
}

[[gnu::noinline]] int32_t Code_Exec_Binary(RExecContext& ctx, const RToken& node, RValue& result) {
  if (Code_Exec_Expression(ctx, node.items[0], result) != stNormal) return stError;
  double out, quick;
  if (result.kind == 0 && QuickOperand(ctx, node.items[1], quick) &&
      Code_Operator_RealFast(node.ind, result.val, quick, out)) {
    result.val = out;
    return stNormal;
  }
  return BinaryInFull(ctx, node, result);
}

int32_t Code_Exec_Expression(RExecContext& ctx, const RToken& node, RValue& result) {
  switch (node.kind) {
    case nkConstant:
      if (node.value.kind != 0) return CopyConstant(node, result);
      Code_SetReal(result, node.value.val);
      return stNormal;
    case nkFunction: return Code_Exec_Call(ctx, node, result);
    case nkDirectVariable: return Code_Exec_DirectGet(ctx, node, result);
    case nkVariable: return Code_Exec_VarGet(ctx, node, result);
    case nkUnary: return Code_Exec_Unary(ctx, node, result);
    case nkBinary: return Code_Exec_Binary(ctx, node, result);
    default: return FailAt(ctx, node, "(Sub-)expression expected.");
  }
}

int32_t Code_Exec_Statement(RExecContext& ctx, const RToken& node, RValue& result) {
  switch (node.kind) {
    case nkFunction: return Code_Exec_Call(ctx, node, result);
    case nkIf: return Code_Exec_If(ctx, node, result);
    case nkWhile: return Code_Exec_While(ctx, node, result);
    case nkDo: return Code_Exec_Do(ctx, node, result);
    case nkFor: return Code_Exec_For(ctx, node, result);
    case nkRepeat: return Code_Exec_Repeat(ctx, node, result);
    case nkExit: return stExit;
    case nkBreak: return stBreak;
    case nkContinue: return stContinue;
    case nkWith: return Code_Exec_With(ctx, node, result);
    case nkReturn:
      Overwrite(ctx, result);
      return Code_Exec_Expression(ctx, node.items[0], result) == stNormal ? stExit : stError;
    case nkSwitch: return Code_Exec_Switch(ctx, node, result);
    case nkCase: return FailAt(ctx, node, "Case statement only allowed inside switch statement.");
    case nkDefault: return FailAt(ctx, node, "Default statement only allowed inside switch statement.");
    case nkVar: return stNormal;
    case nkGlobalVar: return Code_Exec_GlobalVar(node);
    case nkAssign: return Code_Exec_Assign(ctx, node, result);
    case nkBlock: return Code_Exec_Block(ctx, node, result);
    default: return FailAt(ctx, node, "Statement expected.");
  }
}

// Bytes of stack that nested runs may use.
uintptr_t StackBudget() {
  static const uintptr_t budget = [] {
    constexpr rlim_t cap = rlim_t(64) << 20;
    rlimit limit{};
    rlim_t size = getrlimit(RLIMIT_STACK, &limit) == 0 ? limit.rlim_cur : rlim_t(8) << 20;
    if (size == RLIM_INFINITY || size > cap) size = cap;
    return static_cast<uintptr_t>(size / 4 * 3);
  }();
  return budget;
}

struct DepthGuard {
  DepthGuard() {
    const uintptr_t here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    if (Depth++ == 0) StackBase = here;
    tooDeep = Depth > Code_Exec_MaxDepth || (StackBase > here && StackBase - here > StackBudget());
  }
  ~DepthGuard() { --Depth; }
  bool tooDeep;
};

}  // namespace

bool Code_Execute(CInstance* self, CInstance* other, const CCode* code, RValue& result) {
  Code_ErrorPending = false;
  if (!code->Compiled()) {
    Code_Error_Set(code, 0, "Internal Error: Executing non-compiled code.");
    return false;
  }
  if (code->Kind() == 3) {
    Code_CopyValue(result, code->Value());
    return true;
  }
  if (!self || !other) {
    Code_Error_Set(code, 0, "Internal Error: Executing code for nil instance.");
    return false;
  }
  DepthGuard depth;
  if (depth.tooDeep) {
    Code_Error_Set(code, 0, "Calls are nested too deeply.");
    return false;
  }
  RExecContext ctx{self, other, nullptr, code, &result, {}};
  int32_t status = code->Kind() == 2 ? Code_Exec_Expression(ctx, code->Token(), result)
                                     : Code_Exec_Program(ctx, code->Token(), result);
  Settle(ctx);
  return status != stError;
}

bool Code_Execute_Report(CInstance* self, CInstance* other, const CCode* code, RValue& result) {
  if (Code_Execute(self, other, code, result)) return true;
  Code_Error_Runtime(Code_ErrorText, false);
  Code_ErrorPending = false;
  return false;
}

