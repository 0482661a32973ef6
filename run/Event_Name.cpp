/*
 * Turns an event's type and number into readable text. Event_DisplayName chooses the wording by
 * type and passes the number to the helper for that type, or asks the object or trigger list for a
 * name. The helpers hold no state and answer a number they do not know with a placeholder, so an
 * error message can be built from bad values too.
 */
#include "run/Event_Name.h"

#include "run/World_Context.h"
#include "runner/resources/Object_Main.h"
#include "runner/resources/Trigger_Main.h"

namespace {

std::string Num(int32_t n) { return std::to_string(n); }

}  // namespace

// The cases are the et... values of Event_Main.h written as numbers, so the two must stay in step.
// Create, destroy and draw ignore the number.
std::string Event_DisplayName(int32_t type, int32_t number) {
  switch (type) {
    case 0: return "Create Event";
    case 1: return "Destroy Event";
    case 2: return "Alarm Event for alarm " + Num(number);
    case 3: return Event_StepPrefix(number) + " Step Event";
    case 4: return "Collision Event with object " + World().Object_List.GetName(number);
    case 5: return "Keyboard Event for " + Event_KeyName(number) + " Key";
    case 6: return "Mouse Event for " + Event_MouseName(number);
    case 7: return "Other Event: " + Event_OtherName(number);
    case 8: return "Draw Event";
    case 9: return "Key Press Event for " + Event_KeyName(number) + " Key";
    case 10: return "Key Release Event for " + Event_KeyName(number) + " Key";
    case 11: return "Trigger Event: " + Trigger_GetName(number);
    default: return "<Unknown Event>";
  }
}

std::string Event_StepPrefix(int32_t number) {
  switch (number) {
    case 0: return "";
    case 1: return "Begin";
    case 2: return "End";
    default: return "<unknown>";
  }
}

// Apart from 0 and 1, which stand for no key and any key, the numbers are virtual-key codes.
std::string Event_KeyName(int32_t number) {
  switch (number) {
    case 0: return "<no key>";
    case 1: return "<any key>";
    case 8: return "<Backspace>";
    case 9: return "<Tab>";
    case 13: return "<Enter>";
    case 16: return "<Shift>";
    case 17: return "<Ctrl>";
    case 18: return "<Alt>";
    case 27: return "<Escape>";
    case 32: return "<Space>";
    case 33: return "<Page Up>";
    case 34: return "<Page Down>";
    case 35: return "<End>";
    case 36: return "<Home>";
    case 37: return "<Left>";
    case 38: return "<Up>";
    case 39: return "<Right>";
    case 40: return "<Down>";
    case 45: return "<Insert>";
    case 46: return "<Delete>";
    case 106: return "Keypad *";
    case 107: return "Keypad +";
    case 109: return "Keypad -";
    case 110: return "Keypad .";
    case 111: return "Keypad /";
    default: break;
  }
  // Digits and capital letters have their character as key code: 65 gives "A-key".
  if ((number >= 48 && number <= 57) || (number >= 65 && number <= 90))
    return std::string(1, static_cast<char>(number)) + "-key";
  // 103 gives "Keypad 7".
  if (number >= 96 && number <= 105) return "Keypad " + Num(number - 96);
  // 112 gives "F1" and 123 gives "F12".
  if (number >= 112 && number <= 123) return "F" + Num(number - 111);
  return "<unknown>";
}

std::string Event_MouseName(int32_t number) {
  static const char* const kButtons[] = {"Left Button",     "Right Button",  "Middle Button",
                                         "No Button",       "Left Pressed",  "Right Pressed",
                                         "Middle Pressed",  "Left Released", "Right Released",
                                         "Middle Released", "Mouse Enter",   "Mouse Leave"};
  static const char* const kGlobal[] = {
      "Glob Left Button",   "Glob Right Button",   "Glob Middle Button",
      "Glob Left Pressed",  "Glob Right Pressed",  "Glob Middle Pressed",
      "Glob Left Released", "Glob Right Released", "Glob Middle Released"};
  static const char* const kStick[] = {"Left", "Right", "Up", "Down"};
  // The bound must match the table: twelve texts for 0 to 11.
  if (number >= 0 && number <= 11) return kButtons[number];
  for (int32_t stick = 1; stick <= 2; ++stick) {
    // Stick 1 has directions at 16 to 19 and buttons at 21 to 28, stick 2 at 31 to 34 and 36 to
    // 43. The numbers between, 20 and 35, get no name.
    int32_t base = stick == 1 ? 16 : 31;  // left, right, up, down, then buttons 1..8 from base + 5
    std::string prefix = "Joystick " + Num(stick) + " ";
    if (number >= base && number <= base + 3) return prefix + kStick[number - base];
    // For stick 1, number 23 gives 23 - 16 - 4 = 3, so "Joystick 1 Button 3".
    if (number >= base + 5 && number <= base + 12)
      return prefix + "Button " + Num(number - base - 4);
  }
  if (number >= 50 && number <= 58) return kGlobal[number - 50];
  if (number == 60) return "Mouse Wheel Up";
  if (number == 61) return "Mouse Wheel Down";
  return "<unknown>";
}

std::string Event_OtherName(int32_t number) {
  static const char* const kOther[] = {
      "Outside Room", "Intersect Boundary", "Game Start",    "Game End",    "Room Start",
      "Room End",     "No More Lives",      "Animation End", "End Of Path", "No More Health"};
  if (number >= 0 && number <= 9) return kOther[number];
  // The shown number counts from 0: event 10 is "User Defined 0" and 25 is "User Defined 15".
  if (number >= 10 && number <= 25) return "User Defined " + Num(number - 10);
  if (number == 30) return "Close Button";
  // Views also count from 0: 42 is "Outside View 2", 52 "Boundary View 2".
  if (number >= 40 && number <= 47) return "Outside View " + Num(number - 40);
  if (number >= 50 && number <= 57) return "Boundary View " + Num(number - 50);
  return "<unknown>";
}
