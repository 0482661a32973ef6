#pragma once
// The fonts section of game.json. A system font's atlas is built here, on the packing machine,
// by the engine's own font code; a sprite font's glyphs are taken from a sprite of the game and
// baked into an atlas of the same kind, since the stored record holds atlas fonts only.
#include <string>

#include "tools/gamepack/GamePack_Fields.h"

// Fills the font list from the section (read once the sprites are). Raises EDescription.
void GamePack_ReadFonts(TAt path, TValue value, const std::string& game_dir);
