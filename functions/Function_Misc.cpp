#include "functions/Function_Misc.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "code/Code_Arguments.h"
#include "code/Code_Error.h"
#include "code/Code_Exec.h"
#include "code/Code_Function.h"
#include "code/Script_Context.h"
#include "functions/Function_Main.h"
#include "functions/Function_Misc_Families.h"
#include "functions/Support_Locale.h"
#include "graphics/device/Graphics_Window.h"
#include "platform/filename/FileRead.h"
#include "platform/filename/GamePath.h"
#include "platform/process/Priority.h"
#include "platform/window/Clipboard.h"
#include "platform/window/Window.h"
#include "run/Event_Action.h"
#include "run/Event_Main.h"
#include "run/World_Context.h"
#include "runner/resources/Object_Main.h"
#include "windows/Debug_Main.h"

namespace {

using Args = RValue*;

constexpr int32_t kArgumentSlots = 16;

// --- events

// The running event as defined for the parent of the object that defines it (or the parent's
// nearest ancestor).
void Misc_EventInherited(CInstance* self, CInstance* other, int32_t, Args, RValue&) {
  RWorld& w = World();
  const CObject* object = w.Object_List.Get(w.Run_EventObject);
  if (!object || !w.Object_List.Exists(object->o_parent)) return;
  Event_PerformObject(self, other, object->o_parent, w.Run_EventType, w.Run_EventNumber);
}
void Misc_EventPerform(CInstance* self, CInstance* other, int32_t, Args a, RValue&) {
  Event_Perform(self, other, Arg_Int(a[0]), Arg_Int(a[1]));
}
void Misc_EventUser(CInstance* self, CInstance* other, int32_t, Args a, RValue&) {
  constexpr uint32_t kFirstUserEvent = 10;  // other event 10 is user event 0
  // A 32-bit sum, as the number is: past the range it wraps round (and names no event).
  const uint32_t numb = static_cast<uint32_t>(Arg_Int(a[0])) + kFirstUserEvent;
  Event_Perform(self, other, etOther, static_cast<int32_t>(numb));
}
void Misc_EventPerformObject(CInstance* self, CInstance* other, int32_t, Args a, RValue&) {
  Event_PerformObject(self, other, Arg_Int(a[0]), Arg_Int(a[1]), Arg_Int(a[2]));
}

// --- code as text

// Compiles text as a program and runs it for self and other, with the arguments after the first
// in argument0 onward and the real 0 in the other slots; the caller's slots come back after.
// source names the text in the report of a compile error.
void Misc_ExecuteText(CInstance* self, CInstance* other, int32_t argc, Args a,
                      const std::string& text, const char* source, RValue& r) {
  CArgumentFrame frame(argc - 1);  // free: the real 0 in every slot
  for (int32_t i = 0; i + 1 < argc && i < kArgumentSlots; i++) frame.Slots()[i] = a[i + 1];
  CArgumentEntry entry(frame.Slots());
  CCode code(text, false);
  if (code.Compile()) {
    Code_Execute_Report(self, other, &code, r);
  } else {
    Code_Error_Report(std::string("COMPILATION ERROR in ") + source + " to be executed\r" +
                          Script().Code_ErrorText,
                      false);
    Script().Code_ErrorPending = false;  // so that the caller's next error is recorded as itself
  }
}

void Misc_ExecuteString(CInstance* self, CInstance* other, int32_t argc, Args a, RValue& r) {
  argc = std::min(argc, kArgumentSlots);
  if (argc < 1) return;
  Misc_ExecuteText(self, other, argc, a, Arg_Text(a[0]), "string", r);
}

// The file's lines, each ended by a carriage return (whatever ended it in the file); false when
// it is not a file that can be read, or is larger than a text file may be. Its bytes are taken as
// they are: this system's 8-bit text is UTF-8, as script strings are.
bool ReadCodeFile(const std::string& name, std::string& text) {
  std::string content;
  if (!File_ReadWhole(File_GamePath(name), File_LargestText, content)) return false;
  text.clear();
  text.reserve(content.size() + 1);
  for (size_t i = 0; i < content.size(); i++) {
    const char c = content[i];
    if (c == '\r' && i + 1 < content.size() && content[i + 1] == '\n') continue;
    text += c == '\n' ? '\r' : c;
  }
  if (!text.empty() && text.back() != '\r') text += '\r';
  return true;
}

void Misc_ExecuteFile(CInstance* self, CInstance* other, int32_t argc, Args a, RValue& r) {
  argc = std::min(argc, kArgumentSlots);
  if (argc < 1) return;
  std::string text;
  if (!ReadCodeFile(Arg_Text(a[0]), text))
    return Function_Error(r, "Trying to execute non-existing file.");
  Misc_ExecuteText(self, other, argc, a, text, "file", r);
}

// --- process, window and debugging

void Misc_WindowHandle(CInstance*, CInstance*, int32_t, Args, RValue& r) {
  Result_Real(r, static_cast<double>(reinterpret_cast<uintptr_t>(GR_Window_Get_Handle())));
}

// A text as it is, a whole number by its digits, another number with two decimals.
std::string DebugText(const RValue& v) {
  if (v.kind == vkString) return v.str;
  char buffer[400];  // the longest whole double has 309 digits
  if (std::isfinite(v.val) && v.val == std::trunc(v.val)) {
    std::snprintf(buffer, sizeof buffer, "%.0f", v.val == 0 ? 0.0 : v.val);
    return buffer;
  }
  std::snprintf(buffer, sizeof buffer, "%.2f", v.val);
  std::string text = buffer;
  const size_t point = text.find('.');
  if (point != std::string::npos) text.replace(point, 1, Locale_DecimalSeparator());
  return text;
}

void Misc_ShowDebugMessageHandler(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  Debug_ShowMessage(DebugText(a[0]));
}

void Misc_SetProgramPriority(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  using C = TPriorityClass;
  using T = TThreadPriority;
  switch (Arg_Int(a[0])) {
    case 1: Priority_Set(C::Normal, T::AboveNormal); break;
    case 2: Priority_Set(C::High, T::Highest); break;
    case 3: Priority_Set(C::RealTime, T::TimeCritical); break;
    case -1: Priority_Set(C::Normal, T::BelowNormal); break;
    case -2: Priority_Set(C::Normal, T::Lowest); break;
    case -3: Priority_Set(C::Idle, T::Idle); break;
    default: Priority_Set(C::Normal, T::Normal); break;
  }
}

void Misc_SetApplicationTitle(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  if (a[0].kind == vkString) Application_SetTitle(a[0].str);
}

// --- clipboard

void Misc_ClipboardHasText(CInstance*, CInstance*, int32_t, Args, RValue& r) {
  Result_Bool(r, Clipboard_HasText());
}
void Misc_ClipboardSetText(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  Clipboard_SetText(Arg_Text(a[0]));
}
void Misc_ClipboardGetText(CInstance*, CInstance*, int32_t, Args, RValue& r) {
  Result_Text(r, Clipboard_GetText());
}

}  // namespace

void Function_Misc_Register() {
  Code_Function_Add("event_inherited", Misc_EventInherited, 0);
  Code_Function_Add("event_perform", Misc_EventPerform, 2);
  Code_Function_Add("event_user", Misc_EventUser, 1);
  Code_Function_Add("event_perform_object", Misc_EventPerformObject, 3);
  Function_Misc_RegisterExternals();
  Code_Function_Add("execute_string", Misc_ExecuteString, -1);
  Code_Function_Add("execute_file", Misc_ExecuteFile, -1);
  Code_Function_Add("window_handle", Misc_WindowHandle, 0);
  Code_Function_Add("show_debug_message", Misc_ShowDebugMessageHandler, 1);
  Code_Function_Add("set_program_priority", Misc_SetProgramPriority, 1);
  Code_Function_Add("set_application_title", Misc_SetApplicationTitle, 1);
  Function_Misc_RegisterVariables();
  Code_Function_Add("clipboard_has_text", Misc_ClipboardHasText, 0);
  Code_Function_Add("clipboard_set_text", Misc_ClipboardSetText, 1);
  Code_Function_Add("clipboard_get_text", Misc_ClipboardGetText, 0);
  Function_Misc_RegisterDates();
}
