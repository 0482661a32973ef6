#include "runner/application/Runner_Load.h"

#include <cmath>

#include "runner/foundation/Option_Main.h"
#include "runner/foundation/Support_Menu.h"
#include "runner/foundation/Support_Various.h"

TLoadForm* LoadForm = nullptr;

void LoadScreen_SetProgress(int percent, const std::string& text) {
  Trace_Log(text);
  if (LoadForm) {
    double width = double(percent) * LoadForm->LoadEmptyShape.width / 100.0;
    LoadForm->LoadFullShape.width = static_cast<int>(std::nearbyint(width));
    LoadForm->LoadLabel.text = text;
  }
  Support_PumpMessages();
  if (LoadForm) LoadForm->Paint();
}

void LoadScreen_Show(bool debug) {
  if (!LoadForm) return;
  TLoadForm& f = *LoadForm;
  if (ROptions.loadimage) {
    f.LoadImage.picture = std::move(ROptions.loadimage);
    f.LoadImage.width = f.LoadImage.picture->width;
    f.LoadImage.height = f.LoadImage.picture->height;
    f.LoadImage.texture_stale = true;
  }
  const TPicture* image = f.LoadImage.picture.get();
  if (ROptions.loadtransparent && image && image->width > 0 && image->height > 0) {
    f.TransparentColor = true;
    f.TransparentColorValue = image->pixels[size_t(image->height - 1) * image->width];
  }
  if (ROptions.loadalpha < 255) f.AlphaBlendValue = ROptions.loadalpha < 0 ? 0 : ROptions.loadalpha;
  ROptions.loadimage.reset();
  if (ROptions.showprogress) {
    if (ROptions.backimage) f.LoadEmptyShape.picture = std::move(ROptions.backimage);
    if (ROptions.frontimage) f.LoadFullShape.picture = std::move(ROptions.frontimage);
    f.LoadEmptyShape.texture_stale = f.LoadFullShape.texture_stale = true;
  }
  ROptions.backimage.reset();
  ROptions.frontimage.reset();
  f.LoadEmptyShape.visible = f.LoadFullShape.visible = ROptions.showprogress;
  f.LoadFullShape.stretch = ROptions.scaleprogress;
  f.LoadLabel.visible = debug && ROptions.showprogress;
  f.ClientWidth = f.LoadImage.width;
  f.ClientHeight = f.LoadImage.height;
  f.SetBounds((Display_GetWidth() - f.ClientWidth) / 2, (Display_GetHeight() - f.ClientHeight) / 2,
              f.ClientWidth, f.ClientHeight);
  int top = f.ClientHeight - 32;
  f.LoadEmptyShape.top = f.LoadFullShape.top = f.LoadLabel.top = top;
  f.LoadEmptyShape.width = f.ClientWidth - 2 * f.LoadEmptyShape.left;
  LoadScreen_SetProgress(0, "Loading");
  f.SetShowing(true);
  f.Paint();
}

void LoadScreen_Hide() {
  if (!LoadForm) return;
  LoadForm->SetShowing(false);
  for (TLoadForm::TShape* shape :
       {&LoadForm->LoadImage, &LoadForm->LoadEmptyShape, &LoadForm->LoadFullShape}) {
    shape->picture.reset();  // the textures go with the window's drawing context
    shape->texture_stale = true;
  }
}
