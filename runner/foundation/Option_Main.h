#pragma once
// The game settings, read once from the options chunk of the game data into ROptions, in
// RFoundation (runner/foundation/Foundation_Context.h).
#include <cstdint>
#include <memory>

#include "platform/picture/Picture.h"

class CStream;

struct TOptions {
  bool fullscreen = false;
  bool interpolate = false;
  bool noborder = false;
  bool showcursor = true;
  int32_t scale = 100;  // percent; 0 stretches, negative keeps the aspect ratio
  bool sizeable = false;
  bool stayontop = false;
  int32_t windowcolor = 0xFFFFFF;  // 0x00BBGGRR
  bool setresolution = false;
  int32_t colordepth = 0;  // 0 keep, 1 16 bits, 2 32 bits
  int32_t resolution = 0;  // 0 keep, 1 320x240 ... 6 1600x1200
  int32_t frequency = 0;   // 0 keep, 1 60 Hz ... 5 120 Hz
  bool nobuttons = false;
  bool vsync = false;
  bool noscreensaver = true;
  bool keyf4 = true;
  bool keyf1 = true;
  bool keyesc = true;
  bool keyf5f6 = true;
  bool keyf9 = true;
  bool closeasesc = true;
  int32_t priority = 0;  // 0 normal, 1 above normal, 2 high
  bool freezeonfocus = false;
  bool showprogress = true;
  // The three pictures are owned here until the loading window takes them over.
  std::unique_ptr<TPicture> backimage;   // empty bar; stored only when showprogress is on
  std::unique_ptr<TPicture> frontimage;  // full bar; likewise
  std::unique_ptr<TPicture> loadimage;
  bool loadtransparent = false;
  int32_t loadalpha = 255;
  bool scaleprogress = true;
  bool showerrors = true;
  bool logerrors = false;
  bool aborterrors = false;
  bool uninitzero = false;  // flags bit 0
  bool argerrors = true;    // flags bit 1
};

void Option_SetDefaults();
// Reads the options chunk into ROptions; false on a wrong version (ROptions keeps its defaults).
// A truncated chunk raises EStreamError.
bool Option_LoadFromStream(CStream& stream);
// The same into options alone, ROptions untouched.
bool Option_ReadFromStream(CStream& stream, TOptions& options);
// Writes options as the chunk Option_LoadFromStream reads (the game-data writer's side).
void Option_SaveToStream(CStream& stream, const TOptions& options);
