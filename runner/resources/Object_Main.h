#pragma once
// The game's objects. The common list routines are the members of the world's Object_List
// (Object_List.Exists, Object_List.GetName, Object_List.AddEmpty, Object_List.Delete, ...).
#include <cstdint>

#include "run/Object_Class.h"
#include "runner/foundation/Resource_List.h"

// The objects chunk; false also when the parents of the objects form a cycle.
bool Object_LoadFromStream(CStream& stream);
void Object_SaveToStream(CStream& stream);
int32_t Object_Count();
// Compiles every object with Run_EventObject set to its index; false at the first failure.
bool Object_CompileAll();
