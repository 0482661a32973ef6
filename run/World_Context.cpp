#include "run/World_Context.h"

#include "graphics/world/Particle_Form.h"
#include "run/Instance_Class.h"
#include "run/Motion_Grid.h"
#include "run/Object_Class.h"
#include "run/Room_Class.h"
#include "runner/foundation/Support_Various.h"
#include "runner/resources/Background_Class.h"
#include "runner/resources/DataNew_Class.h"
#include "runner/resources/Extension_Main.h"
#include "runner/resources/Font_Class.h"
#include "runner/resources/Path_Class.h"
#include "runner/resources/Script_Class.h"
#include "runner/resources/Sound_Class.h"
#include "runner/resources/Sprite_Class.h"
#include "runner/resources/TimeLine_Class.h"
#include "runner/resources/Trigger_Main.h"

RWorld::RWorld()
    : Run_Clock{Timing_GetMicroseconds, Timing_WaitMicroseconds},
      Sprite_List("__newsprite"),
      Sound_List("__newsound"),
      Background_List("__newbackground"),
      Path_List("__newpath"),
      Script_List(""),
      Font_List("__newfont", 5),
      TimeLine_List("__newtimeline"),
      Object_List("__newobject"),
      Room_List("__newroom"),
      Trigger_List("", 1, false) {}
RWorld::~RWorld() {
  // The rooms' and sprites' destructors reach the watches and the shape count, which are
  // members and go before the parts.
  Run_CurrentRoom = nullptr;
  Run_RoomCopies.clear();
  Run_PersistentInstances.clear();
  for (std::unique_ptr<CSprite>& shape : Particle_Shapes) shape.reset();
  GR_Text_DefaultFont.reset();
}

RWorld World_Context;
