// The slow ways of the interpreter's instructions: each does its whole instruction afresh, with
// values of any kind, var locals not yet written, the variable routines for every owner, and the
// errors at the positions the instruction records.
#include <cstdint>
#include <string>

#include "code/Code_Error.h"
#include "code/Code_Exec_Lists.h"
#include "code/Code_Exec_Program.h"
#include "code/Code_Exec_State.h"
#include "code/Code_Operator.h"
#include "code/Code_Phase1.h"
#include "code/Code_Variable.h"
#include "code/Script_Context.h"
#include "platform/signal/Signal.h"
#include "platform/window/Window.h"
#include "runner/foundation/Foundation_Context.h"
#include "runner/foundation/Support_Round.h"

namespace {

// The position record is found by the instruction's distance from the start of the code, so in
// must refer to an element of ctx.program->code itself. A copy of an instruction would give a
// meaningless index.
const RPlaces& Places(const RExecContext& ctx, const RInstr& in) {
  return ctx.program->places[static_cast<size_t>(&in - ctx.program->code.data())];
}

// Returns false so that a caller can record an error and report failure in one return statement;
// where the caller returns a number, that false becomes 0.
bool Fail(const RExecContext& ctx, int32_t position, const std::string& message) {
  Code_Error_Set(ctx.code, position, message);
  return false;
}

// A read that found nothing: true (the value is the real 0) when uninitialised reads give 0,
// else the unknown-variable error.
bool Unknown(const RExecContext& ctx, int32_t id, int32_t index, int32_t position) {
  // Only permission is given here: the caller has to supply the 0 itself, by Zero() or by a fresh
  // RValue.
  if (Foundation().ROptions.uninitzero) return true;
  std::string message = "Unknown variable " + Code_Variable_GetName(id);
  // Index 0 is the variable's plain value, so the array hint is added only for another flat index.
  if (index != 0) message += " or array index out of bounds";
  return Fail(ctx, position, message);
}

// One value that lives for the whole run, so Read can return its address and callers can keep a
// reference to it.
const RValue& Zero() {
  static const RValue zero;
  return zero;
}

// A register's value; a var local not yet written gives the unknown-variable error at position
// (or the real 0). nullptr after an error.
const RValue* Read(const RExecContext& ctx, int32_t offset, int32_t position) {
  // The result points at the register itself, not at a copy, so a later write to that register
  // changes what the caller sees. Callers that compute in place copy the value first.
  const RValue& v = Code_Exec_Reg(ctx, offset);
  if (v.kind != vkAbsent) return &v;
  const int32_t local = Code_Exec_LocalOf(ctx, offset);
  // A register that belongs to no var local has a negative local number and is reported with id 0.
  const int32_t id = local >= 0 ? ctx.program->localIds[static_cast<size_t>(local)] : 0;
  return Unknown(ctx, id, 0, position) ? &Zero() : nullptr;
}

// The offset counts bytes from the first argument, not arguments, which is why the address is
// worked out through a char pointer.
const RValue& Argument(int32_t offset) {
  return *reinterpret_cast<const RValue*>(reinterpret_cast<const char*>(Script().Code_Arguments) +
                                          offset);
}

// Writes a register: a string or an array marks the frame for cleaning, and a string gives the
// register a new stamp.
void Put(RExecContext& ctx, int32_t offset, const RValue& v) {
  RValue& to = Code_Exec_Reg(ctx, offset);
  // Moving a register onto itself changes nothing, so it gets no new stamp and no cleaning mark
  // either.
  if (&to == &v) return;
  Code_CopyValue(to, v);
  // A real owns no storage that needs cleaning, so it leaves both the stamp and wroteText as they
  // were.
  if (v.kind != vkReal) {
    Code_Exec_RegVariable(ctx, offset).Touch();
    ctx.wroteText = true;
  }
}

// The program's value stands for slot, a string that grows in place, until it is settled.
void MarkPending(RExecContext& ctx, RValue* slot, CVariableList* list) {
  RValue& value = Code_Exec_Reg(ctx, kValueRegister);
  // When appends follow each other the value is already pending, and the kind saved by the first
  // one must be kept. Saving again would store vkPending itself, and Code_Exec_Settle could then
  // restore nothing useful.
  if (value.kind != vkPending) ctx.pending.before = value.kind;
  value.kind = vkPending;
  ctx.pending.slot = slot;
  ctx.pending.list = list;
  // The epoch is noted so that Code_Exec_Settle can tell whether slot may still be followed. A
  // slot in the frame has no list and needs no such test.
  ctx.pending.epoch = list ? list->Epoch() : 0;
}

// The string of v grows by piece; the statement's value (res) follows it.
void Append(RExecContext& ctx, RVariable& v, CVariableList* list, const RValue& piece,
            int32_t res) {
  // The text is added to the variable's own string, so a loop that builds a long string does not
  // copy the whole of it at each step.
  v.simplevalue.str += piece.str;
  v.Touch();
  // Without a list the variable is a register of this frame, so the frame has to be marked for
  // cleaning.
  if (!list) ctx.wroteText = true;
  // The program's value is only marked as pending, which puts off copying the grown string until
  // it is needed. The sink takes nothing, and any other register gets a real copy at once.
  if (res == kValueRegister)
    MarkPending(ctx, &v.simplevalue, list);
  else if (res != kSinkRegister)
    Put(ctx, res, v.simplevalue);
}

// --- decoding the operator instructions ---

enum : int32_t { fRR, fRK, fKR, fAK, fRS, fSR };
// What Decode found out about an instruction. The two letters of a form name the left and right
// operands: R a register, K the number in the instruction, A a script argument, S a string value
// the instruction points to.
struct RBinaryForm {
  int32_t op = 0;
  int32_t form = fRR;
  bool value = false;  // also the program's value
  bool sense = true;   // a compare: jump when true
};

// The operator, operand form and result of an operator or compare instruction; false for others.
bool Decode(const RInstr& in, RBinaryForm& f) {
  // Taken for every instruction, but used only by the BIN forms and the steps, whose operator is
  // not fixed by the instruction code.
  const int32_t bin = Code_Exec_OpCode(in.oper);
  switch (in.code) {
// Makes the six cases of one operator: three operand forms, each without and with _S. The _S forms
// differ only in setting value, so Binary also writes the program's value.
#define CODE_EXEC_ARITH_CASES(N, OP)                   \
  case xo##N##_RR: f = {OP, fRR, false}; return true;  \
  case xo##N##_RR_S: f = {OP, fRR, true}; return true; \
  case xo##N##_RK: f = {OP, fRK, false}; return true;  \
  case xo##N##_RK_S: f = {OP, fRK, true}; return true; \
  case xo##N##_KR: f = {OP, fKR, false}; return true;  \
  case xo##N##_KR_S: f = {OP, fKR, true}; return true;
    CODE_EXEC_ARITH_CASES(ADD, symPlus)
    CODE_EXEC_ARITH_CASES(SUB, symMinus)
    CODE_EXEC_ARITH_CASES(MUL, symMultiply)
    CODE_EXEC_ARITH_CASES(DIV, symDivide)
    CODE_EXEC_ARITH_CASES(BIN, bin)
#undef CODE_EXEC_ARITH_CASES
    case xoADD_AK: f = {symPlus, fAK, false}; return true;
    case xoADD_AK_S: f = {symPlus, fAK, true}; return true;
    case xoSUB_AK: f = {symMinus, fAK, false}; return true;
    case xoSUB_AK_S: f = {symMinus, fAK, true}; return true;
// Every step instruction is treated as its operator with a register and a constant.
#define CODE_EXEC_STEP_CASE(N) case xo##N:
      CODE_EXEC_STEPS(CODE_EXEC_STEP_CASE)
#undef CODE_EXEC_STEP_CASE
      f = {bin, fRK, false};  // the step alone: its test runs as its own instruction
      return true;
    case xoADD_RS: f = {symPlus, fRS, false}; return true;
    case xoADD_RS_S: f = {symPlus, fRS, true}; return true;
    case xoADD_SR: f = {symPlus, fSR, false}; return true;
    case xoADD_SR_S: f = {symPlus, fSR, true}; return true;
// Makes the three operand forms of one compare and jump. No compare has a value, since its result
// only decides the jump.
#define CODE_EXEC_COMPARE_CASES(J, OP, SENSE)                \
  case xo##J##_RR: f = {OP, fRR, false, SENSE}; return true; \
  case xo##J##_RK: f = {OP, fRK, false, SENSE}; return true; \
  case xo##J##_AK:                                           \
    f = {OP, fAK, false, SENSE};                             \
    return true;
#define CODE_EXEC_COMPARE_SENSES(N, OP) \
  CODE_EXEC_COMPARE_CASES(JT_##N, OP, true) CODE_EXEC_COMPARE_CASES(JF_##N, OP, false)
      CODE_EXEC_COMPARE_KINDS(CODE_EXEC_COMPARE_SENSES)
#undef CODE_EXEC_COMPARE_SENSES
#undef CODE_EXEC_COMPARE_CASES
    default: return false;
  }
}

// The two operands of an operator instruction (b and c) or a compare (a and b), each read at its
// position; false after an error.
bool Operands(const RExecContext& ctx, const RInstr& in, const RBinaryForm& f, bool compare,
              const RValue*& l, const RValue*& r, RValue& constant) {
  const RPlaces& at = Places(ctx, in);
  // A compare has no result register, so its operands start at a; an operator keeps a for the
  // result and has its operands in b and c.
  const int32_t left = compare ? in.a : in.b;
  const int32_t right = compare ? in.b : in.c;
  // In the two string forms x holds a pointer, so it must not be read as a number. For fRR the
  // constant is filled but not used.
  if (f.form != fRS && f.form != fSR) constant = Code_Real(in.x.k);
  switch (f.form) {
    // The left operand is read first, and after its error the right one is not read, so a single
    // instruction records one error, the leftmost.
    case fRR: l = Read(ctx, left, at.p0), r = l ? Read(ctx, right, at.p1) : nullptr; break;
    case fRK: l = Read(ctx, left, at.p0), r = &constant; break;
    case fKR: l = &constant, r = Read(ctx, right, at.p1); break;
    case fRS: l = Read(ctx, left, at.p0), r = static_cast<const RValue*>(in.x.p); break;
    case fSR: l = static_cast<const RValue*>(in.x.p), r = Read(ctx, right, at.p1); break;
    // This is fAK: left is then a byte offset into the script's arguments, not a register offset.
    default: l = &Argument(left), r = &constant; break;
  }
  return l && r;
}

// Does an operator instruction for operands of any kind: reads both, combines them in a copy, then
// writes the result register and, for the _S forms, the program's value. Nothing is written when a
// read or the operator fails.
bool Binary(RExecContext& ctx, const RInstr& in, const RBinaryForm& f) {
  const RValue *l, *r;
  RValue constant;
  if (!Operands(ctx, in, f, false, l, r, constant)) return false;
  // Used only by the append below, which needs one destination for the statement's value; the sink
  // means that nobody wants it.
  const int32_t res = f.value ? kValueRegister : kSinkRegister;
  // s = s + t and s += t on strings: s grows where it is
  if (f.op == symPlus && (f.form == fRR || f.form == fRK || f.form == fRS) && in.a == in.b &&
      l->kind == vkString && r->kind == vkString) {
    Append(ctx, Code_Exec_RegVariable(ctx, in.a), nullptr, *r, res);
    return true;
  }
  // The operator puts its result into its left operand, and l may point at a register, an
  // argument, a constant or the shared zero. Working on a copy keeps all of these unchanged.
  RValue left = *l;
  if (!Code_Operator_Binary(ctx.code, Places(ctx, in).p2, f.op, left, *r)) return false;
  Put(ctx, in.a, left);
  if (f.value) Put(ctx, kValueRegister, left);
  return true;
}

// The operand's read and the operator share one position, p0. The operator works on a copy, so
// register b keeps its value unless a is the same register.
bool Unary(RExecContext& ctx, const RInstr& in, int32_t op) {
  const int32_t position = Places(ctx, in).p0;
  const RValue* v = Read(ctx, in.b, position);
  if (!v) return false;
  RValue value = *v;
  if (!Code_Operator_Unary(ctx.code, position, op, value)) return false;
  Put(ctx, in.a, value);
  return true;
}

// A move: the source read at p0, into the register and (the _S forms) the program's value.
bool Move(RExecContext& ctx, const RInstr& in, const RValue* from, bool value) {
  // A null source means that Read has already recorded the error, so only the failure is passed
  // on.
  if (!from) return false;
  Put(ctx, in.a, *from);
  if (value) Put(ctx, kValueRegister, *from);
  return true;
}

// --- variables ---

const RVarSite& Site(const RExecContext& ctx, const RInstr& in) {
  return ctx.program->vars[static_cast<size_t>(in.b)];
}

// Any owner other than owOther gives self, so this suits only sites whose owner is one of those
// two.
CInstance* OwnerOf(const RExecContext& ctx, int32_t owner) {
  return owner == owOther ? ctx.other : ctx.self;
}

// A variable's value read (v) into the instruction's register; when it has none, the
// unknown-variable error of id, or the real 0 where uninitialised reads are allowed.
bool PutRead(RExecContext& ctx, const RInstr& in, int32_t id, const RValue* v) {
  // A null v stands for a variable that was not found, whatever the reason: no list, no entry in
  // it, or a built-in that gave no value.
  if (!v) {
    if (!Unknown(ctx, id, 0, Places(ctx, in).p0)) return false;
    v = &Zero();
  }
  Put(ctx, in.a, *v);
  return true;
}

// The value read of a site's variable into a register, or the unknown-variable error.
bool GetVariable(RExecContext& ctx, const RInstr& in) {
  const RVarSite& site = Site(ctx, in);
  // Both steps can fail, since the owner may have no list and the list may lack the variable;
  // PutRead treats the two alike.
  CVariableList* list = Code_Exec_PlainList(ctx, site.owner, site.id);
  const RVariable* v = list ? Code_Exec_Locate(site.cache, site.id, list) : nullptr;
  return PutRead(ctx, in, site.id, v ? &v->simplevalue : nullptr);
}

bool SetVariable(RExecContext& ctx, const RInstr& in, const RValue& value) {
  const RVarSite& site = Site(ctx, in);
  CVariableList* list = Code_Exec_PlainList(ctx, site.owner, site.id);
  // Unlike a read, a write without a list is an error even when uninitialised reads give 0.
  if (!list) return Fail(ctx, Places(ctx, in).p0, "Cannot assign to the variable");
  // Obtain, unlike Locate, gives a variable to write to even when the list has none yet.
  RVariable& v = Code_Exec_Obtain(site.cache, site.id, list);
  Code_CopyValue(v.simplevalue, value);
  // The value was written straight into simplevalue, so the new stamp has to be given here.
  v.Touch();
  // An assignment also has a value of its own, which goes to register c.
  Put(ctx, in.c, value);
  return true;
}

// Whether a site's variable exists, or reads as 0; false after the unknown-variable error at p0.
bool KnownVariable(RExecContext& ctx, const RInstr& in) {
  // Lets xoAPPENDV report an unknown variable before its operand is read, without fetching the
  // value yet.
  const RVarSite& site = Site(ctx, in);
  CVariableList* list = Code_Exec_PlainList(ctx, site.owner, site.id);
  return (list && Code_Exec_Locate(site.cache, site.id, list)) ||
         Unknown(ctx, site.id, 0, Places(ctx, in).p0);
}

// v op= right on a site's variable; v = v + right for APPENDV (positions: the variable, the
// operand, the assignment; the compound assignment reports all at p0).
bool CombineVariable(RExecContext& ctx, const RInstr& in, int32_t op, const RValue& right,
                     bool append) {
  const RVarSite& site = Site(ctx, in);
  const RPlaces& at = Places(ctx, in);
  const int32_t readAt = at.p0;
  // In s = s + t, reading s, adding, and assigning can each fail at its own place in the source;
  // in s += t they all share the variable's position.
  const int32_t operateAt = append ? at.p1 : at.p0;
  const int32_t writeAt = append ? at.p2 : at.p0;
  CVariableList* list = Code_Exec_PlainList(ctx, site.owner, site.id);
  RVariable* v = list ? Code_Exec_Locate(site.cache, site.id, list) : nullptr;
  // Two strings under + grow the variable in place, for both s += t and s = s + t. Everything else
  // goes through the operator and a full write.
  if (v && op == symPlus && v->simplevalue.kind == vkString && right.kind == vkString) {
    Append(ctx, *v, list, right, in.c);
    return true;
  }
  // Starts as the real 0, which is what stays in it when the variable is unknown and such reads
  // are allowed. With x unset, x += 5 then computes 0 + 5 and creates x with 5.
  RValue current;
  if (v)
    current = v->simplevalue;
  else if (!Unknown(ctx, site.id, 0, readAt))
    return false;
  if (!Code_Operator_Binary(ctx.code, operateAt, op, current, right)) return false;
  // Tested after the operator, so a type error between the operands is reported before a failed
  // assignment.
  if (!list) return Fail(ctx, writeAt, "Cannot assign to the variable");
  RVariable& slot = Code_Exec_Obtain(site.cache, site.id, list);
  Code_CopyValue(slot.simplevalue, current);
  slot.Touch();
  Put(ctx, in.c, current);
  return true;
}

// One array index, 0 ... 31999; false on an error, recorded at the index's position.
bool CheckedIndex(const RExecContext& ctx, int32_t offset, int32_t position, int64_t& k) {
  const RValue* v = Read(ctx, offset, position);
  if (!v) return false;
  if (v->kind != vkReal) return Fail(ctx, position, "Wrong type of array index");
  // The range tests use the rounded number, held in 64 bits, so a huge index is reported as too
  // large instead of being cut to 32 bits and landing in range.
  k = Round_Int64(v->val);
  if (k < 0) return Fail(ctx, position, "Negative array index");
  // The highest index that passes is 31999. FlatIndex relies on this limit to keep rows from
  // running into each other.
  if (k >= Variable_RowLength) return Fail(ctx, position, "Array index >= 32000");
  return true;
}

// The flat index of an element instruction's one or two indices.
bool FlatIndex(const RExecContext& ctx, const RInstr& in, int32_t& flat) {
  const RPlaces& at = Places(ctx, in);
  int64_t row = 0, column = 0;
  if (!CheckedIndex(ctx, in.c, at.p0, column)) return false;
  // A negative lo means that there is only one index. With two, the one read first turns out to be
  // the row, and the second becomes the column.
  if (in.x.w.lo >= 0) {
    row = column;
    if (!CheckedIndex(ctx, in.x.w.lo, at.p1, column)) return false;
  }
  // For example, [2, 5] gives 2 * 32000 + 5 = 64005, while [5] gives 5, the same element as [0,
  // 5]. The largest result, 31999 * 32000 + 31999 = 1023999999, fits in 32 bits.
  flat = static_cast<int32_t>(row * Variable_RowLength + column);
  return true;
}

// A var local written at flat index index; one not yet written is made with the real 0 first.
void SetLocal(RExecContext& ctx, RVariable& v, int32_t index, const RValue& value) {
  // Readers take an absent plain value to mean that the whole var local is unwritten. Without this
  // 0, an element stored at index 3 could not be read back.
  if (index != 0 && v.simplevalue.kind == vkAbsent) Code_SetReal(v.simplevalue, 0);
  v.Set(index, value);
  // The write may have stored a string or made an array in the frame, so the frame is marked
  // whatever the value's kind.
  ctx.wroteText = true;
}

// The variable an element instruction reads: a site's, or the var local (nullptr when absent).
RVariable* ElementVariable(RExecContext& ctx, const RInstr& in, bool local, CVariableList*& list) {
  if (local) {
    // A var local belongs to no list; SetElement tests list only for the other variables.
    list = nullptr;
    RVariable& v = Code_Exec_RegVariable(ctx, in.b);
    return v.simplevalue.kind == vkAbsent ? nullptr : &v;
  }
  const RVarSite& site = Site(ctx, in);
  list = Code_Exec_PlainList(ctx, site.owner, site.id);
  return list ? Code_Exec_Locate(site.cache, site.id, list) : nullptr;
}

int32_t ElementId(const RExecContext& ctx, const RInstr& in, bool local) {
  if (!local) return Site(ctx, in).id;
  // The local number is used without a test, so with local set, register b must be that of a var
  // local.
  return ctx.program->localIds[static_cast<size_t>(Code_Exec_LocalOf(ctx, in.b))];
}

bool GetElement(RExecContext& ctx, const RInstr& in, bool local) {
  int32_t flat;
  // Index errors come first, before the variable is even looked up.
  if (!FlatIndex(ctx, in, flat)) return false;
  CVariableList* list;
  RValue value;
  // Get also fails when the variable exists but has no such element, and that case ends in the
  // same error or 0 as a missing variable.
  if (const RVariable* v = ElementVariable(ctx, in, local, list); v && v->Get(flat, value)) {
    Put(ctx, in.a, value);
    return true;
  }
  if (!Unknown(ctx, ElementId(ctx, in, local), flat, Places(ctx, in).p2)) return false;
  Put(ctx, in.a, Zero());
  return true;
}

// An element written with value; op (0: =) combines it with the element first.
bool SetElement(RExecContext& ctx, const RInstr& in, bool local, int32_t op) {
  const RPlaces& at = Places(ctx, in);
  int32_t flat;
  if (!FlatIndex(ctx, in, flat)) return false;
  // The right side is read after the indices and before the variable, so errors are reported in
  // that order.
  const RValue* right = Read(ctx, in.a, at.p2);
  if (!right) return false;
  CVariableList* list;
  RVariable* v = ElementVariable(ctx, in, local, list);
  // A copy is needed because a compound assignment replaces value with the combined result, while
  // register a must keep its own.
  RValue value = *right;
  if (op != 0) {
    RValue current;
    // A missing variable and a missing element both count as unknown, and start from 0 where that
    // is allowed.
    if (!v || !v->Get(flat, current)) {
      if (!Unknown(ctx, ElementId(ctx, in, local), flat, at.p2)) return false;
      current = Zero();
    }
    if (!Code_Operator_Binary(ctx.code, at.p2, op, current, value)) return false;
    // The operator leaves its result in its left operand, current, so that is what gets stored.
    value = std::move(current);
  }
  if (local) {
    SetLocal(ctx, Code_Exec_RegVariable(ctx, in.b), flat, value);
  } else {
    const RVarSite& site = Site(ctx, in);
    if (!list) return Fail(ctx, at.p2, "Cannot assign to the variable");
    // The variable is obtained afresh, because v is null when this write is the one that creates
    // it.
    Code_Exec_Obtain(site.cache, site.id, list).Set(flat, value);
  }
  // The fields a, b, c and x.w.lo already hold the value, the variable and the indices, so the
  // result register is in x.w.hi.
  Put(ctx, in.x.w.hi, value);
  return true;
}

// --- built-in variables ---

const RBuiltInSite& BuiltIn(const RExecContext& ctx, const RInstr& in) {
  return ctx.program->builtIns[static_cast<size_t>(in.b)];
}

bool GetBuiltIn(RExecContext& ctx, const RInstr& in) {
  const RBuiltInSite& site = BuiltIn(ctx, in);
  RValue value;
  // A built-in without a getter, or whose getter returns false, counts as an unknown variable.
  const bool known = site.get && site.get(OwnerOf(ctx, site.owner), 0, value);
  return PutRead(ctx, in, site.id, known ? &value : nullptr);
}

bool SetBuiltIn(RExecContext& ctx, const RInstr& in, const RValue& value) {
  const RBuiltInSite& site = BuiltIn(ctx, in);
  // A missing setter and a setter that refuses give the same error, and register c is then left as
  // it was.
  if (!site.set || !site.set(OwnerOf(ctx, site.owner), 0, value))
    return Fail(ctx, Places(ctx, in).p0, "Cannot assign to the variable");
  Put(ctx, in.c, value);
  return true;
}

bool CombineBuiltIn(RExecContext& ctx, const RInstr& in, const RValue& right) {
  const RBuiltInSite& site = BuiltIn(ctx, in);
  const int32_t position = Places(ctx, in).p0;
  RValue current;
  if (!site.get || !site.get(OwnerOf(ctx, site.owner), 0, current)) {
    if (!Unknown(ctx, site.id, 0, position)) return false;
    current = Zero();
  }
  if (!Code_Operator_Binary(ctx.code, position, Code_Exec_OpCode(in.oper), current, right))
    return false;
  // Ending in SetBuiltIn gives a compound assignment the same setter, error and result register as
  // a plain one.
  return SetBuiltIn(ctx, in, current);
}

// --- any other variable ---

bool IsPlainOwner(int32_t owner) {
  return owner == owSelf || owner == owOther || owner == owGlobal || owner == owUnqualified;
}

const RAddress& Address(const RExecContext& ctx, const RInstr& in) {
  return ctx.program->addresses[static_cast<size_t>(in.b)];
}

// The owner and flat index of an address, from the registers that hold them checked.
void Resolve(const RExecContext& ctx, const RAddress& a, int32_t& owner, int32_t& flat) {
  // The register's number is cast without a test, so xoOWNER must have checked and rounded it
  // before.
  owner = a.ownerReg >= 0 ? static_cast<int32_t>(Code_Exec_Reg(ctx, a.ownerReg).val) : a.owner;
  int64_t index = 0;
  // A negative register means that the index is not used. With two, the first is the row: 3 and 7
  // give 3 * 32000 + 7 = 96007. The values must already have been through xoCHKIDX.
  for (int32_t reg : a.index)
    if (reg >= 0)
      index = index * Variable_RowLength + static_cast<int64_t>(Code_Exec_Reg(ctx, reg).val);
  flat = static_cast<int32_t>(index);
}

// The variable at flat index of owner into value; false when it cannot be read.
bool ReadVariable(RExecContext& ctx, const RAddress& a, int32_t owner, int32_t index,
                  RValue& value) {
  const int32_t id = a.id;
  // Ids above the built-in range with one of the four plain owners take the short way through the
  // list and the address's cache. The switch below serves those owners only for lower ids.
  if (id > Variable_BuiltInLimit && IsPlainOwner(owner)) {
    CVariableList* list = Code_Exec_PlainList(ctx, owner, id);
    const RVariable* v = list ? Code_Exec_Locate(a.cache, id, list) : nullptr;
    return v && v->Get(index, value);
  }
  switch (owner) {
    case owLocal: {
      const RVariable& v = Code_Exec_RegVariable(ctx, a.localReg);
      // The absent test comes first, since an unwritten var local has no elements to ask for.
      return v.simplevalue.kind != vkAbsent && v.Get(index, value);
    }
    case owSelf: return Variable_GetInstanceVar(ctx.self, id, index, value);
    case owOther: return Variable_GetInstanceVar(ctx.other, id, index, value);
    case owUnqualified:
      // An unqualified name means the global variable if it was declared so, and otherwise a
      // variable of self.
      if (id >= Code_Variable_UserBase && Variable_IsDeclaredGlobal(id))
        return Variable_GetGlobal(id, index, value);
      return Variable_GetInstanceVar(ctx.self, id, index, value);
    case owGlobal: return Variable_GetGlobal(id, index, value);
    case owNoone: return false;
    // Any other owner number is handed on as an object or instance to search for.
    default: return Variable_GetObjectVar(owner, id, index, value);
  }
}

// The variable at flat index of owner written; false when it cannot be.
bool WriteVariable(RExecContext& ctx, const RAddress& a, int32_t owner, int32_t index,
                   const RValue& value) {
  const int32_t id = a.id;
  if (id > Variable_BuiltInLimit && IsPlainOwner(owner)) {
    CVariableList* list = Code_Exec_PlainList(ctx, owner, id);
    if (!list) return false;
    // The variable is made when it is missing, so only a missing list makes this way fail.
    Code_Exec_Obtain(a.cache, id, list).Set(index, value);
    return true;
  }
  switch (owner) {
    case owLocal: SetLocal(ctx, Code_Exec_RegVariable(ctx, a.localReg), index, value); return true;
    case owUnqualified:
      if (id >= Code_Variable_UserBase && Variable_IsDeclaredGlobal(id)) {
        // Writing a global gives no result to test, so it counts as done.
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

bool GetAny(RExecContext& ctx, const RInstr& in) {
  const RAddress& a = Address(ctx, in);
  int32_t owner, flat;
  Resolve(ctx, a, owner, flat);
  RValue value;
  if (ReadVariable(ctx, a, owner, flat, value)) {
    Put(ctx, in.a, value);
    return true;
  }
  if (!Unknown(ctx, a.id, flat, Places(ctx, in).p0)) return false;
  Put(ctx, in.a, Zero());
  return true;
}

bool SetAny(RExecContext& ctx, const RInstr& in) {
  const RAddress& a = Address(ctx, in);
  const int32_t position = Places(ctx, in).p0;
  int32_t owner, flat;
  // The owner and index are fixed before the right side is read, and both the read and the write
  // of a compound assignment use them.
  Resolve(ctx, a, owner, flat);
  const RValue* right = Read(ctx, in.a, Places(ctx, in).p1);
  if (!right) return false;
  RValue value = *right;
  // An oper of 0 is a plain assignment, which needs no earlier value and so cannot fail as an
  // unknown variable.
  if (in.oper != 0) {
    RValue current;
    if (!ReadVariable(ctx, a, owner, flat, current)) {
      if (!Unknown(ctx, a.id, flat, position)) return false;
      current = Zero();
    }
    if (!Code_Operator_Binary(ctx.code, position, Code_Exec_OpCode(in.oper), current, value))
      return false;
    value = std::move(current);
  }
  if (!WriteVariable(ctx, a, owner, flat, value))
    return Fail(ctx, position, "Cannot assign to the variable");
  Put(ctx, in.c, value);
  return true;
}

bool Owner(RExecContext& ctx, const RInstr& in) {
  const int32_t position = Places(ctx, in).p0;
  const RValue* v = Read(ctx, in.b, position);
  if (!v) return false;
  if (v->kind != vkReal) return Fail(ctx, position, "Wrong type of variable index");
  // The rounded number is stored so that Resolve can cast the register without checking it again.
  Put(ctx, in.a, Code_Real(Round_Int32(v->val)));
  return true;
}

// --- statements ---

bool Return(RExecContext& ctx, const RInstr& in) {
  // An argument is taken directly; only a register can hold a var local that was never written,
  // and so needs Read.
  const RValue* v = in.code == xoRETA ? &Argument(in.a) : Read(ctx, in.a, Places(ctx, in).p0);
  if (!v) return false;
  Put(ctx, in.c, *v);
  return true;
}

// The instance with runs its body for.
void Enter(RExecContext& ctx, const RWithState& state, CInstance* inst) {
  ctx.self = inst;
  // Inside the body, other is the instance that was self outside the with, not the outer other. It
  // comes from the saved state, so it is the same for each instance visited.
  ctx.other = state.self;
  ctx.selfVars = ctx.otherVars = nullptr;  // the lists a run has are always self's and other's
  // A program that uses no instance variables keeps both lists null, which saves looking them up
  // for each instance.
  if (!ctx.program->instanceVars) return;
  ctx.selfVars = Variable_World.vars(inst);
  ctx.otherVars = state.self == inst ? ctx.selfVars : Variable_World.vars(state.self);
}

void Leave(RExecContext& ctx, const RWithState& state) {
  // All four fields are put back together, because the lists must belong to the current self and
  // other.
  ctx.self = state.self;
  ctx.other = state.other;
  ctx.selfVars = state.selfVars;
  ctx.otherVars = state.otherVars;
}

RWithState& WithState(const RExecContext& ctx, const RInstr& in) {
  // The states of all running frames share one array; withBase is where this frame's part begins,
  // and b is the number of the with inside it.
  return Script().Code_Exec_State.withs[ctx.withBase + static_cast<size_t>(in.b)];
}

// The next unmarked instance of a with over several: 1 entered, 0 none left, -1 a stop.
int32_t Advance(RExecContext& ctx, RWithState& state) {
  const bool all = state.owner == owAll;
  // The count was taken when the with began, so positions at or beyond it are not visited even if
  // instances are added during the loop.
  while (state.next < state.count) {
    if (Signal_Stopping()) [[unlikely]]
      return -1;
    // The position moves on before the instance is judged, so a skipped instance is not looked at
    // twice and the next call continues behind it.
    const int32_t i = state.next++;
    CInstance* inst = all ? Variable_World.instance(i) : Variable_World.objInstance(state.owner, i);
    // The body may have changed the instances since the count was taken, so a position may give
    // none or a marked one.
    if (!inst || Variable_World.marked(inst)) continue;
    Enter(ctx, state, inst);
    return 1;
  }
  return 0;
}

}  // namespace

// Turns a pending value into a real one by copying the string that grew in place. It must be
// called only while the value is pending, since it trusts the slot noted by MarkPending.
void Code_Exec_Settle(RExecContext& ctx) {
  RValue& value = Code_Exec_Reg(ctx, kValueRegister);
  const RPending& p = ctx.pending;
  // An unchanged epoch means that the list has not moved or dropped its variables since, so slot
  // can be followed. A slot in the frame is followed without a test.
  if (!p.list || p.list->Epoch() == p.epoch) {
    Code_CopyValue(value, *p.slot);
    ctx.wroteText = true;
  } else {
    // The slot must not be touched now. MarkPending changed only the kind, so putting the old kind
    // back restores the value from before the append.
    value.kind = p.before;
  }
}

// Ends the run through the same flag as an error, though no message is set here, and returns false
// as a failed instruction does.
bool Code_Exec_Stopped() {
  Application_Stopping();
  Script().Code_ErrorPending = true;
  return false;
}

// Gives 1 for true, 0 for false and -1 after an error. The result is the truth of the condition
// itself, whatever the sense of the jump.
int32_t Code_Exec_SlowTruth(RExecContext& ctx, const RInstr& in) {
  RBinaryForm f;
  if (Decode(in, f)) {
    const RValue *l, *r;
    RValue constant;
    if (!Operands(ctx, in, f, true, l, r, constant)) return -1;
    RValue left = *l;
    if (!Code_Operator_Binary(ctx.code, Places(ctx, in).p2, f.op, left, *r)) return -1;
    // A number counts as true from 0.5 upwards: 0.5 gives 1, while 0.4 and every negative number
    // give 0.
    return left.val >= 0.5 ? 1 : 0;
  }
  // JT, JF: a register's truth
  const int32_t position = Places(ctx, in).p0;
  const RValue* v = Read(ctx, in.a, position);
  if (!v) return -1;
  if (v->kind != vkReal) {
    Fail(ctx, position,
         in.aux == msgBoolean ? "Boolean expression expected" : "Expression expected");
    return -1;
  }
  return v->val >= 0.5 ? 1 : 0;
}

// Gives 1 when an instance was entered, 0 when the body is not to run and -1 on a stop. An error
// also gives 0, so failed is what tells it apart from a with that finds nothing.
int32_t Code_Exec_WithStart(RExecContext& ctx, const RInstr& in, bool& failed) {
  const RPlaces& at = Places(ctx, in);
  const RValue* target = Read(ctx, in.a, at.p0);
  if (!target || target->kind != vkReal) {
    failed = true;
    // A null target already has its error from Read, which must not be replaced by this one.
    if (target) Fail(ctx, at.p0, "Object id expected");
    return 0;
  }
  const int32_t owner = Round_Int32(target->val);
  RWithState& state = WithState(ctx, in);
  // The surroundings are saved before any instance is entered, because Leave and Enter both take
  // the outer self from here.
  state = {false, owner, 0, 0, ctx.self, ctx.other, ctx.selfVars, ctx.otherVars};
  CInstance* once = nullptr;
  switch (owner) {
    case owSelf:
    case owUnqualified: once = ctx.self; break;
    case owOther: once = ctx.other; break;
    case owGlobal: failed = true; return Fail(ctx, at.p1, "Cannot use global in with statement.");
    case owLocal: failed = true; return Fail(ctx, at.p1, "Cannot use local in with statement.");
    default:
      // Numbers from 100000 name a single instance, and lower ones an object. An instance that is
      // missing or marked makes the with do nothing, without an error.
      if (owner >= 100000) {
        once = Variable_FindInstance(owner);
        if (!once || Variable_World.marked(once)) return 0;
      } else if (owner < 0 && owner != owAll) {
        return 0;  // noone and other negative codes
      }
      break;
  }
  if (once) {
    Enter(ctx, state, once);
    return 1;
  }
  state.many = true;
  // Fixed here for the whole loop; Advance rechecks each position as it comes to it.
  state.count = owner == owAll ? Variable_World.count() : Variable_World.objCount(owner);
  return Advance(ctx, state);
}

int32_t Code_Exec_WithNext(RExecContext& ctx, const RInstr& in) {
  RWithState& state = WithState(ctx, in);
  // The outer self and other come back first, so they are in place when no further instance is
  // found.
  Leave(ctx, state);
  return state.many ? Advance(ctx, state) : 0;
}

bool Code_Exec_WithBreak(RExecContext& ctx, const RInstr& in) {
  RWithState& state = WithState(ctx, in);
  Leave(ctx, state);
  // Tells the caller whether this with was running over several instances, or over one only.
  return state.many;
}

int32_t Code_Exec_SwitchJump(RExecContext& ctx, const RInstr& in) {
  const RSwitchJumps& table = *static_cast<const RSwitchJumps*>(in.x.p);
  const RValue& value = Code_Exec_Reg(ctx, in.a);
  // The labels are tried in order and the first equal one wins, so a repeated label further on is
  // never reached. Each label's start has the same position in starts.
  for (size_t k = 0; k < table.labels.size(); ++k)
    if (Code_Exec_SameValue(value, table.labels[k])) return table.starts[k];
  return table.defaultStart;
}

// Does one instruction in full and returns false once an error is recorded. Compares belong to
// Code_Exec_SlowTruth: Decode accepts them too, but Binary would take their first operand as the
// result register.
bool Code_Exec_Slow(RExecContext& ctx, const RInstr& in) {
  RBinaryForm f;
  if (Decode(in, f)) return Binary(ctx, in, f);
  const RPlaces& at = Places(ctx, in);
  switch (in.code) {
    case xoRET:
    case xoRETA: return Return(ctx, in);
    case xoFAIL: return Fail(ctx, at.p0, static_cast<const char*>(in.x.p));
    // The error is given without looking at the count, so this must be reached only when the count
    // is already known not to be a number.
    case xoREPINIT: return Fail(ctx, at.p0, "Repeat count must be a number");
    case xoGLOBALVAR:
      for (int32_t id : ctx.program->names[static_cast<size_t>(in.a)]) Variable_DeclareGlobal(id);
      return true;
    case xoMOV: return Move(ctx, in, Read(ctx, in.b, at.p0), false);
    case xoMOV_S: return Move(ctx, in, Read(ctx, in.b, at.p0), true);
    case xoMOVA: return Move(ctx, in, &Argument(in.b), false);
    case xoMOVA_S: return Move(ctx, in, &Argument(in.b), true);
    case xoMOVS: return Move(ctx, in, static_cast<const RValue*>(in.x.p), false);
    case xoMOVS_S: return Move(ctx, in, static_cast<const RValue*>(in.x.p), true);
    // Only the check matters. Where uninitialised reads give 0 it passes, and the register stays
    // unwritten.
    case xoCHKDEF: return Read(ctx, in.a, at.p0) != nullptr;
    case xoNEG: return Unary(ctx, in, symMinus);
    case xoNOT: return Unary(ctx, in, symNot);
    case xoUNARY: return Unary(ctx, in, Code_Exec_OpCode(in.oper));
    case xoGETV: return GetVariable(ctx, in);
    case xoSETV: {
      // The value has its own position, p1, because p0 is that of the variable being assigned.
      const RValue* v = Read(ctx, in.a, at.p1);
      return v && SetVariable(ctx, in, *v);
    }
    case xoSETVK: return SetVariable(ctx, in, Code_Real(in.x.k));
    case xoVOP: {
      const RValue* v = Read(ctx, in.a, at.p1);
      return v && CombineVariable(ctx, in, Code_Exec_OpCode(in.oper), *v, false);
    }
    case xoVOPK:
      return CombineVariable(ctx, in, Code_Exec_OpCode(in.oper), Code_Real(in.x.k), false);
    case xoAPPENDV: {
      // the variable is read before the piece
      const RValue* v = KnownVariable(ctx, in) ? Read(ctx, in.a, at.p1) : nullptr;
      return v && CombineVariable(ctx, in, symPlus, *v, true);
    }
    case xoGETE: return GetElement(ctx, in, false);
    case xoGETLE: return GetElement(ctx, in, true);
    case xoSETE: return SetElement(ctx, in, false, 0);
    case xoSETLE: return SetElement(ctx, in, true, 0);
    case xoEOP: return SetElement(ctx, in, false, Code_Exec_OpCode(in.oper));
    case xoLEOP: return SetElement(ctx, in, true, Code_Exec_OpCode(in.oper));
    case xoCHKIDX: {
      int64_t k;
      if (!CheckedIndex(ctx, in.b, at.p0, k)) return false;
      // Stores the rounded index, not the original number, which is what lets Resolve use the
      // register without a check.
      Put(ctx, in.a, Code_Real(static_cast<double>(k)));
      return true;
    }
    case xoGETB: return GetBuiltIn(ctx, in);
    case xoSETB: {
      const RValue* v = Read(ctx, in.a, at.p1);
      return v && SetBuiltIn(ctx, in, *v);
    }
    case xoSETBK: return SetBuiltIn(ctx, in, Code_Real(in.x.k));
    case xoBOP: {
      const RValue* v = Read(ctx, in.a, at.p1);
      return v && CombineBuiltIn(ctx, in, *v);
    }
    case xoBOPK: return CombineBuiltIn(ctx, in, Code_Real(in.x.k));
    case xoOWNER: return Owner(ctx, in);
    case xoGETX: return GetAny(ctx, in);
    case xoSETX: return SetAny(ctx, in);
    default: return true;  // the others have no slow way
  }
}
