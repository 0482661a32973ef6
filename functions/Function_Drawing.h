#pragma once
// The drawing built-ins: colours, shapes, primitives, textures and text; the images of sprites,
// backgrounds and surfaces; the room's tiles; the surfaces themselves. Registered in this order
// directly after the display built-ins.
#include <cstdint>
#include <string>

#include "functions/Function_Main.h"

class CInstance;
struct RTile;

// A colour argument: rounded, its low 32 bits as 0x00BBGGRR.
inline uint32_t Arg_Color(const RValue& v) {
  return static_cast<uint32_t>(Round_Int64(v.kind == vkReal ? v.val : 0.0));
}

// The text the draw_text built-ins draw for a value: a string as it is, a real as a whole number
// when it is one, else with two decimals and the user's decimal separator; what string() gives
// when it cannot be formatted so.
std::string Function_Drawing_Text(const RValue& v);

// The image number of a subimg argument: rounded, and when that is negative the instance's image
// index rounded down (0 without an instance).
int32_t Function_Drawing_Image(const CInstance* self, const RValue& subimg);

// A tile from the arguments (back, left, top, width, height, x, y, depth): visible, unscaled,
// white and opaque.
RTile Function_Drawing_TileArgs(const RValue* a);

void Function_Drawing_Register();        // colours, shapes, primitives, textures, text
void Function_Drawing_Image_Register();  // sprites and backgrounds
void Function_Drawing_Tile_Register();
void Function_Drawing_Surface_Register();
