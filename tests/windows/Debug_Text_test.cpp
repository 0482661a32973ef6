// The texts of the information windows and of the mouse panel, read from the running game.
#include "windows/Debug_Text.h"
#include "run/World_Context.h"

#include <memory>

#include "runner/foundation/BM32_Bitmap.h"
#include "runner/foundation/Sprite_Mask.h"
#include "tests/windows/Debug_Test.h"

namespace {

using DebugText = DebugTest;

// Held at file scope because the sprite lambda below captures nothing and hands out a raw pointer
// to this mask. It has to stay alive for as long as instances are tested against the mouse.
std::unique_ptr<TMask> FullMask;

// Reads with no instance and index 0, and returns just the numeric part, so it suits real-valued
// globals such as mouse_x and not strings.
double BuiltIn(const char* name) {
  RValue value;
  Variable_GetBuiltIn(nullptr, Variable_FindBuiltIn(name), 0, value);
  return value.val;
}

// The lines of a text, without their line breaks.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  // Only "\r\n" ends a line here. A text that finishes with a break gives no extra empty line,
  // while an unfinished tail is still kept by the check after the loop.
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

TEST_F(DebugText, GlobalsListTheBuiltInGroupsThenTheGlobalVariables) {
  Variable_SetGlobal(Code_Variable_GetId("level"), 0, Code_Real(2.5));
  Variable_SetGlobal(Code_Variable_GetId("name"), 0, Code_String("Ann"));
  World().Run_Score = 120;
  std::vector<std::string> lines = Lines(Debug_GlobalsText());
  // Groups of 8, 9 and 6 built-ins, each followed by one separator, then the two globals: 28
  // lines. The separators therefore fall at 8, 18 and 25, and the globals start at 26.
  ASSERT_EQ(lines.size(), 8 + 1 + 9 + 1 + 6 + 1 + 2u);
  EXPECT_EQ(lines[0].substr(0, 20), "mouse_x:            ");
  EXPECT_EQ(lines[7].substr(0, 16), "keyboard_string:");
  EXPECT_EQ(lines[8], std::string(32, '_'));
  EXPECT_EQ(lines[9], "score:              120");
  EXPECT_EQ(lines[18], std::string(32, '_'));
  EXPECT_EQ(lines[24].substr(0, 11), "error_last:");
  EXPECT_EQ(lines[25], std::string(32, '_'));
  EXPECT_EQ(lines[26], "level:              2.50");
  EXPECT_EQ(lines[27], "name:               Ann");
}

TEST_F(DebugText, LocalsOfAnInstanceAndInstancesOfTheRoom) {
  CInstance* ball = AddNamed("obj_ball", 32, 16);
  ball->i_id = 12;
  Variable_SetInstanceVar(ball, Code_Variable_GetId("hp"), 0, Code_Real(3));
  CInstance* wall = AddNamed("obj_a_very_long_wall_name", 0, 0);
  wall->i_id = 100123;

  std::vector<std::string> lines =
      Lines(Debug_LocalsText(Debug_FindLocalInstance(12, "##########")));
  // The same layout with groups of 9, 13 and 4, then the instance's one own variable: 30 lines.
  // The second group starts at 10, the third at 24, and hp is the last line, 29.
  ASSERT_EQ(lines.size(), 9 + 1 + 13 + 1 + 4 + 1 + 1u);
  EXPECT_EQ(lines[0], "x:                  32");
  EXPECT_EQ(lines[1], "y:                  16");
  EXPECT_EQ(lines[10], "id:                 12");
  EXPECT_EQ(lines[24], "path_index:         -1");
  EXPECT_EQ(lines[29], "hp:                 3");
  EXPECT_EQ(Debug_LocalsText(nullptr), "NO SUCH INSTANCE EXISTS");

  // Ids are right-aligned to 6 characters and names to 14. A longer name is written whole and
  // pushes the sprite column to the right.
  EXPECT_EQ(Debug_InstancesText(),
            "   Id     Object Name    Sprite Name\r\n"
            "____________________________________\r\n"
            "    12       obj_ball    <undefined>\r\n"
            "100123 obj_a_very_long_wall_name    <undefined>\r\n");
  wall->SetMarked(true);
  EXPECT_EQ(Lines(Debug_InstancesText()).size(), 3u) << "destroyed instances are left out";
}

TEST_F(DebugText, MouseIdIsTheLastInstanceUnderTheMouse) {
  TBitmap32 bm(16, 16, 0xFFFFFFFF);
  FullMask = std::make_unique<TMask>(&bm, MASK_BOX_FULL, TRect{}, MASK_RECTANGLE, 0);
  // Sprite 0 is the only one that exists, so objects left at sprite index -1 have no mask to hit.
  Instance_World.sprite = [](int32_t ind, int32_t, RInstanceSprite& spr) {
    if (ind != 0) return false;
    spr = {1, FullMask->BoundingBox(), 8, 8, FullMask.get()};
    return true;
  };
  // Placing the instances relative to the current mouse position makes the test independent of
  // where the mouse is.
  const double mx = BuiltIn("mouse_x"), my = BuiltIn("mouse_y");
  EXPECT_EQ(Debug_MouseIdText(), "mouse id: ");
  const int32_t obj = AddObject();
  World().Object_List.Get(obj)->o_spriteindex = 0;
  CInstance* first = room->AddInstance(mx, my, obj);
  CInstance* second = room->AddInstance(mx, my, obj);
  room->AddInstance(mx + 100, my, obj);  // elsewhere
  // Both instances cover the mouse, and the one added later wins. Once it is marked, the search
  // falls back to the earlier one.
  EXPECT_EQ(Debug_MouseIdText(), "mouse id: " + std::to_string(second->i_id));
  second->SetMarked(true);
  EXPECT_EQ(Debug_MouseIdText(), "mouse id: " + std::to_string(first->i_id));
  FullMask.reset();
}

}  // namespace
