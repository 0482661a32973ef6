// Calls of built-in functions, scripts and extension functions, as statements and in expressions.
#include <array>
#include <memory>
#include <vector>

#include "code/Code_Arguments.h"
#include "code/Code_Exec_Node.h"
#include "code/Code_Function.h"
#include "code/Code_Text.h"

namespace {

constexpr int32_t kSlots = 16;

// Argument arrays of the calls under way, kept off the stack and reused.
std::vector<std::unique_ptr<std::array<RValue, kSlots>>> ArgumentPool;
size_t ArgumentTop = 0;

struct Arguments {
  Arguments() {
    if (ArgumentTop == ArgumentPool.size())
      ArgumentPool.push_back(std::make_unique<std::array<RValue, kSlots>>());
    values = ArgumentPool[ArgumentTop++]->data();
  }
  ~Arguments() { --ArgumentTop; }
  RValue* values;
};

enum : int32_t { ckBuiltIn, ckReading, ckScript, ckExtension };  // scripts: see Code_Exec.cpp

// The variable whose string an argument node reads, when it holds one; nullptr otherwise.
RVariable* Lender(RExecContext& ctx, const XNode& node) {
  RVariable* v = nullptr;
  if (node.leaf == lkLocal) {
    v = &ctx.locals[node.slot];
  } else if (node.leaf == lkVariable) {
    CVariableList* list = Code_Exec_PlainList(ctx, node.owner, node.id);
    v = list ? Code_Exec_Locate(node, list) : nullptr;
  }
  return v && v->simplevalue.kind == vkString ? v : nullptr;
}

// The strings of the variables that a reading routine's arguments name, moved into the arguments
// for the call and back afterwards, so that the routine sees them without a copy. The arguments
// run no code, so nothing else can look at those variables meanwhile.
class CLending {
 public:
  explicit CLending(RValue* args) : args_(args) {}
  CLending(const CLending&) = delete;
  CLending& operator=(const CLending&) = delete;
  // The arguments left to right, those to be lent only marked as strings; false on an error.
  bool Evaluate(RExecContext& ctx, const XNode& node) {
    const size_t argc = node.items.size();
    for (size_t i = 0; i < argc; ++i) {
      RVariable* v = Lender(ctx, *node.items[i]);
      for (size_t j = 0; v && j < i; ++j)
        if (lenders_[j] == v) v = nullptr;  // lent once; a later argument gets a copy
      lenders_[i] = v;
      Code_Text_Lent.stamps[i] = v ? v->stamp : 0;
      if (v) {
        args_[i].kind = vkString;
        args_[i].val = v->simplevalue.val;
      } else if (!Code_Exec_Value(ctx, *node.items[i], args_[i])) {
        return false;
      }
    }
    count_ = argc;
    return true;
  }
  // The strings moved into the arguments, until the lending ends.
  void Lend() {
    for (size_t i = 0; i < count_; ++i)
      if (lenders_[i]) args_[i].str.swap(lenders_[i]->simplevalue.str);
    lent_ = true;
    Code_Text_Lent.args = args_;
  }
  ~CLending() {
    Code_Text_Lent.args = nullptr;
    if (!lent_) return;
    for (size_t i = 0; i < count_; ++i)
      if (lenders_[i]) args_[i].str.swap(lenders_[i]->simplevalue.str);
  }

 private:
  RValue* args_;
  RVariable* lenders_[kSlots] = {};
  size_t count_ = 0;
  bool lent_ = false;
};

// Whether the tree can run code: a call anywhere in it.
bool HasCall(const RToken& token) {
  if (token.kind == nkFunction) return true;
  for (const RToken& t : token.items)
    if (HasCall(t)) return true;
  return false;
}

// The routine called with the arguments in place: before it the pending value settled where the
// routine could change it.
template <int32_t Kind>
bool Invoke(RExecContext& ctx, const XNode& node, RValue* args, int32_t argc, RValue& result) {
  // the routine may change any variable but this run's var locals
  if (&result == ctx.value || (ctx.pending.slot && ctx.pending.list))
    Code_Exec_Overwrite(ctx, result);
  // the routine gets the slots past argc as real 0, and may write the running frame's slots
  for (int32_t i = argc; i < kSlots; ++i) Code_SetReal(args[i], 0);
  ++Code_ArgumentWrites;
  if constexpr (Kind == ckExtension) {
    return Code_Function_World.extensionCall(node.op - Code_Function_ExtensionBase, ctx.self,
                                             ctx.other, result, args, argc);
  } else {
    Code_SetReal(result, 0);
    Code_Function_Table[static_cast<size_t>(node.op)].f_routine(ctx.self, ctx.other, argc, args,
                                                                result);
    return true;
  }
}

// The call into result: the arguments left to right, then the routine. Afterwards result holds the
// call's value.
template <int32_t Kind>
[[gnu::always_inline]] inline bool Call(RExecContext& ctx, const XNode& node, RValue& result) {
  Arguments pooled;
  RValue* args = pooled.values;
  const int32_t argc = static_cast<int32_t>(node.items.size());
  if constexpr (Kind == ckReading) {
    CLending lending(args);
    if (!lending.Evaluate(ctx, node)) return false;
    if (&result == ctx.value || (ctx.pending.slot && ctx.pending.list))
      Code_Exec_Overwrite(ctx, result);
    lending.Lend();
    return Invoke<Kind>(ctx, node, args, argc, result);
  } else {
    for (int32_t i = 0; i < argc; ++i)
      if (!Code_Exec_Value(ctx, *node.items[static_cast<size_t>(i)], args[i])) return false;
    return Invoke<Kind>(ctx, node, args, argc, result);
  }
}

template <int32_t Kind>
int32_t Code_Exec_Call(RExecContext& ctx, const XNode& node, RValue& result) {
  return Call<Kind>(ctx, node, result) ? stNormal : stError;
}

template <int32_t Kind>
RNum Code_Exec_CallValue(RExecContext& ctx, const XNode& node, RValue& spill) {
  if (!Call<Kind>(ctx, node, spill)) return {0, kFailed};
  return spill.kind == vkReal ? RNum{spill.val, kReal} : RNum{0, kOther};
}

}  // namespace

XNode* Code_Exec_BuildCall(RBuild& build, const RToken& token) {
  XNode& node = build.Add(token);
  node.op = token.ind;
  for (const RToken& arg : token.items) node.items.push_back(Code_Exec_BuildExpression(build, arg));
  int32_t kind = token.ind >= Code_Function_ExtensionBase ? ckExtension
                 : token.ind >= Code_Function_ScriptBase  ? ckScript
                                                          : ckBuiltIn;
  if (kind == ckBuiltIn && Code_Function_Table[static_cast<size_t>(token.ind)].f_reading) {
    bool runsCode = false;
    for (const RToken& arg : token.items) runsCode = runsCode || HasCall(arg);
    if (!runsCode) kind = ckReading;
  }
  switch (kind) {
    case ckExtension:
      node.exec = Code_Exec_Call<ckExtension>;
      node.eval = Code_Exec_CallValue<ckExtension>;
      break;
    case ckScript:
      node.exec = Code_Exec_CallScript;
      node.eval = Code_Exec_CallScriptValue;
      break;
    case ckReading:
      node.exec = Code_Exec_Call<ckReading>;
      node.eval = Code_Exec_CallValue<ckReading>;
      break;
    default:
      node.exec = Code_Exec_Call<ckBuiltIn>;
      node.eval = Code_Exec_CallValue<ckBuiltIn>;
      break;
  }
  return &node;
}
