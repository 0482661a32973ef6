/*
 * Loads, saves and runs the start-up code texts, which are held as plain text in the world's
 * Action_LibraryInitCode. Loading replaces the list and saving writes it back in the same order.
 * Running compiles each text anew, so no compiled code is kept between game starts.
 */
#include "run/Event_Library.h"

#include "code/Code_Error.h"
#include "code/Code_Exec.h"
#include "code/Code_Main.h"
#include "code/Script_Context.h"
#include "run/Instance_Class.h"
#include "run/World_Context.h"
#include "runner/foundation/GameData_Format.h"
#include "runner/foundation/Support_Stream.h"

bool Action_LoadLibraryInitCode(CStream& stream) {
  RWorld& w = World();
  // Emptied before the checks: a refused chunk leaves no texts from an earlier load.
  w.Action_LibraryInitCode.clear();
  if (stream.ReadInteger() != GameData_InitCodeVersion) return false;
  // With 40 bytes left, a count of 10 passes and 11 is refused.
  const int32_t count = stream.ReadInteger();
  // every text takes at least its length
  if (count < 0 || static_cast<uint64_t>(count) * 4 > stream.Remaining()) return false;
  w.Action_LibraryInitCode.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; i++) w.Action_LibraryInitCode.push_back(stream.ReadString());
  return true;
}

void Action_SaveLibraryInitCode(CStream& stream) {
  stream.WriteInteger(GameData_InitCodeVersion);
  stream.WriteInteger(static_cast<int32_t>(World().Action_LibraryInitCode.size()));
  for (const std::string& text : World().Action_LibraryInitCode) stream.WriteString(text);
}

bool Action_RunLibraryInitCode() {
  for (const std::string& text : World().Action_LibraryInitCode) {
    if (Script().Code_Aborting) break;  // a fatal error stops the game
    if (text.empty()) continue;
    CCode code(text, false);
    if (!code.Compile()) {
      Code_Error_Report(
          "COMPILATION ERROR in library initialization code\r" + Script().Code_ErrorText, true);
      continue;
    }
    // Lives for one text only and serves as both self and other.
    CInstance inst(0, 0, 0, 0);
    RValue result;
    Code_Execute_Report(&inst, &inst, &code, result);
  }
  return true;
}
