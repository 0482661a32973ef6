/*
 * Loads, saves and compiles the world's time lines; compiling puts each index in Run_EventObject
 * first, since CTimeLine::Compile leaves that to its caller.
 */
#include "runner/resources/TimeLine_Main.h"

#include "run/World_Context.h"
#include "runner/resources/Resource_Names.h"

bool TimeLine_LoadFromStream(CStream& stream) {
  return Resource_LoadAndShareNames(World().TimeLine_List, rkTimeLine, stream);
}
void TimeLine_SaveToStream(CStream& stream) { World().TimeLine_List.SaveToStream(stream); }

bool TimeLine_CompileAll() {
  return World().TimeLine_List.ForEach([](int32_t index, CTimeLine& timeline) {
    World().Run_EventObject = index;
    return timeline.Compile();
  });
}
