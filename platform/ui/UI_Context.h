#pragma once
// The layer's state: the runner's own windows that the program makes once and keeps, and the
// fonts of the window being drawn, in one record reached by its name (UI().SplashForm). Main
// thread only.
class TErrorForm;
class THelpForm;
class TMessageForm;
class TScoreForm;
class TSplashForm;
struct TUIFonts;

struct RUI {
  TErrorForm* ErrorForm = nullptr;
  THelpForm* HelpForm = nullptr;
  TMessageForm* MessageForm = nullptr;
  TScoreForm* ScoreForm = nullptr;
  TSplashForm* SplashForm = nullptr;
  TUIFonts* UI_CurrentFonts = nullptr;  // the fonts of the window whose frame is being drawn
};

extern RUI UI_Context;  // reached through UI()
inline RUI& UI() { return UI_Context; }
