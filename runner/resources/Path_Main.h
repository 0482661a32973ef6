#pragma once
// The game's paths. The common list routines are the members of the world's Path_List
// (Path_List.Exists, Path_List.AddEmpty, Path_List.Duplicate, ...).
#include "runner/foundation/Resource_List.h"
#include "runner/resources/Path_Class.h"

// The paths chunk.
bool Path_LoadFromStream(CStream& stream);
void Path_SaveToStream(CStream& stream);
