/*
 * Turns function names into ids and ids into argument counts. Built-ins and extension functions
 * each have a list of rows and an index from name to row, and both must change together. An id
 * shows its kind by range: a built-in's is its bare row, the others have a base added. The lists
 * belong to the record that Script() returns.
 */
#include "code/Code_Function.h"

#include "code/Code_Constant.h"
#include "code/Script_Context.h"

namespace {

const RFunctionWorld kNoWorld{
    [](int32_t, CInstance*, CInstance*, RValue&, RValue*, int32_t) { return false; }};

}  // namespace

RFunctionWorld Code_Function_World = kNoWorld;

void Code_Function_Add(const std::string& name, TRoutine routine, int32_t argnumb) {
  RScript& s = Script();
  RFunction row;
  row.f_name = name.substr(0, 64);
  row.f_routine = routine;
  row.f_argnumb = argnumb;
  // The size before the push is the new row's id. For a name already present the index keeps the
  // earlier row, yet the new row is still appended.
  s.Code_Function_TableIndex.try_emplace(row.f_name,
                                         static_cast<int32_t>(s.Code_Function_Table.size()));
  s.Code_Function_Table.push_back(std::move(row));
}

void Code_Function_AddReading(const std::string& name, TRoutine routine, int32_t argnumb) {
  Code_Function_Add(name, routine, argnumb);
  // Relies on Code_Function_Add appending a row even for a duplicate name.
  Script().Code_Function_Table.back().f_reading = true;
}

int32_t Code_Function_AddExtension(const std::string& name, int32_t argnumb) {
  int32_t index = static_cast<int32_t>(Script().Code_Function_Extensions.size());
  Script().Code_Function_Extensions.push_back({name, argnumb});
  Script().Code_Function_ExtensionIndex.try_emplace(name, index);
  return index;
}

bool Code_Function_Find(const std::string& name, int32_t& id) {
  RScript& s = Script();
  int32_t script = s.Code_Constant_Resources[rkScript].Find(name);
  if (script >= 0) {
    id = Code_Function_ScriptBase + script;
    return true;
  }
  if (auto it = s.Code_Function_ExtensionIndex.find(name);
      it != s.Code_Function_ExtensionIndex.end()) {
    // Extension 2 gets id 500002, as script 3 gets 100003 above.
    id = Code_Function_ExtensionBase + it->second;
    return true;
  }
  if (auto it = s.Code_Function_TableIndex.find(name); it != s.Code_Function_TableIndex.end()) {
    id = it->second;
    return true;
  }
  id = -1;
  return false;
}

int32_t Code_Function_ArgCount(int32_t id) {
  RScript& s = Script();
  if (id >= Code_Function_ExtensionBase) {
    size_t index = static_cast<size_t>(id - Code_Function_ExtensionBase);
    return index < s.Code_Function_Extensions.size() ? s.Code_Function_Extensions[index].argnumb
                                                     : -100;
  }
  // Extension ids were taken out above, so this range is scripts; whether the script exists is not
  // checked.
  if (id >= Code_Function_ScriptBase) return -1;
  if (id < 0 || static_cast<size_t>(id) >= s.Code_Function_Table.size()) return -100;
  return s.Code_Function_Table[static_cast<size_t>(id)].f_argnumb;
}

void Code_Function_Clear() {
  Script().Code_Function_Table.clear();
  Script().Code_Function_TableIndex.clear();
}

void Code_Function_ClearExtensions() {
  Script().Code_Function_Extensions.clear();
  Script().Code_Function_ExtensionIndex.clear();
}
