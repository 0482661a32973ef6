/*
 * Turns names into values and keeps the constant table behind them. The table lives in the script
 * context as parallel lists of names and values, with a map from a name to its newest index. A
 * game constant is trimmed, checked as a name and compiled from its text, which is run for a
 * temporary instance if compiling gives no constant, and is then appended. Lookup tries resources,
 * then triggers, then the table.
 */
#include "code/Code_Constant.h"

#include <unordered_map>

#include "code/Code_ConstantTable.h"
#include "code/Code_Error.h"
#include "code/Script_Context.h"
#include "runner/script/Constant_Main.h"

namespace {

const RConstantWorld kNoWorld{[](const CCode&, RValue&) { return false; }};

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }

// Without leading and trailing blanks and control characters.
std::string Trim(const std::string& s) {
  // Bytes are compared as unsigned, so those of non-ASCII characters, 128 and up, are kept; a
  // string of blanks alone gives an empty one.
  size_t first = 0, last = s.size();
  while (first < last && static_cast<unsigned char>(s[first]) <= ' ') ++first;
  while (last > first && static_cast<unsigned char>(s[last - 1]) <= ' ') --last;
  return s.substr(first, last - first);
}
}  // namespace

RConstantWorld Code_Constant_World = kNoWorld;

void Code_Constant_Init() {
  Code_Constant_Clear();
  for (const RBuiltInConstant& c : Code_Constant_BuiltIns) Code_Constant_AddReal(c.name, c.value);
}

void Code_Constant_Add(const std::string& name, const RValue& value) {
  RScript& s = Script();
  // The index is taken before the append, so it is the new entry's place. Adding a name again
  // leaves the older entry in the lists and moves the map to the newer.
  s.Code_Constant_Newest[name] = static_cast<int32_t>(s.Code_Constant_Names.size());
  s.Code_Constant_Names.push_back(name);
  s.Code_Constant_Values.push_back(value);
}

void Code_Constant_AddReal(const std::string& name, double value) {
  Code_Constant_Add(name, Code_Real(value));
}

bool Code_Constant_IsValidName(const std::string& name) {
  if (name.empty() || !IsLetter(name[0])) return false;
  for (char c : name)
    if (!IsLetter(c) && !(c >= '0' && c <= '9')) return false;
  return true;
}

bool Code_Constant_Evaluate(const std::string& text, RValue& value) {
  CCode code(text, true);
  if (!code.Compile()) return false;
  // A text whose tree comes down to one constant needs no run, so it works before a world is
  // installed.
  if (code.Kind() == ckConstant) {
    value = code.Value();
    return true;
  }
  return Code_Constant_World.runTemporary(code, value);
}

bool Code_Constant_Define(const std::string& name, const std::string& text) {
  std::string trimmed = Trim(name);
  if (!Code_Constant_IsValidName(trimmed)) {
    Code_Error_World.message("Constant name " + trimmed + "  is not valid.");
    return false;
  }
  RValue value;
  if (!Code_Constant_Evaluate(text, value)) {
    Code_Error_World.message("Value for constant " + trimmed + "  is not valid.");
    return false;
  }
  Code_Constant_Add(trimmed, value);
  return true;
}

bool Code_Constant_DefineAll() {
  // Constants defined before a failure stay in the table.
  for (int32_t i = 0; i < Script().Constant_Count; ++i)
    if (!Code_Constant_Define(Script().Constant_Names[static_cast<size_t>(i)],
                              Script().Constant_Values[static_cast<size_t>(i)]))
      return false;
  return true;
}

bool Code_Constant_Find(const std::string& name, RValue& value) {
  RScript& s = Script();
  for (const RNameList& kind : s.Code_Constant_Resources) {
    int32_t index = kind.Find(name);
    if (index >= 0) {
      value = Code_Real(index);
      return true;
    }
  }
  if (int32_t index = s.Code_Constant_Triggers.Find(name); index >= 0) {
    value = Code_Real(index);
    return true;
  }
  if (auto it = s.Code_Constant_Newest.find(name); it != s.Code_Constant_Newest.end()) {
    value = s.Code_Constant_Values[static_cast<size_t>(it->second)];
    return true;
  }
  return false;
}

void Code_Constant_Clear() {
  // The map holds indexes into the lists, so the three are emptied together.
  Script().Code_Constant_Names.clear();
  Script().Code_Constant_Values.clear();
  Script().Code_Constant_Newest.clear();
}

void Code_Constant_ClearResources() {
  for (RNameList& kind : Script().Code_Constant_Resources) kind.Clear();
  Script().Code_Constant_Triggers.Clear();
}
