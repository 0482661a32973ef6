#include "platform/ui/LoadForm.h"

#include <SDL2/SDL.h>
#include <imgui/imgui.h>

#include "platform/ui/MessageBox.h"
#include "platform/ui/UI_Picture.h"
#include "platform/window/Window_Frame.h"

TLoadForm::TLoadForm() {
  SetBorderless(true);
  LoadFullShape.texture_stale = LoadEmptyShape.texture_stale = LoadImage.texture_stale = true;
}

TLoadForm::~TLoadForm() {
  if (l_cursor) SDL_FreeCursor(static_cast<SDL_Cursor*>(l_cursor));
}

void TLoadForm::SetShowing(bool on) {
  if (!on) {
    Hide();
    if (l_cursor) SDL_SetCursor(SDL_GetDefaultCursor());
    // A hidden loading window keeps no drawing context of its own during the game: its
    // textures go with the context, and showing it again makes both anew.
    Close();
    for (TShape* shape : {&LoadImage, &LoadEmptyShape, &LoadFullShape}) {
      shape->texture = 0;
      shape->texture_stale = true;
    }
    return;
  }
  // A real window wherever there is video; it is drawn only where someone can see it. With a
  // transparent colour it is shaped before it is shown: it is not there where its picture has
  // that colour.
  SetShaped(TransparentColor);
  SetBounds(Left(), Top(), ClientWidth, ClientHeight);
  const TPicture* image = LoadImage.picture.get();
  if (TransparentColor && image && image->width == ClientWidth && image->height == ClientHeight &&
      Window_SetColorKeyShape(NativeHandle(), ClientWidth, ClientHeight, image->pixels.data(),
                              TransparentColorValue))
    SetBounds(Left(), Top(), ClientWidth, ClientHeight);  // a shaped window is made off the screen
  Show();
  if (!Open()) return;
  if (AlphaBlendValue < 255)
    SDL_SetWindowOpacity(static_cast<SDL_Window*>(NativeHandle()), AlphaBlendValue / 255.0f);
  if (!l_cursor) l_cursor = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_WAIT);
  if (l_cursor) SDL_SetCursor(static_cast<SDL_Cursor*>(l_cursor));
}

void TLoadForm::DrawShape(TShape& shape, int width) {
  if (!shape.visible || width <= 0 || shape.height <= 0) return;
  ImDrawList* draw = ImGui::GetWindowDrawList();
  ImVec2 origin = ImGui::GetWindowPos();
  ImVec2 a(origin.x + shape.left, origin.y + shape.top);
  ImVec2 b(a.x + width, a.y + shape.height);
  if (!shape.picture || shape.picture->width <= 0 || shape.picture->height <= 0) {
    // Without a picture: a plain bar in the window's own colours.
    draw->AddRectFilled(
        a, b, &shape == &LoadFullShape ? IM_COL32(40, 90, 200, 255) : IM_COL32(200, 200, 200, 255));
    return;
  }
  if (shape.texture_stale) {
    UI_FreeTexture(shape.texture);
    shape.texture = UI_MakeTexture(*shape.picture);
    shape.texture_stale = false;
  }
  // Unstretched, the picture keeps its size and is cut at the shape's width.
  float u = shape.stretch ? 1.0f : float(width) / float(shape.picture->width);
  float v = shape.stretch ? 1.0f : float(shape.height) / float(shape.picture->height);
  draw->AddImage(reinterpret_cast<ImTextureID>(static_cast<uintptr_t>(shape.texture)), a, b,
                 ImVec2(0, 0), ImVec2(u, v));
}

void TLoadForm::Paint() {
  if (!Visible() || UI_Headless()) return;
  Frame([this] {
    DrawShape(LoadImage, LoadImage.width);
    DrawShape(LoadEmptyShape, LoadEmptyShape.width);
    DrawShape(LoadFullShape, LoadFullShape.width);
    if (LoadLabel.visible) {
      ImVec2 origin = ImGui::GetWindowPos();
      float y = LoadLabel.top + (LoadLabel.height - ImGui::GetTextLineHeight()) / 2;
      ImGui::GetWindowDrawList()->AddText(ImVec2(origin.x + LoadLabel.left, origin.y + y),
                                          IM_COL32(0, 0, 0, 255), LoadLabel.text.c_str());
    }
  });
}
