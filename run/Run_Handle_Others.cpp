#include "run/Run_Handle_Others.h"

#include "code/Code_Error.h"
#include "code/Code_Exec.h"
#include "code/Script_Context.h"
#include "run/Run_Dispatch.h"
#include "run/World_Context.h"
#include "runner/resources/TimeLine_Main.h"
#include "runner/resources/Trigger_Main.h"

namespace {

constexpr int32_t kOutsideRoom = 0, kIntersectBoundary = 1, kOutsideView = 40, kBoundaryView = 50;
constexpr int32_t kAnimationEnd = 7, kEndOfPath = 8;

// visit(inst) for every active instance by index, the count read once.
template <typename Visit>
void ForEachActive(CRoom& room, bool skipMarked, Visit visit) {
  const int32_t n = room.Number();
  for (int32_t i = 0; i < n; i++) {
    CInstance* inst = room.GetInstance(i);
    if (inst && !(skipMarked && inst->marked())) visit(inst);
  }
}

void HandleTriggers(CRoom& room, int32_t moment) {
  for (int32_t i = 0; i < World().Trigger_List.Count(); i++) {
    CTrigger* trigger = World().Trigger_List.Get(i);
    if (Run_ListedObjects(etTrigger, i).empty() || !trigger || !trigger->i_code ||
        trigger->i_moment != moment)
      continue;
    Run_DispatchIf(room, etTrigger, i, [&](CInstance* inst) {
      RValue result;
      if (Code_Execute_Quiet(inst, inst, trigger->i_code.get(), result))
        return result.kind == vkReal && result.val >= 0.5;
      Code_Error_Report("ERROR in trigger " + trigger->i_name + "\r\n" + Script().Code_ErrorText,
                        false);
      return false;
    });
  }
}

// Without a moment in any time line no instance's time line can advance or perform anything.
bool AnyMoment() {
  for (int32_t i = 0; i < World().TimeLine_List.Count(); i++)
    if (const CTimeLine* line = World().TimeLine_List.Get(i); line && line->Count() > 0)
      return true;
  return false;
}

void AdvanceTimeLine(CInstance* inst) {
  const int32_t tl = inst->i_timelineindex;
  const CTimeLine* line = tl < 0 ? nullptr : World().TimeLine_List.Get(tl);
  if (!line || line->Count() == 0 || !inst->i_timelinerunning) return;
  const double speed = inst->i_timelinespeed;
  if (speed == 0) return;
  double p = inst->i_timelineposition;
  const int32_t last = line->GetStep(line->Count() - 1);
  if (speed > 0) {
    const int32_t a = line->FindLarger(p);
    p += speed;
    const int32_t b = line->FindLarger(p);
    inst->i_timelineposition = p;
    for (int32_t k = a; k < b; k++) Event_PerformTimeLine(inst, inst, tl, k);
    if (last < p && inst->i_timelineloop) inst->i_timelineposition = 0;
  } else {
    const int32_t a = line->FindSmaller(p);
    p += speed;
    const int32_t b = line->FindSmaller(p);
    inst->i_timelineposition = p;
    for (int32_t k = a; k > b; k--) Event_PerformTimeLine(inst, inst, tl, k);
    if (p < 0 && inst->i_timelineloop) inst->i_timelineposition = last;
  }
}

// A closed rectangle of room pixels.
struct TArea {
  double left, top, right, bottom;
};

bool HasBox(const CInstance& inst) { return inst.bbox().Left != Instance_NoBox; }

bool PointIn(const CInstance& inst, const TArea& a) {
  return a.left <= inst.x() && inst.x() <= a.right && a.top <= inst.y() && inst.y() <= a.bottom;
}

// The box lies entirely outside the area; without a box, the position is outside it.
bool Outside(const CInstance& inst, const TArea& a) {
  if (!HasBox(inst)) return !PointIn(inst, a);
  const TRect& b = inst.bbox();
  return !(b.Right >= a.left && b.Left <= a.right && b.Bottom >= a.top && b.Top <= a.bottom);
}

// The box is not entirely inside the area; without a box, the position is outside it.
bool NotInside(const CInstance& inst, const TArea& a) {
  if (!HasBox(inst)) return !PointIn(inst, a);
  const TRect& b = inst.bbox();
  return !(b.Left >= a.left && b.Right <= a.right && b.Top >= a.top && b.Bottom <= a.bottom);
}

void DispatchArea(CRoom& room, int32_t number, const TArea& area,
                  bool (*test)(const CInstance&, const TArea&)) {
  Run_DispatchIf(room, etOther, number, [&](CInstance* inst) { return test(*inst, area); });
}

// Visible views of a room whose views are enabled, with their numbers.
template <typename Visit>
void ForEachShownView(CRoom& room, Visit visit) {
  if (!room.r_enableviews) return;
  for (int v = 0; v < Room_ViewCount; v++) {
    const CView& view = *room.GetView(v);
    if (view.visible)
      visit(v, TArea{static_cast<double>(view.xview), static_cast<double>(view.yview),
                     static_cast<double>(view.xview) + view.wview,
                     static_cast<double>(view.yview) + view.hview});
  }
}

}  // namespace

void Run_HandleStep(CRoom& room, int32_t moment) {
  HandleTriggers(room, moment);
  Run_Dispatch(room, etStep, moment);
}

void Run_HandleTimeLines(CRoom& room) {
  if (AnyMoment()) ForEachActive(room, true, AdvanceTimeLine);
}

void Run_HandleAlarms(CRoom& room) {
  for (int32_t i = 0; i < Instance_AlarmCount; i++) {
    Run_ForEachListed(room, etAlarm, i, [i](CInstance* inst) {
      int32_t alarm = inst->GetAlarm(i);
      if (alarm < 0) return;
      inst->SetAlarm(i, --alarm);
      if (alarm == 0) Event_Perform(inst, inst, etAlarm, i);
    });
  }
}

void Run_HandleMotion(CRoom& room) {
  // Instances that cannot move are passed over: for them the walk would change nothing.
  const int32_t n = room.Number();
  for (int32_t i = room.Slot_Find(0, n, Instance_ActsMotion); i < n;
       i = room.Slot_Find(i + 1, n, Instance_ActsMotion)) {
    CInstance* inst = room.GetInstance(i);
    if (!inst) continue;
    inst->Adapt_Speed();
    if (inst->Adapt_Path()) Event_Perform(inst, inst, etOther, kEndOfPath);
    inst->SetPosition(inst->x() + inst->hspeed(), inst->y() + inst->vspeed());
  }
}

void Run_HandleOtherEvents(CRoom& room) {
  const TArea whole{0, 0, static_cast<double>(room.r_width), static_cast<double>(room.r_height)};
  DispatchArea(room, kOutsideRoom, whole, Outside);
  DispatchArea(room, kIntersectBoundary, whole, NotInside);
  ForEachShownView(
      room, [&room](int v, const TArea& a) { DispatchArea(room, kOutsideView + v, a, Outside); });
  ForEachShownView(room, [&room](int v, const TArea& a) {
    DispatchArea(room, kBoundaryView + v, a, NotInside);
  });
}

void Run_HandleAnimation(CRoom& room) {
  // The event each object finds is kept from step to step while the objects and their events stay.
  static CEventPerformer animationEnd(etOther, kAnimationEnd);
  // Without the event no code runs in the walk, which then leaves the instances' objects unread.
  const bool ends = animationEnd.Any();
  ForEachActive(room, false, [ends](CInstance* inst) {
    inst->i_imageindex += inst->i_imagespeed;
    const int32_t count = inst->imagenumber();
    if (inst->i_imageindex < count) return;  // the same as floor(imageindex) < count, count whole
    inst->i_imageindex -= count;
    if (ends) animationEnd.Perform(inst);
  });
}
