#pragma once
// The high-score window.
#include "platform/window/Window.h"

class TScoreForm : public TWindow {};

extern TScoreForm* ScoreForm;
