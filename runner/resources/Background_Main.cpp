/*
 * Loads, saves and extends the background list held by World(), leaving the handling of indexes to
 * the list itself. The functions that take a file name pass the list a lambda that loads one
 * CBackground, and hand on the index or success flag the list returns. Textures are a separate
 * pass over the entries.
 */
#include "runner/resources/Background_Main.h"

#include "run/World_Context.h"
#include "runner/resources/Resource_Names.h"

bool Background_LoadFromStream(CStream& stream) {
  return Resource_LoadAndShareNames(World().Background_List, rkBackground, stream);
}
void Background_SaveToStream(CStream& stream) { World().Background_List.SaveToStream(stream); }

int32_t Background_AddFromFile(const std::string& fname, bool removeback, bool smooth) {
  // The lambda holds fname by reference, so it must not be kept beyond this call.
  return World().Background_List.AddFrom(
      [&](CBackground& b) { return b.LoadFromFile(fname, removeback, smooth); });
}

bool Background_ReplaceFromFile(int32_t index, const std::string& fname, bool removeback,
                                bool smooth) {
  return World().Background_List.ReplaceFrom(
      index, [&](CBackground& b) { return b.LoadFromFile(fname, removeback, smooth); });
}

int32_t Background_AddFromBackgroundFile(const std::string& fname) {
  return World().Background_List.AddFrom(
      [&](CBackground& b) { return b.LoadFromBackgroundFile(fname); });
}

bool Background_ReplaceFromBackgroundFile(int32_t index, const std::string& fname) {
  return World().Background_List.ReplaceFrom(
      index, [&](CBackground& b) { return b.LoadFromBackgroundFile(fname); });
}

void Background_InitTextures() {
  World().Background_List.ForEach([](int32_t, CBackground& b) {
    b.InitTexture();
    return true;
  });
}
