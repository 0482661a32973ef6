// Calls of built-in functions, scripts and extension functions, as statements and in expressions.
#include <array>
#include <memory>
#include <vector>

#include "code/Code_Exec_Node.h"
#include "code/Code_Function.h"

namespace {

constexpr int32_t kSlots = 16;

// Argument arrays of the calls under way, kept off the stack and reused.
std::vector<std::unique_ptr<std::array<RValue, kSlots>>> ArgumentPool;
size_t ArgumentTop = 0;

struct Arguments {
  Arguments() {
    if (ArgumentTop == ArgumentPool.size()) ArgumentPool.push_back(std::make_unique<std::array<RValue, kSlots>>());
    values = ArgumentPool[ArgumentTop++]->data();
  }
  ~Arguments() { --ArgumentTop; }
  RValue* values;
};

enum : int32_t { ckBuiltIn, ckScript, ckExtension };

// The call into result: the arguments left to right, then the routine. Afterwards result holds the
// call's value.
template <int32_t Kind>
bool Call(RExecContext& ctx, const XNode& node, RValue& result) {
  Arguments pooled;
  RValue* args = pooled.values;
  const int32_t argc = static_cast<int32_t>(node.items.size());
  for (int32_t i = 0; i < argc; ++i)
    if (!Code_Exec_Value(ctx, *node.items[static_cast<size_t>(i)], args[i])) return false;
  // the routine may change any variable but this run's var locals
  if (&result == ctx.value || (ctx.pending.slot && ctx.pending.list)) Code_Exec_Overwrite(ctx, result);
  // a script reads only its argc arguments; other routines get the rest as real 0
  if constexpr (Kind != ckScript)
    for (int32_t i = argc; i < kSlots; ++i) Code_SetReal(args[i], 0);
  if constexpr (Kind == ckExtension) {
    return Code_Function_World.extensionCall(node.op - Code_Function_ExtensionBase, ctx.self, ctx.other, result, args,
                                             argc);
  } else if constexpr (Kind == ckScript) {
    return Code_Function_World.scriptExecute(node.op - Code_Function_ScriptBase, ctx.self, ctx.other, argc, args,
                                             true, result);
  } else {
    Code_SetReal(result, 0);
    Code_Function_Table[static_cast<size_t>(node.op)].f_routine(ctx.self, ctx.other, argc, args, result);
    return true;
  }
}

template <int32_t Kind>
int32_t Code_Exec_Call(RExecContext& ctx, const XNode& node, RValue& result) {
  return Call<Kind>(ctx, node, result) ? stNormal : stError;
}

template <int32_t Kind>
RNum Code_Exec_CallValue(RExecContext& ctx, const XNode& node, RValue& spill) {
  if (!Call<Kind>(ctx, node, spill)) return {0, kFailed};
  return spill.kind == 0 ? RNum{spill.val, kReal} : RNum{0, kOther};
}

}  // namespace

XNode* Code_Exec_BuildCall(RBuild& build, const RToken& token) {
  XNode& node = build.Add(token);
  node.op = token.ind;
  for (const RToken& arg : token.items) node.items.push_back(Code_Exec_BuildExpression(build, arg));
  const int32_t kind = token.ind >= Code_Function_ExtensionBase ? ckExtension
                       : token.ind >= Code_Function_ScriptBase ? ckScript
                                                               : ckBuiltIn;
  switch (kind) {
    case ckExtension:
      node.exec = Code_Exec_Call<ckExtension>;
      node.eval = Code_Exec_CallValue<ckExtension>;
      break;
    case ckScript:
      node.exec = Code_Exec_Call<ckScript>;
      node.eval = Code_Exec_CallValue<ckScript>;
      break;
    default:
      node.exec = Code_Exec_Call<ckBuiltIn>;
      node.eval = Code_Exec_CallValue<ckBuiltIn>;
      break;
  }
  return &node;
}
