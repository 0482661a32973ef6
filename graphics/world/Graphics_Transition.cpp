#include "graphics/world/Graphics_Transition.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "code/Code_Script.h"
#include "code/Script_Context.h"
#include "graphics/device/Graphics_D3D.h"
#include "graphics/device/Graphics_Draw.h"
#include "graphics/device/Graphics_Surface.h"
#include "graphics/device/Graphics_Sync.h"
#include "graphics/world/Room_Draw.h"
#include "platform/window/Window.h"
#include "run/Instance_Class.h"
#include "run/World_Context.h"
#include "runner/foundation/Support_Round.h"

namespace {

constexpr int32_t kBuiltInKinds = 21;
constexpr int32_t kKindLimit = 1000000;
constexpr int32_t kGrowth = 1000;
constexpr uint32_t kWhite = 0xFFFFFF;

// Nearest, halves to even.
double R(double v) { return std::nearbyint(v); }

bool Defined(int32_t kind) {
  return kind >= 1 && kind < static_cast<int32_t>(World().GR_Transition_Funcs.size()) &&
         World().GR_Transition_Funcs[kind] >= 0;
}

// ---- the built-in kinds, from the old surface o and the new surface n over w x h ----

void Whole(int32_t id, double x, double y) { GR_Surface_Draw(id, x, y); }

void WholeFaded(int32_t id, double alpha) { GR_Surface_Draw_Ext(id, 0, 0, 1, 1, 0, kWhite, alpha); }

// A part of a surface at its own place.
void InPlace(int32_t id, double left, double top, double width, double height) {
  GR_Surface_Draw_Part(id, left, top, width, height, left, top, 1, 1, kWhite, 1);
}

// Kinds 1 to 4: the new room revealed from the left, right, top or bottom.
void Reveal(int32_t side, double w, double h, double f) {
  Whole(World().GR_Transition_SurfaceOld, 0, 0);
  const int32_t n = World().GR_Transition_SurfaceNew;
  switch (side) {
    case 1: InPlace(n, 0, 0, R(w * f), h); break;
    case 2: InPlace(n, w - R(w * f), 0, R(w * f), h); break;
    case 3: InPlace(n, 0, 0, w, R(h * f)); break;
    default: InPlace(n, 0, h - R(h * f), w, R(h * f)); break;
  }
}

// Kinds 10 to 13: every other strip of the new room added one by one during the first half of
// the steps, the rest revealed from the side behind them during the second. (dh, dv) is the
// direction: (1, 0) from the left, (-1, 0) the right, (0, 1) the top, (0, -1) the bottom.
void Interlaced(int32_t dh, int32_t dv, double w, double h, double f) {
  const int32_t s = World().GR_Transition_Steps, c = Round_Int32(s * f), g = s / 2;
  const int32_t n = World().GR_Transition_SurfaceNew;
  if (c == s) {
    Whole(n, 0, 0);
    return;
  }
  if (g < c) {
    Reveal(dh == 1 ? 1 : dh == -1 ? 2 : dv == 1 ? 3 : 4, w, h, double(c - g) / g);
  } else {
    Whole(World().GR_Transition_SurfaceOld, 0, 0);
  }
  const int32_t direction = dh != 0 ? dh : dv;
  for (int32_t i = 0; i <= g; i++) {
    if (direction == 1 ? i > c : i < g - c) continue;
    if (dh != 0)
      InPlace(n, R(w / s * 2 * i), 0, R(w / s), h);
    else
      InPlace(n, 0, R(h / s * 2 * i), w, R(h / s));
  }
}

// Kinds 18 and 19: the new room grows from the middle, turning by a (radians) about its
// top-left corner, placed so that its centre stays at the middle.
void Spin(double a, double w, double h, double f) {
  Whole(World().GR_Transition_SurfaceOld, 0, 0);
  const double c = std::cos(a), s = std::sin(a);
  GR_Surface_Draw_Ext(World().GR_Transition_SurfaceNew, w / 2 - f * w / 2 * c - f * h / 2 * s,
                      h / 2 - f * h / 2 * c + f * w / 2 * s, f, f, a * 180 / std::numbers::pi,
                      kWhite, 1);
}

void DrawBuiltIn(int32_t kind, double f) {
  int wi, hi;
  GR_D3D_Get_Region_Size(wi, hi);
  const double w = wi, h = hi;
  const int32_t o = World().GR_Transition_SurfaceOld, n = World().GR_Transition_SurfaceNew;
  switch (kind) {
    case 1:
    case 2:
    case 3:
    case 4: Reveal(kind, w, h, f); break;
    case 5:
      Whole(o, 0, 0);
      InPlace(n, R((w - w * f) / 2), R((h - h * f) / 2), R(w * f), R(h * f));
      break;
    case 6:
      Whole(o, 0, 0);
      Whole(n, R(w * f) - w, 0);
      break;
    case 7:
      Whole(o, 0, 0);
      Whole(n, w - R(w * f), 0);
      break;
    case 8:
      Whole(o, 0, 0);
      Whole(n, 0, R(h * f) - h);
      break;
    case 9:
      Whole(o, 0, 0);
      Whole(n, 0, h - R(h * f));
      break;
    case 10: Interlaced(1, 0, w, h, f); break;
    case 11: Interlaced(-1, 0, w, h, f); break;
    case 12: Interlaced(0, 1, w, h, f); break;
    case 13: Interlaced(0, -1, w, h, f); break;
    case 14:
      Whole(o, R(w * f), 0);
      Whole(n, R(w * f) - w, 0);
      break;
    case 15:
      Whole(o, -R(w * f), 0);
      Whole(n, w - R(w * f), 0);
      break;
    case 16:
      Whole(o, 0, R(h * f));
      Whole(n, 0, R(h * f) - h);
      break;
    case 17:
      Whole(o, 0, -R(h * f));
      Whole(n, 0, h - R(h * f));
      break;
    case 18: Spin(2 * std::numbers::pi * std::sqrt(f), w, h, f); break;
    case 19: Spin(-2 * std::numbers::pi * std::sqrt(f), w, h, f); break;
    case 20:
      Whole(o, 0, 0);
      WholeFaded(n, f);
      break;
    default:  // 21: fade out to black and in again
      GR_Draw_Clear(0);
      if (f > 0.5)
        WholeFaded(n, 2 * f - 1);
      else
        WholeFaded(o, 1 - 2 * f);
      break;
  }
}

// The function of a defined kind, called on a temporary instance with the two surfaces, the
// region's size and f; its failures are reported and the frame goes on.
void RunDefined(int32_t kind, double f) {
  int w, h;
  GR_D3D_Get_Region_Size(w, h);
  if (!Defined(kind)) {
    Code_Error_Report("Transition Function does not exist.", false);
    return;
  }
  const int32_t index = World().GR_Transition_Funcs[kind];
  CInstance temporary;
  RValue args[16];
  const double values[5] = {double(World().GR_Transition_SurfaceOld),
                            double(World().GR_Transition_SurfaceNew), double(w), double(h), f};
  for (int i = 0; i < 5; i++) Code_SetReal(args[i], values[i]);
  RValue result;
  bool ok = true;
  if (index >= Code_Function_ExtensionBase) {
    ok = Code_Function_World.extensionCall(index - Code_Function_ExtensionBase, &temporary,
                                           &temporary, result, args, 5);
  } else if (index >= Code_Function_ScriptBase) {
    ok = Code_Script_World().execute(index - Code_Function_ScriptBase, &temporary, &temporary, 5,
                                     args, false, result);
  }
  if (!ok) {
    Code_Error_Report("ERROR in transition function " + World().GR_Transition_Names[kind] + "\r" +
                          Script().Code_ErrorText,
                      false);
    Script().Code_ErrorPending = false;
  }
}

}  // namespace

bool GR_Transition_Define(int32_t kind, const std::string& name) {
  RWorld& w = World();
  int32_t index = -1;
  if (!Code_Function_Find(name, index)) return false;
  if (kind <= 0 || kind >= kKindLimit) return true;
  if (kind >= static_cast<int32_t>(w.GR_Transition_Funcs.size())) {
    w.GR_Transition_Funcs.resize(static_cast<size_t>(kind) + kGrowth, -1);
    w.GR_Transition_Names.resize(static_cast<size_t>(kind) + kGrowth);
  }
  w.GR_Transition_Funcs[kind] = index;
  w.GR_Transition_Names[kind] = name;
  return true;
}

bool GR_Transition_Exists(int32_t kind) {
  return (kind >= 1 && kind <= kBuiltInKinds) || Defined(kind);
}

void GR_Transition_Set_Steps(int32_t n) { World().GR_Transition_Steps = std::max(n, 1); }

int32_t GR_Transition_Get_Steps() { return World().GR_Transition_Steps; }

void GR_Transition_Prepare(CRoom& room, int32_t kind) {
  GR_Transition_Drop();  // pictures of a change that an error stopped before they were played
  World().GR_Transition_Kind = kind;
  if (!GR_Transition_Exists(kind)) return;
  int w, h;
  GR_D3D_Get_Region_Size(w, h);
  World().GR_Transition_SurfaceOld = GR_Surface_Create(w, h);
  if (World().GR_Transition_SurfaceOld < 0) {
    World().GR_Transition_Kind = -1;
    return;
  }
  GR_Surface_Set_Target(World().GR_Transition_SurfaceOld);
  // Draw events run only while no change is pending; a fatal stop they ask for stays.
  const int32_t saved = World().Run_PendingRoomChange;
  World().Run_PendingRoomChange = Run_RoomChangeNone;
  GR_Screen_Redraw(room);
  if (World().Run_PendingRoomChange != Run_RoomChangeFatal) World().Run_PendingRoomChange = saved;
  World().GR_Transition_SurfaceNew = GR_Surface_Create(w, h);
  if (World().GR_Transition_SurfaceNew < 0) {
    World().GR_Transition_Kind = -1;
    GR_Surface_Reset_Target();
    GR_Surface_Free(World().GR_Transition_SurfaceOld);
    World().GR_Transition_SurfaceOld = -1;
    return;
  }
  GR_Surface_Set_Target(World().GR_Transition_SurfaceNew);
}

void GR_Transition_Perform() {
  RWorld& w = World();
  if (!GR_Transition_Exists(w.GR_Transition_Kind)) {
    GR_D3D_End_Frame();
    return;
  }
  GR_Surface_Reset_Target();
  const int32_t steps = w.GR_Transition_Steps;
  // A signal that stops the game ends the transition at the next frame.
  for (int32_t count = 0; count <= steps && !Application_Stopping(); count++) {
    GR_D3D_Start_Frame();
    GR_Transition_Draw(w.GR_Transition_Kind, double(count) / steps);
    GR_Sync_Wait_VBlank();
    GR_D3D_End_Frame();
  }
  GR_Transition_Drop();
}

void GR_Transition_Drop() {
  RWorld& w = World();
  GR_Surface_Free(w.GR_Transition_SurfaceOld);
  GR_Surface_Free(w.GR_Transition_SurfaceNew);
  w.GR_Transition_SurfaceOld = w.GR_Transition_SurfaceNew = -1;
}

void GR_Transition_Draw(int32_t kind, double f) {
  if (Defined(kind) || kind < 1 || kind > kBuiltInKinds)
    RunDefined(kind, f);
  else
    DrawBuiltIn(kind, f);
}
