#pragma once
// The high-score table: ten ranks of a name and a score per game, kept in the current user's
// registry under "\Software\Corvane\Scores\<game id>" as the values "Rank1" ... "Rank10", shown
// and named in platform/ui's TScoreForm with the look of the settings below.
#include <cstdint>
#include <string>

#include "platform/ui/ScoreForm.h"

struct RScoreSettings {
  int32_t Highscore_Background = -1;  // background resource behind the table
  uint32_t Highscore_BackColor = 0xF0FBFF;
  uint32_t Highscore_NewColor = 0x0000FF;
  uint32_t Highscore_OtherColor = 0;
  std::string Highscore_FontName = "Times New Roman";
  int32_t Highscore_FontSize = 12;
  uint8_t Highscore_FontStyle = 0;  // bold 1, italic 2
  bool Highscore_Border = true;
  std::string Highscore_Caption = "Top Ten Players";
  std::string Highscore_Nobody = "<nobody>";
  std::string Highscore_Escape = "press <Escape> to close";
  int32_t Score_NewRank = -1;  // the rank being named, -1 none
  std::string Score_NewName;
};

extern RScoreSettings Score_Settings;
void Score_Settings_Reset();

inline constexpr auto& Highscore_Background = Score_Settings.Highscore_Background;
inline constexpr auto& Highscore_BackColor = Score_Settings.Highscore_BackColor;
inline constexpr auto& Highscore_NewColor = Score_Settings.Highscore_NewColor;
inline constexpr auto& Highscore_OtherColor = Score_Settings.Highscore_OtherColor;
inline constexpr auto& Highscore_FontName = Score_Settings.Highscore_FontName;
inline constexpr auto& Highscore_FontSize = Score_Settings.Highscore_FontSize;
inline constexpr auto& Highscore_FontStyle = Score_Settings.Highscore_FontStyle;
inline constexpr auto& Highscore_Border = Score_Settings.Highscore_Border;
inline constexpr auto& Highscore_Caption = Score_Settings.Highscore_Caption;
inline constexpr auto& Highscore_Nobody = Score_Settings.Highscore_Nobody;
inline constexpr auto& Highscore_Escape = Score_Settings.Highscore_Escape;
inline constexpr auto& Score_NewRank = Score_Settings.Score_NewRank;
inline constexpr auto& Score_NewName = Score_Settings.Score_NewName;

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
