#pragma once
// The game's objects. Until the object class reads its records, each entry is kept as its stored
// record. The common list routines are the members of Object_List (Object_List.Exists,
// Object_List.GetName, Object_List.AddEmpty, Object_List.Delete, ...).
#include <cstdint>

#include "runner/Resource_List.h"
#include "runner/Resource_Stored.h"

extern TResourceList<TStoredRecord> Object_List;

// The objects chunk.
bool Object_LoadFromStream(CStream& stream);
void Object_SaveToStream(CStream& stream);
int32_t Object_Count();
