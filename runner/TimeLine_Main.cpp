/*
 * Holds the program's list of time lines and hands loading and saving to the shared resource-list
 * code.
 */
#include "runner/TimeLine_Main.h"

#include "runner/Resource_Names.h"

TResourceList<CTimeLine> TimeLine_List("__newtimeline");

bool TimeLine_LoadFromStream(CStream& stream) {
  return Resource_LoadAndShareNames(TimeLine_List, rkTimeLine, stream);
}
void TimeLine_SaveToStream(CStream& stream) { TimeLine_List.SaveToStream(stream); }
