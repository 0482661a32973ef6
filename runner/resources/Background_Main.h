#pragma once
// The game's backgrounds. The common list routines are the members of Background_List
// (Background_List.Exists, Background_List.AddEmpty, Background_List.Duplicate, ...).
#include <string>

#include "runner/foundation/Resource_List.h"
#include "runner/resources/Background_Class.h"

// The backgrounds chunk.
bool Background_LoadFromStream(CStream& stream);
void Background_SaveToStream(CStream& stream);
// -1 when the file cannot be loaded (the index is handed out again).
int32_t Background_AddFromFile(const std::string& fname, bool removeback, bool smooth);
bool Background_ReplaceFromFile(int32_t index, const std::string& fname, bool removeback,
                                bool smooth);
int32_t Background_AddFromBackgroundFile(const std::string& fname);
bool Background_ReplaceFromBackgroundFile(int32_t index, const std::string& fname);
// Textures for every background, once the graphics have started.
void Background_InitTextures();
