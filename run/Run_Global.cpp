#include "run/Run_Global.h"

#include "run/Instance_Class.h"
#include "run/Room_Class.h"

bool Runner_DebugMode = false;
int32_t Runner_GameId = 0;
std::array<uint8_t, 16> Runner_GameGuid{};
bool Run_Running = false;
bool Run_Paused = false;
int32_t Run_PendingRoomChange = -1;
std::string Run_PendingLoadFile;
int32_t Run_TransitionKind = 0;

int32_t Run_Score = 0;
bool Run_ShowScore = true;
bool Run_ShowScoreSet = false;
std::string Run_CaptionScore = "Score: ";
int32_t Run_Lives = -1;
bool Run_ShowLives = false;
std::string Run_CaptionLives = "Lives: ";
double Run_Health = 100.0;
bool Run_ShowHealth = false;
std::string Run_CaptionHealth = "Health: ";

int32_t Run_ViewCurrent = 0;
bool Run_SecureMode = false;
int32_t Run_CursorSprite = -1;
int32_t Run_StepCount = 0;
bool Run_AutomaticDraw = true;
int32_t Run_Fps = 0;
bool Action_Relative = false;
bool Display_ResetPending = false;

std::vector<std::unique_ptr<CRoom>> Run_RoomCopies;
CRoom* Run_CurrentRoom = nullptr;
int32_t Run_CurrentRoomIndex = 0;
std::vector<std::unique_ptr<CInstance>> Run_PersistentInstances;

int32_t Run_EventObject = 0;
int32_t Run_EventType = 0;
int32_t Run_EventNumber = 0;
int32_t Run_EventAction = 0;
