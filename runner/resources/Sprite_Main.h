#pragma once
// The game's sprites. The common list routines are the members of the world's Sprite_List
// (Sprite_List.Exists, Sprite_List.AddEmpty, Sprite_List.Duplicate, Sprite_List.Assign,
// Sprite_List.Delete, ...).
#include <string>

#include "run/World_Context.h"
#include "runner/foundation/Resource_List.h"
#include "runner/resources/Sprite_Class.h"

// Changes whenever a sprite is added, deleted, replaced or reshaped (its origin or box): what was
// taken from the sprites' shapes holds while it stays.
inline uint64_t Sprite_ShapeVersion() {
  return World().Sprite_List.Generation() + CSprite::ShapeChanges();
}

// The sprites chunk.
bool Sprite_LoadFromStream(CStream& stream);
void Sprite_SaveToStream(CStream& stream);
// -1 when the file cannot be loaded (the index is handed out again).
int32_t Sprite_AddFromFile(const std::string& fname, int32_t imgnumb, bool removeback, bool smooth,
                           int32_t xorig, int32_t yorig);
bool Sprite_ReplaceFromFile(int32_t index, const std::string& fname, int32_t imgnumb,
                            bool removeback, bool smooth, int32_t xorig, int32_t yorig);
int32_t Sprite_AddFromSpriteFile(const std::string& fname);
bool Sprite_ReplaceFromSpriteFile(int32_t index, const std::string& fname);
// Textures for every sprite, once the graphics have started.
void Sprite_InitTextures();
