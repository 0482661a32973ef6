#pragma once
// The loading window shown while the game loads: the game's loading picture with a progress bar
// and a text (LoadForm, in RApplication: runner/application/Application_Context.h).
#include <string>

#include "platform/ui/LoadForm.h"

// Sets the bar to percent of the empty bar's width and the text, traces the text and lets the
// window repaint.
void LoadScreen_SetProgress(int percent, const std::string& text);
// Takes over the loading pictures of the settings, lays the window out and shows it.
void LoadScreen_Show(bool debug);
// Hides the window and frees its pictures.
void LoadScreen_Hide();
