#pragma once
// The loading window shown while the game loads: the game's loading picture with a progress bar
// and a text.
#include <string>

#include "platform/ui/LoadForm.h"

extern TLoadForm* LoadForm;

// Sets the bar to percent of the empty bar's width and the text, traces the text and lets the
// window repaint.
void LoadScreen_SetProgress(int percent, const std::string& text);
// Takes over the loading pictures of the settings, lays the window out and shows it.
void LoadScreen_Show(bool debug);
// Hides the window and frees its pictures.
void LoadScreen_Hide();
