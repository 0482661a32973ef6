/*
 * Simplifies the parsed tree in place in a single walk that handles children before their parent,
 * so constants fold from the leaves up: 2 + 3 * 4 becomes 2 + 12 and then 14. The same walk
 * gathers the names declared with var, so a variable counts as local only if its declaration was
 * reached earlier. The first error ends the walk.
 */
#include "code/Code_Phase4.h"

#include <unordered_set>

#include "code/Code_Error.h"
#include "code/Code_Operator.h"
#include "code/Script_Context.h"
#include "runner/foundation/Support_Round.h"

namespace {

// Ids declared with var so far in this code; no scoping. This file's own: it is emptied as each
// code starts and read only while that code is optimized.
std::unordered_set<int32_t> Locals;

void Code_Phase4_ClearLocals() { Locals.clear(); }
bool Code_Phase4_IsLocal(int32_t id) { return Locals.count(id) != 0; }

void Code_Phase4_CollectLocals(RToken& node) {
  for (const RToken& name : node.items) Locals.insert(name.ind);
}

bool IsRealConstant(const RToken& node, double v) {
  return node.kind == nkConstant && node.value.kind == vkReal && node.value.val == v;
}

// Only the default owner -6 becomes -7; a variable with another owner, as in (5).x, stays as it is
// even if x is a local name.
void Code_Phase4_MarkLocal(RToken& node) {
  RToken& owner = node.items[0];
  if (IsRealConstant(owner, -6) && Code_Phase4_IsLocal(node.ind)) owner.value.val = -7;
}

// One child means an owner and no index. Such a variable with a constant owner needs no evaluation
// of children, so the rounded owner moves into ind2.
void Code_Phase4_DirectVariable(CCode* code, RToken& node) {
  const RToken& owner = node.items[0];
  if (owner.kind != nkConstant || node.itemnumb != 1) return;
  if (owner.value.kind != vkReal) {
    Code_Error_Set(code, owner.position, "Left hand side must be a real value.");
    return;
  }
  node.kind = nkDirectVariable;
  node.ind2 = Round_Int32(owner.value.val);
}

// Takes the value by value, because it was worked out from children that Code_FreeToken releases.
void MakeConstant(RToken& node, RValue value) {
  Code_FreeToken(node);
  node.kind = nkConstant;
  node.ind = 0;
  node.value = std::move(value);
}

// Operator arithmetic that raises becomes a compile error at the operand.
template <typename Op>
bool Apply(CCode* code, int32_t position, Op op) {
  try {
    return op();
  } catch (const EMathError& e) {
    Code_Error_Set(code, position, e.what());
    return false;
  }
}

void Code_Phase4_FoldUnary(CCode* code, RToken& node) {
  const RToken& operand = node.items[0];
  if (operand.kind != nkConstant) return;
  // Works on a copy, so a failed operation leaves the operand in the tree untouched.
  RValue value = operand.value;
  if (Apply(code, operand.position,
            [&] { return Code_Operator_Unary(code, operand.position, node.ind, value); }))
    MakeConstant(node, std::move(value));
}

void Code_Phase4_FoldBinary(CCode* code, RToken& node) {
  const RToken& left = node.items[0];
  const RToken& right = node.items[1];
  if (left.kind != nkConstant || right.kind != nkConstant) return;
  RValue value = left.value;
  if (Apply(code, right.position, [&] {
        return Code_Operator_Binary(code, right.position, node.ind, value, right.value);
      }))
    MakeConstant(node, std::move(value));
}

void Code_Phase4_Walk(CCode* code, RToken& node) {
  for (RToken& child : node.items) {
    Code_Phase4_Walk(code, child);
    if (Script().Code_ErrorPending) return;
  }
  switch (node.kind) {
    case nkVar: Code_Phase4_CollectLocals(node); break;
    case nkVariable:
      // Has to come first: Code_Phase4_DirectVariable copies the owner into ind2, and a later
      // change to -7 would not reach it.
      Code_Phase4_MarkLocal(node);
      Code_Phase4_DirectVariable(code, node);
      break;
    case nkUnary: Code_Phase4_FoldUnary(code, node); break;
    case nkBinary: Code_Phase4_FoldBinary(code, node); break;
    default: break;
  }
}

}  // namespace

bool Code_Phase4_Optimize(CCode* code, RToken& root) {
  Code_Phase4_ClearLocals();
  Script().Code_ErrorPending = false;
  Code_Phase4_Walk(code, root);
  return !Script().Code_ErrorPending;
}
