#include "windows/Help_Main.h"

THelpForm* HelpForm = nullptr;
