/*
 * Paints a black rectangle and stretches the player's current picture over it; without a picture
 * the black stays.
 */
#include "platform/ui/UI_Video.h"

#include <imgui.h>

void UI_DrawVideo(TUIImage& shown, TVideo& player, float x, float y, float w, float h) {
  const ImVec2 o = ImGui::GetWindowPos();
  ImGui::GetWindowDrawList()->AddRectFilled(
      ImVec2(o.x + x, o.y + y), ImVec2(o.x + x + w, o.y + y + h), IM_COL32(0, 0, 0, 255));
  shown.Set(player.Picture());
  UI_DrawImage(shown, x, y, w, h);
}
