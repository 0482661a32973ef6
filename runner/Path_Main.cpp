/*
 * Owns the path list and hands loading and saving straight to it.
 */
#include "runner/Path_Main.h"

TResourceList<CPath> Path_List("__newpath");

bool Path_LoadFromStream(CStream& stream) { return Path_List.LoadFromStream(stream); }
void Path_SaveToStream(CStream& stream) { Path_List.SaveToStream(stream); }
