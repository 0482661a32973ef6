#pragma once
// Room transitions: the old room's last picture and the new room's first one, drawn into two
// surfaces, blended over steps + 1 frames by one of the 21 built-in kinds or by the script or
// extension function a game defined for the kind.
#include <cstdint>
#include <string>
#include <vector>

class CRoom;

// The module's state with its start values, a part of the world's record (the
// surfaces themselves belong to the surface table).
struct RTransitionState {
  int32_t GR_Transition_Kind = 0;  // being prepared or played; -1 after a failed preparation
  int32_t GR_Transition_SurfaceOld = -1, GR_Transition_SurfaceNew = -1;
  int32_t GR_Transition_Steps = 80;  // at least 1
  // By kind: the function index (-1 none) and the name the game gave.
  std::vector<int32_t> GR_Transition_Funcs;
  std::vector<std::string> GR_Transition_Names;
};

// Binds a kind (0 < kind < 1000000; others are ignored) to the function with that name; false
// when there is none.
bool GR_Transition_Define(int32_t kind, const std::string& name);
// The built-in kinds 1..21 and every kind bound to a function.
bool GR_Transition_Exists(int32_t kind);
// Values below 1 become 1.
void GR_Transition_Set_Steps(int32_t n);
int32_t GR_Transition_Get_Steps();

// At the end of a room: for a kind that exists, the room is drawn into the old surface and the
// new surface becomes the render target, for the next room's first picture.
void GR_Transition_Prepare(CRoom& room, int32_t kind);
// At the start of the new room, after its first picture: the frames of the prepared kind, each
// presented; without one, the frame is presented as it is. The surfaces go afterwards.
void GR_Transition_Perform();
// A prepared transition that will not be played (the new room is not drawn at its start): the
// screen is the target again and the surfaces go.
void GR_Transition_Drop();
// One frame of a kind at the fraction f (0..1) of the way, from the two surfaces to the current
// target: a defined kind runs its function, a built-in kind draws itself.
void GR_Transition_Draw(int32_t kind, double f);
