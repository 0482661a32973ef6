/*
 * Registers the built-ins into the shared script context and copies its function, variable and
 * constant tables into one flat list, in that order. Reading has this side effect on Script(), so
 * the rows reflect the registration done here.
 */
#include "tools/funcref/FuncRef_Tables.h"

#include "code/Code_ConstantTable.h"
#include "code/Code_Function.h"
#include "code/Script_Context.h"
#include "code/Variable_Main.h"
#include "code/builtins/Variable_BuiltIn.h"
#include "functions/Function_Main.h"

std::vector<TTableEntry> FuncRef_ReadTables() {
  std::vector<TTableEntry> entries;
  // The tables row group by row group, not the runner's steps: the instance rows are told apart.
  Variable_ClearBuiltIns();
  Variable_RegisterInstanceBuiltIns();
  // The count must be taken between the two registrations, as it is the boundary the loop below
  // uses: with 3 instance rows, indexes 0 to 2 are instance variables and 3 onward are global.
  const int32_t instance_rows = Script().Variable_BuiltInCount;
  Variable_RegisterGlobalBuiltIns();
  Code_Function_Clear();
  Function_RegisterAll();
  for (const RFunction& f : Script().Code_Function_Table)
    entries.push_back({TEntryKind::Function, f.f_name, f.f_argnumb});
  for (int32_t i = 0; i < Script().Variable_BuiltInCount; i++) {
    const RBuiltInVariable& v = Script().Variable_BuiltInTable[i];
    entries.push_back({TEntryKind::Variable, v.b_name, 0, i < instance_rows, v.b_settable});
  }
  for (const RBuiltInConstant& c : Code_Constant_BuiltIns)
    entries.push_back({TEntryKind::Constant, c.name, 0, false, false, c.value});
  return entries;
}

const char* FuncRef_KindName(TEntryKind kind) {
  switch (kind) {
    case TEntryKind::Function: return "function";
    case TEntryKind::Variable: return "variable";
    case TEntryKind::Constant: return "constant";
  }
  return "";
}
