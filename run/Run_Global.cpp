#include "run/Run_Global.h"

bool Runner_DebugMode = false;
bool Run_Running = false;
int32_t Run_PendingRoomChange = -1;
int32_t Run_EventObject = 0;
int32_t Run_EventType = 0;
int32_t Run_EventNumber = 0;
int32_t Run_EventAction = 0;
