// Variables read in expressions, and assignments. Var locals live in the run's frame, argument0 ...
// argument15 in their slots, and variables of self, other and the globals are found through the
// place each node remembers; the other owners go through the variable routines.
#include "code/Code_Error.h"
#include "code/Code_Exec_Node.h"
#include "code/Code_Operator.h"
#include "code/Code_Phase1.h"
#include "code/Code_Variable.h"
#include "code/Variable_Main.h"
#include "runner/foundation/Support_Round.h"

namespace {

// A worked-out value: its real, or the value left in spill.
RNum InSpill(const RValue& spill) {
  return spill.kind == vkReal ? RNum{spill.val, kReal} : RNum{0, kOther};
}

// A stored value read: its real, or a copy in spill.
RNum Copied(const RValue& v, RValue& spill) {
  if (v.kind == vkReal) return {v.val, kReal};
  Code_CopyValue(spill, v);
  return {0, kOther};
}

bool IsPlainOwner(int32_t owner) {
  return owner == owSelf || owner == owOther || owner == owGlobal || owner == owUnqualified;
}

// A var local written at flat index index; one not yet written is made with the real 0 first.
void SetLocal(RVariable& v, int32_t index, const RValue& value) {
  if (index != 0 && v.simplevalue.kind == kAbsent) Code_SetReal(v.simplevalue, 0);
  v.Set(index, value);
}

// --- reads ---

RNum Code_Exec_ReadLocal(RExecContext& ctx, const XNode& node, RValue& spill) {
  const RValue& v = ctx.locals[node.slot].simplevalue;
  if (v.kind != kAbsent) return Copied(v, spill);
  return Code_Exec_Unknown(ctx, node.id, 0, node.position);
}

RNum Code_Exec_ReadArgument(RExecContext&, const XNode& node, RValue& spill) {
  return Copied(Code_Exec_Argument(node.offset), spill);
}

RNum Code_Exec_ReadVariable(RExecContext& ctx, const XNode& node, RValue& spill) {
  if (CVariableList* list = Code_Exec_PlainList(ctx, node.owner, node.id))
    if (const RVariable* v = Code_Exec_Locate(node, list)) return Copied(v->simplevalue, spill);
  return Code_Exec_Unknown(ctx, node.id, 0, node.position);
}

RNum Code_Exec_ReadBuiltInReal(RExecContext& ctx, const XNode& node, RValue&) {
  return {Code_Exec_BuiltInReal(ctx, node), kReal};
}

RNum Code_Exec_ReadBuiltIn(RExecContext& ctx, const XNode& node, RValue& spill) {
  CInstance* inst = node.owner == owOther ? ctx.other : ctx.self;
  if (Variable_GetBuiltIn(inst, node.id, 0, spill)) return InSpill(spill);
  return Code_Exec_Unknown(ctx, node.id, 0, node.position);
}

// The variable at flat index of owner into value; false when it cannot be read.
bool ReadVariable(RExecContext& ctx, const XNode& node, int32_t owner, int32_t index,
                  RValue& value) {
  const int32_t id = node.id;
  if (id > Variable_BuiltInLimit && IsPlainOwner(owner)) {
    CVariableList* list = Code_Exec_PlainList(ctx, owner, id);
    const RVariable* v = list ? Code_Exec_Locate(node, list) : nullptr;
    return v && v->Get(index, value);
  }
  switch (owner) {
    case owLocal: {
      const RVariable& v = ctx.locals[node.slot];
      return v.simplevalue.kind != kAbsent && v.Get(index, value);
    }
    case owSelf: return Variable_GetInstanceVar(ctx.self, id, index, value);
    case owOther: return Variable_GetInstanceVar(ctx.other, id, index, value);
    case owUnqualified:
      if (id >= Code_Variable_UserBase && Variable_IsDeclaredGlobal(id))
        return Variable_GetGlobal(id, index, value);
      return Variable_GetInstanceVar(ctx.self, id, index, value);
    case owGlobal: return Variable_GetGlobal(id, index, value);
    case owNoone: return false;
    default: return Variable_GetObjectVar(owner, id, index, value);
  }
}

// The variable at flat index of owner written; false when it cannot be.
bool WriteVariable(RExecContext& ctx, const XNode& node, int32_t owner, int32_t index,
                   const RValue& value) {
  const int32_t id = node.id;
  if (id > Variable_BuiltInLimit && IsPlainOwner(owner)) {
    CVariableList* list = Code_Exec_PlainList(ctx, owner, id);
    if (!list) return false;
    Code_Exec_Obtain(node, list).Set(index, value);
    return true;
  }
  switch (owner) {
    case owLocal: SetLocal(ctx.locals[node.slot], index, value); return true;
    case owUnqualified:
      if (id >= Code_Variable_UserBase && Variable_IsDeclaredGlobal(id)) {
        Variable_SetGlobal(id, index, value);
        return true;
      }
      return Variable_SetInstanceVar(ctx.self, id, index, value);
    case owGlobal: Variable_SetGlobal(id, index, value); return true;
    case owOther: return Variable_SetInstanceVar(ctx.other, id, index, value);
    case owSelf: return Variable_SetInstanceVar(ctx.self, id, index, value);
    case owNoone: return false;
    default: return Variable_SetObjectVar(owner, id, index, value);
  }
}

// An index's value: a var local's or a constant's real in place, anything else through its routine.
inline RNum IndexValue(RExecContext& ctx, const XNode& at, RValue& spill) {
  if (at.leaf == lkLocal) {
    const RValue& v = ctx.locals[at.slot].simplevalue;
    if (v.kind == vkReal) return {v.val, kReal};
  } else if (at.leaf == lkConst) {
    return {at.value.val, kReal};
  }
  return at.eval(ctx, at, spill);
}

// One array index, 0 ... 31999; false on an error, recorded at the index's position.
inline bool CheckedIndex(RExecContext& ctx, const XNode& at, RValue& spill, int64_t& k) {
  const RNum i = IndexValue(ctx, at, spill);
  if (i.state == kFailed) return false;
  if (i.state != kReal)
    return Code_Exec_Fail(ctx, at.position, "Wrong type of array index") == stNormal;
  k = Round_Int64(i.v);
  if (k < 0) return Code_Exec_Fail(ctx, at.position, "Negative array index") == stNormal;
  if (k >= Variable_RowLength)
    return Code_Exec_Fail(ctx, at.position, "Array index >= 32000") == stNormal;
  return true;
}

// The owner and flat index of a variable node with an owner and indices.
bool Code_Exec_VarAddress(RExecContext& ctx, const XNode& node, RValue& spill, int32_t& owner,
                          int32_t& index) {
  if (node.constantOwner) {
    owner = node.owner;
  } else {
    const RNum o = node.a->eval(ctx, *node.a, spill);
    if (o.state == kFailed) return false;
    if (o.state != kReal)
      return Code_Exec_Fail(ctx, node.a->position, "Wrong type of variable index") == stNormal;
    owner = Round_Int32(o.v);
  }
  int64_t flat = 0;
  for (const XNode* at : {node.b, node.c}) {
    if (!at) break;
    int64_t k = 0;
    if (!CheckedIndex(ctx, *at, spill, k)) return false;
    flat = flat * Variable_RowLength + k;
  }
  index = static_cast<int32_t>(flat);
  return true;
}

// The variable of an indexed node whose owner is a var local or a plain owner written as a
// constant, when it exists.
inline const RVariable* ElementVariable(RExecContext& ctx, const XNode& node) {
  if (node.owner == owLocal) {
    const RVariable& v = ctx.locals[node.slot];
    return v.simplevalue.kind == kAbsent ? nullptr : &v;
  }
  CVariableList* list = Code_Exec_PlainList(ctx, node.owner, node.id);
  return list ? Code_Exec_Locate(node, list) : nullptr;
}

// An element of such a variable, read as Code_Exec_VarGet reads it, with one or two indices.
template <bool Two>
RNum Code_Exec_ReadElement(RExecContext& ctx, const XNode& node, RValue& spill) {
  int64_t row = 0, column = 0;
  if (!CheckedIndex(ctx, *node.b, spill, column)) return {0, kFailed};
  if constexpr (Two) {
    row = column;
    if (!CheckedIndex(ctx, *node.c, spill, column)) return {0, kFailed};
  }
  const int32_t index = static_cast<int32_t>(row * Variable_RowLength + column);
  if (const RVariable* v = ElementVariable(ctx, node)) {
    if (index == 0) return Copied(v->simplevalue, spill);
    if (const RElement* e = v->Element(static_cast<size_t>(row), static_cast<size_t>(column))) {
      if (const double* real = e->Real()) return {*real, kReal};
      e->Get(spill);
      return InSpill(spill);
    }
  }
  return Code_Exec_Unknown(ctx, node.id, index, node.position);
}

// A direct variable of an owner without a quicker way.
RNum Code_Exec_ReadDirect(RExecContext& ctx, const XNode& node, RValue& spill) {
  if (ReadVariable(ctx, node, node.owner, 0, spill)) return InSpill(spill);
  return Code_Exec_Unknown(ctx, node.id, 0, node.position);
}

RNum Code_Exec_VarGet(RExecContext& ctx, const XNode& node, RValue& spill) {
  int32_t owner, index;
  if (!Code_Exec_VarAddress(ctx, node, spill, owner, index)) return {0, kFailed};
  if (ReadVariable(ctx, node, owner, index, spill)) return InSpill(spill);
  return Code_Exec_Unknown(ctx, node.id, index, node.position);
}

// --- assignments ---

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

// Before an assignment to id writes result: a pending value that it replaces is dropped; one of
// the same variable is settled.
inline void BeforeAssign(RExecContext& ctx, int32_t id, const RValue& result) {
  if (&result == ctx.value)
    ctx.pending.slot = nullptr;
  else if (ctx.pending.slot && ctx.pending.id == id)
    Code_Exec_Settle(ctx);
}

// The string stored in slot grows by piece. The program's value follows it without a copy.
[[gnu::noinline]] void Append(RExecContext& ctx, CVariableList* list, int32_t id, RVariable& v,
                              const RValue& piece, RValue& result) {
  RValue& slot = v.simplevalue;
  slot.str += piece.str;
  v.Touch();
  if (&result == ctx.value)
    ctx.pending = {&slot, list, list ? list->Epoch() : 0, id};
  else
    Code_CopyValue(result, slot);
}

// Targets of the assignments that know their variable's place: a var local, or a variable of
// self, other, the globals or unqualified. Find gives the variable when it exists, Make when it
// can be written (making it when absent), List the list that holds it.
struct TLocal {
  static RVariable* Find(RExecContext& ctx, const XNode& n) {
    RVariable& v = ctx.locals[n.slot];
    return v.simplevalue.kind == kAbsent ? nullptr : &v;
  }
  static RVariable* Make(RExecContext& ctx, const XNode& n) { return &ctx.locals[n.slot]; }
  static CVariableList* List(RExecContext&, const XNode&) { return nullptr; }
};
struct TVariable {
  static RVariable* Find(RExecContext& ctx, const XNode& n) {
    CVariableList* list = List(ctx, n);
    return list ? Code_Exec_Locate(n, list) : nullptr;
  }
  static RVariable* Make(RExecContext& ctx, const XNode& n) {
    CVariableList* list = List(ctx, n);
    return list ? &Code_Exec_Obtain(n, list) : nullptr;
  }
  static CVariableList* List(RExecContext& ctx, const XNode& n) {
    return Code_Exec_PlainList(ctx, n.owner, n.id);
  }
};

// s = s + e where e can neither see nor change s, and s holds a string: e is appended where s
// is stored. False when that does not apply (nothing has run then).
template <class T>
[[gnu::noinline]] bool AssignAppend(RExecContext& ctx, const XNode& node, RValue& result,
                                    int32_t& status) {
  RVariable* v = T::Find(ctx, *node.a);
  if (!v || v->simplevalue.kind != vkString) return false;
  const XNode& piece = *node.c;
  RValue right;
  status = stError;
  if (!Code_Exec_Value(ctx, piece, right)) return true;
  if (right.kind == vkString) {
    Append(ctx, T::List(ctx, *node.a), node.a->id, *v, right, result);
  } else {
    Code_CopyValue(result, v->simplevalue);
    if (!Code_Operator_Binary(ctx.code, piece.position, symPlus, result, right)) return true;
    v->simplevalue = result;
    v->Touch();
  }
  status = stNormal;
  return true;
}

// target = e.
template <class T>
int32_t Code_Exec_AssignSet(RExecContext& ctx, const XNode& node, RValue& result) {
  const XNode& target = *node.a;
  BeforeAssign(ctx, target.id, result);
  if (int32_t status; node.c && AssignAppend<T>(ctx, node, result, status)) return status;
  const RNum v = node.b->eval(ctx, *node.b, result);
  if (v.state == kFailed) return stError;
  if (v.state == kReal) Code_SetReal(result, v.v);
  RVariable* slot = T::Make(ctx, target);
  if (!slot) return Code_Exec_Fail(ctx, node.position, "Cannot assign to the variable");
  Code_CopyValue(slot->simplevalue, result);
  slot->Touch();
  return stNormal;
}

// The right side of a compound assignment: read in place when it is a leaf that holds a real.
template <class R>
inline RNum RightSide(RExecContext& ctx, const XNode& node, RValue& right) {
  const XNode& b = *node.b;
  if constexpr (R::kLeaf) {
    if (double v; R::Real(ctx, b, node.inB, v)) return {v, kReal};
  }
  return b.eval(ctx, b, right);
}

template <class T, int32_t Op, class R>
int32_t Code_Exec_AssignCombineInFull(RExecContext& ctx, const XNode& node, RValue& result);

// target op= e, combined by Op; e read as R reads it. A real stored and a leaf's real combined
// to a real take no call; anything else takes the full routine, which starts afresh (nothing
// has changed before it).
template <class T, int32_t Op, class R>
int32_t Code_Exec_AssignCombine(RExecContext& ctx, const XNode& node, RValue& result) {
  if constexpr (R::kLeaf) {
    const XNode& target = *node.a;
    const bool replaces = &result == ctx.value;
    double r, out;
    if ((replaces || !ctx.pending.slot || ctx.pending.id != target.id) &&
        R::Real(ctx, *node.b, node.inB, r))
      if (RVariable* v = T::Find(ctx, target); v && v->simplevalue.kind == vkReal)
        if (Code_Operator_Real<Op>(v->simplevalue.val, r, out)) {
          if (replaces) ctx.pending.slot = nullptr;
          v->simplevalue.val = out;
          Code_SetReal(result, out);
          return stNormal;
        }
  }
  return Code_Exec_AssignCombineInFull<T, Op, R>(ctx, node, result);
}

template <class T, int32_t Op, class R>
[[gnu::noinline]] int32_t Code_Exec_AssignCombineInFull(RExecContext& ctx, const XNode& node,
                                                        RValue& result) {
  const XNode& target = *node.a;
  BeforeAssign(ctx, target.id, result);
  RValue& right = ctx.scratch;
  const RNum r = RightSide<R>(ctx, node, right);
  if (r.state == kFailed) return stError;
  RVariable* v = T::Find(ctx, target);
  if (v && r.state == kReal) {
    RValue& stored = v->simplevalue;
    double out;
    if (stored.kind == vkReal && Code_Operator_Real<Op>(stored.val, r.v, out)) {
      stored.val = out;
      Code_SetReal(result, out);
      return stNormal;
    }
  } else if (v && Op == symPlus && v->simplevalue.kind == vkString && right.kind == vkString) {
    Append(ctx, T::List(ctx, target), target.id, *v, right, result);
    return stNormal;
  }
  if (r.state == kReal) Code_SetReal(right, r.v);
  if (v) {
    Code_CopyValue(result, v->simplevalue);
  } else if (const RNum zero = Code_Exec_Unknown(ctx, target.id, 0, node.position);
             zero.state == kFailed) {
    return stError;
  } else {
    Code_SetReal(result, 0);
  }
  if (!Code_Operator_Binary(ctx.code, node.position, Op, result, right)) return stError;
  RVariable* slot = T::Make(ctx, target);
  if (!slot) return Code_Exec_Fail(ctx, node.position, "Cannot assign to the variable");
  Code_CopyValue(slot->simplevalue, result);
  slot->Touch();
  return stNormal;
}

// Any other target: an owner reached through the variable routines, or an owner expression and
// indices, evaluated first.
int32_t Code_Exec_Assign(RExecContext& ctx, const XNode& node, RValue& result) {
  const XNode& target = *node.a;
  BeforeAssign(ctx, target.id, result);
  int32_t owner = target.owner, index = 0;
  if (target.a && !Code_Exec_VarAddress(ctx, target, ctx.scratch, owner, index)) return stError;
  const int32_t op = CombiningOperator(node.op);
  if (op == 0) {
    if (!Code_Exec_Value(ctx, *node.b, result)) return stError;
  } else {
    RValue& right = ctx.scratch;
    if (!Code_Exec_Value(ctx, *node.b, right)) return stError;
    if (!ReadVariable(ctx, target, owner, index, result)) {
      const RNum zero = Code_Exec_Unknown(ctx, target.id, index, node.position);
      if (zero.state == kFailed) return stError;
      Code_SetReal(result, 0);
    }
    if (!Code_Operator_Binary(ctx.code, node.position, op, result, right)) return stError;
  }
  if (!WriteVariable(ctx, target, owner, index, result))
    return Code_Exec_Fail(ctx, node.position, "Cannot assign to the variable");
  return stNormal;
}

template <class T, class R>
XExec PickCombine(int32_t op) {
  switch (op) {
    case symAddAssign: return Code_Exec_AssignCombine<T, symPlus, R>;
    case symSubAssign: return Code_Exec_AssignCombine<T, symMinus, R>;
    case symMulAssign: return Code_Exec_AssignCombine<T, symMultiply, R>;
    case symDivAssign: return Code_Exec_AssignCombine<T, symDivide, R>;
    case symOrAssign: return Code_Exec_AssignCombine<T, symBitOr, R>;
    case symAndAssign: return Code_Exec_AssignCombine<T, symBitAnd, R>;
    case symXorAssign: return Code_Exec_AssignCombine<T, symBitXor, R>;
    default: return Code_Exec_AssignSet<T>;
  }
}

// The right side read in place when it is a constant or a var local.
template <class T>
XExec PickAssign(int32_t op, int32_t right) {
  switch (right) {
    case lkConst: return PickCombine<T, LConst>(op);
    case lkLocal: return PickCombine<T, LLocal>(op);
    default: return PickCombine<T, LNode>(op);
  }
}

// Whether evaluating token can neither read nor change variable id of owner: it names no variable
// with that id and, unless the variable is a var local (which no other code reaches), calls
// nothing.
bool BlindTo(const RToken& token, int32_t id, int32_t owner) {
  if ((token.kind == nkDirectVariable || token.kind == nkVariable) && token.ind == id) return false;
  if (token.kind == nkFunction && owner != owLocal) return false;
  for (const RToken& child : token.items)
    if (!BlindTo(child, id, owner)) return false;
  return true;
}

// The e of an assignment s = s + e that may append in place, or nullptr.
const RToken* AppendOperand(const RToken& token) {
  const RToken& target = token.items[0];
  const RToken& value = token.items[1];
  if (token.ind != symAssign || target.kind != nkDirectVariable || value.kind != nkBinary ||
      value.ind != symPlus)
    return nullptr;
  const RToken& left = value.items[0];
  if (left.kind != nkDirectVariable || left.ind != target.ind || left.ind2 != target.ind2)
    return nullptr;
  return BlindTo(value.items[1], target.ind, target.ind2) ? &value.items[1] : nullptr;
}

}  // namespace

XNode* Code_Exec_BuildVariable(RBuild& build, const RToken& token) {
  XNode& node = build.Add(token);
  node.id = token.ind;
  if (token.kind == nkVariable) {
    node.eval = Code_Exec_VarGet;
    node.slot = build.LocalSlot(token.ind);
    node.a = Code_Exec_BuildExpression(build, token.items[0]);
    if (token.items.size() > 1) node.b = Code_Exec_BuildExpression(build, token.items[1]);
    if (token.items.size() > 2) node.c = Code_Exec_BuildExpression(build, token.items[2]);
    build.program.instanceVars = true;
    const RValue& owner = token.items[0].value;
    if (token.items[0].kind == nkConstant && owner.kind == vkReal) {
      node.constantOwner = true;
      node.owner = Round_Int32(owner.val);
      const bool plain = token.ind > Variable_BuiltInLimit && IsPlainOwner(node.owner);
      if ((plain || node.owner == owLocal) && node.b)
        node.eval = node.c ? Code_Exec_ReadElement<true> : Code_Exec_ReadElement<false>;
    }
    return &node;
  }
  node.owner = token.ind2;
  const bool builtIn = token.ind <= Variable_BuiltInLimit;
  const bool selfOrOther =
      node.owner == owUnqualified || node.owner == owSelf || node.owner == owOther;
  const int32_t argument = token.ind - Code_Variable_Argument0Id;
  if (!builtIn && selfOrOther) build.program.instanceVars = true;
  if (node.owner == owLocal) {
    node.eval = Code_Exec_ReadLocal;
    node.leaf = lkLocal;
    node.slot = build.LocalSlot(token.ind);
  } else if (builtIn && selfOrOther && Code_Variable_Argument0Id >= 0 && argument >= 0 &&
             argument < 16) {
    // their rows read these slots and nothing else
    node.eval = Code_Exec_ReadArgument;
    node.leaf = lkArgument;
    node.slot = argument;
    node.offset = static_cast<ptrdiff_t>(argument) * static_cast<ptrdiff_t>(sizeof(RValue));
  } else if (builtIn && selfOrOther && token.ind >= 0 && token.ind < Variable_BuiltInCount &&
             Variable_BuiltInTable[token.ind].b_real) {
    node.eval = Code_Exec_ReadBuiltInReal;
    node.leaf = lkBuiltIn;
  } else if (builtIn && selfOrOther) {
    node.eval = Code_Exec_ReadBuiltIn;
  } else if (!builtIn && IsPlainOwner(node.owner)) {
    node.eval = Code_Exec_ReadVariable;
    node.leaf = lkVariable;
  } else {
    node.eval = Code_Exec_ReadDirect;
  }
  return &node;
}

XNode* Code_Exec_BuildAssign(RBuild& build, const RToken& token) {
  XNode& node = build.Add(token);
  node.op = token.ind;
  const RToken& target = token.items[0];
  const XNode* a = Code_Exec_BuildVariable(build, target);
  node.a = a;
  node.b = Code_Exec_BuildExpression(build, token.items[1]);
  node.inB = Code_Exec_InPlaceOf(*node.b);
  if (a->leaf == lkLocal || a->leaf == lkVariable) {
    if (const RToken* piece = AppendOperand(token))
      node.c = Code_Exec_BuildExpression(build, *piece);
    node.exec = a->leaf == lkLocal ? PickAssign<TLocal>(token.ind, node.b->leaf)
                                   : PickAssign<TVariable>(token.ind, node.b->leaf);
  } else {
    node.exec = Code_Exec_Assign;
  }
  return &node;
}
