#pragma once
// A game of one room seen through two views side by side: a yellow room, a background strip
// tiled along the top, a tile, and a red box in each view. The pixels it shows in the 320 x 120
// region are listed for the tests that draw it.
#include <cstdint>
#include <filesystem>
#include <string>

#include "runner/foundation/BM32_Bitmap.h"

inline constexpr uint32_t RoomViews_Red = 0xFFFF0000, RoomViews_Green = 0xFF00FF00,
                          RoomViews_Blue = 0xFF0000FF, RoomViews_Yellow = 0xFFFFFF00;

struct RRoomViewsPixel {
  int x, y;
  uint32_t colour;  // 0xAARRGGBB
};
inline constexpr RRoomViewsPixel RoomViews_Pixels[] = {
    {3, 3, RoomViews_Green},     {11, 3, RoomViews_Blue},     {19, 3, RoomViews_Green},  // strip
    {50, 50, RoomViews_Yellow},  {43, 63, RoomViews_Red},     {36, 63, RoomViews_Yellow},
    {103, 83, RoomViews_Blue},   {110, 83, RoomViews_Yellow},                            // the tile
    {163, 3, RoomViews_Green},   {171, 3, RoomViews_Blue},    {203, 63, RoomViews_Red},  // x 400..
    {196, 63, RoomViews_Yellow}, {263, 83, RoomViews_Yellow}, {300, 100, RoomViews_Yellow},
};

// Writes the pictures into the game folder; false when one cannot be written.
inline bool RoomViews_WritePictures(const std::filesystem::path& gamedir) {
  TBitmap32 check(16, 8, RoomViews_Green);
  check.FillRect(8, 0, 8, 8, RoomViews_Blue, BM32_BLEND_COPY);
  return TBitmap32(8, 8, RoomViews_Red).SaveToImageFile((gamedir / "box.png").string()) &&
         check.SaveToImageFile((gamedir / "check.png").string());
}

// The description, with more objects and instances (JSON list items, each with a leading comma).
inline std::string RoomViews_Json(const std::string& objects = "",
                                  const std::string& instances = "") {
  return R"({"game_id": 12,
      "sprites": [{"name": "spr_box", "images": ["box.png"]}],
      "backgrounds": [{"name": "bg_check", "image": "check.png"}],
      "objects": [{"name": "obj_box", "sprite": "spr_box"})" +
         objects + R"(],
      "rooms": [{"name": "rm_views", "caption": "Views", "width": 640, "height": 240,
        "color": 65535, "showcolor": true,
        "background": [{"visible": true, "index": "bg_check", "htiled": true, "vtiled": false}],
        "enableviews": true, "view": [
          {"visible": true, "xview": 0, "yview": 0, "wview": 160, "hview": 120,
           "xport": 0, "yport": 0, "wport": 160, "hport": 120},
          {"visible": true, "xview": 400, "yview": 0, "wview": 160, "hview": 120,
           "xport": 160, "yport": 0, "wport": 160, "hport": 120}],
        "instances": [{"object": "obj_box", "x": 40, "y": 60},
                      {"object": "obj_box", "x": 440, "y": 60})" +
         instances + R"(],
        "tiles": [{"index": "bg_check", "x": 100, "y": 80, "xo": 8, "yo": 0, "w": 8, "h": 8,
                   "depth": 10}]}]})";
}
