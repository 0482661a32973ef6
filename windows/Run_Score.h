#pragma once
// The high-score table: ten ranks of a name and a score per game, kept in the current user's
// registry under "\Software\Corvane\Scores\<game id>" as the values "Rank1" ... "Rank10", shown
// and named in platform/ui's TScoreForm with the look of the high-score settings. Its state is
// the windows', in RWindows (windows/Windows_Context.h).
#include <cstdint>
#include <string>

#include "platform/ui/ScoreForm.h"

// The stored form of a rank (fixed: every run of the game reads it). Name characters keep the
// low 8 bits of their code; names longer than Score_MaxName characters are cut there.
inline constexpr size_t Score_MaxName = 240;
std::string Score_Encode(const std::string& name, int32_t score, int32_t gameid);
void Score_Decode(const std::string& text, int32_t gameid, std::string& name, int32_t& score);

void Score_Read(int32_t rank, std::string& name, int32_t& score);
std::string Score_ReadName(int32_t rank);
int32_t Score_ReadValue(int32_t rank);
void Score_Write(int32_t rank, const std::string& name, int32_t score);
std::string Score_GetName(int32_t rank);
int32_t Score_GetValue(int32_t rank);
// Places the score at the first rank it beats (strictly), moving the lower ranks down.
void Score_Add(const std::string& name, int32_t score);
// Shows the table; a score that beats a rank gets a row whose name the player types.
void Score_Show(int32_t score);
void Score_Clear();
