#pragma once
// Building a program from a compiled tree: instructions emitted in the order the tree runs, the
// var locals in registers of their own, temporaries taken and given back like a stack, and jumps
// filled in once their targets are known. Internal to the interpreter's files.
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "code/Code_Exec_Program.h"

// What an expression's value is read from once its instructions have run.
struct ROperand {
  enum TKind : uint8_t { kRegister, kReal, kText, kArgument } kind = kRegister;
  int32_t offset = 0;            // register, or argument slot (byte offsets)
  double real = 0;               // kReal
  const RValue* text = nullptr;  // kText: a string constant the program keeps
  int32_t local = -1;            // the var local whose own register this is
  bool temporary = false;        // a register the builder took for this value
  int32_t position = 0;          // the expression's position
};

class CBuilder {
 public:
  CBuilder(CProgram& program, const RToken& root);

  void Program(const RToken& root);     // kind 1
  void Expression(const RToken& root);  // kind 2

 private:
  // A construct that break or continue may leave, innermost last.
  enum TScope : uint8_t { scLoop, scSwitch, scWith };
  struct RScope {
    explicit RScope(TScope k, int32_t level = 0) : kind(k), withLevel(level) {}
    TScope kind;
    int32_t withLevel;
    std::vector<int32_t> breaks;     // jumps to the end
    std::vector<int32_t> continues;  // jumps to the next turn
  };

  // --- emitting ---
  int32_t Emit(TExecOp code, RPlaces places = {});
  RInstr& At(int32_t i) { return program_.code[static_cast<size_t>(i)]; }
  int32_t Here() const { return static_cast<int32_t>(program_.code.size()); }
  // Sets the jump at i (its field a, b or c) to land at target.
  void Land(int32_t i, int32_t RInstr::*field, int32_t target);
  void LandAll(const std::vector<int32_t>& jumps, int32_t target);

  // --- registers ---
  int32_t Temporary();
  int32_t Mark() const { return nextSlot_; }
  void Release(int32_t mark) { nextSlot_ = mark; }
  int32_t LocalRegister(int32_t id);
  bool Assigned(const ROperand& op) const;
  void SetAssigned(int32_t local);

  // --- statements (Code_Exec_Build.cpp) ---
  void Block(const RToken& token, int32_t res);
  void Statement(const RToken& token, int32_t res);
  void If(const RToken& token, int32_t res);
  // When the compare's operands are built-ins read as reals by the last instructions (and a real),
  // those reads are taken back and the operands become their sites: the compare's form (cfBB or
  // cfBK), else -1.
  int32_t BuiltInReads(ROperand& l, ROperand& r);
  // The body of a loop or a with run in scope, what it assigns forgotten after it (it may not
  // run); the scope with the body's breaks and continues.
  RScope Body(const RToken& statement, int32_t res, RScope scope);
  // A loop's test at its end: back to body when it is (sense) true, the body's breaks past it.
  void LoopTest(const RToken& test, uint8_t message, bool sense, int32_t body, const RScope& scope);
  void While(const RToken& token, int32_t res);
  void Do(const RToken& token, int32_t res);
  void For(const RToken& token, int32_t res);
  void Repeat(const RToken& token, int32_t res);
  void With(const RToken& token, int32_t res);
  void Switch(const RToken& token, int32_t res);
  void Return(const RToken& value, int32_t res);  // the run ends with value
  void Break();
  void Continue();
  void Fail(int32_t position, const char* message);
  // A statement with the sink for its value (the initial and step statements of for): a string
  // pending in a variable it may write is settled first.
  void Scratch(const RToken& token);
  // Jumps to target when the condition is (sense) true; returns the jump's instruction.
  void Condition(const RToken& token, uint8_t message, bool sense, std::vector<int32_t>& jumps);

  // --- expressions (Code_Exec_Build_Expression.cpp) ---
  ROperand Expr(const RToken& token);
  const RValue* Constant(const RValue& value);  // kept by the program
  // The register op is read from, its value moved into a temporary when it has none.
  int32_t InRegister(const ROperand& op);
  // op moved into reg (and, value, the program's value); returns reg.
  int32_t Copy(const ROperand& op, int32_t reg, bool value = false);
  // A temporary holding op that the caller may change.
  int32_t OwnRegister(const ROperand& op);
  // op made safe to read after later instructions: a var local checked first when they run
  // (laterRuns), an argument slot copied when they call code (laterCalls).
  ROperand Steady(const ROperand& op, bool laterRuns, bool laterCalls);
  ROperand Result(int32_t reg, int32_t position) const;
  int32_t FirstTemporary() const {
    return Code_Exec_RegisterOffset(kFirstLocal + static_cast<int32_t>(program_.localIds.size()));
  }
  // Whether token runs nothing and cannot fail: a leaf but a var local that may be unwritten.
  bool Quiet(const RToken& token) const;
  ROperand Variable(const RToken& token);
  ROperand Element(const RToken& token);
  ROperand AnyVariable(const RToken& token);
  ROperand Unary(const RToken& token);
  // dst: the register of the value, -1 for a temporary; value: also the program's value.
  ROperand Binary(const RToken& token, int32_t dst, bool value);
  // mark: where the operands' temporaries start, given back when dst is -1.
  ROperand EmitBinary(int32_t op, ROperand l, ROperand r, int32_t dst, bool value, RPlaces places,
                      int32_t mark, int32_t position);
  ROperand Call(const RToken& token, int32_t dst);
  void Assign(const RToken& token, int32_t res);
  void AssignLocal(const RToken& token, int32_t res);
  void AssignPlain(const RToken& token, int32_t res);
  // The assignment of token's right side to the variable of site (op: the combining operator, 0
  // for =): real with a real constant in x.k, unless it is reg, else reg on its register.
  void EmitAssignment(const RToken& token, int32_t res, int32_t site, int32_t op, TExecOp real,
                      TExecOp reg);
  void AssignBuiltIn(const RToken& token, int32_t res);
  void AssignElement(const RToken& token, int32_t res);
  void AssignAny(const RToken& token, int32_t res);
  int32_t VarSite(int32_t id, int32_t owner);
  int32_t BuiltInSite(int32_t id, int32_t owner);
  // The index registers of an element; checked in place (all, or the first before a second that
  // runs instructions) into registers of their own.
  void Indices(const RToken& token, bool checkAll, int32_t index[2]);
  // The address of any variable, its owner and indices worked out and checked; its number.
  int32_t AddressOf(const RToken& token);

  CProgram& program_;
  std::unordered_map<int32_t, int32_t> localNumbers_;  // id -> number
  std::vector<uint8_t> assigned_;                      // by local number: written for sure
  std::unordered_set<int32_t> growing_;  // ids of variables whose string may grow in place
  std::vector<RScope> scopes_;
  int32_t nextSlot_ = kFirstLocal;
  int32_t withLevel_ = 0;
  bool checkNext_ = false;  // the next instruction begins a statement or a loop's turn
};

// Whether evaluating token runs no instruction: a constant, a var local, an argument slot.
bool Code_Exec_IsLeaf(const RToken& token);
// Whether token holds a call anywhere.
bool Code_Exec_HasCall(const RToken& token);
