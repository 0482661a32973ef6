#pragma once
// The game's scripts. The common list routines are the members of the world's Script_List
// (Script_List.Exists, Script_List.GetName, Script_List.FindByName, ...).
#include <cstdint>
#include <string>

#include "code/Code_Script.h"
#include "runner/foundation/Resource_List.h"
#include "runner/resources/Script_Class.h"

class CInstance;

// Where calls of the scripts go (see Code_Script_Install), installed at start-up.
extern const RScriptWorld Script_World;

// The running script's name (or extension function's), "<unknown>" outside scripts.
std::string Script_Name();

// The scripts chunk.
bool Script_LoadFromStream(CStream& stream);
void Script_SaveToStream(CStream& stream);
// Compiles every script in index order; the first failure is a fatal error naming the script.
bool Script_CompileAll();
// Runs script index with argc (at most 16) arguments into result; false when the script does not
// exist (result untouched), when its run fails or when checkargs finds the argument count wrong
// (Code_ErrorText says why). The caller's arguments, count and script are kept.
bool Script_Execute(int32_t index, CInstance* self, CInstance* other, int32_t argc, RValue* args,
                    bool checkargs, RValue& result);
