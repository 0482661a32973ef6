#pragma once
// The form the interpreter runs: the compiled tree as records that carry the routine running
// each node, with the operands resolved once, when the code is compiled (var locals to slots of
// the run's frame, argument0 ... argument15 to their slots, variables to a remembered place in
// their list, constants in place). Internal to the interpreter's files.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "code/Code_Function.h"
#include "code/Code_Main.h"
#include "code/Variable_Class.h"
#include "code/Variable_Main.h"

class CInstance;
struct RExecContext;
struct XNode;

// Status of every statement routine.
enum : int32_t { stNormal = 0, stError = -1, stExit = -2, stBreak = -3, stContinue = -4 };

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

// An expression's value: a real in v (kReal), a value of another kind left in the spill the
// caller gave (kOther), or a failure whose error has been recorded (kFailed).
struct RNum {
  double v;
  int64_t state;
};
constexpr int64_t kReal = 0, kOther = 1, kFailed = -1;

// A statement: its status. result is the program's value or a scratch value.
using XExec = int32_t (*)(RExecContext& ctx, const XNode& node, RValue& result);
// An expression. spill takes the value when it is not a real; it is never a variable's storage.
using XEval = RNum (*)(RExecContext& ctx, const XNode& node, RValue& spill);
// A condition: 1 true, 0 false, stError; a value that is not a real gives the node's message at
// its position.
using XTest = int32_t (*)(RExecContext& ctx, const XNode& node);

// Where a variable was found last: valid while its list shows the epoch. near is its place
// among the first variables of that list (-1 none), which lists of instances made alike share.
struct RSlotCache {
  uint64_t epoch = 0;
  RVariable* var = nullptr;
  int32_t near = -1;
};

// A script call: what it knows of its script while Code_Script_Epoch shows epoch, which it does
// only for a script run in place; the others are looked up at each call.
struct RScriptCache {
  uint64_t epoch = 0;
  const CCode* code = nullptr;        // nullptr: never compiled
  const CProgram* program = nullptr;  // the code's program when its root is a block, run in place
  // the script runner that the call runs the script in place of
  decltype(RFunctionWorld::scriptExecute) execute = nullptr;
  bool countWrong = false;  // the call's argument count is not what the code uses
};

// A switch whose labels up to the first default are all constants: the labels' values and where
// each label's statements start.
struct RSwitchTable {
  std::vector<RValue> labels;
  std::vector<int32_t> starts;  // index into the body's statements
  int32_t defaultStart = -1;    // the first default's, -1 none
};

// How an operand is read in place by the operators (lkNone: through its routine; lkConst: a real
// constant).
enum : int32_t { lkNone, lkConst, lkLocal, lkArgument, lkVariable, lkBuiltIn };

// What an operator keeps of an operand that it reads in place, so that the read goes through no
// operand node: a real constant's value, a var local's or an argument slot's byte offset.
struct RInPlace {
  double real = 0;
  ptrdiff_t offset = 0;
};

struct XNode {
  XExec exec = nullptr;  // a statement
  XEval eval = nullptr;  // an expression
  XTest test = nullptr;  // an expression that is a condition
  int32_t leaf = lkNone;
  int32_t position = 0;  // what errors of this node report
  int32_t op = 0;        // operator or assignment operator code, function id
  int32_t id = 0;        // variable id
  int32_t owner = 0;     // a direct variable's owner, or an indexed one's written as a constant
  bool constantOwner = false;     // an indexed variable: its owner is in owner
  int32_t slot = -1;              // frame slot of a local, number of an argument slot
  ptrdiff_t offset = 0;           // an argument slot's byte offset in the running frame
  const char* message = nullptr;  // a condition's error when it is a string
  // children: operands, owner and indices, condition and statements, by node kind
  const XNode* a = nullptr;
  const XNode* b = nullptr;
  const XNode* c = nullptr;
  const XNode* d = nullptr;
  RInPlace inA, inB;                // operands a and b, when they read in place
  std::vector<const XNode*> items;  // a block's statements, a call's arguments, a switch's body
  RValue value;                     // a constant
  std::unique_ptr<RSwitchTable> table;
  mutable RSlotCache cache;
  mutable RScriptCache script;
};

// The nodes of one compiled code, owned together; nodes never move.
struct CProgram {
  std::deque<XNode> nodes;
  const XNode* root = nullptr;
  int32_t locals = 0;         // frame slots
  bool instanceVars = false;  // reaches the lists of self and other
};

// Builds the program of a compiled tree (kind 1 a program, 2 an expression).
std::unique_ptr<CProgram> Code_Exec_Build(const RToken& root, int32_t kind);

// What building a program keeps: the nodes made so far and the frame slots of the var locals.
struct RBuild {
  CProgram& program;
  std::vector<int32_t> localIds;  // by slot

  XNode& Add(const RToken& token) {
    XNode& node = program.nodes.emplace_back();
    node.position = token.position;
    return node;
  }
  int32_t LocalSlot(int32_t id) {
    for (size_t k = 0; k < localIds.size(); ++k)
      if (localIds[k] == id) return static_cast<int32_t>(k);
    localIds.push_back(id);
    return static_cast<int32_t>(localIds.size() - 1);
  }
};

XNode* Code_Exec_BuildStatement(RBuild& build, const RToken& node);
XNode* Code_Exec_BuildExpression(RBuild& build, const RToken& node);
// An expression taken as a condition.
XNode* Code_Exec_BuildCondition(RBuild& build, const RToken& node);
// A call of a built-in, a script or an extension function; it runs as a statement and in an
// expression.
XNode* Code_Exec_BuildCall(RBuild& build, const RToken& node);
// A call of a script, as a statement and in an expression (in Code_Exec.cpp, beside the run).
int32_t Code_Exec_CallScript(RExecContext& ctx, const XNode& node, RValue& result);
RNum Code_Exec_CallScriptValue(RExecContext& ctx, const XNode& node, RValue& spill);
// Variables read in expressions, and assignments.
XNode* Code_Exec_BuildVariable(RBuild& build, const RToken& node);
XNode* Code_Exec_BuildAssign(RBuild& build, const RToken& node);

// Where a program's value should come from: a string grown in place, which stands for the value
// until it is copied out, at the end of the run or before anything could change the variable.
struct RPending {
  RValue* slot = nullptr;         // nullptr: nothing pending
  CVariableList* list = nullptr;  // nullptr: a var local of this run
  uint64_t epoch = 0;
  int32_t id = 0;
};

struct RExecContext {
  CInstance* self;
  CInstance* other;
  CVariableList* selfVars;  // the lists of self and other, when the program reaches them
  CVariableList* otherVars;
  RVariable* locals;  // the frame
  const CCode* code;
  const CProgram* program;
  RValue* value;  // the program's value
  RPending pending;
  RValue scratch;  // spill of conditions and of assignments' right sides
};

// A var local that has not been written in this run.
constexpr int32_t kAbsent = 2;

// The value of node into out; false on an error.
inline bool Code_Exec_Value(RExecContext& ctx, const XNode& node, RValue& out) {
  const RNum r = node.eval(ctx, node, out);
  if (r.state == kReal) Code_SetReal(out, r.v);
  return r.state != kFailed;
}

int32_t Code_Exec_Fail(RExecContext& ctx, int32_t position, const std::string& message);
RNum Code_Exec_FailNum(RExecContext& ctx, int32_t position, const std::string& message);
// The same for a fixed message, out of the way of the routines that may fail with one.
[[gnu::cold]] int32_t Code_Exec_Fail(RExecContext& ctx, int32_t position, const char* message);
[[gnu::cold]] RNum Code_Exec_FailNum(RExecContext& ctx, int32_t position, const char* message);

// The value copied out of the pending variable; nothing pending afterwards.
void Code_Exec_Settle(RExecContext& ctx);
// Before a statement writes result: a pending value that result replaces is dropped, any
// other is settled.
inline void Code_Exec_Overwrite(RExecContext& ctx, const RValue& result) {
  if (!ctx.pending.slot) return;
  if (&result == ctx.value)
    ctx.pending.slot = nullptr;
  else
    Code_Exec_Settle(ctx);
}

// The list of a variable above the built-in rows for owners self, other, global and
// unqualified; nullptr for other owners or when the instance has none.
inline CVariableList* Code_Exec_PlainList(RExecContext& ctx, int32_t owner, int32_t id) {
  switch (owner) {
    case owGlobal: return &Variable_GlobalList;
    case owUnqualified: return Variable_IsDeclaredGlobal(id) ? &Variable_GlobalList : ctx.selfVars;
    case owSelf: return ctx.selfVars;
    case owOther: return ctx.otherVars;
    default: return nullptr;
  }
}

// The variable of a direct node in list, through its cache; nullptr when absent.
inline RVariable* Code_Exec_Locate(const XNode& node, CVariableList* list) {
  if (list->Epoch() == node.cache.epoch) return node.cache.var;
  if (RVariable* v = list->NearAt(node.cache.near, node.id)) return v;
  RVariable* v = list->Locate(node.id);
  if (v) node.cache = {list->Epoch(), v, list->NearIndex(v)};
  return v;
}
// The same, made when absent.
inline RVariable& Code_Exec_Obtain(const XNode& node, CVariableList* list) {
  if (list->Epoch() == node.cache.epoch) return *node.cache.var;
  if (RVariable* v = list->NearAt(node.cache.near, node.id)) return *v;
  RVariable& v = list->Obtain(node.id);
  node.cache = {list->Epoch(), &v, list->NearIndex(&v)};
  return v;
}

// What an operator that reads operand in place keeps of it.
RInPlace Code_Exec_InPlaceOf(const XNode& operand);

// A read that failed: real 0 when uninitialised reads give 0, else the unknown-variable error.
RNum Code_Exec_Unknown(RExecContext& ctx, int32_t id, int32_t index, int32_t position);

// Operands read in place: the real an operand holds, or false when it holds none (then nothing
// has run, and the operand's routine gives its value or its error).
inline bool Code_Exec_InPlace(const RValue& v, double& out) {
  if (v.kind != vkReal) return false;
  out = v.val;
  return true;
}
struct LConst {  // a real constant
  static constexpr bool kLeaf = true;
  static bool Real(RExecContext&, const XNode&, const RInPlace& p, double& out) {
    out = p.real;
    return true;
  }
};
struct LLocal {
  static constexpr bool kLeaf = true;
  static bool Real(RExecContext& ctx, const XNode&, const RInPlace& p, double& out) {
    const char* slot = reinterpret_cast<const char*>(ctx.locals) + p.offset;
    return Code_Exec_InPlace(reinterpret_cast<const RVariable*>(slot)->simplevalue, out);
  }
};
// The argument slot at a byte offset in the running frame: no multiplication of the slot's number
// on the way.
inline const RValue& Code_Exec_Argument(ptrdiff_t offset) {
  return *reinterpret_cast<const RValue*>(reinterpret_cast<const char*>(Code_Arguments) + offset);
}
struct LArgument {
  static constexpr bool kLeaf = true;
  static bool Real(RExecContext&, const XNode&, const RInPlace& p, double& out) {
    return Code_Exec_InPlace(Code_Exec_Argument(p.offset), out);
  }
};
struct LVariable {
  static constexpr bool kLeaf = true;
  static bool Real(RExecContext& ctx, const XNode& n, const RInPlace&, double& out) {
    CVariableList* list = Code_Exec_PlainList(ctx, n.owner, n.id);
    const RVariable* v = list ? Code_Exec_Locate(n, list) : nullptr;
    return v && Code_Exec_InPlace(v->simplevalue, out);
  }
};
// A built-in variable of self or other whose getter always gives a real.
inline double Code_Exec_BuiltInReal(RExecContext& ctx, const XNode& n) {
  return Variable_BuiltInTable[n.id].b_real(n.owner == owOther ? ctx.other : ctx.self);
}
struct LBuiltIn {
  static constexpr bool kLeaf = true;
  static bool Real(RExecContext& ctx, const XNode& n, const RInPlace&, double& out) {
    out = Code_Exec_BuiltInReal(ctx, n);
    return true;
  }
};
struct LNode {
  static constexpr bool kLeaf = false;
};
