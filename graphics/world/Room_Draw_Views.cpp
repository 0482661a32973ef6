// Views following instances, the view ports they record and the region they need.
#include <algorithm>
#include <cstdint>

#include "graphics/device/Graphics_D3D.h"
#include "graphics/device/Graphics_Window.h"
#include "graphics/world/Room_Draw.h"
#include "run/Instance_Class.h"
#include "run/Room_Class.h"
#include "run/World_Context.h"
#include "runner/foundation/Support_Round.h"
#include "runner/foundation/Support_Various.h"
#include "runner/resources/Object_Main.h"

namespace {

// An instance id from 100000, else an object and its descendants; the first not marked.
CInstance* Followed(const CRoom& room, int32_t index) {
  if (index >= 100000) {
    for (int32_t i = 0; i < room.Number(); i++) {
      CInstance* inst = room.GetInstance(i);
      if (inst && !inst->marked() && inst->i_id == index) return inst;
    }
  } else if (World().Object_List.Exists(index)) {
    for (int32_t i = 0; i < room.Obj_Number_Recursive(index); i++) {
      CInstance* inst = room.Obj_Instance_Recursive(index, i);
      if (inst && !inst->marked()) return inst;
    }
  }
  return nullptr;
}

// One axis of the view: pos and size of the view, the instance's coordinate, the border kept
// around it, the room's extent and the largest move (negative: none).
// Worked in 64 bits so that no game value overflows.
int32_t Follow(int64_t pos, int64_t size, int64_t at, int64_t border, int64_t extent,
               int64_t speed) {
  int64_t p = pos;
  if (2 * border >= size) {
    p = at - size / 2;
  } else if (at - border < pos) {
    p = at - border;
  } else if (at + border > pos + size) {
    p = at + border - size;
  }
  if (p < 0) p = 0;
  if (p + size > extent) p = extent - size;
  if (speed >= 0) {
    if (pos - p > speed) p = pos - speed;
    if (p - pos > speed) p = pos + speed;
  }
  return static_cast<int32_t>(std::clamp<int64_t>(p, INT32_MIN, INT32_MAX));
}

}  // namespace

void GR_Screen_Update_Views(CRoom& room) {
  if (!room.r_enableviews) {
    for (int i = 0; i < Room_ViewCount; i++) GR_Window_Clear_View_Port(i);
    return;
  }
  for (CView& v : room.r_view) {
    if (!v.visible) continue;
    const CInstance* inst = Followed(room, v.index);
    if (!inst) continue;
    v.xview = Follow(v.xview, v.wview, Round_Int32(inst->x()), v.hborder, room.r_width, v.hspeed);
    v.yview = Follow(v.yview, v.hview, Round_Int32(inst->y()), v.vborder, room.r_height, v.vspeed);
  }
  for (int i = 0; i < Room_ViewCount; i++) {
    GR_Window_Clear_View_Port(i);
    const CView& v = room.r_view[static_cast<size_t>(i)];
    if (v.visible)
      GR_Window_Set_View_Port(i, v.xport, v.yport, v.wport, v.hport, v.xview, v.yview, v.wview,
                              v.hview, v.angle);
  }
}

void GR_Screen_Fit_Region_To_Views(const CRoom& room) {
  int w = 8, h = 8;
  if (room.r_enableviews) {
    for (const CView& v : room.r_view) {
      if (!v.visible) continue;
      w = std::max(w, v.xport + v.wport);
      h = std::max(h, v.yport + v.hport);
    }
  } else {
    w = room.r_width;
    h = room.r_height;
  }
  w = std::min(w, Display_GetWidth());
  h = std::min(h, Display_GetHeight());
  if (w == GR_Window_Get_Region_Width() && h == GR_Window_Get_Region_Height()) return;
  GR_Window_Set_Region_Size(w, h, true);
  GR_Window_Default();
  GR_D3D_Set_Region_Size(w, h);
}
