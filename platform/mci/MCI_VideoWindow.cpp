/*
 * Shows a video device's pictures in a window that follows v_showing: Refresh, run by callers and
 * by the v_paint timer, opens, draws or hides it.
 */
#include "platform/mci/MCI_VideoWindow.h"

#include "platform/ui/UI_Video.h"

TMciVideoWindow::TMciVideoWindow(TVideo& player, std::function<bool()> showing)
    : v_player(player), v_showing(std::move(showing)), v_paint(30, false, [this] { Refresh(); }) {
  OnMessage = [this](TMessage& m) {
    if (m.kind == TMessageKind::Close && OnClose) OnClose();
  };
}

void TMciVideoWindow::Refresh() {
  if (!v_showing()) return Disappear();
  if (!Visible() && !Appear()) return;
  const float w = float(v_player.Width()), h = float(v_player.Height());
  Frame([this, w, h] { UI_DrawVideo(v_shown, v_player, 0, 0, w, h); });
}

bool TMciVideoWindow::Appear() {
  const bool placed = HandleAllocated();  // shown before: it stays where it was
  if (!Open()) return false;
  if (!placed) {
    SetClientSize(v_player.Width(), v_player.Height());
    Centre();
  }
  Show();
  // Reached only once the window has opened, so a failed Open leaves the timer off.
  v_paint.SetEnabled(true);
  return true;
}

void TMciVideoWindow::Disappear() {
  // Done even when the window isn't visible, so the timer doesn't go on calling Refresh.
  v_paint.SetEnabled(false);
  if (!Visible()) return;
  Hide();
  Close();
  v_shown.Release();
}
