/*
 * Drives the loading window: LoadScreen_Show moves the game's pictures out of the settings into
 * the form and lays it out, LoadScreen_SetProgress updates it between loading steps, and
 * LoadScreen_Hide drops the pictures. All three do without a form, in which case progress is still
 * traced and messages are still pumped.
 */
#include "runner/application/Runner_Load.h"

#include <cmath>

#include "runner/application/Application_Context.h"
#include "runner/foundation/Foundation_Context.h"
#include "runner/foundation/Option_Main.h"
#include "runner/foundation/Support_Menu.h"
#include "runner/foundation/Support_Various.h"

void LoadScreen_SetProgress(int percent, const std::string& text) {
  RApplication& a = Application();
  Trace_Log(text);
  if (a.LoadForm) {
    // The empty bar's width stands for 100 percent. With the default rounding mode halves go to
    // the even number: 25 percent of 250 is 62.5 and becomes 62.
    double width = double(percent) * a.LoadForm->LoadEmptyShape.width / 100.0;
    a.LoadForm->LoadFullShape.width = static_cast<int>(std::nearbyint(width));
    a.LoadForm->LoadLabel.text = text;
  }
  // Loading keeps the main thread busy, so pending window messages are handled here, before the
  // new state is painted.
  Support_PumpMessages();
  if (a.LoadForm) a.LoadForm->Paint();
}

void LoadScreen_Show(bool debug) {
  RApplication& a = Application();
  if (!a.LoadForm) return;
  TLoadForm& f = *a.LoadForm;
  if (Foundation().ROptions.loadimage) {
    // The move empties the setting, so the picture now belongs to the form alone; the stale mark
    // goes with the changed picture.
    f.LoadImage.picture = std::move(Foundation().ROptions.loadimage);
    f.LoadImage.width = f.LoadImage.picture->width;
    f.LoadImage.height = f.LoadImage.picture->height;
    f.LoadImage.texture_stale = true;
  }
  const TPicture* image = f.LoadImage.picture.get();
  if (Foundation().ROptions.loadtransparent && image && image->width > 0 && image->height > 0) {
    f.TransparentColor = true;
    // The first pixel of the last row gives the transparent colour: in a 4 by 3 picture that is
    // index 8.
    f.TransparentColorValue = image->pixels[size_t(image->height - 1) * image->width];
  }
  // Negative values become 0; 255 and above leave the form's blend value untouched.
  if (Foundation().ROptions.loadalpha < 255)
    f.AlphaBlendValue = Foundation().ROptions.loadalpha < 0 ? 0 : Foundation().ROptions.loadalpha;
  Foundation().ROptions.loadimage.reset();
  if (Foundation().ROptions.showprogress) {
    if (Foundation().ROptions.backimage)
      f.LoadEmptyShape.picture = std::move(Foundation().ROptions.backimage);
    if (Foundation().ROptions.frontimage)
      f.LoadFullShape.picture = std::move(Foundation().ROptions.frontimage);
    f.LoadEmptyShape.texture_stale = f.LoadFullShape.texture_stale = true;
  }
  // Without a progress bar the two pictures were not taken over and are freed here.
  Foundation().ROptions.backimage.reset();
  Foundation().ROptions.frontimage.reset();
  f.LoadEmptyShape.visible = f.LoadFullShape.visible = Foundation().ROptions.showprogress;
  f.LoadFullShape.stretch = Foundation().ROptions.scaleprogress;
  f.LoadLabel.visible = debug && Foundation().ROptions.showprogress;
  f.ClientWidth = f.LoadImage.width;
  f.ClientHeight = f.LoadImage.height;
  f.SetBounds((Display_GetWidth() - f.ClientWidth) / 2, (Display_GetHeight() - f.ClientHeight) / 2,
              f.ClientWidth, f.ClientHeight);
  int top = f.ClientHeight - 32;
  f.LoadEmptyShape.top = f.LoadFullShape.top = f.LoadLabel.top = top;
  // Leaves the same margin on both sides: a width of 400 with left at 20 gives 360. This must
  // precede the first progress call, which measures the full bar against it.
  f.LoadEmptyShape.width = f.ClientWidth - 2 * f.LoadEmptyShape.left;
  LoadScreen_SetProgress(0, "Loading");
  f.SetShowing(true);
  f.Paint();
}

void LoadScreen_Hide() {
  RApplication& a = Application();
  if (!a.LoadForm) return;
  a.LoadForm->SetShowing(false);
  for (TLoadForm::TShape* shape :
       {&a.LoadForm->LoadImage, &a.LoadForm->LoadEmptyShape, &a.LoadForm->LoadFullShape}) {
    shape->picture.reset();  // the textures go with the window's drawing context
    shape->texture_stale = true;
  }
}
