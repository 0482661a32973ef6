/*
 * Builds the texts of the information windows and the mouse line of the status panel from the
 * current state of the game. Built-in variables come first, in groups, followed by the variables
 * the scripts made. Instances are read through ForEachInstance, which passes over empty slots and
 * destroyed instances and gives nothing without a room. Nothing is kept between calls, so each
 * call shows the state of that moment.
 */
#include "windows/Debug_Text.h"

#include <initializer_list>

#include "code/Code_Variable.h"
#include "code/Script_Context.h"
#include "code/Variable_Main.h"
#include "run/Instance_Class.h"
#include "run/Room_Class.h"
#include "run/World_Context.h"
#include "runner/resources/Object_Main.h"
#include "runner/resources/Sprite_Main.h"
#include "windows/Debug_Value.h"

namespace {

using TNames = std::initializer_list<const char*>;

// Groups of built-in lines with a separator between them.
void AddBuiltInGroups(std::string& text, std::initializer_list<TNames> groups, CInstance* inst) {
  // The separator is written before each group but the first, so none trails; callers add their
  // own before the script variables.
  bool first = true;
  for (TNames group : groups) {
    if (!first) Debug_AddSeparator(text);
    first = false;
    for (const char* name : group) Debug_AddBuiltInLine(text, name, inst);
  }
}

void AddVariables(std::string& text, const CVariableList& list) {
  for (int32_t i = 0; i < list.Count(); i++) {
    const RVariable& var = list.Item(i);
    Debug_AddValueLine(text, Code_Variable_GetName(var.ind), var.simplevalue);
  }
}

// The active instances, destroyed ones skipped, in array order.
template <typename F>
void ForEachInstance(F visit) {
  RWorld& w = World();
  if (!w.Run_CurrentRoom) return;
  for (int32_t i = 0; i < w.Run_CurrentRoom->Number(); i++) {
    CInstance* inst = w.Run_CurrentRoom->GetInstance(i);
    // The visitor returns false to end the walk early, true to go on.
    if (inst && !inst->marked() && !visit(inst)) return;
  }
}

// As printf's "%*s" writes it: longer texts are not cut.
std::string RightAligned(const std::string& s, size_t width) {
  // "42" at width 6 gets four spaces in front.
  return s.size() < width ? std::string(width - s.size(), ' ') + s : s;
}

double BuiltIn(const char* name) {
  RValue value;
  // Built-in variables are read through an instance, so a temporary one stands in where none is
  // concerned. A value that is not a real counts as 0.
  CInstance temporary(0, 0, 0, 0);
  Variable_GetBuiltIn(&temporary, Variable_FindBuiltIn(name), 0, value);
  return value.kind == vkReal ? value.val : 0;
}

}  // namespace

std::string Debug_GlobalsText() {
  std::string text;
  CInstance temporary(0, 0, 0, 0);
  AddBuiltInGroups(text,
                   {{"mouse_x", "mouse_y", "mouse_button", "mouse_lastbutton", "keyboard_key",
                     "keyboard_lastkey", "keyboard_lastchar", "keyboard_string"},
                    {"score", "lives", "health", "room", "room_width", "room_height", "room_speed",
                     "room_persistent", "cursor_sprite"},
                    {"working_directory", "temp_directory", "program_directory", "secure_mode",
                     "error_occurred", "error_last"}},
                   &temporary);
  Debug_AddSeparator(text);
  AddVariables(text, Script().Variable_GlobalList);
  return text;
}

CInstance* Debug_FindLocalInstance(int32_t id, const std::string& objectname) {
  CInstance* found = nullptr;
  ForEachInstance([&](CInstance* inst) {
    // Either match is enough. The first match in array order wins, since the visitor stops the
    // walk there; an object name therefore shows only one of its instances.
    if (inst->i_id == id || World().Object_List.GetName(inst->objectindex()) == objectname)
      found = inst;
    return !found;
  });
  return found;
}

std::string Debug_LocalsText(CInstance* inst) {
  // Covers a wrong id or name as well as an instance destroyed since the last refresh.
  if (!inst) return "NO SUCH INSTANCE EXISTS";
  std::string text;
  AddBuiltInGroups(
      text,
      {{"x", "y", "direction", "speed", "hspeed", "vspeed", "friction", "gravity",
        "gravity_direction"},
       {"id", "object_index", "sprite_index", "image_index", "image_single", "image_speed",
        "image_xscale", "image_yscale", "mask_index", "solid", "visible", "persistent", "depth"},
       {"path_index", "path_position", "path_orientation", "path_scale"}},
      inst);
  Debug_AddSeparator(text);
  AddVariables(text, inst->i_vars);
  return text;
}

std::string Debug_InstancesText() {
  std::string text =
      "   Id     Object Name    Sprite Name\r\n____________________________________\r\n";
  ForEachInstance([&](CInstance* inst) {
    // Columns of 6, 14 and 14 with a space between make 36 characters, the length of the heading.
    // A longer name is written whole and pushes the rest of its line to the right.
    text += RightAligned(std::to_string(inst->i_id), 6) + " " +
            RightAligned(World().Object_List.GetName(inst->objectindex()), 14) + " " +
            RightAligned(World().Sprite_List.GetName(inst->spriteindex()), 14) + "\r\n";
    return true;
  });
  return text;
}

std::string Debug_MouseIdText() {
  const double mx = BuiltIn("mouse_x"), my = BuiltIn("mouse_y");
  std::string id;
  ForEachInstance([&](CInstance* inst) {
    // The walk goes on after a hit, so where instances overlap the last one in array order is
    // named. With no hit the id stays empty.
    if (inst->Collision_Point(mx, my, true)) id = std::to_string(inst->i_id);
    return true;
  });
  return "mouse id: " + id;
}
