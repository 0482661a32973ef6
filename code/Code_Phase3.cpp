/*
 * Builds the tree by recursive descent: Program collects statements, statements ask Expression for
 * their operands, and the expression levels lead from the loosest operators down to Primary. Each
 * routine fills a node in place, mostly a slot its caller has just added to the parent, and hands
 * back the index of the next token. Failure shows in Code_ErrorPending and not in the returned
 * index, so callers test the flag before they parse on. Nest objects limit how deep the recursion
 * and the tree can get.
 */
#include "code/Code_Phase3.h"

#include <algorithm>

#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "code/Script_Context.h"

namespace {

constexpr const char* kTooDeep = "Code is nested too deeply.";

bool IsExpressionOp(int32_t s) { return s == symAnd || s == symOr || s == symXor; }
// Inside an expression symAssign compares. It cannot be mistaken for the assignment of a
// statement, because Assignment reads its target with Dotted, which stops before any binary
// operator.
bool IsComparisonOp(int32_t s) { return s == symAssign || (s >= symLess && s <= symGreater); }
bool IsBitwiseOp(int32_t s) { return s == symBitOr || s == symBitAnd || s == symBitXor; }
bool IsShiftOp(int32_t s) { return s == symShiftLeft || s == symShiftRight; }
bool IsAdditiveOp(int32_t s) { return s == symPlus || s == symMinus; }
bool IsMultiplicativeOp(int32_t s) { return s >= symMultiply && s <= symMod; }
bool IsAssignOp(int32_t s) {
  return (s >= symAssign && s <= symDivAssign) || (s >= symOrAssign && s <= symXorAssign);
}

// Every routine takes the index where it starts, fills the node and returns the index behind
// what it consumed; after an error it returns at once.
struct Parser {
  CCode* code;
  const RTokenList2& tokens;
  int32_t depth = 0;  // nesting budget in use

  using Level = int32_t (Parser::*)(int32_t, RToken&);

  // An index behind the list reads the last token, so looking ahead with i + 1 needs no test. The
  // list must therefore hold at least one token and end with symEndOfCode, the symbol on which the
  // loops stop.
  const RToken2& Tok(int32_t i) const {
    return tokens.items[static_cast<size_t>(std::min(i, tokens.n - 1))];
  }
  int32_t Sym(int32_t i) const { return Tok(i).symbol; }
  int32_t Pos(int32_t i) const { return Tok(i).position; }
  int32_t Error(int32_t i, const char* message) {
    Code_Error_Set(code, Pos(i), message);
    return i;
  }

  // Takes its cost from the budget while it lives and gives it back in the destructor, which
  // covers the early returns too. At 8 each, 256 nested objects just fit into 2048 and the next
  // one fails.
  struct Nest {
    Parser& p;
    bool ok;
    int32_t cost;
    explicit Nest(Parser& parser, int32_t c = Code_Phase3_NestCost)
        : p(parser), ok((p.depth += c) <= Code_Phase3_MaxDepth), cost(c) {}
    // Raises cost together with depth, so that the destructor returns exactly what was taken.
    void Grow() { ++cost, ok = ++p.depth <= Code_Phase3_MaxDepth; }
    ~Nest() { p.depth -= cost; }
  };

  static void Init(RToken& node, int32_t kind, int32_t position) {
    Code_InitToken(node, position);
    node.kind = kind;
    node.ind = 0;
  }

  // statements

  int32_t Program(int32_t i, RToken& root) {
    if (Sym(i) == symEndOfCode) {
      Init(root, nkEmpty, Pos(i));
      return i;
    }
    // Code that opens with a brace must consist of that one block: { a = 1 } b = 2 is an error.
    // Other code gets an nkBlock root around its statements.
    if (Sym(i) == symBegin) {
      i = Block(i, root);
      if (!Script().Code_ErrorPending && Sym(i) != symEndOfCode)
        return Error(i, "Program ends before end of the code.");
      return i;
    }
    Init(root, nkBlock, Pos(i));
    while (!Script().Code_ErrorPending && Sym(i) != symEndOfCode)
      i = Statement(i, Code_AddToken(root, Pos(i)));
    return i;
  }

  // Consumes one statement and all semicolons behind it, so callers find the next real token. This
  // is what lets a semicolon stand before else or until.
  int32_t Statement(int32_t i, RToken& node) {
    Nest nest(*this);
    if (!nest.ok) return Error(i, kTooDeep);
    const int32_t s = Sym(i);
    switch (s) {
      case symFunction: i = Function(i, node); break;
      case symBegin: i = Block(i, node); break;
      case symIf: i = If(i, node); break;
      case symWhile: i = While(i, node); break;
      case symDo: i = Do(i, node); break;
      case symFor: i = For(i, node); break;
      case symRepeat: i = Repeat(i, node); break;
      case symExit:
      case symBreak:
      case symContinue:
        // The token's symbol code serves directly as the node kind here.
        Init(node, s, Pos(i));
        ++i;
        break;
      case symWith: i = With(i, node); break;
      case symReturn: i = Return(i, node); break;
      case symSwitch: i = Switch(i, node); break;
      case symCase: i = Case(i, node); break;
      case symDefault: i = Default(i, node); break;
      case symVar: i = Var(i, node, nkVar); break;
      case symGlobalVar: i = Var(i, node, nkGlobalVar); break;
      // The semicolon itself is not consumed here; the loop after the switch takes it together
      // with any that follow.
      case symSemicolon: Init(node, nkNone, Pos(i)); break;
      case symEndOfCode: return Error(i, "Unexpected end of code reached.");
      default: i = Assignment(i, node); break;
    }
    if (Script().Code_ErrorPending) return i;
    while (Sym(i) == symSemicolon) ++i;
    return i;
  }

  // Statements added to node up to the closing brace; the index after it.
  int32_t StatementsToEnd(int32_t i, RToken& node) {
    while (Sym(i) != symEnd) {
      if (Sym(i) == symEndOfCode) return Error(i, "Symbol } expected.");
      // The slot is filled completely before the next one is added. Keep that order, since adding
      // a sibling may move the items and leave the reference dangling.
      i = Statement(i, Code_AddToken(node, Pos(i)));
      if (Script().Code_ErrorPending) return i;
    }
    return i + 1;
  }

  int32_t Block(int32_t i, RToken& node) {
    Init(node, nkBlock, Pos(i + 1));
    return StatementsToEnd(i + 1, node);
  }

  // The children are the condition, the statement and, if there is one, the else statement, so the
  // child count tells the two forms apart. In nested ifs an else goes to the innermost, which is
  // parsed first and takes it.
  int32_t If(int32_t i, RToken& node) {
    Init(node, nkIf, Pos(i + 1));
    i = Expression(i + 1, Code_AddToken(node, Pos(i + 1)));
    if (Script().Code_ErrorPending) return i;
    if (Sym(i) == symThen) ++i;
    i = Statement(i, Code_AddToken(node, Pos(i)));
    if (Script().Code_ErrorPending) return i;
    if (Sym(i) == symElse) i = Statement(i + 1, Code_AddToken(node, Pos(i + 1)));
    return i;
  }

  int32_t While(int32_t i, RToken& node) {
    Init(node, nkWhile, Pos(i + 1));
    i = Expression(i + 1, Code_AddToken(node, Pos(i + 1)));
    if (Script().Code_ErrorPending) return i;
    if (Sym(i) == symDo) ++i;
    return Statement(i, Code_AddToken(node, Pos(i)));
  }

  // Here the body is the first child and the condition the second, the reverse of While.
  int32_t Do(int32_t i, RToken& node) {
    Init(node, nkDo, Pos(i + 1));
    i = Statement(i + 1, Code_AddToken(node, Pos(i + 1)));
    if (Script().Code_ErrorPending) return i;
    if (Sym(i) != symUntil) return Error(i, "Keyword until expected.");
    return Expression(i + 1, Code_AddToken(node, Pos(i + 1)));
  }

  // The children are start, condition, step and body, in that order. The condition may not be left
  // out, as Expression fails on an empty one.
  int32_t For(int32_t i, RToken& node) {
    Init(node, nkFor, Pos(i + 1));
    ++i;
    if (Sym(i) != symOpenParen) return Error(i, "Symbol ( expected.");
    ++i;
    i = Statement(i, Code_AddToken(node, Pos(i)));
    if (Script().Code_ErrorPending) return i;
    if (Sym(i) == symSemicolon) ++i;
    i = Expression(i, Code_AddToken(node, Pos(i)));
    if (Script().Code_ErrorPending) return i;
    // Expression leaves its semicolon standing, whereas the start statement has already taken its
    // own.
    if (Sym(i) == symSemicolon) ++i;
    i = Statement(i, Code_AddToken(node, Pos(i)));
    if (Script().Code_ErrorPending) return i;
    if (Sym(i) != symCloseParen) return Error(i, "Symbol ) expected.");
    ++i;
    return Statement(i, Code_AddToken(node, Pos(i)));
  }

  int32_t Repeat(int32_t i, RToken& node) {
    Init(node, nkRepeat, Pos(i + 1));
    i = Expression(i + 1, Code_AddToken(node, Pos(i + 1)));
    if (Script().Code_ErrorPending) return i;
    return Statement(i, Code_AddToken(node, Pos(i)));
  }

  int32_t With(int32_t i, RToken& node) {
    Init(node, nkWith, Pos(i + 1));
    i = Expression(i + 1, Code_AddToken(node, Pos(i + 1)));
    if (Script().Code_ErrorPending) return i;
    if (Sym(i) == symDo) ++i;
    return Statement(i, Code_AddToken(node, Pos(i)));
  }

  int32_t Return(int32_t i, RToken& node) {
    Init(node, nkReturn, Pos(i + 1));
    return Expression(i + 1, Code_AddToken(node, Pos(i + 1)));
  }

  // The first child is the value switched on. The labels follow as siblings of the statements, not
  // as their parents: case 1: a = 1; break; adds an nkCase, an nkAssign and a break node.
  int32_t Switch(int32_t i, RToken& node) {
    Init(node, nkSwitch, Pos(i + 1));
    i = Expression(i + 1, Code_AddToken(node, Pos(i + 1)));
    if (Script().Code_ErrorPending) return i;
    if (Sym(i) != symBegin) return Error(i, "Symbol { expected.");
    return StatementsToEnd(i + 1, node);
  }

  int32_t Case(int32_t i, RToken& node) {
    Init(node, nkCase, Pos(i + 1));
    i = Expression(i + 1, Code_AddToken(node, Pos(i + 1)));
    if (Script().Code_ErrorPending) return i;
    if (Sym(i) != symColon) return Error(i, "Symbol : expected.");
    return i + 1;
  }

  int32_t Default(int32_t i, RToken& node) {
    Init(node, nkDefault, Pos(i + 1));
    ++i;
    if (Sym(i) != symColon) return Error(i, "Symbol : expected.");
    return i + 1;
  }

  // Each name becomes an nkConstant child that carries the variable id in ind, where
  // Code_Phase4_CollectLocals reads it. The comma is optional, and the list ends at the first
  // token that is not a variable.
  int32_t Var(int32_t i, RToken& node, int32_t kind) {
    Init(node, kind, Pos(i + 1));
    ++i;
    while (Sym(i) == symVariable) {
      // Ids below 100000 are built-in rows, see Code_Variable_UserBase.
      if (Tok(i).ind < 100000) return Error(i, "Cannot redeclare a builtin variable.");
      RToken& name = Code_AddToken(node, Pos(i));
      name.kind = nkConstant;
      name.ind = Tok(i).ind;
      ++i;
      if (Sym(i) == symComma) ++i;
    }
    return i;
  }

  // The first child is the target, the second the value, and ind holds the operator. Only the
  // first operator assigns: in a = b = c the second = is part of the value and compares b with c.
  int32_t Assignment(int32_t i, RToken& node) {
    Init(node, nkAssign, Pos(i));
    i = Dotted(i, Code_AddToken(node, Pos(i)));
    if (Script().Code_ErrorPending) return i;
    if (node.items[0].kind != nkVariable) return Error(i, "Variable name expected.");
    if (!IsAssignOp(Sym(i))) return Error(i, "Assignment operator expected.");
    node.ind = Sym(i);
    return Expression(i + 1, Code_AddToken(node, Pos(i + 1)));
  }

  // expressions, loosest first

  int32_t Binary(int32_t i, RToken& node, Level next, bool (*isOp)(int32_t)) {
    const int32_t start = Pos(i);
    i = (this->*next)(i, node);
    Nest chain(*this, 0);  // each operator puts the tree so far one level deeper
    while (!Script().Code_ErrorPending && isOp(Sym(i))) {
      chain.Grow();
      if (!chain.ok) return Error(i, kTooDeep);
      // The node is a slot in its parent and has to stay in place, so the tree so far is moved
      // out, the slot reset, and the old tree put back as the left child.
      RToken left = std::move(node);
      node = RToken{};
      Init(node, nkBinary, start);
      node.ind = Sym(i);
      node.items.reserve(2);
      node.items.push_back(std::move(left));
      // Set by hand, because push_back bypasses Code_AddToken, which keeps this count.
      node.itemnumb = 1;
      i = (this->*next)(i + 1, Code_AddToken(node, Pos(i + 1)));
    }
    return i;
  }

  // And, or and xor share one level and so group purely from the left: a or b and c means (a or b)
  // and c.
  int32_t Expression(int32_t i, RToken& n) {
    return Binary(i, n, &Parser::Comparison, IsExpressionOp);
  }
  int32_t Comparison(int32_t i, RToken& n) {
    return Binary(i, n, &Parser::Bitwise, IsComparisonOp);
  }
  int32_t Bitwise(int32_t i, RToken& n) { return Binary(i, n, &Parser::Shift, IsBitwiseOp); }
  int32_t Shift(int32_t i, RToken& n) { return Binary(i, n, &Parser::Additive, IsShiftOp); }
  int32_t Additive(int32_t i, RToken& n) {
    return Binary(i, n, &Parser::Multiplicative, IsAdditiveOp);
  }
  int32_t Multiplicative(int32_t i, RToken& n) {
    return Binary(i, n, &Parser::Dotted, IsMultiplicativeOp);
  }

  // The last name ends up on top: a.b.c becomes c, owned by b, owned by a. Indexes belong to the
  // name they follow.
  int32_t Dotted(int32_t i, RToken& node) {
    i = Primary(i, node);
    Nest chain(*this, 0);
    while (!Script().Code_ErrorPending && Sym(i) == symDot) {
      ++i;
      if (Sym(i) != symVariable) return Error(i, "Variable name expected.");
      chain.Grow();
      if (!chain.ok) return Error(i, kTooDeep);
      RToken owner = std::move(node);
      node = RToken{};
      i = Variable(i, node);
      // Variable adds the owner before anything in it can fail, so items[0] exists even when an
      // index had an error.
      node.items[0] = std::move(owner);  // replaces the default owner -6
    }
    return i;
  }

  int32_t Primary(int32_t i, RToken& node) {
    Nest nest(*this);
    if (!nest.ok) return Error(i, kTooDeep);
    const RToken2& t = Tok(i);
    switch (t.symbol) {
      case symConstant:
        Init(node, nkConstant, t.position);
        node.value = t.val;
        return i + 1;
      case symFunction: return Function(i, node);
      case symVariable: return Variable(i, node);
      // Parentheses leave no node of their own, as the inner expression fills this one, but they
      // still cost budget through the Nest above.
      case symOpenParen:
        i = Expression(i + 1, node);
        if (Script().Code_ErrorPending) return i;
        if (Sym(i) != symCloseParen) return Error(i, "Symbol ) expected.");
        return i + 1;
      case symNot:
      case symPlus:
      case symMinus:
      case symBitNot:
        Init(node, nkUnary, t.position);
        node.ind = t.symbol;
        // The operand is read with Dotted, so a sign binds looser than a dot and tighter than any
        // binary operator: -a.b + c is (-(a.b)) + c.
        return Dotted(i + 1, Code_AddToken(node, Pos(i + 1)));
      default: return Error(i, "Unexpected symbol in expression.");
    }
  }

  // The first child is always the owner and the indexes follow, so a has one child and a[1, 2] has
  // three. Phase 4 relies on this layout.
  int32_t Variable(int32_t i, RToken& node) {
    Init(node, nkVariable, Pos(i));
    node.ind = Tok(i).ind;
    RToken& owner = Code_AddToken(node, Pos(i + 1));
    owner.kind = nkConstant;
    owner.value = Code_Real(-6);
    ++i;
    if (Sym(i) != symOpenBracket) return i;
    ++i;
    int32_t count = 0;
    while (Sym(i) != symCloseBracket) {
      if (Sym(i) == symEndOfCode) return Error(i, "Symbol ] expected.");
      i = Expression(i, Code_AddToken(node, Pos(i)));
      if (Script().Code_ErrorPending) return i;
      ++count;
      // A comma may also stand right before the closing bracket: a[1,] has one index.
      if (Sym(i) == symComma)
        ++i;
      else if (Sym(i) == symEndOfCode)
        return Error(i, "Symbol ] expected.");
      else if (Sym(i) != symCloseBracket)
        return Error(i, "Symbol , or ] expected.");
    }
    ++i;
    if (count > 2) return Error(i, "Only 1- and 2-dimensional arrays are supported.");
    return i;
  }

  int32_t Function(int32_t i, RToken& node) {
    if (Sym(i) != symFunction) return Error(i, "Function name expected.");
    Init(node, nkFunction, Pos(i));
    node.ind = Tok(i).ind;
    ++i;
    if (Sym(i) != symOpenParen) return Error(i, "Symbol ( expected.");
    ++i;
    while (Sym(i) != symCloseParen) {
      if (Sym(i) == symEndOfCode) return Error(i, "Symbol ) expected.");
      i = Expression(i, Code_AddToken(node, Pos(i)));
      if (Script().Code_ErrorPending) return i;
      if (Sym(i) == symComma)
        ++i;
      else if (Sym(i) == symEndOfCode)
        return Error(i, "Symbol ) expected.");
      else if (Sym(i) != symCloseParen)
        return Error(i, "Symbol , or ) expected.");
    }
    const int32_t expected = Code_Function_ArgCount(node.ind);
    // A negative expected count accepts any number of arguments up to 16, the number of argument
    // slots.
    if (node.itemnumb > 16 || (expected >= 0 && node.itemnumb != expected))
      return Error(i, "Wrong number of arguments to function or script.");
    return i + 1;
  }
};

}  // namespace

bool Code_Phase3_ParseProgram(CCode* code, const RTokenList2& tokens, RToken& root) {
  Script().Code_ErrorPending = false;
  Parser parser{code, tokens};
  parser.Program(0, root);
  // The flag alone decides; after a failure root holds a partly built tree.
  return !Script().Code_ErrorPending;
}

bool Code_Phase3_ParseExpression(CCode* code, const RTokenList2& tokens, RToken& root) {
  Script().Code_ErrorPending = false;
  Parser parser{code, tokens};
  // An empty expression stands for the constant 0.
  if (parser.Sym(0) == symEndOfCode) {
    Parser::Init(root, nkConstant, parser.Pos(0));
    root.value = Code_Real(0);
  } else {
    parser.Expression(0, root);
  }
  return !Script().Code_ErrorPending;
}
