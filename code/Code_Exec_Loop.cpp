// The interpreter's loop: one routine that runs a program's instructions, each reached through
// the address its instruction holds (the ops are set from the loop's own table when a program
// first runs). Every instruction works out reals in place and leaves anything else (strings, var
// locals not yet written, errors) to its slow way in Code_Exec_Slow.cpp, which does the whole
// instruction afresh: the quick way changes nothing before it gives up.
#include <bit>
#include <cstdint>

#include "code/Code_Arguments.h"
#include "code/Code_Exec_Calls.h"
#include "code/Code_Exec_Nest.h"
#include "code/Code_Exec_Program.h"
#include "code/Code_Operator.h"
#include "code/Code_Phase1.h"
#include "code/Script_Context.h"
#include "platform/signal/Signal.h"
#include "runner/foundation/Support_Round.h"

namespace {

// The kind is tested before val is read, and out is left untouched on false. The address is a byte
// address, so the same test serves a frame's registers and the script arguments.
[[gnu::always_inline]] inline bool RealAt(const char* at, double& out) {
  const RValue& v = *reinterpret_cast<const RValue*>(at);
  if (v.kind != vkReal) return false;
  out = v.val;
  return true;
}

// Only kind and val are written, so the kind must be set here every time: the target may have held
// a value of another kind until now.
[[gnu::always_inline]] inline void SetReal(RValue& v, double x) {
  v.kind = vkReal;
  v.val = x;
}

// An array index that needs no rounding and no check: a whole real in 0 ... 31999.
[[gnu::always_inline]] inline bool PlainIndex(const RValue& v, int64_t& out) {
  // The range test is written as a negation so that a NaN, which fails both compares, is turned
  // away too. It must come before the cast, since casting a double that does not fit the integer
  // is undefined.
  if (v.kind != vkReal || !(v.val >= 0 && v.val < Variable_RowLength)) return false;
  out = static_cast<int64_t>(v.val);
  // The round trip finds a fraction: 2.5 becomes 2, and 2.0 differs from 2.5, so the result is
  // false. By then out is already written, so callers may use it only on true.
  return static_cast<double>(out) == v.val;
}

// The operator of a compound assignment or of BIN on two reals, when no check of the operator's
// full routine is needed.
[[gnu::always_inline]] inline bool RealBinary(uint8_t op, double l, double r, double& out) {
  // Each case passes its operator as a template argument, so the switch is the only choice made at
  // run time. False, from a case or from the default, means out must not be used and the
  // instruction goes its slow way.
  switch (Code_Exec_OpCode(op)) {
    case symPlus: return Code_Operator_Real<symPlus>(l, r, out);
    case symMinus: return Code_Operator_Real<symMinus>(l, r, out);
    case symMultiply: return Code_Operator_Real<symMultiply>(l, r, out);
    case symDivide: return Code_Operator_Real<symDivide>(l, r, out);
    case symDiv: return Code_Operator_Real<symDiv>(l, r, out);
    case symMod: return Code_Operator_Real<symMod>(l, r, out);
    case symEqual: return Code_Operator_Real<symEqual>(l, r, out);
    case symNotEqual: return Code_Operator_Real<symNotEqual>(l, r, out);
    case symLess: return Code_Operator_Real<symLess>(l, r, out);
    case symLessEqual: return Code_Operator_Real<symLessEqual>(l, r, out);
    case symGreaterEqual: return Code_Operator_Real<symGreaterEqual>(l, r, out);
    case symGreater: return Code_Operator_Real<symGreater>(l, r, out);
    case symAnd: return Code_Operator_Real<symAnd>(l, r, out);
    case symOr: return Code_Operator_Real<symOr>(l, r, out);
    case symXor: return Code_Operator_Real<symXor>(l, r, out);
    default: return false;
  }
}

// + and - of a compound assignment to a built-in variable; false for the other operators.
[[gnu::always_inline]] inline bool PlusMinus(uint8_t op, double l, double r, double& out) {
  // An operator such as multiply gives false here even when both sides are reals, which sends the
  // whole assignment to the slow way before the variable is set.
  switch (Code_Exec_OpCode(op)) {
    case symPlus: return Code_Operator_Real<symPlus>(l, r, out);
    case symMinus: return Code_Operator_Real<symMinus>(l, r, out);
    default: return false;
  }
}

// A loop's step on a real: + or - by the real k.
[[gnu::always_inline]] inline bool StepReal(uint8_t op, double l, double k, double& out) {
  // Whatever is not minus is run as plus, so a step instruction may carry only these two
  // operators. With minus, a counter of 5 and a k of 1, out is 4; the counter itself is written by
  // the caller.
  return Code_Exec_OpCode(op) == symMinus ? Code_Operator_Real<symMinus>(l, k, out)
                                          : Code_Operator_Real<symPlus>(l, k, out);
}

[[gnu::always_inline]] inline CInstance* BuiltInOwner(const RExecContext& ctx,
                                                      const RBuiltInSite& site) {
  // Any owner but owOther reads as self, so a site with some other owner must not reach the
  // instructions that use this.
  return site.owner == owOther ? ctx.other : ctx.self;
}

// The real of the built-in variable of site n, one with a real routine.
[[gnu::always_inline]] inline double BuiltInReal(const RExecContext& ctx, int32_t n) {
  // The routine is called without a null test: an instruction that reads through here may be used
  // only with a site whose real routine is set. The compound assignments test site.real
  // themselves.
  const RBuiltInSite& site = ctx.program->builtIns[static_cast<size_t>(n)];
  return site.real(BuiltInOwner(ctx, site));
}

}  // namespace

// Turns each instruction's code into the address the loop jumps to. The table holds two addresses
// per code, the plain entry first and the one that checks for a stopping signal second, in the
// order the loop builds them.
void Code_Exec_Thread(const CProgram& program, const void* const* labels) {
  for (size_t i = 0; i < program.code.size(); ++i) {
    const RInstr& in = program.code[i];
    // For code 5 the plain entry is labels[10] and the checking one labels[11]. The program comes
    // in as const, so op and threadedWith have to be writable through a const reference.
    in.op = labels[2 * in.code + (program.checked[i] ? 1 : 0)];
  }
  // Recorded after every instruction has its address, so that the loop's compare with its own
  // table finds the work done and skips it on later runs.
  program.threadedWith = labels;
}

// Returns true when the run of ctx itself ends by an exit or a return, and false after a failure
// or a stop. Scripts called in place run in this same routine by switching cx, base and pc, so
// these three must always belong together: whoever changes cx has to reload base before a register
// is touched.
bool Code_Exec_Loop(RExecContext& ctx) {
// Two entries per op, plain then checking, which is the pairing Code_Exec_Thread counts on. An
// instruction's code must therefore be its op's position in CODE_EXEC_OPS.
#define CODE_EXEC_LABEL(name) &&L_##name, &&L_##name##_chk,
  static const void* const kLabels[] = {CODE_EXEC_OPS(CODE_EXEC_LABEL)};
#undef CODE_EXEC_LABEL
  // the context run: ctx, or a script's called in place, in its record; its frame; the next
  // instruction
  RExecContext* cx = &ctx;
  // Register offsets in instructions are bytes from here, not indices.
  char* base = cx->base;
  double returned;  // a return's real
  const RInstr* pc;
  // The table's address is compared, so a program with no addresses yet, or with those of another
  // table, is set up before the first jump goes through op.
  if (cx->program->threadedWith != kLabels) [[unlikely]]
    Code_Exec_Thread(*cx->program, kLabels);
  pc = cx->program->code.data();

#define REG(off) (*reinterpret_cast<RValue*>(base + (off)))
// The value register lies at a fixed offset in every frame, so after a switch of cx it means the
// other frame's register.
#define VALUE REG(kValueRegister)
// Steps on from the current instruction, so pc must still point at it when an instruction's work
// ends.
#define NEXT goto*(++pc)->op
// The distance counts from the jumping instruction itself, not from the one after it: 1 does the
// same as NEXT. The argument is evaluated before pc moves, so it may read *pc.
#define JUMP(d)    \
  do {             \
    pc += (d);     \
    goto * pc->op; \
  } while (0)
// An instruction's two entries: the one that checks for a stopping signal first, and the plain one.
#define OP(name)                                                     \
  L_##name##_chk : if (Signal_Stopping()) [[unlikely]] goto stopped; \
  L_##name:
// Does the instruction again from its start and goes on at the next one. It may be used only while
// nothing has been written, and not where the outcome decides a jump; those places ask
// Code_Exec_SlowTruth and jump themselves.
#define SLOW                                    \
  do {                                          \
    if (!Code_Exec_Slow(*cx, *pc)) goto failed; \
    NEXT;                                       \
  } while (0)
#define REGREAL(off, out) RealAt(base + (off), out)
// The offset is in bytes into the current script's arguments, which lie outside the frame, so base
// plays no part.
#define ARGREAL(off, out) \
  RealAt(reinterpret_cast<const char*>(Script().Code_Arguments) + (off), out)
#define VARSITE (cx->program->vars[static_cast<size_t>(pc->b)])
#define BUILTIN (cx->program->builtIns[static_cast<size_t>(pc->b)])
#define BUILTIN_OWNER(site) BuiltInOwner(*cx, site)
// Yields true after the read so that it can stand as an operand in the same conditions as the
// tests that may fail.
#define BUILTINREAL(n, out) (out = BuiltInReal(*cx, n), true)

  goto * pc->op;

  // --- control ---
  OP(JMP) JUMP(pc->a);
  // A real is true from 0.5 up: 0.5 jumps, 0.4 goes on to the next instruction.
  OP(JT) {
    const RValue& v = REG(pc->a);
    if (v.kind == vkReal) {
      if (v.val >= 0.5) JUMP(pc->b);
      NEXT;
    }
    // Three outcomes: negative for a failure, 0 for false, anything above for true. The failure
    // has to be tested first, since it would count as true below.
    const int32_t t = Code_Exec_SlowTruth(*cx, *pc);
    if (t < 0) goto failed;
    if (t) JUMP(pc->b);
    NEXT;
  }
  OP(JF) {
    const RValue& v = REG(pc->a);
    if (v.kind == vkReal) {
      // Not the same as v.val < 0.5: a NaN jumps here and does not jump in JT, so both
      // instructions take it as false.
      if (!(v.val >= 0.5)) JUMP(pc->b);
      NEXT;
    }
    const int32_t t = Code_Exec_SlowTruth(*cx, *pc);
    if (t < 0) goto failed;
    if (!t) JUMP(pc->b);
    NEXT;
  }
  OP(EXIT) goto done;
// A return's real: straight into the call's register when the run is a script's called in place.
#define RETURN_REAL(v)                                    \
  do {                                                    \
    returned = (v);                                       \
    if (cx != &ctx && pc->c == kValueRegister) [[likely]] \
      goto returned_real;                                 \
    SetReal(REG(pc->c), returned);                        \
    goto done;                                            \
  } while (0)
  OP(RET) {
    const RValue& v = REG(pc->a);
    // The slow way carries out the whole return for other kinds, so only the end of the run is
    // left to do and no real is handed over.
    if (v.kind != vkReal) {
      if (!Code_Exec_Slow(*cx, *pc)) goto failed;
      goto done;
    }
    RETURN_REAL(v.val);
  }
  OP(RETK) RETURN_REAL(pc->x.k);
  OP(RETA) {
    double v;
    if (!ARGREAL(pc->a, v)) {
      if (!Code_Exec_Slow(*cx, *pc)) goto failed;
      goto done;
    }
    RETURN_REAL(v);
  }
  OP(FAIL) SLOW;
  OP(SETTLE) {
    // Only a pending value register is worked on; a value of any other kind passes through
    // unchanged.
    if (VALUE.kind == vkPending) Code_Exec_Settle(*cx);
    NEXT;
  }
  OP(REPINIT) {
    RValue& count = REG(pc->a);
    if (count.kind != vkReal) SLOW;
    // The count is rounded once, on entry, so a later change of the value it came from does not
    // alter the number of rounds. Zero or less skips the body through b.
    const int64_t n = Round_Int64(count.val);
    if (n <= 0) JUMP(pc->b);
    // From here on the register holds the bits of an int64 while its kind still says real. Only
    // REPNEXT may read it until the loop is over, as any other reader would take the bits for a
    // number.
    count.val = std::bit_cast<double>(n);
    NEXT;
  }
  OP(REPNEXT) {
    RValue& count = REG(pc->a);
    // A count of 3 runs the body three times: after the first round 2 is stored, after the second
    // 1, and after the third n is 0 and control falls out of the loop.
    const int64_t n = std::bit_cast<int64_t>(count.val) - 1;
    if (n <= 0) NEXT;
    count.val = std::bit_cast<double>(n);
    JUMP(pc->b);
  }
  OP(WITH) {
    bool failed = false;
    // The failed flag is looked at before go, whose sign then tells a stop (negative), nothing to
    // run (0, past the body through c) or a body to enter.
    const int32_t go = Code_Exec_WithStart(*cx, *pc, failed);
    if (failed) goto failed;
    if (go < 0) goto stopped;
    if (!go) JUMP(pc->c);
    NEXT;
  }
  OP(WITHNEXT) {
    const int32_t go = Code_Exec_WithNext(*cx, *pc);
    if (go < 0) goto stopped;
    // The jump's sense is the reverse of WITH: here c is taken while there is another round, and
    // falling through ends the loop.
    if (go) JUMP(pc->c);
    NEXT;
  }
  OP(WITHBREAK) {
    if (Code_Exec_WithBreak(*cx, *pc)) JUMP(pc->c);
    NEXT;
  }
  // The helper returns a distance from this instruction, like the other jumps' operands, and it
  // has no way to report a failure here.
  OP(SWITCH) JUMP(Code_Exec_SwitchJump(*cx, *pc));
  OP(JSAME) {
    if (Code_Exec_SameValue(REG(pc->a), REG(pc->b))) JUMP(pc->c);
    NEXT;
  }
  OP(GLOBALVAR) SLOW;

  // --- compares ---
#define CODE_EXEC_COMPARE(NAME, CMP, SENSE, LEFT, RIGHT)           \
  OP(NAME) {                                                       \
    double l, r;                                                   \
    if (LEFT && RIGHT) {                                           \
      if (Code_Operator_Compare(CMP, l - r) == SENSE) JUMP(pc->c); \
      NEXT;                                                        \
    }                                                              \
    const int32_t t = Code_Exec_SlowTruth(*cx, *pc);               \
    if (t < 0) goto failed;                                        \
    if ((t == 1) == SENSE) JUMP(pc->c);                            \
    NEXT;                                                          \
  }
// Makes five instructions that differ in where the operands come from: two registers, register and
// constant, argument and constant, two built-in variables, built-in and constant. The built-in
// forms cannot fail to get their reals, so BB and BK never reach the slow truth.
#define CODE_EXEC_COMPARE_FORMS(J, CMP, SENSE)                                        \
  CODE_EXEC_COMPARE(J##_RR, CMP, SENSE, REGREAL(pc->a, l), REGREAL(pc->b, r))         \
  CODE_EXEC_COMPARE(J##_RK, CMP, SENSE, REGREAL(pc->a, l), (r = pc->x.k, true))       \
  CODE_EXEC_COMPARE(J##_AK, CMP, SENSE, ARGREAL(pc->a, l), (r = pc->x.k, true))       \
  CODE_EXEC_COMPARE(J##_BB, CMP, SENSE, BUILTINREAL(pc->a, l), BUILTINREAL(pc->b, r)) \
  CODE_EXEC_COMPARE(J##_BK, CMP, SENSE, BUILTINREAL(pc->a, l), (r = pc->x.k, true))
// JT and JF share one compare of l - r and differ only in the outcome that jumps. For less with 2
// and 5 the difference is -3 and the compare holds, so JT jumps by c and JF goes on.
#define CODE_EXEC_COMPARE_SENSES(OPNAME, CMP) \
  CODE_EXEC_COMPARE_FORMS(JT_##OPNAME, CMP, true) CODE_EXEC_COMPARE_FORMS(JF_##OPNAME, CMP, false)
  CODE_EXEC_COMPARE_KINDS(CODE_EXEC_COMPARE_SENSES)

  // --- a loop's step and test: the step's real, then the test at pc + 1 as its own entry would
  // run it (a stopping signal checked first); anything else goes to the step's slow way ---
#define CODE_EXEC_STEP(NAME, CMP, RIGHT)                                    \
  OP(NAME) {                                                                \
    RValue& v = REG(pc->a);                                                 \
    double out;                                                             \
    if (v.kind != vkReal || !StepReal(pc->oper, v.val, pc->x.k, out)) SLOW; \
    v.val = out;                                                            \
    ++pc;                                                                   \
    if (Signal_Stopping()) [[unlikely]]                                     \
      goto stopped;                                                         \
    double r;                                                               \
    if (!(RIGHT)) goto * pc->op;                                            \
    if (Code_Operator_Compare(CMP, out - r)) JUMP(pc->c);                   \
    NEXT;                                                                   \
  }
#define CODE_EXEC_STEP_FORMS(OPNAME, CMP)                    \
  CODE_EXEC_STEP(STEP_##OPNAME##_RR, CMP, REGREAL(pc->b, r)) \
  CODE_EXEC_STEP(STEP_##OPNAME##_RK, CMP, (r = pc->x.k, true))
  CODE_EXEC_STEP_FORMS(NE, symNotEqual)
  CODE_EXEC_STEP_FORMS(LT, symLess)
  CODE_EXEC_STEP_FORMS(LE, symLessEqual)
  CODE_EXEC_STEP_FORMS(GE, symGreaterEqual)
  CODE_EXEC_STEP_FORMS(GT, symGreater)

  // --- moves ---
#define CODE_EXEC_MOVE(NAME, GET) \
  OP(NAME) {                      \
    double v;                     \
    if (!(GET)) SLOW;             \
    SetReal(REG(pc->a), v);       \
    NEXT;                         \
  }                               \
  OP(NAME##_S) {                  \
    double v;                     \
    if (!(GET)) SLOW;             \
    SetReal(REG(pc->a), v);       \
    SetReal(VALUE, v);            \
    NEXT;                         \
  }
  CODE_EXEC_MOVE(MOV, REGREAL(pc->b, v))
  CODE_EXEC_MOVE(MOVK, (v = pc->x.k, true))
  CODE_EXEC_MOVE(MOVA, ARGREAL(pc->b, v))
  OP(MOVS) SLOW;
  OP(MOVS_S) SLOW;
  // Passes every kind but vkAbsent with a single test and changes no register on the quick way.
  OP(CHKDEF) {
    if (REG(pc->a).kind != vkAbsent) NEXT;
    SLOW;
  }

  // --- operators ---
#define CODE_EXEC_ARITH_FORM(NAME, COMPUTE, LEFT, RIGHT) \
  OP(NAME) {                                             \
    double l, r, out;                                    \
    if (LEFT && RIGHT && (COMPUTE)) {                    \
      SetReal(REG(pc->a), out);                          \
      NEXT;                                              \
    }                                                    \
    SLOW;                                                \
  }                                                      \
  OP(NAME##_S) {                                         \
    double l, r, out;                                    \
    if (LEFT && RIGHT && (COMPUTE)) {                    \
      SetReal(REG(pc->a), out);                          \
      SetReal(VALUE, out);                               \
      NEXT;                                              \
    }                                                    \
    SLOW;                                                \
  }
// Each form also gets a twin ending in _S that stores the result in the value register as well.
// The operands stand before COMPUTE in the condition, so l and r are set when it runs, and out is
// written to a register only if it succeeds.
#define CODE_EXEC_ARITH_FORMS(N, COMPUTE)                                       \
  CODE_EXEC_ARITH_FORM(N##_RR, COMPUTE, REGREAL(pc->b, l), REGREAL(pc->c, r))   \
  CODE_EXEC_ARITH_FORM(N##_RK, COMPUTE, REGREAL(pc->b, l), (r = pc->x.k, true)) \
  CODE_EXEC_ARITH_FORM(N##_KR, COMPUTE, (l = pc->x.k, true), REGREAL(pc->c, r))
  CODE_EXEC_ARITH_FORMS(ADD, (Code_Operator_Real<symPlus>(l, r, out)))
  CODE_EXEC_ARITH_FORMS(SUB, (Code_Operator_Real<symMinus>(l, r, out)))
  CODE_EXEC_ARITH_FORMS(MUL, (Code_Operator_Real<symMultiply>(l, r, out)))
  CODE_EXEC_ARITH_FORMS(DIV, (Code_Operator_Real<symDivide>(l, r, out)))
  CODE_EXEC_ARITH_FORMS(BIN, (RealBinary(pc->oper, l, r, out)))
  CODE_EXEC_ARITH_FORM(ADD_AK, (Code_Operator_Real<symPlus>(l, r, out)), ARGREAL(pc->b, l),
                       (r = pc->x.k, true))
  OP(ADD_RS) SLOW;
  OP(ADD_RS_S) SLOW;
  OP(ADD_SR) SLOW;
  OP(ADD_SR_S) SLOW;
  // Works on the argument where it lies, sparing a move to a register first; as in ADD_AK, the
  // constant is the right operand.
  CODE_EXEC_ARITH_FORM(SUB_AK, (Code_Operator_Real<symMinus>(l, r, out)), ARGREAL(pc->b, l),
                       (r = pc->x.k, true))
  OP(NEG) {
    double v;
    if (!REGREAL(pc->b, v)) SLOW;
    SetReal(REG(pc->a), -v);
    NEXT;
  }
  OP(NOT) {
    double v;
    if (!REGREAL(pc->b, v)) SLOW;
    // The same limit as in JT and JF, so a value that would not jump in JT gives 1, a NaN among
    // them.
    SetReal(REG(pc->a), v >= 0.5 ? 0.0 : 1.0);
    NEXT;
  }
  OP(UNARY) SLOW;

  // --- variables of self, other, the globals, unqualified ---
  OP(GETV) {
    // The value is taken only if the owner has a plain list, the variable is found in it through
    // the site's cache, and it holds a real. A miss in any of these leaves the case to the slow
    // way with nothing written.
    const RVarSite& site = VARSITE;
    if (CVariableList* list = Code_Exec_PlainList(*cx, site.owner, site.id))
      if (const RVariable* v = Code_Exec_Locate(site.cache, site.id, list);
          v && v->simplevalue.kind == vkReal) {
        SetReal(REG(pc->a), v->simplevalue.val);
        NEXT;
      }
    SLOW;
  }
// Code_Exec_Obtain returns a reference, so unlike a read this has no missing variable to handle,
// and the old value's kind does not matter. The real must be in hand before that call, so that
// giving up changes nothing. It is also left in register c as the assignment's value.
#define CODE_EXEC_SETV(NAME, GET)                                                \
  OP(NAME) {                                                                     \
    const RVarSite& site = VARSITE;                                              \
    double v;                                                                    \
    if (GET)                                                                     \
      if (CVariableList* list = Code_Exec_PlainList(*cx, site.owner, site.id)) { \
        SetReal(Code_Exec_Obtain(site.cache, site.id, list).simplevalue, v);     \
        SetReal(REG(pc->c), v);                                                  \
        NEXT;                                                                    \
      }                                                                          \
    SLOW;                                                                        \
  }
  CODE_EXEC_SETV(SETV, REGREAL(pc->a, v))
  CODE_EXEC_SETV(SETVK, (v = pc->x.k, true))
#define CODE_EXEC_VOP(NAME, GET)                                               \
  OP(NAME) {                                                                   \
    const RVarSite& site = VARSITE;                                            \
    double r, out;                                                             \
    if (GET)                                                                   \
      if (CVariableList* list = Code_Exec_PlainList(*cx, site.owner, site.id)) \
        if (RVariable* v = Code_Exec_Locate(site.cache, site.id, list);        \
            v && v->simplevalue.kind == vkReal &&                              \
            RealBinary(pc->oper, v->simplevalue.val, r, out)) {                \
          v->simplevalue.val = out;                                            \
          SetReal(REG(pc->c), out);                                            \
          NEXT;                                                                \
        }                                                                      \
    SLOW;                                                                      \
  }
  CODE_EXEC_VOP(VOP, REGREAL(pc->a, r))
  CODE_EXEC_VOP(VOPK, (r = pc->x.k, true))
  OP(APPENDV) SLOW;

  // --- array elements ---
  OP(GETE) {
    // x.w.lo is negative for a single index, and row then stays 0. With two, the first index is
    // read into column, moved to row, and column is read again: for [3, 7] that gives row 3,
    // column 7. Row and column both 0 are left to the slow way.
    const RVarSite& site = VARSITE;
    int64_t row = 0, column;
    if (PlainIndex(REG(pc->c), column) &&
        (pc->x.w.lo < 0 || (row = column, PlainIndex(REG(pc->x.w.lo), column))))
      if (CVariableList* list = Code_Exec_PlainList(*cx, site.owner, site.id))
        if (const RVariable* v = Code_Exec_Locate(site.cache, site.id, list))
          if (const RElement* e = v->Element(static_cast<size_t>(row), static_cast<size_t>(column));
              e && (row | column) != 0)
            if (const double* real = e->Real()) {
              // Real() gives a null pointer for an element that holds no real, so the value is
              // read through it only after that test.
              SetReal(REG(pc->a), *real);
              NEXT;
            }
    SLOW;
  }
  OP(GETLE) {
    // Register b must be the simplevalue inside a whole RVariable in the frame. Stepping back by
    // its offset gives the variable and thereby its elements; a lone register there would make
    // this point at unrelated memory. A variable whose simplevalue is still vkAbsent goes to the
    // slow way.
    const RVariable& v =
        *reinterpret_cast<const RVariable*>(base + pc->b - offsetof(RVariable, simplevalue));
    int64_t row = 0, column;
    if (PlainIndex(REG(pc->c), column) &&
        (pc->x.w.lo < 0 || (row = column, PlainIndex(REG(pc->x.w.lo), column))))
      if (const RElement* e = v.Element(static_cast<size_t>(row), static_cast<size_t>(column));
          e && (row | column) != 0 && v.simplevalue.kind != vkAbsent)
        if (const double* real = e->Real()) {
          SetReal(REG(pc->a), *real);
          NEXT;
        }
    SLOW;
  }
  OP(SETE) {
    const RVarSite& site = VARSITE;
    int64_t row = 0, column;
    double value;
    // All that can be refused without a lookup is refused first: a value that is no real, an index
    // needing rounding or a check, and element 0, 0. After that only an element that already
    // exists is written; a missing one goes to the slow way.
    if (REGREAL(pc->a, value) && PlainIndex(REG(pc->c), column) &&
        (pc->x.w.lo < 0 || (row = column, PlainIndex(REG(pc->x.w.lo), column))) &&
        (row | column) != 0)
      if (CVariableList* list = Code_Exec_PlainList(*cx, site.owner, site.id))
        if (RVariable* v = Code_Exec_Locate(site.cache, site.id, list))
          if (RElement* e = v->Element(static_cast<size_t>(row), static_cast<size_t>(column))) {
            e->SetReal(value);
            // The assigned value goes to the register in the high half of x.w, because a, b and c
            // already hold the value, the site and an index.
            SetReal(REG(pc->x.w.hi), value);
            NEXT;
          }
    SLOW;
  }
  OP(SETLE) SLOW;
  OP(EOP) SLOW;
  OP(LEOP) SLOW;
  OP(CHKIDX) {
    int64_t k;
    if (!PlainIndex(REG(pc->b), k)) SLOW;
    // The whole number is written back instead of copying the register, so a negative zero comes
    // out as plain zero.
    SetReal(REG(pc->a), static_cast<double>(k));
    NEXT;
  }

  // --- built-in variables ---
  OP(GETBR) {
    double v;
    // There is no slow way behind this read, so the instruction must be used only for sites with a
    // real routine.
    BUILTINREAL(pc->b, v);
    SetReal(REG(pc->a), v);
    NEXT;
  }
  OP(GETB) SLOW;
  // a real written through the setter's routine on reals: the right side's, or for + and - one
  // read through the getter's real combined with it
#define CODE_EXEC_SETB(NAME, GET, COMBINE)           \
  OP(NAME) {                                         \
    const RBuiltInSite& site = BUILTIN;              \
    CInstance* owner = BUILTIN_OWNER(site);          \
    double r, out;                                   \
    if (!site.setReal || !(GET) || !(COMBINE)) SLOW; \
    site.setReal(owner, out);                        \
    SetReal(REG(pc->c), out);                        \
    NEXT;                                            \
  }
// Reads the variable only after r is known to be a real, and sets nothing until out is ready.
// Adding 4 to a variable that reads 10 calls setReal with 14; register c also gets 14, not a
// second read of the variable.
#define CODE_EXEC_BOP_COMBINE (site.real && PlusMinus(pc->oper, site.real(owner), r, out))
  CODE_EXEC_SETB(SETB, REGREAL(pc->a, r), (out = r, true))
  CODE_EXEC_SETB(SETBK, (r = pc->x.k, true), (out = r, true))
  CODE_EXEC_SETB(BOP, REGREAL(pc->a, r), CODE_EXEC_BOP_COMBINE)
  CODE_EXEC_SETB(BOPK, (r = pc->x.k, true), CODE_EXEC_BOP_COMBINE)

  // --- any other variable ---
  OP(OWNER) SLOW;
  OP(GETX) SLOW;
  OP(SETX) SLOW;

  // --- calls ---
  OP(CALLB) {
    if (!Code_Exec_CallBuiltInInPlace(*cx, *pc)) goto failed;
    NEXT;
  }
  OP(CALLB1) {
    double v;
    // An argument of another kind takes the general call, which starts from the instruction again,
    // so no window may have been taken yet.
    if (!REGREAL(pc->c, v)) {
      if (!Code_Exec_CallBuiltInInPlace(*cx, *pc)) goto failed;
      NEXT;
    }
    // The real goes straight into the first slot of a fresh window. The window is then handed to
    // Code_Exec_InvokeBuiltIn with the argument count of 1 and is not touched here again.
    RCallWindow* window = Script().Code_Exec_State.windows.Take();
    SetReal(window->slots[0], v);
    Code_Exec_InvokeBuiltIn(*cx, *pc, window, 1);
    NEXT;
  }
  OP(CALLR) {
    if (!Code_Exec_CallReading(*cx, *pc)) goto failed;
    NEXT;
  }
  OP(CALLS) {
    // A script that cannot run in place is called through Code_Exec_CallScript. Otherwise this
    // same routine carries on with the script's code, so such calls do not nest the loop on the
    // machine's stack.
    if (!Code_Exec_InPlace(Code_Exec_Site(*pc))) [[unlikely]] {
      if (!Code_Exec_CallScript(*cx, *pc, kLabels)) goto failed;
      NEXT;
    }
    // Taken while pc still points at the call, since the site is found through it.
    const RInstr* entry = Code_Exec_Site(*pc).script.entry;
    if (!Code_Exec_EnterScript(cx, pc)) goto failed;
    // The registers now belong to the script's frame. Without this reload its first instruction
    // would work on the caller's.
    base = cx->base;
    pc = entry;
    goto * pc->op;
  }
  OP(CALLX) {
    if (!Code_Exec_CallExtension(*cx, *pc)) goto failed;
    NEXT;
  }

returned_real:
  // Leaving makes cx the caller's again and hands over the real held in returned. pc must then
  // stand at the call, because NEXT steps past it to the caller's following instruction.
  if (!Code_Exec_LeaveScript(cx, true, pc, &returned)) {
    base = cx->base;
    goto failed;
  }
  base = cx->base;
  NEXT;
done:
  // The end of ctx's own run ends the routine. For a script called in place it only brings back
  // the caller, which goes on after its call.
  if (cx == &ctx) return true;
  if (!Code_Exec_LeaveScript(cx, true, pc)) {
    base = cx->base;
    goto failed;
  }
  base = cx->base;
  NEXT;
stopped:
  // Control falls through to the failure path, so a stop unwinds the scripts called in place and
  // returns false just as an error does.
  Code_Exec_Stopped();
// Each script entered in place is left with false, innermost first, until cx is ctx again. Every
// Code_Exec_EnterScript thus has its leave before the routine returns, and the loop ends only
// because each leave moves cx outward.
failed:
  while (cx != &ctx) Code_Exec_LeaveScript(cx, false, pc);
  return false;
#undef RETURN_REAL
#undef REG
#undef VALUE
#undef NEXT
#undef JUMP
#undef OP
#undef SLOW
#undef REGREAL
#undef ARGREAL
#undef VARSITE
#undef BUILTIN
#undef BUILTIN_OWNER
#undef BUILTINREAL
}
