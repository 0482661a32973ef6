/*
 * Gives the compiler tests a common ground: a fixture that fills the script tables with a few
 * functions, built-ins and constants, and helpers that turn results into comparable text.
 * CompileText compiles a text, then either dumps the tree through Dump or takes the column and
 * message out of the global error text. Dump walks the tree recursively and asks the same tables
 * for function and variable names, so it must run while the fixture's registrations are still in
 * place.
 */
#pragma once
// Shared fixture: small registered tables and text dumps of tokens and trees.
#include <gtest/gtest.h>

#include <charconv>
#include <string>

#include "code/Code_Constant.h"
#include "code/Code_Function.h"
#include "code/Code_Main.h"
#include "code/Code_Phase1.h"
#include "code/Code_Variable.h"
#include "code/Script_Context.h"
#include "code/Variable_Main.h"

// Writes the shortest text that reads back as the same double, so 3 shows as 3 and 0.1 + 0.2 keeps
// its last digits. to_chars adds no terminating null, hence the string built from two pointers; 32
// characters hold any double in this form.
inline std::string Num(double v) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// The logical xor shows as ^^ to keep it apart from the bitwise ^. A code without a case shows as
// its number, so an unexpected operator appears in the failed comparison.
inline std::string OpText(int32_t code) {
  switch (code) {
    case symAssign: return "=";
    case symAddAssign: return "+=";
    case symSubAssign: return "-=";
    case symMulAssign: return "*=";
    case symDivAssign: return "/=";
    case symOrAssign: return "|=";
    case symAndAssign: return "&=";
    case symXorAssign: return "^=";
    case symAnd: return "&&";
    case symOr: return "||";
    case symNot: return "!";
    case symLess: return "<";
    case symLessEqual: return "<=";
    case symEqual: return "==";
    case symNotEqual: return "!=";
    case symGreaterEqual: return ">=";
    case symGreater: return ">";
    case symPlus: return "+";
    case symMinus: return "-";
    case symMultiply: return "*";
    case symDivide: return "/";
    case symDiv: return "div";
    case symMod: return "mod";
    case symXor: return "^^";
    case symBitOr: return "|";
    case symBitAnd: return "&";
    case symBitXor: return "^";
    case symBitNot: return "~";
    case symShiftLeft: return "<<";
    case symShiftRight: return ">>";
    default: return "op" + std::to_string(code);
  }
}

inline std::string FunctionName(int32_t id) {
  // The extension range has to be tested first: an extension id would pass the script test as
  // well.
  if (id >= Code_Function_ExtensionBase)
    return "ext" + std::to_string(id - Code_Function_ExtensionBase);
  if (id >= Code_Function_ScriptBase)
    return "script" + std::to_string(id - Code_Function_ScriptBase);
  return Script().Code_Function_Table[static_cast<size_t>(id)].f_name;
}

// S-expressions: constants as numbers or 'text', variables as (var name owner index...).
inline std::string Dump(const RToken& t) {
  // Each child brings its own leading space, so a node without children closes directly after its
  // head, as in (f0). For b += 1 the head is set+= and the children are " b" and " 1", giving
  // (set+= b 1).
  std::string children;
  for (const RToken& c : t.items) children += " " + Dump(c);
  auto form = [&](const std::string& head) { return "(" + head + children + ")"; };
  switch (t.kind) {
    case nkEmpty: return "(empty)";
    case nkNone: return "(none)";
    case nkConstant: return t.value.kind == vkReal ? Num(t.value.val) : "'" + t.value.str + "'";
    case nkFunction: return form(FunctionName(t.ind));
    case nkVariable: return form("var " + Code_Variable_GetName(t.ind));
    case nkDirectVariable:  // an unqualified one shows as its bare name
      if (t.ind2 == -6) return Code_Variable_GetName(t.ind);
      return "(dvar " + Code_Variable_GetName(t.ind) + " " + std::to_string(t.ind2) + ")";
    case nkIf: return form("if");
    case nkWhile: return form("while");
    case nkDo: return form("do");
    case nkFor: return form("for");
    case nkRepeat: return form("repeat");
    case nkExit: return "(exit)";
    case nkBreak: return "(break)";
    case nkContinue: return "(continue)";
    case nkWith: return form("with");
    case nkReturn: return form("return");
    case nkSwitch: return form("switch");
    case nkCase: return form("case");
    case nkDefault: return "(default)";
    case nkVar:
    case nkGlobalVar: {
      std::string s = t.kind == nkVar ? "(var-decl" : "(globalvar";
      // The items of a declaration only carry variable ids, so their names are looked up here
      // instead of being dumped as nodes.
      for (const RToken& c : t.items) s += " " + Code_Variable_GetName(c.ind);
      return s + ")";
    }
    case nkAssign: return form("set" + OpText(t.ind));
    case nkBlock: return form("block");
    case nkUnary:
    case nkBinary: return form(OpText(t.ind));
    default: return form("kind" + std::to_string(t.kind));
  }
}

// Exactly one half is filled: tree after a successful compile, position and message after a failed
// one. A position of -1 with ok false means the error text had no readable column.
struct CompileResult {
  bool ok = false;
  std::string tree;     // dump of the root when compiled
  int position = -1;    // column the error text reports
  std::string message;  // message of the error text
};

inline CompileResult CompileText(const std::string& text, bool isexp = false) {
  CCode code(text, isexp);
  CompileResult r;
  r.ok = code.Compile();
  if (r.ok) {
    r.tree = Dump(code.Token());
  } else {
    // The last "position " is taken, in case the words occur earlier in the text. For "position
    // 12: Symbol" the number starts 9 characters on and ends at the colon, and the message is what
    // follows the colon and its space.
    size_t at = Script().Code_ErrorText.rfind("position ");
    size_t colon = Script().Code_ErrorText.find(": ", at);
    if (at != std::string::npos && colon != std::string::npos) {
      r.position = std::stoi(Script().Code_ErrorText.substr(at + 9, colon - at - 9));
      r.message = Script().Code_ErrorText.substr(colon + 2);
    }
  }
  return r;
}

// Stands behind the registered functions so that calls to them compile; it leaves the result as it
// was given.
inline void NoRoutine(CInstance*, CInstance*, int32_t, RValue*, RValue&) {}

// Tables as the later modules would fill them, small enough to read in a test.
class CodeTest : public ::testing::Test {
 protected:
  // The reset comes first, as it would otherwise wipe what is registered here. An argument count
  // of -1 accepts any number of arguments. The sixteen numbered argument rows are added in one
  // run, so their ids follow each other, which WorldTest relies on when it sets their getters.
  void SetUp() override {
    Script_Reset();
    Code_Function_Add("f0", NoRoutine, 0);
    Code_Function_Add("f1", NoRoutine, 1);
    Code_Function_Add("f2", NoRoutine, 2);
    Code_Function_Add("fany", NoRoutine, -1);
    Variable_AddBuiltIn("x", nullptr, nullptr, false);
    Variable_AddBuiltIn("argument", nullptr, nullptr, false);
    for (int n = 0; n < 16; ++n)
      Variable_AddBuiltIn("argument" + std::to_string(n), nullptr, nullptr, false);
    Code_Constant_AddReal("self", -1);
    Code_Constant_AddReal("other", -2);
    Code_Constant_AddReal("global", -5);
    Code_Constant_AddReal("c_red", 255);
  }
};
