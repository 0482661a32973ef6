// Building a program: expressions, calls and assignments. An expression's instructions run in the
// order the tree evaluates it, and its value is left in a register (a temporary, or a var local's
// own) or named in place (a constant, an argument slot). An operand read after later instructions
// that may fail or run code is made safe first, so that errors come in the tree's order.
#include <memory>

#include "code/Code_Exec_Builder.h"
#include "code/Code_Function.h"
#include "code/Code_Phase1.h"
#include "code/Code_Variable.h"
#include "code/Script_Context.h"
#include "runner/foundation/Support_Round.h"

namespace {

// The owners that the direct instructions can name by themselves. A var local is left out because
// it lives in a register, and every other owner, such as an instance number, goes through an
// address built by AddressOf.
bool IsPlainOwner(int32_t owner) {
  return owner == owSelf || owner == owOther || owner == owGlobal || owner == owUnqualified;
}

bool IsSelfOrOther(int32_t owner) {
  return owner == owUnqualified || owner == owSelf || owner == owOther;
}

// The argument slot (0 ... 15) that a built-in variable of self or other reads, -1 for others.
int32_t ArgumentSlot(int32_t id, int32_t owner) {
  // With argument0 at id 100, id 103 gives slot 3, while ids 99 and 116 give -1. A negative base
  // id switches the slots off altogether.
  const int32_t argument = id - Script().Code_Variable_Argument0Id;
  if (Script().Code_Variable_Argument0Id < 0 || argument < 0 || argument >= 16 ||
      !IsSelfOrOther(owner))
    return -1;
  return argument;
}

// The operator that combines a compound assignment.
int32_t CombiningOperator(int32_t assign) {
  // A plain assignment falls to the default, so callers read 0 as "store without combining" and
  // pass any other result on as the operator.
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

// The owner of an indexed variable written as a real constant.
bool ConstantOwner(const RToken& token, int32_t& owner) {
  // The first item of an indexed variable is its owner expression and the indices follow it. A
  // text constant or a computed owner gives false.
  const RToken& o = token.items[0];
  if (o.kind != nkConstant || o.value.kind != vkReal) return false;
  owner = Round_Int32(o.value.val);
  return true;
}

// Whether evaluating token can neither read nor change variable id: it names no variable with
// that id.
bool BlindTo(const RToken& token, int32_t id) {
  // The owner is not compared, so the same id under a different owner also counts as naming the
  // variable. This errs towards refusing, since two owners may turn out to be the same instance.
  if ((token.kind == nkDirectVariable || token.kind == nkVariable) && token.ind == id) return false;
  for (const RToken& child : token.items)
    if (!BlindTo(child, id)) return false;
  return true;
}

// The e of an assignment s = s + e that may append in place: a leaf that does not name s.
const RToken* AppendOperand(const RToken& token) {
  const RToken& target = token.items[0];
  const RToken& value = token.items[1];
  // Only the written-out form qualifies. s = s + "x" yields the "x", but s += "x", s = "x" + s and
  // s = s + s yield null and take the ordinary path.
  if (token.ind != symAssign || value.kind != nkBinary || value.ind != symPlus) return nullptr;
  const RToken& left = value.items[0];
  // Id and owner must both match here, because the old value of the target itself is what gets
  // extended.
  if (left.kind != nkDirectVariable || left.ind != target.ind || left.ind2 != target.ind2)
    return nullptr;
  const RToken& piece = value.items[1];
  return Code_Exec_IsLeaf(piece) && BlindTo(piece, target.ind) ? &piece : nullptr;
}

// The first instruction of each operator family, and its operand forms.
TExecOp Family(int32_t op) {
  // Operators without a family of their own share the xoBIN one and are told apart by the operator
  // byte that EmitBinary stores.
  switch (op) {
    case symPlus: return xoADD_RR;
    case symMinus: return xoSUB_RR;
    case symMultiply: return xoMUL_RR;
    case symDivide: return xoDIV_RR;
    default: return xoBIN_RR;
  }
}
// R is a register, K a real constant, A an argument slot and S a text constant, left operand
// first. EmitBinary multiplies these numbers by two to find the opcode, so their order is tied to
// that of TExecOp.
enum : int32_t { afRR, afRK, afKR, afAK, afRS, afSR };
static_assert(xoADD_RK == xoADD_RR + 2 && xoADD_KR == xoADD_RR + 4 && xoADD_AK == xoADD_RR + 6 &&
              xoADD_RS == xoADD_RR + 8 && xoADD_SR == xoADD_RR + 10 && xoSUB_AK == xoSUB_RR + 6 &&
              xoBIN_KR_S == xoBIN_RR + 5);

}  // namespace

ROperand CBuilder::Expr(const RToken& token) {
  ROperand op;
  op.position = token.position;
  switch (token.kind) {
    case nkConstant:
      // A real constant emits nothing and travels inside the operand, which lets the consumer
      // choose an instruction with the number built in.
      if (token.value.kind == vkReal) {
        op.kind = ROperand::kReal;
        op.real = token.value.val;
      } else {
        op.kind = ROperand::kText;
        // The text is copied into the program's own constants, so the pointer in the operand does
        // not depend on the token tree staying alive.
        op.text = Constant(token.value);
      }
      return op;
    case nkDirectVariable: return Variable(token);
    case nkVariable: return Element(token);
    // A destination of -1 asks for a fresh temporary; AssignLocal passes a real one to Binary to
    // save a move.
    case nkFunction: return Call(token, -1);
    case nkUnary: return Unary(token);
    case nkBinary: return Binary(token, -1, false);
    default:
      Fail(token.position, "(Sub-)expression expected.");
      op.kind = ROperand::kReal;
      return op;
  }
}

const RValue* CBuilder::Constant(const RValue& value) {
  // Each constant has its own allocation, so pointers already placed in instructions stay valid
  // when the list grows.
  program_.constants.push_back(std::make_unique<RValue>(value));
  return program_.constants.back().get();
}

int32_t CBuilder::InRegister(const ROperand& op) {
  // This may be a var local's own register, so the caller may read it but must not write to it.
  // OwnRegister is the one to use for a register that will be overwritten.
  if (op.kind == ROperand::kRegister) return op.offset;
  return Copy(op, Temporary());
}

// Copy reaches the _S form of each move by adding one to the opcode, so each pair has to stay
// adjacent.
static_assert(xoMOV_S == xoMOV + 1 && xoMOVK_S == xoMOVK + 1 && xoMOVA_S == xoMOVA + 1 &&
              xoMOVS_S == xoMOVS + 1);
int32_t CBuilder::Copy(const ROperand& op, int32_t reg, bool value) {
  const int32_t s = value ? 1 : 0;
  int32_t j;
  switch (op.kind) {
    case ROperand::kReal:
      j = Emit(static_cast<TExecOp>(xoMOVK + s));
      At(j).x.k = op.real;
      break;
    case ROperand::kText:
      j = Emit(static_cast<TExecOp>(xoMOVS + s));
      At(j).x.p = op.text;
      break;
    case ROperand::kArgument:
      j = Emit(static_cast<TExecOp>(xoMOVA + s));
      At(j).b = op.offset;
      break;
    default:
      // This move carries a source position because its register may belong to a var local that
      // has no value yet.
      j = Emit(static_cast<TExecOp>(xoMOV + s), {op.position});
      At(j).b = op.offset;
      break;
  }
  At(j).a = reg;
  return reg;
}

int32_t CBuilder::OwnRegister(const ROperand& op) {
  // A temporary is given up as it is; anything else, a var local included, is copied so that
  // writing to the result leaves the original alone.
  return op.temporary ? op.offset : Copy(op, Temporary());
}

ROperand CBuilder::Steady(const ROperand& op, bool laterRuns, bool laterCalls) {
  // A var local not yet known to hold a value is checked now if later operands run instructions.
  // Otherwise an error in those operands would be reported before the missing value of this one.
  if (op.kind == ROperand::kRegister && op.local >= 0 && laterRuns && !Assigned(op)) {
    At(Emit(xoCHKDEF, {op.position})).a = op.offset;
    // Execution passes the check only if the local has a value, so later reads need no second
    // check.
    SetAssigned(op.local);
  }
  // An argument operand is just a slot offset, read when the consuming instruction runs. A call in
  // between could change the slot, so its present value is saved in a temporary.
  if (op.kind != ROperand::kArgument || !laterCalls) return op;
  ROperand copy = op;
  copy.kind = ROperand::kRegister;
  copy.offset = Copy(op, Temporary());
  copy.temporary = true;
  return copy;
}

ROperand CBuilder::Result(int32_t reg, int32_t position) const {
  ROperand op;
  op.offset = reg;
  // Whether the register may be reused is worked out from its place: a result written straight
  // into a var local lies below the first temporary and is not marked as one.
  op.temporary = reg >= FirstTemporary();
  op.position = position;
  return op;
}

ROperand CBuilder::Variable(const RToken& token) {
  const int32_t id = token.ind;
  const int32_t owner = token.ind2;
  ROperand op;
  op.position = token.position;
  // Reading a var local emits nothing, since its register is the operand. The local number goes
  // along so that Steady and Assigned can tell whether it has a value.
  if (owner == owLocal) {
    op.offset = LocalRegister(id);
    op.local = localNumbers_.at(id);
    return op;
  }
  const bool builtIn = id <= Variable_BuiltInLimit;
  if (builtIn && IsSelfOrOther(owner)) {
    // Argument variables are built-in ids too, so the slot is tried before the general built-in
    // path. The offset is in bytes: slot 3 becomes three times the size of an RValue.
    if (const int32_t slot = ArgumentSlot(id, owner); slot >= 0) {
      op.kind = ROperand::kArgument;
      op.offset = slot * static_cast<int32_t>(sizeof(RValue));
      return op;
    }
    const int32_t site = BuiltInSite(id, owner);
    const int32_t reg = Temporary();
    const int32_t j = Emit(program_.builtIns[static_cast<size_t>(site)].real ? xoGETBR : xoGETB,
                           {token.position});
    At(j).a = reg;
    At(j).b = site;
    return Result(reg, token.position);
  }
  if (!builtIn && IsPlainOwner(owner)) {
    const int32_t reg = Temporary();
    const int32_t j = Emit(xoGETV, {token.position});
    At(j).a = reg;
    At(j).b = VarSite(id, owner);
    return Result(reg, token.position);
  }
  // What is left has no direct instruction, for example a built-in variable of global or a
  // variable of an instance given by number.
  return AnyVariable(token);
}

void CBuilder::Indices(const RToken& token, bool checkAll, int32_t index[2]) {
  // An index of -1 means there is none, so a one-dimensional access leaves the second at -1. The
  // array has room for two indices, which is the most a token may carry.
  index[0] = index[1] = -1;
  const size_t count = token.items.size() - 1;
  for (size_t k = 0; k < count; ++k) {
    const RToken& at = token.items[k + 1];
    const ROperand i = Expr(at);
    // the first index is checked before a second one that runs instructions
    const bool check = checkAll || (k == 0 && count > 1 && !Code_Exec_IsLeaf(token.items[2]));
    int32_t reg = InRegister(i);
    if (check) {
      // The checked index is written back to a register. If the index is a var local standing
      // alone, as in a[i], the result goes to a new temporary so that i keeps its own value.
      const int32_t to = i.temporary || i.kind != ROperand::kRegister ? reg : Temporary();
      const int32_t j = Emit(xoCHKIDX, {at.position});
      At(j).a = to;
      At(j).b = reg;
      reg = to;
    }
    index[k] = reg;
  }
}

ROperand CBuilder::Element(const RToken& token) {
  int32_t owner;
  const bool constant = ConstantOwner(token, owner);
  const bool plain = token.ind > Variable_BuiltInLimit && IsPlainOwner(owner);
  if (!constant || token.items.size() < 2 || !(plain || owner == owLocal))
    return AnyVariable(token);
  const int32_t mark = Mark();
  int32_t index[2];
  Indices(token, false, index);
  // The index registers are released before the result is allocated, so in a[i + 1] the element
  // may land in the very register that held i + 1. The instruction must therefore read its indices
  // before it writes.
  Release(mark);
  const int32_t reg = Temporary();
  const bool local = owner == owLocal;
  const int32_t second = token.items.size() > 2 ? token.items[2].position : 0;
  const int32_t j =
      Emit(local ? xoGETLE : xoGETE, {token.items[1].position, second, token.position});
  At(j).a = reg;
  // The meaning of b depends on the opcode: a register offset for a local array, the number of a
  // variable site for the others.
  At(j).b = local ? LocalRegister(token.ind) : VarSite(token.ind, owner);
  At(j).c = index[0];
  At(j).x.w.lo = index[1];
  At(j).x.w.hi = 0;
  return Result(reg, token.position);
}

// Describes a target whose owner or form the direct instructions do not cover. Temporaries for the
// owner and indices stay reserved on return, and the caller must keep them until its instruction
// has been emitted or is next to be.
int32_t CBuilder::AddressOf(const RToken& token) {
  RAddress address;
  address.id = token.ind;
  // An indexed variable sets the flag whatever its owner, since a computed owner may prove to be
  // self or other only at run time.
  if (token.kind == nkVariable || IsSelfOrOther(token.ind2)) program_.instanceVars = true;
  if (token.kind == nkDirectVariable) {
    address.owner = token.ind2;
  } else if (!ConstantOwner(token, address.owner)) {
    const RToken& o = token.items[0];
    const ROperand owner = Expr(o);
    const int32_t from = InRegister(owner);
    // As with indices, the converted owner must not overwrite a var local that was named as the
    // owner, so such a local gets a separate register.
    const int32_t to = owner.temporary || owner.kind != ROperand::kRegister ? from : Temporary();
    const int32_t j = Emit(xoOWNER, {o.position});
    At(j).a = to;
    At(j).b = from;
    address.ownerReg = to;
  }
  if (token.kind == nkVariable) Indices(token, true, address.index);
  // A var local with the same id is recorded even if the owner is something else, because a
  // computed owner is not known until the program runs.
  if (const auto local = localNumbers_.find(token.ind); local != localNumbers_.end())
    address.localReg = Code_Exec_RegisterOffset(kFirstLocal + local->second);
  program_.addresses.push_back(address);
  return static_cast<int32_t>(program_.addresses.size()) - 1;
}

ROperand CBuilder::AnyVariable(const RToken& token) {
  const int32_t mark = Mark();
  const int32_t address = AddressOf(token);
  // No instruction comes between the address and the read, so the result may reuse a register that
  // the address still names.
  Release(mark);
  const int32_t reg = Temporary();
  const int32_t j = Emit(xoGETX, {token.position});
  At(j).a = reg;
  At(j).b = address;
  return Result(reg, token.position);
}

ROperand CBuilder::Unary(const RToken& token) {
  const int32_t mark = Mark();
  const ROperand v = Expr(token.items[0]);
  const int32_t from = InRegister(v);
  Release(mark);
  const int32_t reg = Temporary();
  const int32_t op = token.ind;
  // Minus and not have their own instructions; the remaining operators share xoUNARY and are told
  // apart by the operator byte. Errors are placed at the operand, while the result has the
  // position of the whole expression.
  const int32_t j = Emit(op == symMinus ? xoNEG : op == symNot ? xoNOT : xoUNARY, {v.position});
  At(j).a = reg;
  At(j).b = from;
  At(j).oper = Code_Exec_OpByte(op);
  return Result(reg, token.position);
}

ROperand CBuilder::Binary(const RToken& token, int32_t dst, bool value) {
  const int32_t mark = Mark();
  const RToken& right = token.items[1];
  // The left operand is secured according to what the right one does. In argument0 + f(1) the slot
  // is copied before the call, whereas in argument0 + 1 it is left in place and EmitBinary can use
  // it directly.
  const ROperand l =
      Steady(Expr(token.items[0]), !Code_Exec_IsLeaf(right), Code_Exec_HasCall(right));
  const ROperand r = Expr(right);
  // an operator's errors are at its right operand
  return EmitBinary(token.ind, l, r, dst, value, {l.position, r.position, r.position}, mark,
                    token.position);
}

// Picks the instruction form from where the operands are, moving to registers only those that the
// form cannot name in place. The operands are taken by value because their offsets are rewritten
// here.
ROperand CBuilder::EmitBinary(int32_t op, ROperand l, ROperand r, int32_t dst, bool value,
                              RPlaces places, int32_t mark, int32_t position) {
  if (op == symAssign) op = symEqual;  // = between operands compares
  const TExecOp family = Family(op);
  const bool additive = family == xoADD_RR || family == xoSUB_RR;
  const bool text = l.kind == ROperand::kText || r.kind == ROperand::kText;
  int32_t form;
  // Adding a real constant to an argument, or subtracting one from it, reads the slot directly and
  // saves a move. Other operators have no such form and load the argument first.
  if (l.kind == ROperand::kArgument && r.kind == ROperand::kReal && additive) {
    form = afAK;
  } else if (family == xoADD_RR && text && l.kind != r.kind && l.kind != ROperand::kReal &&
             r.kind != ROperand::kReal) {
    // Reached when exactly one side is a text constant and neither is a real one. Text with a real
    // constant goes on to the constant forms below, and two texts end as two registers.
    form = r.kind == ROperand::kText ? afRS : afSR;
    if (form == afRS)
      l.offset = InRegister(l);
    else
      r.offset = InRegister(r);
  } else if (r.kind == ROperand::kReal && l.kind != ROperand::kReal) {
    form = afRK;
    l.offset = InRegister(l);
  } else if (l.kind == ROperand::kReal && r.kind != ROperand::kReal) {
    form = afKR;
    r.offset = InRegister(r);
  } else {
    // Two constants also come here: 2 * 3 loads both numbers into registers, as nothing is folded
    // at this point.
    form = afRR;
    l.offset = InRegister(l);
    r.offset = InRegister(r);
  }
  // Operands are already in registers by now, so releasing back to the mark lets the result reuse
  // one of them. A given destination is used as it stands and nothing is released.
  if (dst < 0) {
    Release(mark);
    dst = Temporary();
  }
  // Each form has two opcodes, the second being the one that also delivers the value. A real
  // constant on the left with value set gives 2 * 2 + 1, so family + 5, which is xoBIN_KR_S in the
  // general family.
  const int32_t j = Emit(static_cast<TExecOp>(family + 2 * form + (value ? 1 : 0)), places);
  RInstr& in = At(j);
  in.a = dst;
  in.b = l.offset;
  in.c = r.offset;
  if (form == afRS || form == afSR)
    in.x.p = form == afRS ? r.text : l.text;
  else
    in.x.k = form == afKR ? l.real : r.real;
  in.oper = Code_Exec_OpByte(op);
  return Result(dst, position);
}

ROperand CBuilder::Call(const RToken& token, int32_t dst) {
  const int32_t mark = Mark();
  const int32_t id = token.ind;
  // Ids below the script base are built-in functions and index the function table, those from the
  // extension base up are extension functions, and those between are scripts. Only built-ins have
  // a table row, so function stays null for the others.
  const bool builtIn = id < Code_Function_ScriptBase;
  const RFunction* function =
      builtIn ? &Script().Code_Function_Table[static_cast<size_t>(id)] : nullptr;
  // A routine marked as reading keeps that treatment only if none of its arguments contains a
  // call, since a call could change a variable whose string is being borrowed.
  bool reading = function && function->f_reading;
  for (const RToken& arg : token.items) reading = reading && !Code_Exec_HasCall(arg);
  RCallSite site;
  site.id = id;
  site.routine = function ? function->f_routine : nullptr;
  const size_t argc = token.items.size();
  for (size_t k = 0; k < argc; ++k) {
    const RToken& t = token.items[k];
    // Looks ahead at the remaining arguments to see what could run after this one is evaluated.
    // For the last argument both stay false, so it needs no securing.
    bool laterRuns = false, laterCalls = false;
    for (size_t m = k + 1; m < argc; ++m) {
      laterRuns = laterRuns || !Code_Exec_IsLeaf(token.items[m]);
      laterCalls = laterCalls || Code_Exec_HasCall(token.items[m]);
    }
    RArgument arg;
    arg.position = t.position;
    // a reading routine may borrow the string of a variable named alone, read when the call is
    // made: what follows runs nothing that could fail first
    if (reading && !laterRuns && t.kind == nkDirectVariable && t.ind > Variable_BuiltInLimit &&
        IsPlainOwner(t.ind2)) {
      if (IsSelfOrOther(t.ind2)) program_.instanceVars = true;
      // The argument records a variable site rather than a value. In f(name, 2) name can be
      // borrowed this way, but in f(name, a + 1) it is read into a register first because the sum
      // may fail.
      arg.kind = RArgumentKind::Variable;
      arg.offset = VarSite(t.ind, t.ind2);
      site.args.push_back(arg);
      continue;
    }
    const ROperand v = Steady(Expr(t), laterRuns, laterCalls);
    switch (v.kind) {
      case ROperand::kReal:
        arg.kind = RArgumentKind::Constant, arg.value = Constant(Code_Real(v.real));
        break;
      case ROperand::kText: arg.kind = RArgumentKind::Constant, arg.value = v.text; break;
      case ROperand::kArgument: arg.kind = RArgumentKind::Argument, arg.offset = v.offset; break;
      default:
        arg.kind = RArgumentKind::Register;
        // The local number and the temporary mark go with the offset, so the call can tell a var
        // local's own register from a scratch one.
        arg.offset = v.offset;
        arg.local = v.local;
        arg.temporary = v.temporary;
        break;
    }
    site.args.push_back(arg);
  }
  if (dst < 0) {
    // Nothing is emitted between here and the call, so the argument registers still hold their
    // values even though the result may be given one of them.
    Release(mark);
    dst = Temporary();
  }
  const TExecOp code = id >= Code_Function_ExtensionBase ? xoCALLX
                       : !builtIn                        ? xoCALLS
                       : reading                         ? xoCALLR
                                                         : xoCALLB;
  // a built-in on one register: its real passed without the walk over the arguments
  const bool one = code == xoCALLB && argc == 1 && site.args[0].kind == RArgumentKind::Register;
  // The register is taken from the site before the site is moved into the program's list.
  const int32_t arg = one ? site.args[0].offset : 0;
  program_.calls.push_back(std::move(site));
  const int32_t j = Emit(one ? xoCALLB1 : code, {token.position});
  At(j).a = dst;
  At(j).b = static_cast<int32_t>(program_.calls.size()) - 1;
  At(j).c = arg;
  return Result(dst, token.position);
}

int32_t CBuilder::VarSite(int32_t id, int32_t owner) {
  if (IsSelfOrOther(owner)) program_.instanceVars = true;
  // Every use gets a new site, even for a variable that already has one, and the returned number
  // is its place in the list.
  program_.vars.push_back({id, owner, {}});
  return static_cast<int32_t>(program_.vars.size()) - 1;
}

int32_t CBuilder::BuiltInSite(int32_t id, int32_t owner) {
  RBuiltInSite site;
  site.id = id;
  site.owner = owner;
  // An id outside the table still gets a site, but one without accessors from the table.
  if (id >= 0 && id < Script().Variable_BuiltInCount) {
    const RBuiltInVariable& row = Script().Variable_BuiltInTable[id];
    site.real = row.b_real;
    site.get = row.b_getter;
    // The setters of a variable that cannot be set are not copied, so its site offers reading
    // alone.
    if (row.b_settable) {
      site.set = row.b_setter;
      site.setReal = row.b_setreal;
    }
  }
  program_.builtIns.push_back(site);
  return static_cast<int32_t>(program_.builtIns.size()) - 1;
}

bool CBuilder::Quiet(const RToken& token) const {
  // Tells AssignElement whether the right side can be evaluated without failing. A leaf counts as
  // quiet unless it is a var local not yet known to have a value.
  if (!Code_Exec_IsLeaf(token)) return false;
  if (token.kind != nkDirectVariable || token.ind2 != owLocal) return true;
  return assigned_[static_cast<size_t>(localNumbers_.at(token.ind))] != 0;
}

// Chooses the route by the same tests that Variable and Element use for reading. The difference is
// the argument variables: they are read straight from their slots but assigned as built-ins.
void CBuilder::Assign(const RToken& token, int32_t res) {
  const RToken& target = token.items[0];
  const int32_t id = target.ind;
  if (target.kind == nkDirectVariable) {
    const int32_t owner = target.ind2;
    const bool builtIn = id <= Variable_BuiltInLimit;
    if (owner == owLocal) return AssignLocal(token, res);
    if (builtIn && IsSelfOrOther(owner)) return AssignBuiltIn(token, res);
    if (!builtIn && IsPlainOwner(owner)) return AssignPlain(token, res);
    return AssignAny(token, res);
  }
  int32_t owner;
  const bool constant = ConstantOwner(target, owner);
  const bool plain = id > Variable_BuiltInLimit && IsPlainOwner(owner);
  // Without an index there is no element to store to, so such a target takes the general route.
  if (constant && target.items.size() > 1 && (plain || owner == owLocal))
    return AssignElement(token, res);
  AssignAny(token, res);
}

void CBuilder::AssignLocal(const RToken& token, int32_t res) {
  const RToken& target = token.items[0];
  const RToken& rhs = token.items[1];
  // The destination is the local's own register, so this flag is what tells the instruction that
  // the value register is wanted as well.
  const bool value = res == kValueRegister;
  ROperand x;
  x.offset = LocalRegister(target.ind);
  x.local = localNumbers_.at(target.ind);
  x.position = token.position;
  const int32_t op = CombiningOperator(token.ind);
  if (op == 0 && rhs.kind == nkBinary) {
    // The operation writes straight into the local. In a = a + b the operands are read before the
    // result is stored, so naming the target on the right is no obstacle.
    Binary(rhs, x.offset, value);
  } else if (op == 0) {
    Copy(Expr(rhs), x.offset, value);
  } else {
    const int32_t mark = Mark();
    ROperand v = Expr(rhs);
    // the right side's error comes before the target's
    if (!Assigned(x)) v = Steady(v, true, false);
    EmitBinary(op, x, v, x.offset, value, {token.position, v.position, token.position}, mark,
               token.position);
  }
  // Marked after the right side has been built, so that in a = a + 1 the read of a still counts as
  // one that may find no value.
  SetAssigned(x.local);
}

void CBuilder::EmitAssignment(const RToken& token, int32_t res, int32_t site, int32_t op,
                              TExecOp real, TExecOp reg) {
  const ROperand v = Expr(token.items[1]);
  const RPlaces places{token.position, v.position};
  int32_t j;
  // A real constant is placed in the instruction and needs no register. Passing the same opcode
  // for both forms turns this off.
  if (v.kind == ROperand::kReal && real != reg) {
    j = Emit(real, places);
    At(j).x.k = v.real;
  } else {
    const int32_t from = InRegister(v);
    j = Emit(reg, places);
    At(j).a = from;
  }
  At(j).b = site;
  At(j).c = res;
  // Zero marks a plain store, which has no operator to encode.
  At(j).oper = op == 0 ? 0 : Code_Exec_OpByte(op);
}

void CBuilder::AssignPlain(const RToken& token, int32_t res) {
  const RToken& target = token.items[0];
  // A site is only a table entry and emits nothing, so creating it before the right side does not
  // disturb the order of evaluation.
  const int32_t site = VarSite(target.ind, target.ind2);
  const int32_t op = CombiningOperator(token.ind);
  if (const RToken* piece = AppendOperand(token)) {
    const ROperand v = Expr(*piece);
    const int32_t reg = InRegister(v);
    // The old value of the target is never loaded into a register here; the instruction gets the
    // piece to add and the site to extend. The first position is that of the s on the right, where
    // its read belongs.
    const int32_t j =
        Emit(xoAPPENDV, {token.items[1].items[0].position, v.position, token.position});
    At(j).a = reg;
    At(j).b = site;
    At(j).c = res;
    return;
  }
  // x = 5 becomes xoSETVK, x = y xoSETV, x += 5 xoVOPK and x += y xoVOP.
  EmitAssignment(token, res, site, op, op == 0 ? xoSETVK : xoVOPK, op == 0 ? xoSETV : xoVOP);
}

void CBuilder::AssignBuiltIn(const RToken& token, int32_t res) {
  const RToken& target = token.items[0];
  const int32_t site = BuiltInSite(target.ind, target.ind2);
  const int32_t op = CombiningOperator(token.ind);
  EmitAssignment(token, res, site, op, op == 0 ? xoSETBK : xoBOPK, op == 0 ? xoSETB : xoBOP);
}

void CBuilder::AssignElement(const RToken& token, int32_t res) {
  const RToken& target = token.items[0];
  const RToken& rhs = token.items[1];
  int32_t owner;
  // The result needs no test because Assign comes here only after the same call has succeeded.
  ConstantOwner(target, owner);
  const bool local = owner == owLocal;
  // the indices are checked before the right side can fail
  int32_t index[2];
  // In a[i] = 1 the right side cannot fail, so a separate check of a single index is left out and
  // the store carries the index positions for its own errors.
  Indices(target, !Quiet(rhs), index);
  // A var local on the right that may have no value is checked before the store, so its error
  // precedes those of the store.
  const ROperand v = Steady(Expr(rhs), true, false);
  const int32_t reg = InRegister(v);
  const int32_t op = CombiningOperator(token.ind);
  const int32_t second = target.items.size() > 2 ? target.items[2].position : 0;
  const int32_t j = Emit(op == 0 ? (local ? xoSETLE : xoSETE) : (local ? xoLEOP : xoEOP),
                         {target.items[1].position, second, token.position});
  At(j).a = reg;
  At(j).b = local ? LocalRegister(target.ind) : VarSite(target.ind, owner);
  At(j).c = index[0];
  At(j).x.w.lo = index[1];
  // The result register goes here because c already holds the first index.
  At(j).x.w.hi = res;
  At(j).oper = op == 0 ? 0 : Code_Exec_OpByte(op);
  // Storing an element gives the local a value, so later reads of it need no check. It is marked
  // last, after the right side has been built with the earlier state.
  if (local) SetAssigned(localNumbers_.at(target.ind));
}

void CBuilder::AssignAny(const RToken& token, int32_t res) {
  // Owner and indices are evaluated and checked before the right side, and their temporaries stay
  // reserved so that evaluating it cannot overwrite them. No var local is marked as assigned on
  // this route, since the owner may be unknown until run time.
  const int32_t address = AddressOf(token.items[0]);
  const ROperand v = Expr(token.items[1]);
  const int32_t reg = InRegister(v);
  const int32_t op = CombiningOperator(token.ind);
  const int32_t j = Emit(xoSETX, {token.position, v.position});
  At(j).a = reg;
  At(j).b = address;
  At(j).c = res;
  At(j).oper = op == 0 ? 0 : Code_Exec_OpByte(op);
}
