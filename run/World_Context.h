#pragma once
// The world layer's state: the game's resources, the running game, its rooms, input, motion,
// particles and text, every field in one record with its start values, reached by its name
// (RWorld& w = World(); then w.Run_CurrentRoom). Main thread only, but for the sprites' shape
// count, which the loading threads raise.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graphics/world/Graphics_Text.h"
#include "graphics/world/Graphics_Transition.h"
#include "graphics/world/Particle_Action.h"
#include "graphics/world/Particle_Effect.h"
#include "graphics/world/Particle_Main.h"
#include "run/IO_State.h"
#include "run/Object_Lists.h"
#include "run/Run_Global.h"
#include "run/Run_Timing.h"
#include "runner/foundation/Resource_List.h"
#include "runner/resources/Extension_Main.h"

class CBackground;
class CDataFile;
class CFont;
class CGrid;
class CInstance;
class CObject;
class CPath;
class CRoom;
class CScript;
class CSound;
class CSprite;
class CTimeLine;
class CTrigger;
class TParticleForm;
namespace IO {
class TCallback;
}

// What the collision grids follow between their uses: instances whose boxes changed, and the
// changes of the rooms' lists that no grid can follow (a list rebuilt, emptied, reordered or an
// instance freed).
struct RCollisionWatch {
  uint64_t changes = 0;           // every box change and every list change
  uint64_t lists = 1;             // every list change; a grid built at another value is built again
  bool recording = false;         // a grid is up to date with lists and reads moved
  std::vector<CInstance*> moved;  // boxes changed since lists last changed, while recording
};

// What event lists keep while they run: their depth, and what was removed meanwhile.
struct REventRetire {
  int32_t depth = 0;  // event lists running
  std::vector<std::shared_ptr<void>> bin;
};

// The game's data besides its resource lists: the included files, the id counters, the room
// order, the library code and the objects' event lists.
struct RGameData {
  std::vector<std::unique_ptr<CDataFile>> DataFile_List;
  // The last instance id and tile id used by the definitions; the id counters go on from them.
  int32_t Instance_LastId = 0;
  int32_t Tile_LastId = 0;
  std::vector<int32_t> Room_Order;  // room indices in play order; at least one once loaded
  // The running extension function's name while Script_Index is -1 in one, else empty.
  std::string Script_CallName;
  // The action libraries' initialization code, run at every game start before the first room.
  std::vector<std::string> Action_LibraryInitCode;

  // Object_EventList[type][number]: the ascending indices of the objects with that event.
  std::array<std::vector<std::vector<int32_t>>, Event_TypeCount> Object_EventList;
  std::vector<TColPair> Object_ColPairs;
};

// The keyboard, the mouse and where the mouse was in the room (IO_Main.h,
// Run_Handle_Interaction.h).
struct RInputState {
  TKeyState IO_Keys;
  TMouseState IO_Mouse;
  // The mouse in room coordinates at this step's mouse phase, and at the previous step's.
  int32_t Run_MouseX = 0, Run_MouseY = 0;
  int32_t Run_MouseXPrevious = 0, Run_MouseYPrevious = 0;
};

// Motion planning (Motion_Grid.h, Motion_Potential.h).
struct RMotionState {
  std::vector<std::unique_ptr<CGrid>> Motion_Grids;
  double Motion_MaxRot = 30;  // degrees an instance may turn in one step; also the turn on the spot
  double Motion_RotStep = 10;  // degrees between the directions tried
  double Motion_Ahead = 3;     // step sizes ahead that must be free
  bool Motion_OnSpot = true;   // a blocked instance turns on the spot
};

// The modules' own records are its parts, their fields the layer's (w.Run_Score,
// w.Particle_Types). Made and freed where the resource classes are complete (World_Context.cpp);
// the rooms go before the watches their destructors reach.
struct RWorld : RRunGlobal,
                RExtensionGlobal,
                RTextState,
                RTransitionState,
                RParticleGlobal,
                REffectGlobal,
                RActionPartGlobal,
                RGameData,
                RInputState,
                RMotionState {
  RWorld();
  ~RWorld();
  RWorld(const RWorld&) = delete;
  RWorld& operator=(const RWorld&) = delete;

  // ---- what the collision grids and the event lists follow ----
  RCollisionWatch Collision_Watch;
  REventRetire Event_RetireState;
  // Raised whenever a sprite's origin or box changes (Sprite_ShapeVersion), also while loading.
  std::atomic<uint64_t> Sprite_ShapeChanges{0};

  // The clock and the wait the loop paces itself by: Timing_GetMicroseconds and
  // Timing_WaitMicroseconds, or a test's fake clock.
  TRunClock Run_Clock;
  IO::TCallback* IO_Callback = nullptr;  // the game window's input sink, made once and kept

  // ---- the game's resources (runner/resources/); their names' prefixes in RWorld() ----
  TResourceList<CSprite> Sprite_List;
  TResourceList<CSound> Sound_List;
  TResourceList<CBackground> Background_List;
  TResourceList<CPath> Path_List;
  TResourceList<CScript> Script_List;
  TResourceList<CFont> Font_List;
  TResourceList<CTimeLine> TimeLine_List;
  TResourceList<CObject> Object_List;
  TResourceList<CRoom> Room_List;
  TResourceList<CTrigger> Trigger_List;
  // Counts the rebuilds: an event found for an object stays the one to run until the next one,
  // or until the object list changes (its Generation).
  uint64_t Object_EventListsVersion = 0;

  TParticleForm* ParticleForm = nullptr;  // holds the particle shapes' pictures; freed by its maker
};

extern RWorld World_Context;  // reached through World()
inline RWorld& World() { return World_Context; }

// Every field to its start value: the rooms and the resources freed (the lists emptied, so their
// generations go on), the text's default font and the particle shapes with their textures, so
// this runs while the device still holds them. What caches compare against goes on counting
// (the collision watch's lists, the event lists' version, the shape count); the clock, the input
// sink and the particle form stay, their makers' to change.
void World_Reset();
// What every game start puts back: the score, the lives, the cursor, the step count and the
// transition asked for.
void World_ResetGameStart();

// Asks for a room change: a room's index or one of the values above. Nothing replaces the stop
// that a fatal error asked for: after it the game only ends.
inline void Run_RequestRoomChange(int32_t change) {
  RWorld& w = World();
  if (w.Run_PendingRoomChange != Run_RoomChangeFatal) w.Run_PendingRoomChange = change;
}

inline RRunEvent Run_RunningEvent() {
  const RWorld& w = World();
  return {w.Run_EventObject, w.Run_EventType, w.Run_EventNumber, w.Run_EventAction};
}
inline void Run_SetRunningEvent(const RRunEvent& e) {
  RWorld& w = World();
  w.Run_EventObject = e.object;
  w.Run_EventType = e.type;
  w.Run_EventNumber = e.number;
  w.Run_EventAction = e.action;
}
