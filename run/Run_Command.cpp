#include "run/Run_Command.h"

#include "run/Run_Global.h"

void Game_RequestEnd() { Run_PendingRoomChange = -100; }

void Game_RequestRestart() { Run_PendingRoomChange = -200; }
