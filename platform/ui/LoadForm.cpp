#include "platform/ui/LoadForm.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_opengl.h>
#include <imgui/imgui.h>

#include <vector>

#include "platform/ui/MessageBox.h"

namespace {

// RGBA bytes of a picture's 0xAARRGGBB pixels, uploaded as a texture of the current context.
unsigned MakeTexture(const TPicture& picture) {
  std::vector<uint8_t> rgba(picture.pixels.size() * 4);
  for (size_t i = 0; i < picture.pixels.size(); i++) {
    uint32_t p = picture.pixels[i];
    rgba[i * 4 + 0] = uint8_t(p >> 16);
    rgba[i * 4 + 1] = uint8_t(p >> 8);
    rgba[i * 4 + 2] = uint8_t(p);
    rgba[i * 4 + 3] = uint8_t(p >> 24);
  }
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, picture.width, picture.height, 0, GL_RGBA,
               GL_UNSIGNED_BYTE, rgba.data());
  return texture;
}

}  // namespace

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
    return;
  }
  // A real window wherever there is video; it is drawn only where someone can see it.
  SetBounds(Left(), Top(), ClientWidth, ClientHeight);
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
    draw->AddRectFilled(a, b, &shape == &LoadFullShape ? IM_COL32(40, 90, 200, 255)
                                                        : IM_COL32(200, 200, 200, 255));
    return;
  }
  if (shape.texture_stale) {
    if (shape.texture) glDeleteTextures(1, &shape.texture);
    shape.texture = MakeTexture(*shape.picture);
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
