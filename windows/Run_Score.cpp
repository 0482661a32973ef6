#include "windows/Run_Score.h"

TScoreForm* ScoreForm = nullptr;
