/*
 * Shows the splash by one of three ways in and ends it by one way out. ShowModal, ShowModeless and
 * Embed open a drawing context and call Begin; Draw then paints from the modal loop, from the
 * s_paint timer, or when PaintEmbedded is called. Keys, clicks, the close message and the timer
 * all end in CloseForm, which s_showing lets run once per showing. A click found while drawing is
 * only noted in s_close_asked and acted on after the frame.
 */
#include "platform/ui/SplashForm.h"

#include <SDL2/SDL.h>
#include <imgui.h>

#include <cstdio>

#include "platform/ui/RichView.h"
#include "platform/ui/UI_Font.h"
#include "platform/ui/UI_Video.h"
#include "platform/window/Window_Frame.h"

namespace {
constexpr int kEscape = 27;
constexpr float kCloseSize = 24;
}  // namespace

TSplashForm::TSplashForm()
    : CloseTimer(1000, false, [this] { CloseForm(); }),
      RewindTimer(100, false,
                  [this] {
                    if (OnRewind) OnRewind();
                  }),
      s_paint(30, false, [this] { PaintEmbedded(); }) {
  SetClientSize(632, 453);
  OnMessage = [this](TMessage& m) {
    if (m.kind == TMessageKind::KeyDown) FormKeyDown(m.key);
    if (m.kind == TMessageKind::Close) CloseForm();
  };
}

void TSplashForm::PrintHeadless() const {
  std::fprintf(stderr, "[%s] %s\n", Caption().empty() ? "Splash" : Caption().c_str(),
               Description.c_str());
}

void TSplashForm::Begin() {
  s_showing = true;
  SDL_ShowCursor(ShowCursor ? SDL_ENABLE : SDL_DISABLE);
}

void TSplashForm::ShowModal() {
  if (!Open()) {
    PrintHeadless();
    // CloseForm returns at once unless s_showing is set, so it is set here for OnClose to run
    // though nothing was shown.
    s_showing = true;
    return CloseForm();
  }
  Window_SetStyle(NativeHandle(), Border, false, StayOnTop);
  Begin();
  Show();
  UI_RunModal(
      *this, [this] { Draw(); },
      [this] {
        // UI_RunModal asks this between frames, so a click noted in Draw closes the window with no
        // frame open.
        CloseIfAsked();
        return !s_showing;
      });
}

void TSplashForm::ShowModeless() {
  if (!Open()) {
    PrintHeadless();
    s_showing = true;
    return CloseForm();
  }
  Window_SetStyle(NativeHandle(), Border, false, StayOnTop);
  Begin();
  Show();
  s_paint.SetEnabled(true);
}

bool TSplashForm::Embed(TWindow& host) {
  if (!OpenOn(host)) {
    PrintHeadless();
    // Unlike the two Show methods, this runs no OnClose; the caller learns of it from the result
    // alone.
    return false;
  }
  Begin();
  return true;
}

void TSplashForm::PaintEmbedded() {
  Frame([this] { Draw(); });
  CloseIfAsked();
}

void TSplashForm::CloseIfAsked() {
  if (!s_close_asked) return;
  s_close_asked = false;
  CloseForm();
}

void TSplashForm::CloseForm() {
  if (!s_showing) return;
  // Cleared before the teardown, so a CloseForm reached again from there or from OnClose stops at
  // the guard above.
  s_showing = false;
  s_close_asked = false;
  s_paint.SetEnabled(false);
  CloseTimer.SetEnabled(false);
  RewindTimer.SetEnabled(false);
  Hide();
  Close();
  // Close has ended the context and the textures with it, so the images only forget their names
  // and upload again at the next showing.
  SplashImage.Release();
  s_movie.Release();
  s_page.Release();
  SDL_ShowCursor(SDL_ENABLE);
  if (OnClose) OnClose();
}

void TSplashForm::FormKeyDown(int key) {
  if (key == kEscape && StopKey) CloseForm();
}

void TSplashForm::FormMouseDown() {
  if (StopMouse) CloseForm();
}

void TSplashForm::Draw() {
  ImDrawList* list = ImGui::GetWindowDrawList();
  ImVec2 o = ImGui::GetWindowPos();
  list->AddRectFilled(o, ImVec2(o.x + PanelWidth, o.y + PanelHeight), UI_Colour(Color));
  if (Content == TContent::Image)
    UI_DrawImage(SplashImage, float(ImageLeft), float(ImageTop), float(ImageWidth),
                 float(ImageHeight));
  if (Content == TContent::Video)
    UI_DrawVideo(s_movie, MoviePlayer, float(MovieLeft), float(MovieTop), float(MovieWidth),
                 float(MovieHeight));
  if (Content == TContent::Web) {
    SplashWeb.Pump();
    s_page.Set(SplashWeb.Picture());
    if (!s_page.Empty())
      UI_DrawImage(s_page, 0, 0, float(s_page.picture->width), float(s_page.picture->height));
  }
  if (Content == TContent::Text)
    UI_RichView("##splashtext", SplashText, 0xE1FFFF, 0, 0, float(PanelWidth), float(PanelHeight),
                false);
  // The click on the X hovers an item, so the StopMouse test below passes it over and the button
  // works even with StopMouse off.
  bool clicked_close = false;
  if (CloseButton) {
    // In the top right corner: a panel 632 wide puts the left edge at 608.
    ImGui::SetCursorPos(ImVec2(PanelWidth - kCloseSize, 0));
    clicked_close = ImGui::Button("X", ImVec2(kCloseSize, kCloseSize));
  }
  // Closed once the frame is drawn: closing ends the drawing context.
  if (clicked_close ||
      (StopMouse && ImGui::IsMouseClicked(ImGuiMouseButton_Left) && !ImGui::IsAnyItemHovered()))
    s_close_asked = true;
}
