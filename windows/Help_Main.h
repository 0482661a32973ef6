#pragma once
// The game information window.
#include "platform/window/Window.h"

class THelpForm : public TWindow {};

extern THelpForm* HelpForm;
