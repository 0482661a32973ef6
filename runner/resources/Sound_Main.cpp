/*
 * Connects the world's Sound_List to the sounds chunk and to sound files. The work on a single
 * sound is done by CSound, through the callbacks passed to the list.
 */
#include "runner/resources/Sound_Main.h"

#include "run/World_Context.h"
#include "runner/resources/Resource_Names.h"

bool Sound_LoadFromStream(CStream& stream) {
  return Resource_LoadAndShareNames(World().Sound_List, rkSound, stream);
}
void Sound_SaveToStream(CStream& stream) { World().Sound_List.SaveToStream(stream); }

int32_t Sound_Count() { return World().Sound_List.Count(); }

int32_t Sound_CountExisting() {
  int32_t n = 0;
  // After the increment n is at least 1, so the callback returns true at each occupied slot while
  // it counts.
  World().Sound_List.ForEach([&n](int32_t, CSound&) { return ++n > 0; });
  return n;
}

bool Sound_PrepareAll() {
  World().Sound_List.ForEach([](int32_t, CSound& s) {
    s.Prepare();
    return true;
  });
  return true;
}

int32_t Sound_AddFromFile(const std::string& fname, int32_t kind, bool preload) {
  return World().Sound_List.AddFrom(
      [&](CSound& s) { return s.LoadFromFile(fname, kind, preload); });
}

bool Sound_ReplaceFromFile(int32_t index, const std::string& fname, int32_t kind, bool preload) {
  return World().Sound_List.ReplaceFrom(
      index, [&](CSound& s) { return s.LoadFromFile(fname, kind, preload); });
}
