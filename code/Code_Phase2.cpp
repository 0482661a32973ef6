/*
 * Turns the lexer's tokens into a list of the same length in which every name has become a
 * function id, a constant's value or a variable id, and every literal a value. Code_Phase2_Resolve
 * walks the list once, looks one token ahead to tell a call from any other name, and stops at the
 * first token that leaves Code_ErrorPending set. Along the way it notes in the output list which
 * argument variables the code names.
 */
#include "code/Code_Phase2.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "code/Code_Constant.h"
#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "code/Code_Variable.h"
#include "code/Script_Context.h"

namespace {

// Names are ASCII letters, digits and underscores only.
std::string NameOf(const RToken1& t) { return std::string(t.str.begin(), t.str.end()); }

// Clears ind and val as well, since the output items are reused and may still hold what an earlier
// code left there.
void Code_Phase2_CopyToken(const RToken1& in, RToken2& out) {
  out.symbol = in.symbol;
  out.ind = 0;
  out.val = RValue{};
  out.position = in.position;
}

void Code_Phase2_Function(CCode* code, const RToken1& in, RToken2& out) {
  Code_Phase2_CopyToken(in, out);
  std::string name = NameOf(in);
  int32_t id;
  if (Code_Function_Find(name, id)) {
    out.symbol = symFunction;
    out.ind = id;
  } else {
    Code_Error_Set(code, in.position, "Unknown function or script: " + name);
    out.symbol = symUnexpected;
  }
}

// The rows from argument0 to argument15 count as consecutive, so the distance from argument0 is
// the argument's number: with argument0 at row 40, id 43 gives 3.
void Code_Phase2_NoteArgument(int32_t id, RTokenList2& list) {
  if (Script().Code_Variable_Argument0Id >= 0 && id >= Script().Code_Variable_Argument0Id &&
      id <= Script().Code_Variable_Argument15Id)
    list.argMax = std::max(list.argMax, id - Script().Code_Variable_Argument0Id);
  if (id == Script().Code_Variable_ArgumentId) list.argArray = true;
}

// Constants are looked up before variables, so a name known as both gives the constant. A name
// known as neither is no error: Code_Variable_GetId makes it a user variable.
void Code_Phase2_Name(const RToken1& in, RToken2& out, RTokenList2& list) {
  Code_Phase2_CopyToken(in, out);
  std::string name = NameOf(in);
  if (Code_Constant_Find(name, out.val)) {
    out.symbol = symConstant;
  } else {
    out.symbol = symVariable;
    out.ind = Code_Variable_GetId(name);
    Code_Phase2_NoteArgument(out.ind, list);
  }
}

// Hexadecimal digit by digit; decimal read as the nearest double, every point after the
// first ignored (1.2.3 is 1.23).
void Code_Phase2_Number(CCode* code, const RToken1& in, RToken2& out) {
  Code_Phase2_CopyToken(in, out);
  out.symbol = symConstant;
  double value = 0.0;
  if (!in.str.empty() && in.str[0] == u'$') {
    for (size_t i = 1; i < in.str.size(); ++i) {
      char16_t c = in.str[i];
      // Setting bit 0x20 turns a capital into its small letter, so F and f both give 5 + 10 = 15.
      // Nothing is checked here: the lexer has to deliver hexadecimal digits only.
      int digit = c <= u'9' ? c - u'0' : (c | 0x20) - u'a' + 10;
      value = value * 16 + digit;
    }
  } else {
    std::string whole, fraction;
    bool inFraction = false;
    for (char16_t c : in.str) {
      if (c == u'.')
        inFraction = true;
      else
        (inFraction ? fraction : whole).push_back(static_cast<char>(c));
    }
    // An empty side is filled with 0, so .5 is read as 0.5 and 5 as 5.0.
    std::string text = (whole.empty() ? "0" : whole) + "." + (fraction.empty() ? "0" : fraction);
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    (void)ptr;
    if (ec != std::errc()) value = HUGE_VAL;
  }
  if (!std::isfinite(value)) {
    Code_Error_Set(code, in.position, "Number too large.");
    out.symbol = symUnexpected;
    return;
  }
  out.val = Code_Real(value);
}

void Code_Phase2_String(const RToken1& in, RToken2& out) {
  Code_Phase2_CopyToken(in, out);
  out.symbol = symConstant;
  out.val = Code_String(Code_Utf16ToUtf8(in.str));
}

}  // namespace

bool Code_Phase2_Resolve(CCode* code, const RTokenList1& list1, RTokenList2& list2) {
  Script().Code_ErrorPending = false;
  list2.n = list1.n;
  list2.argMax = -1;
  list2.argArray = false;
  // The items only ever grow, so entries from n on may be left over from a longer code; readers
  // must go by n, not by items.size().
  if (list2.items.size() < static_cast<size_t>(list1.n))
    list2.items.resize(static_cast<size_t>(list1.n));
  for (int32_t i = 0; i < list1.n; ++i) {
    const RToken1& in = list1.items[static_cast<size_t>(i)];
    RToken2& out = list2.items[static_cast<size_t>(i)];
    switch (in.symbol) {
      case symName:
        if (i + 1 < list1.n && list1.items[static_cast<size_t>(i + 1)].symbol == symOpenParen)
          Code_Phase2_Function(code, in, out);
        else
          Code_Phase2_Name(in, out, list2);
        break;
      case symNumber: Code_Phase2_Number(code, in, out); break;
      case symString: Code_Phase2_String(in, out); break;
      default: Code_Phase2_CopyToken(in, out); break;
    }
    if (Script().Code_ErrorPending) return false;
  }
  return true;
}
