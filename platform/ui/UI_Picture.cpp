/*
 * Uploads pictures as OpenGL textures and draws them through ImGui. UI_DrawImage gets its texture
 * from TUIImage, which compares the picture's address with the one last uploaded, so pixels
 * changed in place are not noticed.
 */
#include "platform/ui/UI_Picture.h"

#include <SDL2/SDL_opengl.h>
#include <imgui.h>

#include <vector>

unsigned UI_MakeTexture(const TPicture& picture) {
  std::vector<uint8_t> rgba(picture.pixels.size() * 4);
  for (size_t i = 0; i < picture.pixels.size(); i++) {
    // Reordered from a packed word to bytes: 0x80FF0000 becomes FF 00 00 80.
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

void UI_FreeTexture(unsigned texture) {
  GLuint t = texture;
  if (t) glDeleteTextures(1, &t);
}

unsigned TUIImage::Texture() {
  if (Empty()) return 0;
  if (uploaded != picture.get()) {
    UI_FreeTexture(texture);
    texture = UI_MakeTexture(*picture);
    uploaded = picture.get();
  }
  return texture;
}

// Deletes nothing, as the texture goes with its context. Clearing uploaded makes the next
// Texture() upload again, where a stale name would belong to a context that is gone.
void TUIImage::Release() {
  texture = 0;
  uploaded = nullptr;
}

void UI_DrawImage(TUIImage& image, float x, float y, float w, float h, float u1, float v1) {
  unsigned texture = image.Texture();
  if (!texture || w <= 0 || h <= 0) return;
  ImVec2 origin = ImGui::GetWindowPos();
  ImGui::GetWindowDrawList()->AddImage(
      reinterpret_cast<ImTextureID>(static_cast<uintptr_t>(texture)),
      ImVec2(origin.x + x, origin.y + y), ImVec2(origin.x + x + w, origin.y + y + h), ImVec2(0, 0),
      ImVec2(u1, v1));
}
