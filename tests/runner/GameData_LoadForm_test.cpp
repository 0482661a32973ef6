/*
 * Drives the load screen through LoadScreen_Show, LoadScreen_SetProgress and LoadScreen_Hide and
 * reads the results off the form's controls and its SDL window. The settings are the input: a test
 * fills Foundation().ROptions first, and showing the form takes the pictures out of it. Form and
 * settings are both global, so the fixture makes a new form and resets the foundation around each
 * test.
 */
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "runner/application/Application_Context.h"
#include "runner/application/Runner_Load.h"
#include "runner/foundation/Foundation_Context.h"
#include "runner/foundation/Option_Main.h"
#include "runner/foundation/Support_Various.h"

namespace {

std::unique_ptr<TPicture> Picture(int w, int h, uint32_t color) {
  auto p = std::make_unique<TPicture>();
  p->width = w;
  p->height = h;
  p->pixels.assign(size_t(w) * h, color);
  return p;
}

class GameDataLoadForm : public testing::Test {
 protected:
  void SetUp() override {
    Foundation_Reset();
    Application().LoadForm = new TLoadForm;
  }
  void TearDown() override {
    RApplication& a = Application();
    delete a.LoadForm;
    a.LoadForm = nullptr;
    Foundation_Reset();
  }
};

}  // namespace

TEST_F(GameDataLoadForm, BarWidthIsRoundedShareOfTheEmptyBar) {
  RApplication& a = Application();
  // The share is rounded to the nearest whole number with ties going to the even one: 49% of 289
  // is 141.61 and gives 142, 144.5 gives 144, 1.5 gives 2 and 2.5 gives 2. A percentage above 100
  // is not capped, so 150% of 100 gives 150.
  struct Case {
    int percent, empty, full;
  } cases[] = {{49, 289, 142}, {0, 289, 0}, {100, 289, 289}, {50, 289, 144},
               {50, 3, 2},     {50, 5, 2},  {150, 100, 150}};
  for (const Case& c : cases) {
    a.LoadForm->LoadEmptyShape.width = c.empty;
    LoadScreen_SetProgress(c.percent, "Loading sprites");
    EXPECT_EQ(a.LoadForm->LoadFullShape.width, c.full) << c.percent << " of " << c.empty;
    EXPECT_EQ(a.LoadForm->LoadLabel.text, "Loading sprites");
  }
}

TEST_F(GameDataLoadForm, LabelShowsOnlyInDebugModeWithTheBar) {
  RApplication& a = Application();
  // Debug mode alone does not bring up the label, it needs the progress bar as well; the two bar
  // shapes follow showprogress whatever the debug mode.
  struct Case {
    bool debug, progress, label;
  } cases[] = {
      {false, false, false}, {false, true, false}, {true, false, false}, {true, true, true}};
  for (const Case& c : cases) {
    Foundation().ROptions.showprogress = c.progress;
    LoadScreen_Show(c.debug);
    EXPECT_EQ(a.LoadForm->LoadLabel.visible, c.label) << c.debug << c.progress;
    EXPECT_EQ(a.LoadForm->LoadEmptyShape.visible, c.progress);
    EXPECT_EQ(a.LoadForm->LoadFullShape.visible, c.progress);
    EXPECT_TRUE(a.LoadForm->Visible());
    EXPECT_EQ(a.LoadForm->LoadLabel.text, "Loading");
    EXPECT_EQ(a.LoadForm->LoadFullShape.width, 0);
  }
}

TEST_F(GameDataLoadForm, ShowTakesThePicturesAndLaysOutTheWindow) {
  Foundation().ROptions.loadimage = Picture(200, 60, 0xFF102030);
  // Index 59 * 200 = 11800 starts the last of the 60 rows. No other pixel has this colour, so the
  // transparent colour checked below must have been taken from here.
  Foundation().ROptions.loadimage->pixels[size_t(59) * 200] = 0xFFABCDEF;  // bottom-left
  Foundation().ROptions.backimage = Picture(10, 4, 0xFF00FF00);
  Foundation().ROptions.frontimage = Picture(10, 4, 0xFFFF0000);
  Foundation().ROptions.loadtransparent = true;
  Foundation().ROptions.loadalpha = 128;
  Foundation().ROptions.scaleprogress = false;
  LoadScreen_Show(false);
  TLoadForm& f = *Application().LoadForm;
  EXPECT_FALSE(Foundation().ROptions.loadimage || Foundation().ROptions.backimage ||
               Foundation().ROptions.frontimage);
  ASSERT_TRUE(f.LoadImage.picture && f.LoadEmptyShape.picture && f.LoadFullShape.picture);
  EXPECT_EQ(f.ClientWidth, 200);
  EXPECT_EQ(f.ClientHeight, 60);
  EXPECT_EQ(f.Left(), (Display_GetWidth() - 200) / 2);
  EXPECT_EQ(f.Top(), (Display_GetHeight() - 60) / 2);
  EXPECT_TRUE(f.TransparentColor);
  EXPECT_EQ(f.TransparentColorValue, 0xFFABCDEFu);
  EXPECT_EQ(f.AlphaBlendValue, 128);
  EXPECT_FALSE(f.LoadFullShape.stretch);
  // With a height of 60 the bar and the label start 32 above the bottom edge, and the bar is 48
  // narrower than the window.
  EXPECT_EQ(f.LoadEmptyShape.top, 28);
  EXPECT_EQ(f.LoadLabel.top, 28);
  EXPECT_EQ(f.LoadEmptyShape.width, 200 - 48);

  // A real window of the laid-out size, shown while loading.
  auto* sdl = static_cast<SDL_Window*>(f.NativeHandle());
  ASSERT_NE(sdl, nullptr);
  EXPECT_TRUE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_SHOWN);
  EXPECT_TRUE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_BORDERLESS);
  int w = 0, h = 0;
  SDL_GetWindowSize(sdl, &w, &h);
  EXPECT_EQ(w, 200);
  EXPECT_EQ(h, 60);

  // Hiding keeps the SDL window alive, so its flags can still be read afterwards, but lets go of
  // the three pictures.
  LoadScreen_Hide();
  EXPECT_FALSE(f.Visible());
  EXPECT_FALSE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_SHOWN);
  EXPECT_FALSE(f.LoadImage.picture || f.LoadEmptyShape.picture || f.LoadFullShape.picture);
}

TEST_F(GameDataLoadForm, BarImagesAreDroppedWithoutTheBar) {
  RFoundation& f = Foundation();
  f.ROptions.showprogress = false;
  // Although the bar is off, showing the form must still take this picture out of the settings,
  // without handing it to the bar shape.
  f.ROptions.backimage = Picture(4, 4, 0xFF000000);
  LoadScreen_Show(true);
  EXPECT_FALSE(f.ROptions.backimage);
  EXPECT_FALSE(Application().LoadForm->LoadEmptyShape.picture);
  // Without a load image the design size stays.
  EXPECT_EQ(Application().LoadForm->ClientWidth, 332);
  // The same margin of 48 as with a load image: 332 - 48 = 284.
  EXPECT_EQ(Application().LoadForm->LoadEmptyShape.width, 284);
  EXPECT_FALSE(Application().LoadForm->TransparentColor);
}
