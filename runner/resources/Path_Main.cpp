/*
 * Loads and saves the paths chunk, handing the paths' names to the script compiler on loading.
 */
#include "runner/resources/Path_Main.h"

#include "run/World_Context.h"
#include "runner/resources/Resource_Names.h"

bool Path_LoadFromStream(CStream& stream) {
  return Resource_LoadAndShareNames(World().Path_List, rkPath, stream);
}
void Path_SaveToStream(CStream& stream) { World().Path_List.SaveToStream(stream); }
