/*
 * Connects the world's Sprite_List to the sprites chunk, picture files and sprite files. The list
 * supplies the sprite to fill, and a callback loads it through CSprite, whose result tells the
 * list whether that worked. Sprites loaded from files get their textures at once, while those from
 * the chunk wait for Sprite_InitTextures.
 */
#include "runner/resources/Sprite_Main.h"

#include "run/World_Context.h"
#include "runner/resources/Resource_Names.h"

bool Sprite_LoadFromStream(CStream& stream) {
  return Resource_LoadAndShareNames(World().Sprite_List, rkSprite, stream);
}
void Sprite_SaveToStream(CStream& stream) { World().Sprite_List.SaveToStream(stream); }

int32_t Sprite_AddFromFile(const std::string& fname, int32_t imgnumb, bool removeback, bool smooth,
                           int32_t xorig, int32_t yorig) {
  return World().Sprite_List.AddFrom(
      [&](CSprite& s) { return s.LoadFromFile(fname, imgnumb, removeback, smooth, xorig, yorig); });
}

bool Sprite_ReplaceFromFile(int32_t index, const std::string& fname, int32_t imgnumb,
                            bool removeback, bool smooth, int32_t xorig, int32_t yorig) {
  return World().Sprite_List.ReplaceFrom(index, [&](CSprite& s) {
    return s.LoadFromFile(fname, imgnumb, removeback, smooth, xorig, yorig);
  });
}

int32_t Sprite_AddFromSpriteFile(const std::string& fname) {
  return World().Sprite_List.AddFrom([&](CSprite& s) { return s.LoadFromSpriteFile(fname); });
}

bool Sprite_ReplaceFromSpriteFile(int32_t index, const std::string& fname) {
  return World().Sprite_List.ReplaceFrom(index,
                                         [&](CSprite& s) { return s.LoadFromSpriteFile(fname); });
}

// Must run after the chunk is loaded, since record loading leaves each texture id at -1. Sprites
// that already have textures get new ones, the old being freed first.
void Sprite_InitTextures() {
  World().Sprite_List.ForEach([](int32_t, CSprite& s) {
    s.InitTexture();
    return true;
  });
}
