#include "runner/resources/TimeLine_Main.h"

#include "run/Run_Global.h"
#include "runner/resources/Resource_Names.h"

TResourceList<CTimeLine> TimeLine_List("__newtimeline");

bool TimeLine_LoadFromStream(CStream& stream) {
  return Resource_LoadAndShareNames(TimeLine_List, rkTimeLine, stream);
}
void TimeLine_SaveToStream(CStream& stream) { TimeLine_List.SaveToStream(stream); }

bool TimeLine_CompileAll() {
  return TimeLine_List.ForEach([](int32_t index, CTimeLine& timeline) {
    Run_EventObject = index;
    return timeline.Compile();
  });
}
