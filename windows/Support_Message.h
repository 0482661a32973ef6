#pragma once
// The message box window.
#include "platform/window/Window.h"

class TMessageForm : public TWindow {};

extern TMessageForm* MessageForm;
