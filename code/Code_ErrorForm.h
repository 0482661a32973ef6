#pragma once
// The error window.
#include "platform/window/Window.h"

class TErrorForm : public TWindow {};

extern TErrorForm* ErrorForm;
