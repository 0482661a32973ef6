#pragma once
// One action of an event's list: what it calls or runs, who it applies to and its arguments.
// After Compile every argument is a constant (type -1, value in act_argvalue) or an expression
// (type 0, code in act_argcode).
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "code/Code_Main.h"

class CStream;

inline constexpr int32_t Action_RecordVersion = 440;
inline constexpr int32_t Action_MaxArguments = 8;

enum : int32_t {
  akNormal = 0,
  akBeginBlock = 1,
  akEndBlock = 2,
  akElse = 3,
  akExit = 4,
  akRepeat = 5,
  akVariable = 6,
  akCode = 7,
};

enum : int32_t { aeNothing = 0, aeFunction = 1, aeCode = 2 };

class CAction {
 public:
  explicit CAction(int32_t kind = akNormal);
  static CAction CreateCode(const std::string& code);

  void Clear();
  // The action record; false for a wrong version or more than 8 argument types, texts or
  // arguments. An unknown function name of a function action is shown and the action keeps -1.
  bool LoadFromStream(CStream& str);
  void SaveToStream(CStream& str) const;
  // The record's fields in stream order, for reading and writing
  // (runner/foundation/Support_Fields.h).
  template <typename Self, typename Io>
  static bool Fields(Self& r, Io&& io);
  // Turns code into compiled code and arguments into constants or expressions; a failure is
  // reported as a fatal error of the running action.
  bool Compile();

  // First what running an action reads, together.
  int32_t act_kind = akNormal;
  int32_t act_exetype = aeNothing;
  int32_t act_functionid = -1;
  int32_t act_argumentcount = 0;
  int32_t act_who = -1;
  bool act_userelative = false;
  bool act_isquestion = false;
  bool act_useapplyto = false;
  bool act_relative = false;
  bool act_isnot = false;
  std::unique_ptr<CCode> act_codecode;
  int32_t act_libid = 0;
  int32_t act_id = 0;
  std::string act_functionname;  // as stored, so the record is written back as read
  // The code text; a code action takes its code from argument 0, and its stored code text may name
  // the file that code came from (gamepack writes it), which its errors then name.
  std::string act_codestring;
  int32_t act_argtypecount = 0;  // stored argument types and texts (8 in the game data)
  int32_t act_argstringcount = 0;
  std::array<int32_t, Action_MaxArguments> act_argtype{};
  std::array<std::string, Action_MaxArguments> act_argstring;
  std::array<RValue, Action_MaxArguments> act_argvalue;
  std::array<std::unique_ptr<CCode>, Action_MaxArguments> act_argcode;
};
