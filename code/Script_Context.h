#pragma once
// The script layer's state: every field of the layer in one record with its start values,
// reached by its name (RScript& s = Script(); then s.Code_ErrorPending). Main thread only.
// The headers it includes hold types alone; the routines that read the record include it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "code/Code_Argument_Stack.h"
#include "code/Code_Constant.h"
#include "code/Code_Exec_State.h"
#include "code/Code_Function.h"
#include "code/Code_Main.h"
#include "code/Code_Script.h"
#include "code/Code_Text.h"
#include "code/Variable_Class.h"
#include "code/Variable_Row.h"

// The declared-global flags a game starts with, grown as the game declares more.
constexpr size_t Variable_DeclaredAtStart = 10000;

struct RScript {
  // ---- the error latch (Code_Main.h) and the reports (Code_Error.h) ----
  // The first recorded error of the current compilation or run.
  bool Code_ErrorPending = false;
  std::string Code_ErrorText;
  // Where the recorded error stands when its code came from a file: "FILE, line N"; else "".
  std::string Code_ErrorSource;
  std::string Code_ErrorLast;       // the last reported message (error_last)
  bool Code_ErrorOccurred = false;  // set by every report (error_occurred)
  bool Code_Aborting = false;       // set by the first fatal report; later reports are ignored
  bool Code_ErrorLogFirst = true;   // the log has not been written to in this run

  // ---- the argument slots (Code_Arguments.h) ----
  RValue Code_ArgumentsOutside[Code_ArgumentSlots];  // the frame of code run outside any call
  // argument0 ... argument15 of the running script or code: its 16 slots.
  RValue* Code_Arguments = Code_ArgumentsOutside;
  // Grows at every write of a slot of the running frame by the argument variables, and at every
  // call of engine code from script code, which may write the slots itself.
  uint64_t Code_ArgumentWrites = 0;
  CArgumentStack Code_ArgumentStack;

  // ---- the interpreter (Code_Exec_State.h) and script calls (Code_Script.h) ----
  RExecState Code_Exec_State;
  // argument_count, and the index of the running script (-1 outside scripts).
  RScriptRunning Script_Running{0, -1};
  // Grows whenever a script's code may change or go away (a script compiled, cleared or
  // destroyed, another script runner installed, the layer reset): a call that remembers a
  // script's code trusts it while this stands as it was.
  uint64_t Code_Script_Epoch = 1;

  // ---- functions (Code_Function.h) ----
  std::vector<RFunction> Code_Function_Table;                         // row index = built-in id
  std::unordered_map<std::string, int32_t> Code_Function_TableIndex;  // name -> first row
  // Extension-package functions in package order, filled by the package loader.
  std::vector<RExtensionFunction> Code_Function_Extensions;
  std::unordered_map<std::string, int32_t> Code_Function_ExtensionIndex;  // name -> first one

  // ---- variables (Variable_Main.h, Code_Variable.h) ----
  RBuiltInVariable Variable_BuiltInTable[Variable_BuiltInMax];  // row = variable id
  int32_t Variable_BuiltInCount = 0;
  std::unordered_map<std::string, int32_t> Variable_BuiltInIndex;  // name -> first row
  // Rows of argument0, argument15 and argument, noted by the built-in table; -1 until registered.
  int32_t Code_Variable_Argument0Id = -1;
  int32_t Code_Variable_Argument15Id = -1;
  int32_t Code_Variable_ArgumentId = -1;
  RNameList Code_Variable_UserNames;  // the game's own names: id 100000 + index
  CVariableList Variable_GlobalList;
  // The declared-global flags, by id - 100000; bytes: a test is one load.
  std::vector<uint8_t> Variable_DeclaredGlobal = std::vector<uint8_t>(Variable_DeclaredAtStart, 0);

  // ---- names that stand for values (Code_Constant.h, runner/script/Constant_Main.h) ----
  RNameList Code_Constant_Resources[rkCount];  // resource names by slot, filled in slot order
  RNameList Code_Constant_Triggers;            // constant names of the triggers by trigger index
  // The constant table: the built-in constants, then the game's own, in definition order.
  std::vector<std::string> Code_Constant_Names;
  std::vector<RValue> Code_Constant_Values;
  std::unordered_map<std::string, int32_t> Code_Constant_Newest;  // name -> last entry
  // The game's own constants as the game data holds them: names and value expressions.
  std::vector<std::string> Constant_Names;
  std::vector<std::string> Constant_Values;
  int32_t Constant_Count = 0;

  // ---- texts (Code_Text.h) ----
  // The call under way whose string arguments were lent by variables.
  RTextLent Code_Text_Lent;
};

extern RScript Script_Context;  // reached through Script()
inline RScript& Script() { return Script_Context; }

// Every field back to its start value: no code may be running. The tables the program fills at
// start-up (built-in functions, variables and constants) are empty afterwards.
void Script_Reset();
