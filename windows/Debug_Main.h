#pragma once
// The debugger window.
#include "platform/window/Window.h"

class TDebugForm : public TWindow {};

extern TDebugForm* DebugForm;
