// Constants and operators. An operator reads operands that are constants, var locals, argument
// slots or variables in place; only operands of other kinds run their own routines. Reals are
// worked out without a temporary value; anything else takes the operators' full routines.
#include "code/Code_Exec_Node.h"
#include "code/Code_Operator.h"
#include "code/Code_Phase1.h"

namespace {

// An operand that reads in place but holds no real: it has not been evaluated yet.
constexpr int64_t kUnread = 2;

RNum Code_Exec_Constant(RExecContext&, const XNode& node, RValue& spill) {
  if (node.value.kind == vkReal) return {node.value.val, kReal};
  Code_CopyValue(spill, node.value);
  return {0, kOther};
}

RNum Code_Exec_NoExpression(RExecContext& ctx, const XNode& node, RValue&) {
  return Code_Exec_FailNum(ctx, node.position, "(Sub-)expression expected.");
}

// A worked-out value: its real, or the value moved to spill.
RNum Outcome(RValue& v, RValue& spill) {
  if (v.kind == vkReal) return {v.val, kReal};
  if (&v != &spill) spill = std::move(v);
  return {0, kOther};
}

// The operator's full routine at the right operand's position; the result replaces left.
[[gnu::noinline]] RNum Operate(RExecContext& ctx, const XNode& node, RValue& left,
                               const RValue& right, RValue& spill) {
  if (!Code_Operator_Binary(ctx.code, node.b->position, node.op, left, right)) return {0, kFailed};
  return Outcome(left, spill);
}

// Neither operand evaluated yet: both in full, in order.
[[gnu::noinline]] RNum BinaryInFull(RExecContext& ctx, const XNode& node, RValue& spill) {
  if (!Code_Exec_Value(ctx, *node.a, spill)) return {0, kFailed};
  RValue right;
  if (!Code_Exec_Value(ctx, *node.b, right)) return {0, kFailed};
  return Operate(ctx, node, spill, right, spill);
}

// The left operand gave no real (its value in spill, or an error).
[[gnu::noinline]] RNum BinaryLeftOther(RExecContext& ctx, const XNode& node, RNum left,
                                       RValue& spill) {
  if (left.state == kFailed) return left;
  RValue right;
  if (!Code_Exec_Value(ctx, *node.b, right)) return {0, kFailed};
  return Operate(ctx, node, spill, right, spill);
}

// The left operand is the real l; the right one gave no real (its value in spill, or an error), or
// is still unread.
[[gnu::noinline]] RNum BinaryRightOther(RExecContext& ctx, const XNode& node, double l, RNum right,
                                        RValue& spill) {
  if (right.state == kUnread && !Code_Exec_Value(ctx, *node.b, spill)) return {0, kFailed};
  if (right.state == kFailed) return right;
  RValue left = Code_Real(l);
  return Operate(ctx, node, left, spill, spill);
}

// Two reals that need the full routine (another operator, an error, a result to check).
[[gnu::noinline]] RNum BinaryReals(RExecContext& ctx, const XNode& node, double l, double r,
                                   RValue& spill) {
  RValue left = Code_Real(l);
  return Operate(ctx, node, left, Code_Real(r), spill);
}

template <int32_t Op, class L, class R>
[[gnu::always_inline]] inline RNum Binary(RExecContext& ctx, const XNode& node, RValue& spill) {
  double l, r, out;
  if constexpr (L::kLeaf) {
    if (!L::Real(ctx, *node.a, node.inA, l)) return BinaryInFull(ctx, node, spill);
  } else {
    const RNum x = node.a->eval(ctx, *node.a, spill);  // no short circuit: both operands always run
    if (x.state != kReal) return BinaryLeftOther(ctx, node, x, spill);
    l = x.v;
  }
  if constexpr (R::kLeaf) {
    if (!R::Real(ctx, *node.b, node.inB, r))
      return BinaryRightOther(ctx, node, l, {0, kUnread}, spill);
  } else {
    const RNum y = node.b->eval(ctx, *node.b, spill);
    if (y.state != kReal) return BinaryRightOther(ctx, node, l, y, spill);
    r = y.v;
  }
  if (Code_Operator_Real<Op>(l, r, out)) return {out, kReal};
  return BinaryReals(ctx, node, l, r, spill);
}

template <int32_t Op, class L, class R>
RNum Code_Exec_Binary(RExecContext& ctx, const XNode& node, RValue& spill) {
  return Binary<Op, L, R>(ctx, node, spill);
}

// The truth of a condition's value r, in ctx.scratch when it is not a real.
inline int32_t Truth(RExecContext& ctx, const XNode& node, RNum r) {
  if (r.state == kReal) return r.v >= 0.5;
  if (r.state == kFailed) return stError;
  return Code_Exec_Fail(ctx, node.position, node.message);
}

int32_t Code_Exec_Condition(RExecContext& ctx, const XNode& node) {
  return Truth(ctx, node, node.eval(ctx, node, ctx.scratch));
}

template <int32_t Op, class L, class R>
[[gnu::noinline]] int32_t CompareInFull(RExecContext& ctx, const XNode& node) {
  return Truth(ctx, node, Binary<Op, L, R>(ctx, node, ctx.scratch));
}

// The left operand is the real l; the right one, read in place, holds no real.
[[gnu::noinline]] int32_t CompareRightOther(RExecContext& ctx, const XNode& node, double l) {
  return Truth(ctx, node, BinaryRightOther(ctx, node, l, {0, kUnread}, ctx.scratch));
}

// A comparison as a condition: two reals read in place compared without the real that stands for
// the outcome, anything else as the operator's value.
template <int32_t Op, class L, class R>
int32_t Code_Exec_Compare(RExecContext& ctx, const XNode& node) {
  if constexpr (L::kLeaf && R::kLeaf) {
    double l, r;
    if (L::Real(ctx, *node.a, node.inA, l)) {
      if (R::Real(ctx, *node.b, node.inB, r)) return Code_Operator_Compare(Op, l - r);
      return CompareRightOther(ctx, node, l);
    }
  }
  return CompareInFull<Op, L, R>(ctx, node);
}

// The routines of operator Op for each way of reading the operands: F<Op, L, R>::routine.
template <int32_t Op, class L, class R>
struct FValue {
  static constexpr XEval routine = Code_Exec_Binary<Op, L, R>;
};
template <int32_t Op, class L, class R>
struct FCompare {
  static constexpr XTest routine = Code_Exec_Compare<Op, L, R>;
};

template <template <int32_t, class, class> class F, int32_t Op, class L>
auto PickRight(int32_t right) {
  switch (right) {
    case lkConst: return F<Op, L, LConst>::routine;
    case lkLocal: return F<Op, L, LLocal>::routine;
    case lkArgument: return F<Op, L, LArgument>::routine;
    case lkVariable: return F<Op, L, LVariable>::routine;
    case lkBuiltIn: return F<Op, L, LBuiltIn>::routine;
    default: return F<Op, L, LNode>::routine;
  }
}

template <template <int32_t, class, class> class F, int32_t Op>
auto PickLeft(int32_t left, int32_t right) {
  switch (left) {
    case lkConst: return PickRight<F, Op, LConst>(right);
    case lkLocal: return PickRight<F, Op, LLocal>(right);
    case lkArgument: return PickRight<F, Op, LArgument>(right);
    case lkVariable: return PickRight<F, Op, LVariable>(right);
    case lkBuiltIn: return PickRight<F, Op, LBuiltIn>(right);
    default: return PickRight<F, Op, LNode>(right);
  }
}

// The routine of a binary operator on operands read as left and right are.
XEval PickBinary(int32_t op, int32_t left, int32_t right) {
  switch (op) {
    case symPlus: return PickLeft<FValue, symPlus>(left, right);
    case symMinus: return PickLeft<FValue, symMinus>(left, right);
    case symMultiply: return PickLeft<FValue, symMultiply>(left, right);
    case symDivide: return PickLeft<FValue, symDivide>(left, right);
    case symDiv: return PickLeft<FValue, symDiv>(left, right);
    case symMod: return PickLeft<FValue, symMod>(left, right);
    case symAssign:
    case symEqual: return PickLeft<FValue, symEqual>(left, right);
    case symNotEqual: return PickLeft<FValue, symNotEqual>(left, right);
    case symLess: return PickLeft<FValue, symLess>(left, right);
    case symLessEqual: return PickLeft<FValue, symLessEqual>(left, right);
    case symGreaterEqual: return PickLeft<FValue, symGreaterEqual>(left, right);
    case symGreater: return PickLeft<FValue, symGreater>(left, right);
    case symAnd: return PickLeft<FValue, symAnd>(left, right);
    case symOr: return PickLeft<FValue, symOr>(left, right);
    case symXor: return PickLeft<FValue, symXor>(left, right);
    default: return Code_Exec_Binary<0, LNode, LNode>;  // the rest always by the full routine
  }
}

// The condition routine of a binary operator: a comparison's own, else the value's truth.
XTest PickCondition(int32_t op, int32_t left, int32_t right) {
  switch (op) {
    case symAssign:
    case symEqual: return PickLeft<FCompare, symEqual>(left, right);
    case symNotEqual: return PickLeft<FCompare, symNotEqual>(left, right);
    case symLess: return PickLeft<FCompare, symLess>(left, right);
    case symLessEqual: return PickLeft<FCompare, symLessEqual>(left, right);
    case symGreaterEqual: return PickLeft<FCompare, symGreaterEqual>(left, right);
    case symGreater: return PickLeft<FCompare, symGreater>(left, right);
    default: return Code_Exec_Condition;
  }
}

// The unary operator's full routine at the operand's position, on the operand in spill.
[[gnu::noinline]] RNum UnaryInFull(RExecContext& ctx, const XNode& node, RValue& spill) {
  if (!Code_Operator_Unary(ctx.code, node.a->position, node.op, spill)) return {0, kFailed};
  return Outcome(spill, spill);
}

template <int32_t Op>
RNum Code_Exec_Unary(RExecContext& ctx, const XNode& node, RValue& spill) {
  const RNum x = node.a->eval(ctx, *node.a, spill);
  if (x.state == kFailed) return x;
  if (x.state == kReal) {
    if constexpr (Op == symMinus) return {-x.v, kReal};
    if constexpr (Op == symPlus) return x;
    if constexpr (Op == symNot) return {x.v >= 0.5 ? 0.0 : 1.0, kReal};
    Code_SetReal(spill, x.v);
  }
  return UnaryInFull(ctx, node, spill);
}

XEval PickUnary(int32_t op) {
  switch (op) {
    case symMinus: return Code_Exec_Unary<symMinus>;
    case symPlus: return Code_Exec_Unary<symPlus>;
    case symNot: return Code_Exec_Unary<symNot>;
    default: return Code_Exec_Unary<0>;
  }
}

}  // namespace

RInPlace Code_Exec_InPlaceOf(const XNode& operand) {
  switch (operand.leaf) {
    case lkConst: return {operand.value.val, 0};
    case lkLocal:
      return {0, static_cast<ptrdiff_t>(operand.slot) * static_cast<ptrdiff_t>(sizeof(RVariable))};
    case lkArgument: return {0, operand.offset};
    default: return {};
  }
}

XNode* Code_Exec_BuildExpression(RBuild& build, const RToken& token) {
  switch (token.kind) {
    case nkFunction: return Code_Exec_BuildCall(build, token);
    case nkVariable:
    case nkDirectVariable: return Code_Exec_BuildVariable(build, token);
    default: break;
  }
  XNode& node = build.Add(token);
  node.op = token.ind;
  switch (token.kind) {
    case nkConstant:
      node.eval = Code_Exec_Constant;
      if (token.value.kind == vkReal) node.leaf = lkConst;
      node.value = token.value;
      break;
    case nkUnary:
      node.a = Code_Exec_BuildExpression(build, token.items[0]);
      node.eval = PickUnary(token.ind);
      break;
    case nkBinary:
      node.a = Code_Exec_BuildExpression(build, token.items[0]);
      node.b = Code_Exec_BuildExpression(build, token.items[1]);
      node.inA = Code_Exec_InPlaceOf(*node.a);
      node.inB = Code_Exec_InPlaceOf(*node.b);
      node.eval = PickBinary(token.ind, node.a->leaf, node.b->leaf);
      break;
    default: node.eval = Code_Exec_NoExpression; break;
  }
  return &node;
}

XNode* Code_Exec_BuildCondition(RBuild& build, const RToken& token) {
  XNode* node = Code_Exec_BuildExpression(build, token);
  node->test = token.kind == nkBinary ? PickCondition(token.ind, node->a->leaf, node->b->leaf)
                                      : Code_Exec_Condition;
  return node;
}
