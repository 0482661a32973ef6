#pragma once
// The event world with what the step and room changes need besides: one 16 x 16 sprite (index
// 0, origin at its top left, a full rectangle mask) and clean input, time lines, triggers and
// event lists.
#include <memory>
#include <string>

#include "run/IO_Main.h"
#include "run/Object_Lists.h"
#include "run/World_Context.h"
#include "runner/foundation/BM32_Bitmap.h"
#include "runner/foundation/Sprite_Mask.h"
#include "runner/resources/TimeLine_Main.h"
#include "runner/resources/Trigger_Main.h"
#include "tests/run/Event_World.h"

inline std::unique_ptr<TMask> StepWorld_Mask;

// mark(text) logs the text followed by self's id and a blank.
inline void StepWorld_Mark(CInstance* self, CInstance*, int32_t, RValue* args, RValue&) {
  World_Log += args[0].str + std::to_string(self ? self->i_id : -4) + " ";
}

// event() logs the running event's type and number and a blank.
inline void StepWorld_Event(CInstance*, CInstance*, int32_t, RValue*, RValue&) {
  World_Log +=
      std::to_string(World().Run_EventType) + "," + std::to_string(World().Run_EventNumber) + " ";
}

inline CAction MarkAction(const std::string& text) {
  return FunctionAction("mark", {Code_String(text)});
}

// Appends the action to an event.
inline void AppendAction(CEvent& event, CAction action) {
  event.AddCodeAction("");
  *event.GetAction(event.Count() - 1) = std::move(action);
}

class StepWorldTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    Code_Function_Add("mark", StepWorld_Mark, 1);
    Code_Function_Add("event", StepWorld_Event, 0);
    TBitmap32 bm(16, 16, 0xFFFFFFFF);
    StepWorld_Mask = std::make_unique<TMask>(&bm, MASK_BOX_FULL, TRect{}, MASK_RECTANGLE, 0);
    Instance_World.sprite = [](int32_t ind, int32_t, RInstanceSprite& spr) {
      if (ind != 0) return false;
      spr = {1, StepWorld_Mask->BoundingBox(), 0, 0, StepWorld_Mask.get()};
      return true;
    };
    World().TimeLine_List.Clear();
    World().Trigger_List.Clear();
    IO_Clear();
  }
  void TearDown() override {
    for (auto& rows : World().Object_EventList) rows.clear();
    World().TimeLine_List.Clear();
    World().Trigger_List.Clear();
    IO_Clear();
    WorldTest::TearDown();
    StepWorld_Mask.reset();
  }

  // An object drawn with sprite 0 (so its instances have a box) or none.
  static int32_t AddSpriteObject(bool sprite) {
    const int32_t obj = AddObject();
    World().Object_List.Get(obj)->o_spriteindex = sprite ? 0 : -1;
    return obj;
  }

  IO::TCallback input;
};
