// The global built-in variables of the arguments and the game state: argument slots, room,
// score, lives and health, the game id and the directories.
#include <unistd.h>

#include <string>
#include <utility>

#include "code/Code_Arguments.h"
#include "code/Code_Error.h"
#include "code/Script_Context.h"
#include "code/builtins/Variable_BuiltIn.h"
#include "code/builtins/Variable_BuiltIn_Rows.h"
#include "graphics/world/Graphics_Transition.h"
#include "run/Event_Action.h"
#include "run/Room_Class.h"
#include "run/Run_Global.h"
#include "run/Run_Room.h"
#include "runner/foundation/Foundation_Context.h"
#include "runner/foundation/Option_Main.h"
#include "runner/foundation/Support_File.h"
#include "runner/foundation/Support_Various.h"
#include "runner/resources/Room_Main.h"
#include "runner/resources/Script_Main.h"

namespace {

// Slot names run from argument0 to argument15; Variable_AddBuiltIn notes the ids of those two by
// name, so a smaller count would leave the id of argument15 unset.
constexpr int32_t kArgumentCount = 16;
constexpr int32_t kOtherEvent = 7, kNoMoreLives = 6, kNoMoreHealth = 9;

// The slot is fixed at compile time and the index ignored, so argument3[7] reads slot 3.
template <int32_t N>
bool var_get_argumentN(CInstance*, int32_t, RValue& val) {
  Code_CopyValue(val, Script().Code_Arguments[N]);
  return true;
}

template <int32_t N>
bool var_set_argumentN(CInstance*, int32_t, const RValue& val) {
  ++Script().Code_ArgumentWrites;
  Code_CopyValue(Script().Code_Arguments[N], val);
  return true;
}

// The comma fold registers from left to right, so the slots get consecutive ids: with argument0 at
// row k, argument15 is at row k + 15.
template <int32_t... N>
void AddArgumentSlots(std::integer_sequence<int32_t, N...>) {
  (Variable_AddBuiltIn("argument" + std::to_string(N), var_get_argumentN<N>, var_set_argumentN<N>,
                       true),
   ...);
}

// The slot is delivered in any case; reading past the supplied arguments fails when the game
// asks for argument errors.
bool var_get_argument(CInstance*, int32_t index, RValue& val) {
  const int32_t i = Variable_BuiltIn_Index(index, kArgumentCount);
  Code_CopyValue(val, Script().Code_Arguments[i]);
  // With two arguments supplied, argument[1] succeeds and argument[2] is reported, but only when
  // argument errors are on; otherwise it returns true with whatever the slot holds.
  if (!Foundation().ROptions.argerrors || i < Script().Script_Running.argumentCount) return true;
  Code_Error_Report("Illegal array index in script \"" + Script_Name() +
                        "\".\rtrying to access argument[" + std::to_string(i) + "], but only " +
                        std::to_string(Script().Script_Running.argumentCount) +
                        " arguments have been supplied.",
                    false);
  return false;
}

bool var_set_argument(CInstance*, int32_t index, const RValue& val) {
  ++Script().Code_ArgumentWrites;
  // No comparison with the supplied count is made: writing argument[5] in a script given two
  // arguments works and leaves argument_count at 2.
  Code_CopyValue(Script().Code_Arguments[Variable_BuiltIn_Index(index, kArgumentCount)], val);
  return true;
}

bool var_set_room(CInstance*, int32_t, const RValue& val) {
  // The current room index is not written here; the request goes to Room_Goto with the transition
  // kind now set.
  Room_Goto(Round_Int32(val.val), Run_TransitionKind);
  return true;
}

// Lives and health: the event of every instance once the value drops from above 0 to 0 or less.
template <auto At, int32_t Event>
bool var_set_counter(CInstance* inst, int32_t index, const RValue& val) {
  auto& counter = *At(inst, index);
  // counter is a reference to the live value, so the old one must be copied before the store.
  const double old = counter;
  Variable_BuiltIn_Store(counter, val);
  // Going from 1 to 0 or from 3 to -2 performs the event once; from 0 to -1 does nothing, as the
  // value must first have been above 0 again.
  if (old > 0 && counter <= 0) Event_PerformAll(kOtherEvent, Event);
  return true;
}

bool var_get_working_directory(CInstance*, int32_t, RValue& val) {
  std::string dir(4096, '\0');
  // getcwd ends the path with a zero byte, and going through c_str cuts the 4096-byte buffer to
  // that length. On failure, such as a path too long for the buffer, the result is empty.
  dir = getcwd(dir.data(), dir.size()) ? dir.c_str() : "";
  val = Code_String(std::move(dir));
  return true;
}

bool var_get_program_directory(CInstance*, int32_t, RValue& val) {
  std::string dir = Runner_ExeFolder();
  // back() needs a character, hence the empty test first. One separator goes: /games/demo/ becomes
  // /games/demo.
  if (!dir.empty() && (dir.back() == '/' || dir.back() == '\\')) dir.pop_back();
  val = Code_String(std::move(dir));
  return true;
}

// A locator of its own: clang takes no member of a record as a template argument.
int32_t* ArgumentCount(CInstance*, int32_t) { return &Script().Script_Running.argumentCount; }

}  // namespace

// The order of these calls fixes the ids of the rows. Those added directly with
// Variable_AddBuiltIn pass no real routines, so they are reached through the general getter and
// setter alone.
void Variable_RegisterGameBuiltIns() {
  Variable_BuiltIn_AddReadOnly<Variable_BuiltIn_Run<&RRunGlobal::Action_Relative>>(
      "argument_relative");
  AddArgumentSlots(std::make_integer_sequence<int32_t, kArgumentCount>());
  Variable_AddBuiltIn("argument", var_get_argument, var_set_argument, true);
  Variable_BuiltIn_AddReadOnly<ArgumentCount>("argument_count");
  Variable_AddBuiltIn("room",
                      Variable_BuiltIn_Get<Variable_BuiltIn_Run<&RRunGlobal::Run_CurrentRoomIndex>>,
                      var_set_room, true);
  Variable_AddBuiltIn("room_first", Variable_BuiltIn_GetCall<Room_First>, nullptr, false);
  Variable_AddBuiltIn("room_last", Variable_BuiltIn_GetCall<Room_Last>, nullptr, false);
  Variable_BuiltIn_AddField<Variable_BuiltIn_Run<&RRunGlobal::Run_TransitionKind>>(
      "transition_kind");
  Variable_AddBuiltIn("transition_steps", Variable_BuiltIn_GetCall<GR_Transition_Get_Steps>,
                      Variable_BuiltIn_SetCall<GR_Transition_Set_Steps>, true);
  Variable_BuiltIn_AddField<Variable_BuiltIn_Run<&RRunGlobal::Run_Score>>("score");
  // Lives and health share one setter template and differ in field and event; score sets off no
  // event and is registered as a plain field.
  Variable_AddBuiltIn("lives", Variable_BuiltIn_Get<Variable_BuiltIn_Run<&RRunGlobal::Run_Lives>>,
                      var_set_counter<Variable_BuiltIn_Run<&RRunGlobal::Run_Lives>, kNoMoreLives>,
                      true);
  Variable_AddBuiltIn("health", Variable_BuiltIn_Get<Variable_BuiltIn_Run<&RRunGlobal::Run_Health>>,
                      var_set_counter<Variable_BuiltIn_Run<&RRunGlobal::Run_Health>, kNoMoreHealth>,
                      true);
  Variable_BuiltIn_AddReadOnly<Variable_BuiltIn_Run<&RRunGlobal::Runner_GameId>>("game_id");
  Variable_AddBuiltIn("working_directory", var_get_working_directory, nullptr, false);
  Variable_AddBuiltIn("temp_directory", Variable_BuiltIn_GetCall<File_GetTempDir>, nullptr, false);
  Variable_AddBuiltIn("program_directory", var_get_program_directory, nullptr, false);
}
