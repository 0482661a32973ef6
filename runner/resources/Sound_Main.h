#pragma once
// The game's sounds. The common list routines are the members of the world's Sound_List
// (Sound_List.Exists, Sound_List.Get, Sound_List.Delete, ...).
#include <string>

#include "runner/foundation/Resource_List.h"
#include "runner/resources/Sound_Class.h"

// The sounds chunk.
bool Sound_LoadFromStream(CStream& stream);
void Sound_SaveToStream(CStream& stream);
int32_t Sound_Count();
int32_t Sound_CountExisting();  // occupied slots
// Prepares every sound (the preloaded ones get their engine slots); always true.
bool Sound_PrepareAll();
// -1 when the file cannot be read (the index is handed out again).
int32_t Sound_AddFromFile(const std::string& fname, int32_t kind, bool preload);
bool Sound_ReplaceFromFile(int32_t index, const std::string& fname, int32_t kind, bool preload);
