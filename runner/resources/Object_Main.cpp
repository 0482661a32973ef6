#include "runner/resources/Object_Main.h"

#include "run/Run_Global.h"
#include "runner/resources/Resource_Names.h"

TResourceList<CObject> Object_List("__newobject");

bool Object_LoadFromStream(CStream& stream) {
  if (!Resource_LoadAndShareNames(Object_List, rkObject, stream)) return false;
  return Object_List.ForEach([](int32_t index, CObject& obj) { return !obj.IsDecendentOf(index); });
}
void Object_SaveToStream(CStream& stream) { Object_List.SaveToStream(stream); }

int32_t Object_Count() { return Object_List.Count(); }

bool Object_CompileAll() {
  return Object_List.ForEach([](int32_t index, CObject& obj) {
    Run_EventObject = index;
    return obj.Compile();
  });
}
