#pragma once
// The game's fonts. The common list routines are the members of the world's Font_List
// (Font_List.Exists, Font_List.Get, Font_List.GetName, Font_List.FindByName, Font_List.Delete,
// ...). The arrays grow in steps of 5 slots, so their length may exceed the count; every range test
// uses the count.
#include <string>

#include "runner/foundation/Resource_List.h"
#include "runner/resources/Font_Class.h"

// The fonts chunk.
bool Font_LoadFromStream(CStream& stream);
void Font_SaveToStream(CStream& stream);
// Additions cannot fail: the new index, named "__newfont" and the index.
int32_t Font_AddFromSystemFont(const std::string& name, int32_t size, bool bold, bool italic,
                               int32_t first, int32_t last);
int32_t Font_AddFromSprite(int32_t sprite, int32_t first, bool prop, int32_t sep);
// A new font replaces the one at index (a deleted slot comes back with an empty name); false
// only for an index out of range.
bool Font_ReplaceFromSystemFont(int32_t index, const std::string& name, int32_t size, bool bold,
                                bool italic, int32_t first, int32_t last);
bool Font_ReplaceFromSprite(int32_t index, int32_t sprite, int32_t first, bool prop, int32_t sep);
// Textures for every font, once the graphics have started.
void Font_InitTextures();
