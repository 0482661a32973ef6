#pragma once
// Phase 1: the lexer.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CCode;

// Token codes shared by the phases and the interpreter; a statement node's kind is its keyword's
// code.
enum : int32_t {
  symEndOfCode = -2,
  symUnexpected = -1,
  symName = 0,
  symNumber = 1,
  symString = 2,
  symConstant = 5,
  symFunction = 6,
  symVariable = 7,
  symBegin = 11,
  symEnd = 12,
  symIf = 13,
  symThen = 14,
  symElse = 15,
  symWhile = 16,
  symDo = 17,
  symFor = 18,
  symUntil = 19,
  symRepeat = 20,
  symExit = 21,
  symBreak = 22,
  symContinue = 23,
  symWith = 24,
  symReturn = 25,
  symSwitch = 26,
  symCase = 27,
  symDefault = 28,
  symVar = 29,
  symGlobalVar = 30,
  symAssign = 101,
  symAddAssign = 102,
  symSubAssign = 103,
  symMulAssign = 104,
  symDivAssign = 105,
  symOpenParen = 106,
  symCloseParen = 107,
  symSemicolon = 108,
  symComma = 109,
  symOpenBracket = 110,
  symCloseBracket = 111,
  symDot = 112,
  symColon = 113,
  symOrAssign = 114,
  symAndAssign = 115,
  symXorAssign = 116,
  symAnd = 201,
  symOr = 202,
  symNot = 203,
  symLess = 204,
  symLessEqual = 205,
  symEqual = 206,
  symNotEqual = 207,
  symGreaterEqual = 208,
  symGreater = 209,
  symPlus = 210,
  symMinus = 211,
  symMultiply = 212,
  symDivide = 213,
  symDiv = 214,
  symMod = 215,
  symXor = 216,
  symBitOr = 217,
  symBitAnd = 218,
  symBitXor = 219,
  symBitNot = 220,
  symShiftLeft = 221,
  symShiftRight = 222,
};

struct RToken1 {
  int32_t symbol = symUnexpected;
  std::u16string_view str;  // source text of the token, a view into the scanned text
  int32_t position = 0;     // 1-based offset of its first character
};

// The array may be longer than n; it grows geometrically.
struct RTokenList1 {
  RTokenList1() = default;
  RTokenList1(const RTokenList1&) = delete;  // the tokens view text
  RTokenList1& operator=(const RTokenList1&) = delete;

  int32_t n = 0;
  std::vector<RToken1> items;
  std::u16string text;  // the scanned text: the source and three blanks
};

bool Code_Phase1_Tokenize(CCode* code, RTokenList1& list);
// Reads the token at or after position (1-based) of text and leaves position behind it;
// the token's text is a view into text.
void Code_Phase1_NextToken(const std::u16string& text, int32_t& position, RToken1& token);
