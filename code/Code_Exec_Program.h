#pragma once
// The form the interpreter runs: the compiled tree turned into instructions of a register machine,
// their operands resolved when the code compiles. A run's frame is a row of registers (variables):
// the program's value, a sink, the var locals, then temporaries. Operands name a register by its
// byte offset in the frame, an argument slot by its offset in the running argument frame, or hold
// a real constant in place; variables of self, other and the globals, built-in variables and calls
// are described by sites beside the instructions. Internal to the interpreter's files.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "code/Code_Function.h"
#include "code/Code_Main.h"
#include "code/Code_Script.h"
#include "code/Variable_Class.h"
#include "code/Variable_Row.h"

class CInstance;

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

// Registers 0 and 1 of every frame: the program's value, and a sink for values no one reads.
constexpr int32_t Code_Exec_RegisterOffset(int32_t slot) {
  return slot * static_cast<int32_t>(sizeof(RVariable)) +
         static_cast<int32_t>(offsetof(RVariable, simplevalue));
}
constexpr int32_t kValueRegister = Code_Exec_RegisterOffset(0);
constexpr int32_t kSinkRegister = Code_Exec_RegisterOffset(1);
constexpr int32_t kFirstLocal = 2;

// The instructions. Each name is followed by its operands (a, b, c, aux, x) and the positions its
// errors report (p0, p1, p2; see RPlaces). "reg" is a register offset, "arg" an argument slot's
// offset, "delta" a jump relative to the instruction, "res" the register that receives the
// statement's value (the program's value, or the sink). Families: _RR two registers, _RK a
// register and the real constant x.k, _KR the reverse, _AK an argument slot and x.k, _RS and _SR
// a register and a string constant x.p; _S also stores the value as the program's value.
//
// control:
//   JMP a delta. JT, JF a reg, b delta, aux message: jump when true (false); p0.
//   EXIT: the run ends. RET a reg, c res: the statement's value, and the run ends; RETK x.k;
//   RETA a arg. FAIL x.p message; p0. SETTLE: a pending string becomes the program's value.
//   REPINIT a reg (the count, made a number of turns), b delta past the loop; p0.
//   REPNEXT a reg, b delta to the body.
//   WITH a reg (the owner), b level, c delta past the body; p0 owner, p1 with.
//   WITHNEXT b level, c delta to the body. WITHBREAK b level, c delta past the with (over
//   several instances). SWITCH a reg, b delta past the switch, x.p RSwitchJumps.
//   JSAME a reg, b reg, c delta: jump when both are the same value exactly.
//   GLOBALVAR a index of the names.
// compare and jump when true (JT_) or false (JF_): a reg/arg, b reg, c delta, x.k; p0 p1 the
//   operands, p2 the operator. _BB: a and b sites of built-ins read as reals (RBuiltInSite with
//   real), _BK: a such a site and x.k; they never fail.
// a loop's step and test in one (STEP_): a reg += x.k (oper the operator, + or -), as ADD_RK or
//   SUB_RK with a == b, then the JT_ compare that follows it on a (_RR or _RK), whose operands it
//   reads.
// moves: MOV, MOVK, MOVA, MOVS a reg, b reg/arg or x; p0 the source. CHKDEF a reg: a var local
//   that must have been written; p0.
// operators: a reg, b and c operands, x.k; p0 p1 the operands, p2 the operator. ADD_RS, ADD_SR
//   a string constant x.p on the right, left; BIN aux op. NEG, NOT, UNARY a reg, b reg (UNARY
//   aux op); p0.
// variables of self, other, the globals or unqualified, b site (RVarSite): GETV a reg; p0 the
//   variable. SETV a reg, c res; p0 the assignment; SETVK x.k. VOP a reg, c res, oper: a
//   compound assignment; p0; VOPK x.k. APPENDV a reg, c res: v = v + e; p0 the variable, p1 e.
// array elements of such variables (b site) and of var locals (the L forms, b the local's
//   reg): a reg, c index reg, x.w.lo second index reg (-1: none), x.w.hi res. GETE, GETLE:
//   p0 p1 the indices, p2 the variable. SETE, SETLE: p0 p1 the indices, p2 the assignment.
//   EOP, LEOP: oper. CHKIDX a reg, b reg: an index checked and made whole; p0.
// built-in variables of self or other, b site (RBuiltInSite): GETBR a reg; GETB a reg; p0;
//   SETB a reg, c res; p0; SETBK x.k, c res; p0; BOP a reg, c res, oper; p0; BOPK x.k, c res,
//   oper; p0.
// any other variable, b address (RAddress): OWNER a reg, b reg: an owner made whole; p0. GETX a
//   reg; p0. SETX a reg, c res, oper (0: =); p0.
// calls: a reg (the result), b call site, x.p its address. CALLB1 a built-in's on one
//   register, c.
// clang-format off
#define CODE_EXEC_COMPARE_SHAPES(X, N) X(N##_RR) X(N##_RK) X(N##_AK) X(N##_BB) X(N##_BK)
#define CODE_EXEC_COMPARES(X, J) \
  CODE_EXEC_COMPARE_SHAPES(X, J##EQ) CODE_EXEC_COMPARE_SHAPES(X, J##NE) \
  CODE_EXEC_COMPARE_SHAPES(X, J##LT) CODE_EXEC_COMPARE_SHAPES(X, J##LE) \
  CODE_EXEC_COMPARE_SHAPES(X, J##GE) CODE_EXEC_COMPARE_SHAPES(X, J##GT)
// the compares of the JT_ and JF_ forms, with their operators
#define CODE_EXEC_COMPARE_KINDS(X) \
  X(EQ, symEqual) X(NE, symNotEqual) X(LT, symLess) X(LE, symLessEqual) \
  X(GE, symGreaterEqual) X(GT, symGreater)
#define CODE_EXEC_STEPS(X) \
  X(STEP_NE_RR) X(STEP_NE_RK) X(STEP_LT_RR) X(STEP_LT_RK) X(STEP_LE_RR) X(STEP_LE_RK) \
  X(STEP_GE_RR) X(STEP_GE_RK) X(STEP_GT_RR) X(STEP_GT_RK)
#define CODE_EXEC_ARITH(X, N) X(N##_RR) X(N##_RR_S) X(N##_RK) X(N##_RK_S) X(N##_KR) X(N##_KR_S)
#define CODE_EXEC_OPS(X) \
  X(JMP) X(JT) X(JF) X(EXIT) X(RET) X(RETK) X(RETA) X(FAIL) X(SETTLE) X(REPINIT) X(REPNEXT) \
  X(WITH) X(WITHNEXT) X(WITHBREAK) X(SWITCH) X(JSAME) X(GLOBALVAR) \
  CODE_EXEC_COMPARES(X, JT_) CODE_EXEC_COMPARES(X, JF_) CODE_EXEC_STEPS(X) \
  X(MOV) X(MOV_S) X(MOVK) X(MOVK_S) X(MOVA) X(MOVA_S) X(MOVS) X(MOVS_S) X(CHKDEF) \
  CODE_EXEC_ARITH(X, ADD) X(ADD_AK) X(ADD_AK_S) X(ADD_RS) X(ADD_RS_S) X(ADD_SR) X(ADD_SR_S) \
  CODE_EXEC_ARITH(X, SUB) X(SUB_AK) X(SUB_AK_S) CODE_EXEC_ARITH(X, MUL) CODE_EXEC_ARITH(X, DIV) \
  CODE_EXEC_ARITH(X, BIN) X(NEG) X(NOT) X(UNARY) \
  X(GETV) X(SETV) X(SETVK) X(VOP) X(VOPK) X(APPENDV) \
  X(GETE) X(GETLE) X(SETE) X(SETLE) X(EOP) X(LEOP) X(CHKIDX) \
  X(GETBR) X(GETB) X(SETB) X(SETBK) X(BOP) X(BOPK) \
  X(OWNER) X(GETX) X(SETX) \
  X(CALLB) X(CALLB1) X(CALLR) X(CALLS) X(CALLX)
// clang-format on

enum TExecOp : uint16_t {
#define CODE_EXEC_ENUM(name) xo##name,
  CODE_EXEC_OPS(CODE_EXEC_ENUM)
#undef CODE_EXEC_ENUM
      xoCount
};

// One instruction; op is where the loop runs it, filled in when the program first runs.
struct RInstr {
  mutable const void* op = nullptr;
  int32_t a = 0, b = 0, c = 0;
  uint16_t code = 0;
  uint8_t aux = 0;   // a message's number, a unary operator
  uint8_t oper = 0;  // the operator of BIN and of compound assignments (Code_Exec_OpByte)
  union {
    double k;
    const void* p;
    struct {
      int32_t lo, hi;
    } w;
  } x{0.0};
};
// Positions the errors of one instruction report, by instruction.
struct RPlaces {
  int32_t p0 = 0, p1 = 0, p2 = 0;
};

// Operator codes above 200 kept in a byte.
constexpr uint8_t Code_Exec_OpByte(int32_t op) { return static_cast<uint8_t>(op - 200); }
constexpr int32_t Code_Exec_OpCode(uint8_t b) { return b + 200; }

// Messages of conditions whose value is not a real (aux of JT, JF and the compares).
enum : uint8_t { msgExpression, msgBoolean };

// Where a variable was found last: valid while its list shows the epoch. near is its place
// among the first variables of that list (-1 none), which lists of instances made alike share.
struct RSlotCache {
  uint64_t epoch = 0;
  RVariable* var = nullptr;
  int32_t near = -1;
};

// A variable of the game's own names with an owner of self, other, the globals or unqualified.
struct RVarSite {
  int32_t id = 0;
  int32_t owner = 0;
  mutable RSlotCache cache;
};

// A built-in variable of self, other or unqualified (meaning self), its routines resolved.
struct RBuiltInSite {
  int32_t id = 0;
  int32_t owner = 0;
  TRealRoutine real = nullptr;
  TGetRoutine get = nullptr;
  TSetRoutine set = nullptr;          // nullptr: not settable
  TSetRealRoutine setReal = nullptr;  // set's on a real, when it has one
};

// Any other variable: the owner a constant or a register, indices in registers (-1: none).
struct RAddress {
  int32_t id = 0;
  int32_t owner = 0;            // when ownerReg is -1
  int32_t ownerReg = -1;        // an owner made whole by OWNER
  int32_t index[2] = {-1, -1};  // registers of indices checked by CHKIDX
  int32_t localReg = -1;        // the register of a var local (owner -7)
  mutable RSlotCache cache;
};

// A script call: what it knows of its script while Code_Script_Epoch shows epoch, which it does
// only for a script run in place; the others are looked up at each call. Installing another
// script runner moves the epoch on.
struct RScriptCache {
  uint64_t epoch = 0;
  const CCode* code = nullptr;        // nullptr: never compiled
  const CProgram* program = nullptr;  // the code's program when its root is a block, run in place
  const RInstr* entry = nullptr;      // the program's first instruction
  RScriptRunning running{};           // the script and the call's argument count
  int32_t locals = 0;                 // the program's var locals
  bool countWrong = false;            // the call's argument count is not what the code uses
  // a run in place that needs more than a call record has (registers of its own, with states) or
  // ends with the count's error
  bool unusual = false;
};

// One argument of a call, read when the call is made.
enum class RArgumentKind : uint8_t { Register, Constant, Argument, Variable };
struct RArgument {
  RArgumentKind kind = RArgumentKind::Register;
  bool temporary = false;         // a register no one reads after the call: its text may be moved
  int32_t offset = 0;             // register or argument slot; the site of a variable
  int32_t local = -1;             // a var local's number, whose text a reading routine may borrow
  const RValue* value = nullptr;  // a constant
  int32_t position = 0;           // where an unknown variable is reported
};

struct RCallSite {
  int32_t id = 0;
  TRoutine routine = nullptr;  // a built-in's
  std::vector<RArgument> args;
  mutable RScriptCache script;
};

// The site of a call's instruction.
inline const RCallSite& Code_Exec_Site(const RInstr& in) {
  return *static_cast<const RCallSite*>(in.x.p);
}

// A switch whose labels up to the first default are all constants: the labels and where each
// label's statements start, as deltas from the switch.
struct RSwitchJumps {
  std::vector<RValue> labels;
  std::vector<int32_t> starts;
  int32_t defaultStart = 0;  // past the switch when there is no default
};

// One compiled code's program, made once and run as often as the code runs.
struct CProgram {
  std::vector<RInstr> code;
  std::vector<RPlaces> places;   // by instruction
  std::vector<uint8_t> checked;  // by instruction: a stopping signal is checked before it runs
  std::vector<RVarSite> vars;
  std::vector<RBuiltInSite> builtIns;
  std::vector<RAddress> addresses;
  std::vector<RCallSite> calls;
  std::vector<std::unique_ptr<RValue>> constants;  // strings, kept where they are
  std::vector<std::unique_ptr<RSwitchJumps>> switches;
  std::vector<std::vector<int32_t>> names;  // the ids of globalvar statements
  std::vector<int32_t> localIds;            // the variable id of each var local, by number
  int32_t registers = kFirstLocal;          // frame size
  int32_t withLevels = 0;                   // deepest nesting of with statements
  bool instanceVars = false;                // reaches the lists of self and other
  bool blockRoot = false;                   // a program whose root is a block
  mutable const void* const* threadedWith = nullptr;  // the loop's table the ops were set from
};

// Builds the program of a compiled tree (kind 1 a program, 2 an expression).
std::unique_ptr<CProgram> Code_Exec_Build(const RToken& root, RCodeKind kind);

// Where the program's value should come from while it is vkPending: a string grown in place. Set
// when the value becomes pending and read only while it is, so a run leaves it unset at first.
struct RPending {
  RPending() {}  // NOLINT: nothing to set
  RValue* slot;
  CVariableList* list;  // nullptr: a var local of this run
  uint64_t epoch;
  RValueKind before;  // the kind the value had before
};

// The state of one with statement under way.
struct RWithState {
  bool many = false;  // over the instances of all or an object, else once
  int32_t owner = 0;
  int32_t count = 0, next = 0;
  CInstance* self = nullptr;
  CInstance* other = nullptr;
  CVariableList* selfVars = nullptr;
  CVariableList* otherVars = nullptr;
};

struct RExecContext {
  CInstance* self;
  CInstance* other;
  CVariableList* selfVars;  // the lists of self and other, when the program reaches them
  CVariableList* otherVars;
  char* base;  // the frame
  const CCode* code;
  const CProgram* program;
  RPending pending;
  size_t withBase;  // where the run's with statements start among those under way
  bool wroteText;   // a register got a string or an array: the frame is cleaned afterwards
};

inline RValue& Code_Exec_Reg(const RExecContext& ctx, int32_t offset) {
  return *reinterpret_cast<RValue*>(ctx.base + offset);
}
inline RVariable& Code_Exec_RegVariable(const RExecContext& ctx, int32_t offset) {
  return *reinterpret_cast<RVariable*>(ctx.base + offset - offsetof(RVariable, simplevalue));
}
// The var local a register holds, -1 for the others.
inline int32_t Code_Exec_LocalOf(const RExecContext& ctx, int32_t offset) {
  const int32_t slot = (offset - kValueRegister) / static_cast<int32_t>(sizeof(RVariable));
  const int32_t n = slot - kFirstLocal;
  return n >= 0 && n < static_cast<int32_t>(ctx.program->localIds.size()) ? n : -1;
}

// Runs the program of ctx in its frame; false when the run failed (the error is recorded).
bool Code_Exec_Loop(RExecContext& ctx);
// Sets every instruction's op from the loop's table of labels: the plain entry, or the one that
// checks for a stopping signal first.
[[gnu::noinline]] void Code_Exec_Thread(const CProgram& program, const void* const* labels);

// The variable of a site in list, through the site's cache; nullptr when absent.
inline RVariable* Code_Exec_Locate(RSlotCache& cache, int32_t id, CVariableList* list) {
  if (list->Epoch() == cache.epoch) return cache.var;
  if (RVariable* v = list->NearAt(cache.near, id)) return v;
  RVariable* v = list->Locate(id);
  if (v) cache = {list->Epoch(), v, list->NearIndex(v)};
  return v;
}
// The same, made when absent.
inline RVariable& Code_Exec_Obtain(RSlotCache& cache, int32_t id, CVariableList* list) {
  if (list->Epoch() == cache.epoch) return *cache.var;
  if (RVariable* v = list->NearAt(cache.near, id)) return *v;
  RVariable& v = list->Obtain(id);
  cache = {list->Epoch(), &v, list->NearIndex(&v)};
  return v;
}

// The pending string copied out as the program's value.
void Code_Exec_Settle(RExecContext& ctx);

// The slow ways of the loop's instructions: the values that are not reals, the errors, and the
// instructions that always take them. Each returns false after recording an error.
bool Code_Exec_Slow(RExecContext& ctx, const RInstr& in);
// A condition's truth through the slow way: 1, 0, or -1 after an error.
int32_t Code_Exec_SlowTruth(RExecContext& ctx, const RInstr& in);
// A with statement: 1 the body runs for the next instance, 0 the with ends (self and other as they
// were), -1 a stopping signal came.
int32_t Code_Exec_WithStart(RExecContext& ctx, const RInstr& in, bool& failed);
int32_t Code_Exec_WithNext(RExecContext& ctx, const RInstr& in);
// A break in its body: self and other as they were; true when the with runs over several
// instances (the break ends it), false when it runs once (the break goes on outwards).
bool Code_Exec_WithBreak(RExecContext& ctx, const RInstr& in);
// Where a switch goes: the delta to the statements that run.
int32_t Code_Exec_SwitchJump(RExecContext& ctx, const RInstr& in);
// A switch's match: both reals and equal, or both strings with the same bytes.
inline bool Code_Exec_SameValue(const RValue& a, const RValue& b) {
  if (a.kind != b.kind) return false;
  return a.kind == vkReal ? a.val == b.val : a.str == b.str;
}
// A stopping signal: the run ends as a failure that no one reports, and the game's end is asked.
bool Code_Exec_Stopped();
