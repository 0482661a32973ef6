#pragma once
// The variable list an owner of a site names, for the interpreter's loop and its slow paths.
// Internal to the interpreter's files.
#include <cstdint>

#include "code/Code_Exec_Program.h"
#include "code/Script_Context.h"
#include "code/Variable_Class.h"
#include "code/Variable_Main.h"

// The list of a variable above the built-in rows for owners self, other, global and
// unqualified; nullptr for other owners or when the instance has none.
inline CVariableList* Code_Exec_PlainList(const RExecContext& ctx, int32_t owner, int32_t id) {
  switch (owner) {
    case owGlobal: return &Script().Variable_GlobalList;
    case owUnqualified:
      return Variable_IsDeclaredGlobal(id) ? &Script().Variable_GlobalList : ctx.selfVars;
    case owSelf: return ctx.selfVars;
    case owOther: return ctx.otherVars;
    default: return nullptr;
  }
}
