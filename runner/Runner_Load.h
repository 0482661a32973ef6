#pragma once
// The loading window.
#include "platform/window/Window.h"

class TLoadForm : public TWindow {};

extern TLoadForm* LoadForm;
