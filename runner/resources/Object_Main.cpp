/*
 * Loads, saves, counts and compiles the objects in the world's Object_List.
 */
#include "runner/resources/Object_Main.h"

#include "run/World_Context.h"
#include "runner/resources/Resource_Names.h"

bool Object_LoadFromStream(CStream& stream) {
  if (!Resource_LoadAndShareNames(World().Object_List, rkObject, stream)) return false;
  // An object that descends from itself makes the load fail.
  return World().Object_List.ForEach(
      [](int32_t index, CObject& obj) { return !obj.IsDecendentOf(index); });
}
void Object_SaveToStream(CStream& stream) { World().Object_List.SaveToStream(stream); }

int32_t Object_Count() { return World().Object_List.Count(); }

bool Object_CompileAll() {
  return World().Object_List.ForEach([](int32_t index, CObject& obj) {
    // Set before Compile, so it already holds this object's index while its code compiles.
    World().Run_EventObject = index;
    return obj.Compile();
  });
}
