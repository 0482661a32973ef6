// Building a program: statements and the flow between them. Loops test their condition at the
// bottom, where a stopping signal is checked at every turn, as it is before every statement of a
// block; break and continue jump out of loops, switches and with statements as the statuses of
// the tree would go up through them.
#include <algorithm>
#include <memory>

#include "code/Code_Exec_Builder.h"
#include "code/Code_Operator.h"
#include "code/Code_Phase1.h"
#include "code/Code_Variable.h"
#include "code/Script_Context.h"
#include "runner/foundation/Support_Round.h"

namespace {

// The compare's place in the order EQ NE LT LE GE GT of the instruction list.
int32_t CompareIndex(int32_t op) {
  switch (op) {
    case symNotEqual: return 1;
    case symLess: return 2;
    case symLessEqual: return 3;
    case symGreaterEqual: return 4;
    case symGreater: return 5;
    default: return 0;  // = and ==
  }
}

// k op x is x mirror(op) k.
int32_t Mirror(int32_t op) {
  // Lets a compare with its constant on the left use the forms that hold the constant on the
  // right: 3 < x becomes x > 3. Equality reads the same both ways.
  switch (op) {
    case symLess: return symGreater;
    case symLessEqual: return symGreaterEqual;
    case symGreaterEqual: return symLessEqual;
    case symGreater: return symLess;
    default: return op;
  }
}

// The operand forms of a compare, left operand first: R is a register, K a real held in the
// instruction, A an argument slot and B a built-in variable read by the compare itself.
constexpr int32_t cfRR = 0, cfRK = 1, cfAK = 2, cfBB = 3, cfBK = 4, kCompareForms = 5;
// CompareCode and FuseSteps work out instruction codes by arithmetic, which holds only while the
// instruction list keeps this order.
static_assert(xoJT_NE_RR == xoJT_EQ_RR + kCompareForms && xoJT_GT_BK == xoJT_EQ_RR + 29 &&
              xoJF_EQ_RR == xoJT_EQ_RR + 6 * kCompareForms && xoJT_EQ_BK == xoJT_EQ_RR + cfBK);
// The jump-if-true compares come first, five forms to an operator, then the jump-if-false ones. So
// >= on a register and a constant is 5 * 4 + 1 = 21 past xoJT_EQ_RR, or 21 past xoJF_EQ_RR when
// sense is false.
TExecOp CompareCode(bool sense, int32_t op, int32_t form) {
  return static_cast<TExecOp>((sense ? xoJT_EQ_RR : xoJF_EQ_RR) + kCompareForms * CompareIndex(op) +
                              form);
}

// Whether an indexed variable may reach a var local: its owner is -7 or worked out when it runs.
bool MayBeLocal(const RToken& owner) {
  return owner.kind != nkConstant || owner.value.kind != vkReal ||
         Round_Int32(owner.value.val) == owLocal;
}

// A loop's step on a register followed by its test on that register: the step becomes the
// instruction that does both, the test staying where it is for the jumps that land on it.
static_assert(xoSTEP_GT_RK == xoSTEP_NE_RR + 9 && xoCALLX == xoCALLB + 4);
void FuseSteps(CProgram& program) {
  for (size_t i = 0; i + 1 < program.code.size(); ++i) {
    RInstr& step = program.code[i];
    const RInstr& test = program.code[i + 1];
    // The step must write back to the register it reads, and the test must use that register as
    // its left operand. A test that carries a signal check is required too, as loops emit it.
    if ((step.code != xoADD_RK && step.code != xoSUB_RK) || step.a != step.b ||
        !program.checked[i + 1] || test.a != step.a)
      continue;
    const int32_t at = test.code - xoJT_EQ_RR;
    // A distance of 11 gives compare 2 and form 1, a "less than" against a constant, which becomes
    // xoSTEP_NE_RR + 3. Equality gives compare 0 and the jump-if-false codes start at 6, so both
    // are left as they are.
    const int32_t compare = at / kCompareForms, form = at % kCompareForms;
    if (at < 0 || compare < 1 || compare > 5 || (form != cfRR && form != cfRK)) continue;
    step.oper = Code_Exec_OpByte(step.code == xoADD_RK ? symPlus : symMinus);
    step.code = static_cast<TExecOp>(xoSTEP_NE_RR + 2 * (compare - 1) + form);
  }
}

// The calls' instructions given their sites' addresses, once the sites no longer move.
void LinkCalls(CProgram& program) {
  for (RInstr& in : program.code)
    if (in.code >= xoCALLB && in.code <= xoCALLX)
      in.x.p = &program.calls[static_cast<size_t>(in.b)];
}

}  // namespace

// A leaf is an operand that can be read without running code that might change another operand: a
// constant, a var local or one of the 16 argument variables. While Code_Variable_Argument0Id is
// negative, no variable counts as an argument.
bool Code_Exec_IsLeaf(const RToken& token) {
  if (token.kind == nkConstant) return true;
  if (token.kind != nkDirectVariable) return false;
  if (token.ind2 == owLocal) return true;
  const int32_t argument = token.ind - Script().Code_Variable_Argument0Id;
  return Script().Code_Variable_Argument0Id >= 0 && argument >= 0 && argument < 16 &&
         (token.ind2 == owSelf || token.ind2 == owOther || token.ind2 == owUnqualified);
}

// A call at any depth counts, so x + f(1) has one although its root is an operator.
bool Code_Exec_HasCall(const RToken& token) {
  if (token.kind == nkFunction) return true;
  for (const RToken& t : token.items)
    if (Code_Exec_HasCall(t)) return true;
  return false;
}

CBuilder::CBuilder(CProgram& program, const RToken& root) : program_(program) {
  // every name a var local may be reached by: locals, and indexed variables whose owner is
  // worked out when they run (it may be local)
  auto number = [&](int32_t id) {
    // Names are numbered in the order they first appear, and that number fixes the local's
    // register. A name met again keeps its number.
    if (localNumbers_.try_emplace(id, static_cast<int32_t>(program_.localIds.size())).second)
      program_.localIds.push_back(id);
  };
  auto scanLocals = [&](auto& self, const RToken& t) -> void {
    if (t.kind == nkDirectVariable && t.ind2 == owLocal) number(t.ind);
    if (t.kind == nkVariable && MayBeLocal(t.items[0])) number(t.ind);
    for (const RToken& c : t.items) self(self, c);
  };
  scanLocals(scanLocals, root);
  // Temporaries start right after the locals, so the two kinds of register never overlap.
  nextSlot_ = kFirstLocal + static_cast<int32_t>(program_.localIds.size());
  program_.registers = nextSlot_;
  assigned_.assign(program_.localIds.size(), 0);
  // the variables whose string may grow in place and stand for the program's value: targets of
  // += with anything but a real constant, and of s = s + e
  auto scanGrowing = [&](auto& self, const RToken& t) -> void {
    if (t.kind == nkAssign && t.items[0].kind == nkDirectVariable) {
      const RToken& target = t.items[0];
      const RToken& value = t.items[1];
      // So s += "a" and s = s + t count as growing, while s += 1 does not.
      const bool grows =
          (t.ind == symAddAssign && !(value.kind == nkConstant && value.value.kind == vkReal)) ||
          (t.ind == symAssign && value.kind == nkBinary && value.ind == symPlus &&
           value.items[0].kind == nkDirectVariable && value.items[0].ind == target.ind &&
           value.items[0].ind2 == target.ind2);
      // Only the id is kept: the same name under another owner counts as growing too.
      if (grows) growing_.insert(target.ind);
    }
    for (const RToken& c : t.items) self(self, c);
  };
  scanGrowing(scanGrowing, root);
}

// Keeps code, places and checked parallel, one entry to an instruction. A pending signal check
// goes to the next instruction emitted, whatever it is, and is then used up. Callers hold on to
// the returned index and not to a reference, since the list moves as it grows.
int32_t CBuilder::Emit(TExecOp code, RPlaces places) {
  RInstr& in = program_.code.emplace_back();
  in.code = code;
  program_.places.push_back(places);
  program_.checked.push_back(checkNext_ ? 1 : 0);
  checkNext_ = false;
  return Here() - 1;
}

// Jumps are stored as distances from the jump itself: one at 5 that lands on 9 holds 4, and a jump
// backwards holds a negative number.
void CBuilder::Land(int32_t i, int32_t RInstr::*field, int32_t target) {
  At(i).*field = target - i;
}

// Fills in jumps emitted before their target was known. The field that holds the distance depends
// on the instruction, so a new jump that does not keep it in c needs a case here.
void CBuilder::LandAll(const std::vector<int32_t>& jumps, int32_t target) {
  for (int32_t i : jumps) {
    switch (At(i).code) {
      case xoJMP: Land(i, &RInstr::a, target); break;
      case xoJT:
      case xoJF:
      case xoREPINIT:
      case xoREPNEXT:
      case xoSWITCH: Land(i, &RInstr::b, target); break;
      default: Land(i, &RInstr::c, target); break;  // the compares, JSAME, WITH...
    }
  }
}

int32_t CBuilder::Temporary() {
  const int32_t slot = nextSlot_++;
  // The program's register count is the highest reached, since it sizes the frame of a run; it
  // does not go back when temporaries are released.
  program_.registers = std::max(program_.registers, nextSlot_);
  return Code_Exec_RegisterOffset(slot);
}

int32_t CBuilder::LocalRegister(int32_t id) {
  return Code_Exec_RegisterOffset(kFirstLocal + localNumbers_.at(id));
}

bool CBuilder::Assigned(const ROperand& op) const {
  return op.local >= 0 && assigned_[static_cast<size_t>(op.local)] != 0;
}

// assigned_ marks the locals known to be assigned on each path that leads to the code being built,
// so the constructs below take marks back wherever a path may skip the assignment. A negative
// number stands for no local.
void CBuilder::SetAssigned(int32_t local) {
  if (local >= 0) assigned_[static_cast<size_t>(local)] = 1;
}

// The error becomes an instruction, so it is raised when the run gets there and not while
// building; statements before it still run. Only the pointer to the message is stored, so the text
// must outlive the program, as a string literal does.
void CBuilder::Fail(int32_t position, const char* message) {
  At(Emit(xoFAIL, {position})).x.p = message;
}

void CBuilder::Program(const RToken& root) {
  if (root.kind == nkBlock) {
    // The script call looks at this flag: a program without it is not cached for later calls.
    program_.blockRoot = true;
    Block(root, kValueRegister);
  } else if (root.kind != nkEmpty) {
    Fail(root.position, "This is not a program.");
  }
  // Ends code that runs off its last statement, and gives jumps to the end of the program an
  // instruction to land on.
  Emit(xoEXIT);
}

// An expression is built as the return of its value, so it needs no closing xoEXIT.
void CBuilder::Expression(const RToken& root) { Return(root, kValueRegister); }

void CBuilder::Block(const RToken& token, int32_t res) {
  for (const RToken& t : token.items) {
    // A statement that emits nothing, such as a var declaration, leaves the check pending for the
    // next instruction.
    checkNext_ = true;
    Statement(t, res);
  }
}

void CBuilder::Statement(const RToken& token, int32_t res) {
  // Temporaries taken by a statement are given back at its end, so statements that follow each
  // other use the same registers.
  const int32_t mark = Mark();
  switch (token.kind) {
    case nkFunction: Call(token, res); break;
    case nkAssign: Assign(token, res); break;
    case nkBlock: Block(token, res); break;
    case nkIf: If(token, res); break;
    case nkWhile: While(token, res); break;
    case nkDo: Do(token, res); break;
    case nkFor: For(token, res); break;
    case nkRepeat: Repeat(token, res); break;
    case nkExit: Emit(xoEXIT); break;
    case nkBreak: Break(); break;
    case nkContinue: Continue(); break;
    case nkWith: With(token, res); break;
    case nkReturn: Return(token.items[0], res); break;
    case nkSwitch: Switch(token, res); break;
    case nkCase:
      Fail(token.position, "Case statement only allowed inside switch statement.");
      break;
    case nkDefault:
      Fail(token.position, "Default statement only allowed inside switch statement.");
      break;
    case nkVar: break;  // nothing happens at run time
    case nkGlobalVar: {
      std::vector<int32_t> ids;
      for (const RToken& name : token.items) ids.push_back(name.ind);
      // The instruction carries the index of this list of ids in names, as the list itself does
      // not fit into it.
      program_.names.push_back(std::move(ids));
      At(Emit(xoGLOBALVAR)).a = static_cast<int32_t>(program_.names.size()) - 1;
      break;
    }
    default: Fail(token.position, "Statement expected."); break;
  }
  Release(mark);
}

// Builds a for loop's initial or step statement, whose value goes to the sink register and so does
// not become the program's. A growing variable's string may be standing for that value, which is
// why xoSETTLE comes before a statement that assigns to one.
void CBuilder::Scratch(const RToken& token) {
  auto writesGrowing = [&](auto& self, const RToken& t) -> bool {
    if (t.kind == nkAssign && growing_.count(t.items[0].ind)) return true;
    for (const RToken& c : t.items)
      if (self(self, c)) return true;
    return false;
  };
  if (writesGrowing(writesGrowing, token)) Emit(xoSETTLE);
  Statement(token, kSinkRegister);
}

// Emits a test that jumps when the condition equals sense and falls through otherwise. The jumps
// are added to the list for the caller to land, as their target is often not built yet.
void CBuilder::Condition(const RToken& token, uint8_t message, bool sense,
                         std::vector<int32_t>& jumps) {
  const int32_t mark = Mark();
  if (token.kind == nkBinary && Code_Operator_IsCompare(token.ind)) {
    const RToken& right = token.items[1];
    // The left operand is read first, but the right one may change it before the compare: in x <
    // f() the script may assign x. It is therefore steadied unless the right operand is a leaf.
    ROperand l = Steady(Expr(token.items[0]), !Code_Exec_IsLeaf(right), Code_Exec_HasCall(right));
    ROperand r = Expr(right);
    int32_t op = token.ind;
    // Taken before the swap below, so that the operator's errors keep the position of the operand
    // written on the right.
    const int32_t at = r.position;  // the operator's errors
    if (l.kind == ROperand::kReal && r.kind != ROperand::kReal) {
      std::swap(l, r);
      op = Mirror(op);
    }
    int32_t form;
    // Tried before the other forms, because it needs the operands' reads to be the last
    // instructions emitted and InRegister may add more.
    if (const int32_t built = BuiltInReads(l, r); built >= 0) {
      form = built;
    } else if (r.kind == ROperand::kReal && l.kind == ROperand::kArgument) {
      form = cfAK;
    } else if (r.kind == ROperand::kReal) {
      form = cfRK;
      l.offset = InRegister(l);
    } else {
      form = cfRR;
      l.offset = InRegister(l);
      r.offset = InRegister(r);
    }
    const int32_t j = Emit(CompareCode(sense, op, form), {l.position, r.position, at});
    At(j).a = l.offset;
    At(j).b = r.offset;
    At(j).x.k = r.real;
    jumps.push_back(j);
  } else {
    const ROperand v = Expr(token);
    if (v.kind == ROperand::kReal) {
      // A constant condition leaves at most a plain jump. With sense true, while (1) jumps back
      // unconditionally; with sense false, if (1) emits nothing and runs straight into its
      // statement.
      if ((v.real >= 0.5) == sense) jumps.push_back(Emit(xoJMP));
    } else if (v.kind == ROperand::kText) {
      Fail(token.position,
           message == msgBoolean ? "Boolean expression expected" : "Expression expected");
    } else {
      const int32_t reg = InRegister(v);
      const int32_t j = Emit(sense ? xoJT : xoJF, {token.position});
      At(j).a = reg;
      At(j).aux = message;
      jumps.push_back(j);
    }
  }
  Release(mark);
}

int32_t CBuilder::BuiltInReads(ROperand& l, ROperand& r) {
  // the reads of the built-ins just before the compare: GETBR l, then GETBR r unless r is a real
  const auto read = [&](int32_t i, const ROperand& op) {
    return i >= 0 && At(i).code == xoGETBR && op.temporary && At(i).a == op.offset;
  };
  const bool constant = r.kind == ROperand::kReal;
  const int32_t first = Here() - (constant ? 1 : 2);
  // Nothing has been changed when this fails. The second read may not carry a check, since only
  // the first one's is passed on to the compare.
  if (!read(first, l) || (!constant && (!read(first + 1, r) || program_.checked[first + 1])))
    return -1;
  l.offset = At(first).b;
  if (!constant) r.offset = At(first + 1).b;
  // the compare takes the place of the reads, and their check for a stopping signal
  checkNext_ = program_.checked[first] != 0;
  // The three lists are cut together to stay parallel. The compare then gets the index of the
  // first read, so jumps meant for the start of the test still land on it.
  program_.code.resize(first);
  program_.places.resize(first);
  program_.checked.resize(first);
  return constant ? cfBK : cfBB;
}

void CBuilder::If(const RToken& token, int32_t res) {
  std::vector<int32_t> toElse;
  Condition(token.items[0], msgExpression, false, toElse);
  // Taken after the condition, which is worked out on both paths.
  const std::vector<uint8_t> before = assigned_;
  Statement(token.items[1], res);
  if (token.items.size() < 3) {
    LandAll(toElse, Here());
    // Without an else the statement may have been skipped, so what it assigned is not known here.
    assigned_ = before;
    return;
  }
  const std::vector<uint8_t> afterThen = assigned_;
  assigned_ = before;
  // Emitted before toElse lands, so that a false condition lands behind this jump, at the else
  // part.
  const int32_t skip = Emit(xoJMP);
  LandAll(toElse, Here());
  Statement(token.items[2], res);
  // A local stays marked only when both branches leave it assigned: one set in the then part alone
  // loses its mark.
  for (size_t k = 0; k < assigned_.size(); ++k) assigned_[k] &= afterThen[k];
  Land(skip, &RInstr::a, Here());
}

// Builds a statement inside a scope that collects its break and continue jumps, and returns the
// scope for the caller to land them. The marks of assigned locals go back to those before it,
// because the statement may not run at all or may be left early.
CBuilder::RScope CBuilder::Body(const RToken& statement, int32_t res, RScope scope) {
  const std::vector<uint8_t> before = assigned_;
  scopes_.push_back(std::move(scope));
  Statement(statement, res);
  RScope ended = std::move(scopes_.back());
  scopes_.pop_back();
  assigned_ = before;
  return ended;
}

// Closes a loop: the test jumps back to body while the loop goes on, and breaks land on whatever
// follows it. Continues must have been landed by the caller.
void CBuilder::LoopTest(const RToken& test, uint8_t message, bool sense, int32_t body,
                        const RScope& scope) {
  std::vector<int32_t> again;
  Condition(test, message, sense, again);
  LandAll(again, body);
  LandAll(scope.breaks, Here());
}

void CBuilder::While(const RToken& token, int32_t res) {
  // The order is a jump to the test, the body, then the test, so that a turn costs one jump and a
  // condition false at the start skips the body.
  const int32_t entry = Emit(xoJMP);
  const int32_t body = Here();
  const RScope scope = Body(token.items[1], res, RScope(scLoop));
  const int32_t test = Here();
  Land(entry, &RInstr::a, test);
  LandAll(scope.continues, test);
  checkNext_ = true;
  LoopTest(token.items[0], msgBoolean, true, body, scope);
}

void CBuilder::Do(const RToken& token, int32_t res) {
  const int32_t body = Here();
  checkNext_ = true;
  const RScope scope = Body(token.items[0], res, RScope(scLoop));
  LandAll(scope.continues, Here());
  // The loop runs until its condition holds, so the jump back is taken on false.
  LoopTest(token.items[1], msgBoolean, false, body, scope);
}

// The initial and step statements belong to the enclosing construct: their break and continue
// go outwards, as their statuses did.
void CBuilder::For(const RToken& token, int32_t res) {
  Scratch(token.items[0]);
  // The initial statement is sure to run, so its assignments stay known after the loop. The step's
  // are dropped below, since the first test comes before any step.
  const std::vector<uint8_t> before = assigned_;
  const int32_t entry = Emit(xoJMP);
  const int32_t body = Here();
  const RScope scope = Body(token.items[3], res, RScope(scLoop));
  // A continue lands on the step, not on the test, so the loop variable still advances.
  LandAll(scope.continues, Here());
  Scratch(token.items[2]);
  assigned_ = before;
  Land(entry, &RInstr::a, Here());
  checkNext_ = true;
  LoopTest(token.items[1], msgExpression, true, body, scope);
}

void CBuilder::Repeat(const RToken& token, int32_t res) {
  const int32_t mark = Mark();
  const ROperand count = Expr(token.items[0]);
  // The count is worked out once and gets a register of its own, which xoREPNEXT uses at each
  // turn. The body cannot disturb it by assigning the variable it came from, and it is released
  // only after the loop.
  const int32_t reg = OwnRegister(count);
  const int32_t init = Emit(xoREPINIT, {count.position});
  At(init).a = reg;
  const int32_t body = Here();
  checkNext_ = true;
  const RScope scope = Body(token.items[1], res, RScope(scLoop));
  LandAll(scope.continues, Here());
  const int32_t next = Emit(xoREPNEXT);
  At(next).a = reg;
  Land(next, &RInstr::b, body);
  // The jump of xoREPINIT passes over the body and xoREPNEXT, to the place where breaks land too.
  Land(init, &RInstr::b, Here());
  LandAll(scope.breaks, Here());
  Release(mark);
}

void CBuilder::With(const RToken& token, int32_t res) {
  const int32_t mark = Mark();
  const ROperand owner = Expr(token.items[0]);
  const int32_t reg = InRegister(owner);
  // Nested with statements take levels 0, 1 and so on, while those that follow each other share
  // one. The highest count tells how many states a run has to take.
  const int32_t level = withLevel_++;
  program_.withLevels = std::max(program_.withLevels, withLevel_);
  const int32_t start = Emit(xoWITH, {owner.position, token.position});
  At(start).a = reg;
  At(start).b = level;
  // The owner's register is needed by xoWITH alone, so the body may use it again; the walk over
  // the instances is kept by level.
  Release(mark);
  const int32_t body = Here();
  const RScope scope = Body(token.items[1], res, RScope(scWith, level));
  LandAll(scope.continues, Here());
  const int32_t next = Emit(xoWITHNEXT);
  At(next).b = level;
  Land(next, &RInstr::c, body);
  Land(start, &RInstr::c, Here());
  LandAll(scope.breaks, Here());
  --withLevel_;
}

// Walks the scopes from the innermost outwards. For a with inside a while it emits xoWITHBREAK,
// which lands behind the with, and then a plain jump, which lands behind the while and is reached
// when the with does not take the break.
void CBuilder::Break() {
  for (size_t k = scopes_.size(); k-- > 0;) {
    RScope& scope = scopes_[k];
    if (scope.kind != scWith) {
      scope.breaks.push_back(Emit(xoJMP));
      return;
    }
    // over several instances the break ends the with; once, it goes on outwards
    const int32_t j = Emit(xoWITHBREAK);
    At(j).b = scope.withLevel;
    scope.breaks.push_back(j);
  }
  Emit(xoEXIT);  // at the top the code ends
}

void CBuilder::Continue() {
  for (size_t k = scopes_.size(); k-- > 0;) {
    RScope& scope = scopes_[k];
    if (scope.kind == scSwitch) continue;    // passed through to the enclosing construct
    scope.continues.push_back(Emit(xoJMP));  // a with's next instance (once: its end)
    return;
  }
  // With no loop or with around it, a continue ends the code.
  Emit(xoEXIT);
}

// A constant or an argument is returned straight from the instruction or its slot, without a
// register in between. Field c names the register that takes the value: the sink in a for loop's
// initial and step statements.
void CBuilder::Return(const RToken& value, int32_t res) {
  const ROperand v = Expr(value);
  int32_t j;
  switch (v.kind) {
    case ROperand::kReal:
      j = Emit(xoRETK);
      At(j).x.k = v.real;
      break;
    case ROperand::kArgument:
      j = Emit(xoRETA);
      At(j).a = v.offset;
      break;
    default: {
      const int32_t reg = InRegister(v);
      j = Emit(xoRET, {v.position});
      At(j).a = reg;
      break;
    }
  }
  At(j).c = res;
}

// The value is compared with the labels in order up to the first default (a table when they are
// all constants), then the body runs from the label found, labels skipped.
void CBuilder::Switch(const RToken& token, int32_t res) {
  const int32_t mark = Mark();
  const ROperand value = Expr(token.items[0]);
  // The value needs a register of its own, because working out a label may change the variable it
  // was read from.
  const int32_t reg = OwnRegister(value);
  const int32_t afterValue = Mark();
  // the labels scanned: up to and with the first default
  std::vector<size_t> labels;
  bool constant = true;
  for (size_t i = 1; i < token.items.size(); ++i) {
    const RToken& t = token.items[i];
    if (t.kind != nkCase && t.kind != nkDefault) continue;
    labels.push_back(i);
    // Labels behind the first default are not compared: with case 1, default, case 2, a value of 2
    // starts at the default.
    if (t.kind == nkDefault) break;
    if (t.items[0].kind != nkConstant) constant = false;
  }
  std::vector<int32_t> tests(labels.size(), -1);  // the jump to each label's statements
  int32_t table = -1, toDefault = -1;
  RSwitchJumps* jumps = nullptr;
  if (constant) {
    table = Emit(xoSWITCH);
    At(table).a = reg;
    // Held by pointer, so the address in the instruction stays good when a switch in the body adds
    // another table to the list.
    program_.switches.push_back(std::make_unique<RSwitchJumps>());
    jumps = program_.switches.back().get();
    At(table).x.p = jumps;
  } else {
    for (size_t k = 0; k < labels.size(); ++k) {
      const RToken& t = token.items[labels[k]];
      if (t.kind == nkDefault) break;
      const int32_t label = InRegister(Expr(t.items[0]));
      const int32_t j = Emit(xoJSAME);
      At(j).a = reg;
      At(j).b = label;
      tests[k] = j;
      // Frees the label's temporaries but not the value, which lies below this mark.
      Release(afterValue);
    }
    toDefault = Emit(xoJMP);
  }
  const std::vector<uint8_t> before = assigned_;
  scopes_.emplace_back(scSwitch);
  std::vector<int32_t> starts(labels.size(), -1);
  for (size_t i = 1, k = 0; i < token.items.size(); ++i) {
    const RToken& t = token.items[i];
    if (t.kind == nkCase || t.kind == nkDefault) {
      // Labels behind the first default match no entry and are passed over, yet the statements
      // after them are built and are reached by falling through.
      if (k < labels.size() && labels[k] == i) starts[k++] = Here();
      continue;
    }
    checkNext_ = true;
    Statement(t, res);
  }
  const RScope scope = std::move(scopes_.back());
  scopes_.pop_back();
  // A run may enter the body at any scanned label, past earlier assignments, so none made in it
  // counts as known.
  assigned_ = before;
  const int32_t end = Here();
  const bool hasDefault = !labels.empty() && token.items[labels.back()].kind == nkDefault;
  const int32_t defaultStart = hasDefault ? starts.back() : end;
  if (jumps) {
    for (size_t k = 0; k < labels.size(); ++k) {
      const RToken& t = token.items[labels[k]];
      if (t.kind == nkDefault) break;
      jumps->labels.push_back(t.items[0].value);
      // Distances count from the xoSWITCH instruction, as with other jumps.
      jumps->starts.push_back(starts[k] - table);
    }
    jumps->defaultStart = defaultStart - table;
    Land(table, &RInstr::b, end);
  } else {
    for (size_t k = 0; k < labels.size(); ++k)
      if (tests[k] >= 0) Land(tests[k], &RInstr::c, starts[k]);
    // Without a default, defaultStart is the end, so a value that matches no label skips the body.
    Land(toDefault, &RInstr::a, defaultStart);
  }
  LandAll(scope.breaks, end);
  Release(mark);
}

std::unique_ptr<CProgram> Code_Exec_Build(const RToken& root, RCodeKind kind) {
  auto program = std::make_unique<CProgram>();
  CBuilder builder(*program, root);
  if (kind == ckProgram)
    builder.Program(root);
  else
    builder.Expression(root);
  // Fusing replaces instructions in place and moves none, so the jump distances already stored
  // stay right.
  FuseSteps(*program);
  LinkCalls(*program);
  return program;
}
