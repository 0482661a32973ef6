#pragma once
// The splash window.
#include "platform/window/Window.h"

class TSplashForm : public TWindow {};

extern TSplashForm* SplashForm;
