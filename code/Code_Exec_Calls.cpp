// Calls of reading built-ins, which borrow the strings of the variables their arguments name, and
// of extension functions; the arguments of every call that are not reals.
#include <cstdint>
#include <string>

#include "code/Code_Error.h"
#include "code/Code_Exec_Calls.h"
#include "code/Code_Text.h"
#include "code/Code_Variable.h"
#include "code/Script_Context.h"
#include "runner/foundation/Foundation_Context.h"

namespace {

// The variable an argument names whose string may be lent: a var local's register or a site's
// variable holding a string; nullptr otherwise.
RVariable* Lender(RExecContext& ctx, const RArgument& arg) {
  RVariable* v = nullptr;
  if (arg.kind == RArgumentKind::Register && arg.local >= 0) {
    v = &Code_Exec_RegVariable(ctx, arg.offset);
  } else if (arg.kind == RArgumentKind::Variable) {
    const RVarSite& site = ctx.program->vars[static_cast<size_t>(arg.offset)];
    CVariableList* list = Code_Exec_PlainList(ctx, site.owner, site.id);
    v = list ? Code_Exec_Locate(site.cache, site.id, list) : nullptr;
  }
  return v && v->simplevalue.kind == vkString ? v : nullptr;
}

// An argument that is not lent: its value into the slot.
bool Evaluate(RExecContext& ctx, const RArgument& arg, RValue& to) {
  if (arg.kind != RArgumentKind::Variable) {
    const RValue& from = Code_Exec_ArgumentValue(ctx, arg);
    if (from.kind == vkReal) {
      Code_SetReal(to, from.val);
      return true;
    }
    return Code_Exec_PassArgument(ctx, arg, from, to);
  }
  const RVarSite& site = ctx.program->vars[static_cast<size_t>(arg.offset)];
  CVariableList* list = Code_Exec_PlainList(ctx, site.owner, site.id);
  if (const RVariable* v = list ? Code_Exec_Locate(site.cache, site.id, list) : nullptr) {
    Code_CopyValue(to, v->simplevalue);
    return true;
  }
  if (!Foundation().ROptions.uninitzero) {
    Code_Error_Set(ctx.code, arg.position, "Unknown variable " + Code_Variable_GetName(site.id));
    return false;
  }
  Code_SetReal(to, 0);
  return true;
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
  bool Evaluate(RExecContext& ctx, const RCallSite& site) {
    const size_t argc = site.args.size();
    for (size_t i = 0; i < argc; ++i) {
      RVariable* v = Lender(ctx, site.args[i]);
      for (size_t j = 0; v && j < i; ++j)
        if (lenders_[j] == v) v = nullptr;  // lent once; a later argument gets a copy
      lenders_[i] = v;
      Script().Code_Text_Lent.stamps[i] = v ? v->stamp : 0;
      if (v) {
        args_[i].kind = vkString;
        args_[i].val = v->simplevalue.val;
      } else if (!::Evaluate(ctx, site.args[i], args_[i])) {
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
    Script().Code_Text_Lent.args = args_;
  }
  ~CLending() {
    Script().Code_Text_Lent.args = nullptr;
    if (!lent_) return;
    for (size_t i = 0; i < count_; ++i)
      if (lenders_[i]) args_[i].str.swap(lenders_[i]->simplevalue.str);
  }

 private:
  RValue* args_;
  RVariable* lenders_[16] = {};
  size_t count_ = 0;
  bool lent_ = false;
};

// The slots past argc the real 0, ready for a routine.
void ClearTail(RCallWindow& window, int32_t argc) {
  for (int32_t k = argc; k < window.dirty; ++k) Code_SetReal(window.slots[k], 0);
  window.dirty = argc;
}

}  // namespace

bool Code_Exec_PassArgument(RExecContext& ctx, const RArgument& arg, const RValue& from,
                            RValue& to) {
  if (from.kind == vkAbsent) {
    const int32_t local = Code_Exec_LocalOf(ctx, arg.offset);
    if (!Foundation().ROptions.uninitzero) {
      Code_Error_Set(ctx.code, arg.position,
                     "Unknown variable " +
                         Code_Variable_GetName(ctx.program->localIds[static_cast<size_t>(local)]));
      return false;
    }
    Code_SetReal(to, 0);
    return true;
  }
  if (arg.temporary) {
    to.kind = from.kind;
    to.val = from.val;
    to.str.swap(const_cast<RValue&>(from).str);  // no one reads the register afterwards
  } else {
    Code_CopyValue(to, from);
  }
  return true;
}

bool Code_Exec_PassOthers(RExecContext& ctx, const RCallSite& site, int32_t k, RValue* slots,
                          bool& reals) {
  reals = false;
  for (size_t i = static_cast<size_t>(k); i < site.args.size(); ++i) {
    const RArgument& arg = site.args[i];
    const RValue& from = Code_Exec_ArgumentValue(ctx, arg);
    if (from.kind == vkReal)
      Code_SetReal(slots[i], from.val);
    else if (!Code_Exec_PassArgument(ctx, arg, from, slots[i]))
      return false;
  }
  return true;
}

bool Code_Exec_CallReading(RExecContext& ctx, const RInstr& in) {
  const RCallSite& site = Code_Exec_Site(in);
  RCallWindow* window = Script().Code_Exec_State.windows.Take();
  const int32_t argc = static_cast<int32_t>(site.args.size());
  {
    CLending lending(window->slots);
    if (!lending.Evaluate(ctx, site)) return false;
    ClearTail(*window, argc);
    Code_Exec_BeforeCall(ctx, in.a);
    lending.Lend();
    ++Script().Code_ArgumentWrites;
    RValue& result = Code_Exec_Reg(ctx, in.a);
    Code_SetReal(result, 0);
    site.routine(ctx.self, ctx.other, argc, window->slots, result);
    if (result.kind != vkReal) ctx.wroteText = true;
  }
  Script().Code_Exec_State.windows.Give(window);
  return true;
}

bool Code_Exec_CallExtension(RExecContext& ctx, const RInstr& in) {
  const RCallSite& site = Code_Exec_Site(in);
  RCallWindow* window = Script().Code_Exec_State.windows.Take();
  const int32_t argc = static_cast<int32_t>(site.args.size());
  for (int32_t k = 0; k < argc; ++k)
    if (!Evaluate(ctx, site.args[static_cast<size_t>(k)], window->slots[k])) return false;
  ClearTail(*window, argc);
  Code_Exec_BeforeCall(ctx, in.a);
  ++Script().Code_ArgumentWrites;
  RValue& result = Code_Exec_Reg(ctx, in.a);
  const bool ok = Code_Function_World.extensionCall(site.id - Code_Function_ExtensionBase, ctx.self,
                                                    ctx.other, result, window->slots, argc);
  if (result.kind != vkReal) ctx.wroteText = true;
  Script().Code_Exec_State.windows.Give(window);
  return ok;
}
