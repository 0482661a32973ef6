#include "runner/resources/Path_Main.h"

#include "runner/resources/Resource_Names.h"

TResourceList<CPath> Path_List("__newpath");

bool Path_LoadFromStream(CStream& stream) {
  return Resource_LoadAndShareNames(Path_List, rkPath, stream);
}
void Path_SaveToStream(CStream& stream) { Path_List.SaveToStream(stream); }
