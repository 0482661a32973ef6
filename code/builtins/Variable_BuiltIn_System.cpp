// The global built-in variables of input, the score captions, time, the running event, errors
// and the system.
#include <ctime>
#include <string>

#include "code/Code_Error.h"
#include "code/Script_Context.h"
#include "code/builtins/Variable_BuiltIn.h"
#include "code/builtins/Variable_BuiltIn_Rows.h"
#include "functions/Builtins_Context.h"
#include "graphics/device/Device_Context.h"
#include "graphics/device/Graphics_D3D.h"
#include "graphics/device/Graphics_Window.h"
#include "run/IO_Main.h"
#include "run/World_Context.h"

namespace {

// An int32_t because var_get_constant takes its value as a template argument of that type.
constexpr int32_t kVersion = 810;

bool var_get_keyboard_lastchar(CInstance*, int32_t, RValue& val) {
  // The single UTF-16 unit is made a string and then encoded, so the text can be longer than one
  // byte: U+00E9 gives the two bytes C3 A9.
  val = Code_String(Code_Utf16ToUtf8(std::u16string(1, IO_GetLastChar())));
  return true;
}

bool var_set_keyboard_lastchar(CInstance*, int32_t, const RValue& val) {
  // An empty text has no first byte and leaves the last character as it was. The cast keeps bytes
  // from 128 up positive where char is signed: 0xE9 passes as 233, not -23.
  if (!val.str.empty()) IO_SetLastChar(static_cast<unsigned char>(val.str[0]));
  return true;
}

bool var_set_show_score(CInstance*, int32_t, const RValue& val) {
  World().Run_ShowScore = Variable_BuiltIn_Truth(val.val);
  // Records that a write took place, whether it turned the score on or off. A row made by
  // Variable_BuiltIn_AddField would miss this flag.
  World().Run_ShowScoreSet = true;
  return true;
}

bool var_get_current_time(CInstance*, int32_t, RValue& val) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);  // since the system started
  // The result is in milliseconds: the seconds are multiplied as doubles and the nanoseconds cut
  // to whole milliseconds, so 12 s and 345678901 ns give 12345. The monotonic clock does not jump
  // when the system's date is changed.
  Code_SetReal(
      val, static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec / 1000000));
  return true;
}

// A field of the local date and time, plus offset.
template <int std::tm::*Field, int Offset>
bool var_get_current(CInstance*, int32_t, RValue& val) {
  // The time is taken afresh on each read, so two rows read one after the other can fall on either
  // side of a new second or day.
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // The offsets undo the counting of std::tm: tm_year 125 plus 1900 reads 2025, tm_mon 0 reads 1
  // for January and tm_wday 0 reads 1 for Sunday.
  Code_SetReal(val, local.*Field + Offset);
  return true;
}

bool var_set_error_occurred(CInstance*, int32_t, const RValue& val) {
  // Compared with 0.5 directly instead of through Variable_BuiltIn_Truth, so exactly 0.5 is true
  // here without depending on how halves are rounded.
  Script().Code_ErrorOccurred = val.val >= 0.5;
  return true;
}

// Value is a template argument because a getter is a plain function without data of its own; each
// constant gets its own instantiation.
template <int32_t Value>
bool var_get_constant(CInstance*, int32_t, RValue& val) {
  Code_SetReal(val, Value);
  return true;
}

template <auto Read, auto Write>
void AddCalls(const char* name) {
  // The setter converts by the parameter type of Write, so one helper can serve rows of numbers
  // and of texts. No real reader is given.
  Variable_AddBuiltIn(name, Variable_BuiltIn_GetCall<Read>, Variable_BuiltIn_SetCall<Write>, true);
}

}  // namespace

void Variable_RegisterSystemBuiltIns() {
  Variable_AddBuiltIn("mouse_x", Variable_BuiltIn_GetCall<GR_Window_Views_Mouse_Get_X>, nullptr,
                      false);
  Variable_AddBuiltIn("mouse_y", Variable_BuiltIn_GetCall<GR_Window_Views_Mouse_Get_Y>, nullptr,
                      false);
  AddCalls<IO_GetButton, IO_SetButton>("mouse_button");
  AddCalls<IO_GetLastButton, IO_SetLastButton>("mouse_lastbutton");
  AddCalls<IO_GetKey, IO_SetKey>("keyboard_key");
  AddCalls<IO_GetLastKey, IO_SetLastKey>("keyboard_lastkey");
  Variable_AddBuiltIn("keyboard_lastchar", var_get_keyboard_lastchar, var_set_keyboard_lastchar,
                      true);
  AddCalls<IO_GetKeyboardString, IO_SetKeyboardString>("keyboard_string");
  Variable_BuiltIn_AddField<Variable_BuiltIn_Run<&RRunGlobal::Run_CursorSprite>>("cursor_sprite");
  // Reads like show_lives and show_health but writes through its own setter, for the sake of the
  // extra flag.
  Variable_AddBuiltIn("show_score",
                      Variable_BuiltIn_Get<Variable_BuiltIn_Run<&RRunGlobal::Run_ShowScore>>,
                      var_set_show_score, true);
  Variable_BuiltIn_AddField<Variable_BuiltIn_Run<&RRunGlobal::Run_ShowLives>>("show_lives");
  Variable_BuiltIn_AddField<Variable_BuiltIn_Run<&RRunGlobal::Run_ShowHealth>>("show_health");
  Variable_BuiltIn_AddField<Variable_BuiltIn_Run<&RRunGlobal::Run_CaptionScore>>("caption_score");
  Variable_BuiltIn_AddField<Variable_BuiltIn_Run<&RRunGlobal::Run_CaptionLives>>("caption_lives");
  Variable_BuiltIn_AddField<Variable_BuiltIn_Run<&RRunGlobal::Run_CaptionHealth>>("caption_health");
  Variable_BuiltIn_AddReadOnly<Variable_BuiltIn_Run<&RRunGlobal::Run_Fps>>("fps");
  Variable_AddBuiltIn("current_time", var_get_current_time, nullptr, false);
  Variable_AddBuiltIn("current_year", var_get_current<&std::tm::tm_year, 1900>, nullptr, false);
  Variable_AddBuiltIn("current_month", var_get_current<&std::tm::tm_mon, 1>, nullptr, false);
  Variable_AddBuiltIn("current_day", var_get_current<&std::tm::tm_mday, 0>, nullptr, false);
  Variable_AddBuiltIn("current_weekday", var_get_current<&std::tm::tm_wday, 1>, nullptr, false);
  Variable_AddBuiltIn("current_hour", var_get_current<&std::tm::tm_hour, 0>, nullptr, false);
  Variable_AddBuiltIn("current_minute", var_get_current<&std::tm::tm_min, 0>, nullptr, false);
  Variable_AddBuiltIn("current_second", var_get_current<&std::tm::tm_sec, 0>, nullptr, false);
  Variable_BuiltIn_AddReadOnly<Variable_BuiltIn_Run<&RRunGlobal::Run_EventType>>("event_type");
  Variable_BuiltIn_AddReadOnly<Variable_BuiltIn_Run<&RRunGlobal::Run_EventNumber>>("event_number");
  Variable_BuiltIn_AddReadOnly<Variable_BuiltIn_Run<&RRunGlobal::Run_EventObject>>("event_object");
  Variable_BuiltIn_AddReadOnly<Variable_BuiltIn_Run<&RRunGlobal::Run_EventAction>>("event_action");
  Variable_BuiltIn_AddReadOnly<Variable_BuiltIn_Run<&RRunGlobal::Run_SecureMode>>("secure_mode");
  Variable_BuiltIn_AddReadOnly<Variable_BuiltIn_Run<&RRunGlobal::Runner_DebugMode>>("debug_mode");
  Variable_AddBuiltIn(
      "error_occurred",
      Variable_BuiltIn_Get<Variable_BuiltIn_Member<Script_Context, &RScript::Code_ErrorOccurred>>,
      var_set_error_occurred, true);
  Variable_BuiltIn_AddField<Variable_BuiltIn_Member<Script_Context, &RScript::Code_ErrorLast>>(
      "error_last");
  Variable_AddBuiltIn("corvane_version", var_get_constant<kVersion>, nullptr, false);
  Variable_BuiltIn_AddReadOnly<Variable_BuiltIn_Member<Builtins_Context, &RBuiltins::OS_Type>>(
      "os_type");
  Variable_BuiltIn_AddReadOnly<Variable_BuiltIn_Member<Builtins_Context, &RBuiltins::OS_Device>>(
      "os_device");
  // These names share one getter that answers -1, and without a setter they are read-only. String
  // literals live as long as the program, so the pointers stay valid after the loop.
  for (const char* name :
       {"os_browser", "os_version", "browser_width", "browser_height", "async_load"})
    Variable_AddBuiltIn(name, var_get_constant<-1>, nullptr, false);
  Variable_BuiltIn_AddReadOnly<Variable_BuiltIn_Member<Device_Context, &RDevice::GR_D3D_AALevels>>(
      "display_aa");
}
