#include "windows/Debug_Main.h"

TDebugForm* DebugForm = nullptr;
