/*
 * Owns the object list; loading goes through Resource_LoadAndShareNames, while saving and counting
 * go straight to the list.
 */
#include "runner/Object_Main.h"

#include "runner/Resource_Names.h"

TResourceList<TStoredRecord> Object_List("__newobject");

bool Object_LoadFromStream(CStream& stream) {
  return Resource_LoadAndShareNames(Object_List, rkObject, stream);
}
void Object_SaveToStream(CStream& stream) { Object_List.SaveToStream(stream); }

int32_t Object_Count() { return Object_List.Count(); }
