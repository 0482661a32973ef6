#include "run/Run_Global.h"

bool Runner_DebugMode = false;
bool Run_Running = false;
