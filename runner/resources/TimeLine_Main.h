#pragma once
// The game's time lines. The common list routines are the members of TimeLine_List
// (TimeLine_List.Exists, TimeLine_List.AddEmpty, ...).
#include "runner/foundation/Resource_List.h"
#include "runner/resources/TimeLine_Class.h"

// The time lines chunk.
bool TimeLine_LoadFromStream(CStream& stream);
void TimeLine_SaveToStream(CStream& stream);
// Compiles every time line with Run_EventObject set to its index; false at the first failure.
bool TimeLine_CompileAll();
