/*
 * Stores ranked scores as encoded texts in the registry and runs the dialog that shows them.
 * Nothing is cached: each lookup reads and decodes the stored text again. Adding a score follows a
 * fixed order: find the first rank it beats, shift the entries from there down, then fill that
 * rank. The dialog does the same with an empty name and writes the rank a second time once the
 * form has closed.
 */
#include "windows/Run_Score.h"

#include <memory>
#include <vector>

#include "platform/picture/Picture.h"
#include "platform/registry/Registry.h"
#include "platform/ui/UI_Context.h"
#include "platform/ui/UI_Text.h"
#include "run/World_Context.h"
#include "runner/resources/Background_Main.h"
#include "windows/Windows_Context.h"

namespace {

constexpr int32_t kRanks = 10;
constexpr size_t kHeader = 16;  // the score's 4 bytes and 12 unused

std::string ScoreKey() {
  return "\\Software\\Corvane\\Scores\\" + std::to_string(World().Runner_GameId);
}
std::string RankValue(int32_t rank) { return "Rank" + std::to_string(rank); }

// The characters a stored name keeps: the low 8 bits of each code, without control characters
// (they would come back from the registry into the game's texts), at most Score_MaxName.
std::vector<uint8_t> NameBytes(const std::string& name) {
  std::vector<uint8_t> bytes;
  for (char32_t c : UI_Utf8Chars(name)) {
    // Codes above 255 lose their high bits: U+0141 is stored as 0x41 and comes back as "A".
    uint8_t b = static_cast<uint8_t>(c & 0xFF);
    if (b < 32 || (b >= 127 && b < 160)) continue;
    // Counts only the bytes kept, so skipped control characters do not use up the limit.
    if (bytes.size() == Score_MaxName) break;
    bytes.push_back(b);
  }
  return bytes;
}

TScoreForm& Form() {
  RUI& u = UI();
  if (!u.ScoreForm) u.ScoreForm = new TScoreForm;
  return *u.ScoreForm;
}

// The first rank whose score is lower than score, or 0.
int32_t RankFor(int32_t score) {
  // An unwritten rank reads as score 0, so in an empty table 1 takes rank 1 while 0 gets no place.
  // A tie ranks below the earlier entry.
  for (int32_t rank = 1; rank <= kRanks; rank++)
    if (Score_ReadValue(rank) < score) return rank;
  return 0;
}

// Ranks from rank down move one lower; the last one is dropped.
void MakeRoom(int32_t rank) {
  // Runs from the bottom up, because each write overwrites the next rank: for rank 8, entry 9 goes
  // to 10, then 8 to 9. The entry at rank itself stays until the caller replaces it; for rank 10
  // nothing moves.
  for (int32_t r = kRanks - 1; r >= rank; r--) {
    std::string name;
    int32_t score = 0;
    Score_Read(r, name, score);
    Score_Write(r + 1, name, score);
  }
}

void FormShow() {
  RWindows& w = Windows();
  TScoreForm& f = Form();
  f.BackColor = w.Highscore_BackColor;
  // Cleared first, so that a background which no longer exists does not leave the previous picture
  // in the form.
  f.BackImage.Set(nullptr);
  if (World().Background_List.Exists(w.Highscore_Background)) {
    std::unique_ptr<TPicture> picture =
        World().Background_List.Get(w.Highscore_Background)->Bitmap().CreateBitmap();
    f.BackImage.Set(std::shared_ptr<const TPicture>(std::move(picture)));
  }
  f.SetCaption(w.Highscore_Caption);
  f.CloseText = w.Highscore_Escape;
  f.OtherColor = w.Highscore_OtherColor;
  f.NewColor = w.Highscore_NewColor;
  f.RowFont.name = w.Highscore_FontName;
  f.RowFont.size = w.Highscore_FontSize;
  f.RowFont.bold = (w.Highscore_FontStyle & 1) != 0;
  f.RowFont.italic = (w.Highscore_FontStyle & 2) != 0;
  f.Border = w.Highscore_Border;
  // Read after Score_Show has stored the new score, so the rows already include it.
  for (int32_t rank = 1; rank <= kRanks; rank++) {
    Score_Read(rank, f.Rows[rank - 1].name, f.Rows[rank - 1].score);
  }
  f.NewRank = w.Score_NewRank;
  f.NewName.clear();
  if (w.Score_NewRank > 0) {
    w.Score_NewName.clear();
    // Rows count from 0 and ranks from 1. The new row starts with "|" in place of the empty name
    // just read.
    f.Rows[w.Score_NewRank - 1].name = "|";
  }
}

}  // namespace

std::string Score_Encode(const std::string& name, int32_t score, int32_t gameid) {
  std::vector<uint8_t> v(kHeader, 0);
  const uint32_t bits = static_cast<uint32_t>(score);
  for (int i = 0; i < 4; i++) v[i] = static_cast<uint8_t>(bits >> (8 * i));
  for (uint8_t b : NameBytes(name)) v.push_back(b);
  std::string text;
  for (size_t i = 0; i < v.size(); i++) {
    // Each byte is shifted by its position, counted from 1, and the game's id, modulo 256, then
    // written as two letters A to P, high half first. For score 1000 and id 5 the first byte is
    // 232; 232 + 1 + 5 is 238, or 14 and 14, which gives "OO".
    const uint8_t value = static_cast<uint8_t>(v[i] + (i + 1) + static_cast<uint32_t>(gameid));
    text += static_cast<char>('A' + (value >> 4));
    text += static_cast<char>('A' + (value & 15));
  }
  return text;
}

void Score_Decode(const std::string& text, int32_t gameid, std::string& name, int32_t& score) {
  std::vector<uint8_t> v;
  // Reverses Score_Encode pair by pair: "OO" is 238, less 1 and id 5 is 232. A single letter left
  // at the end is ignored.
  for (size_t i = 0; i + 1 < text.size(); i += 2) {
    const int value = (text[i] - 'A') * 16 + (text[i + 1] - 'A');
    const size_t p = i / 2 + 1;
    v.push_back(static_cast<uint8_t>(value - static_cast<int64_t>(p) - gameid));
  }
  uint32_t bits = 0;
  // Bytes absent from a short text count as 0.
  for (size_t i = 0; i < 4 && i < v.size(); i++) bits |= uint32_t(v[i]) << (8 * i);
  score = static_cast<int32_t>(bits);
  name.clear();
  // The header alone takes 32 letters and each name byte two more, so a name needs at least 34.
  if (text.size() <= 33) return;
  for (size_t i = kHeader; i < v.size(); i++) UI_AppendUtf8(name, v[i]);
}

void Score_Read(int32_t rank, std::string& name, int32_t& score) {
  std::string text;
  if (!Registry_ReadString(TRegistryRoot::CurrentUser, ScoreKey(), RankValue(rank), text)) {
    name = Windows().Highscore_Nobody;
    score = 0;
    return;
  }
  Score_Decode(text, World().Runner_GameId, name, score);
}

std::string Score_ReadName(int32_t rank) {
  std::string name;
  int32_t score = 0;
  Score_Read(rank, name, score);
  return name;
}

int32_t Score_ReadValue(int32_t rank) {
  std::string name;
  int32_t score = 0;
  Score_Read(rank, name, score);
  return score;
}

void Score_Write(int32_t rank, const std::string& name, int32_t score) {
  Registry_WriteString(TRegistryRoot::CurrentUser, ScoreKey(), RankValue(rank),
                       Score_Encode(name, score, World().Runner_GameId));
}

std::string Score_GetName(int32_t rank) { return Score_ReadName(rank); }
int32_t Score_GetValue(int32_t rank) { return Score_ReadValue(rank); }

void Score_Add(const std::string& name, int32_t score) {
  const int32_t rank = RankFor(score);
  if (rank == 0) return;
  MakeRoom(rank);
  Score_Write(rank, name, score);
}

void Score_Show(int32_t score) {
  RWindows& w = Windows();
  w.Score_NewRank = -1;
  if (int32_t rank = RankFor(score)) {
    w.Score_NewRank = rank;
    MakeRoom(rank);
    // Stored with an empty name before the dialog opens, since FormShow fills its rows from the
    // registry.
    Score_Write(rank, "", score);
  }
  FormShow();
  Form().ShowModal();
  w.Score_NewName = Form().NewName;
  // Only the name changes here; the score is read back from the same rank.
  if (w.Score_NewRank > 0)
    Score_Write(w.Score_NewRank, w.Score_NewName, Score_ReadValue(w.Score_NewRank));
}

void Score_Clear() {
  // Overwrites the ranks rather than deleting them, so they keep the name in force now even if
  // Highscore_Nobody changes later.
  for (int32_t rank = 1; rank <= kRanks; rank++) Score_Write(rank, Windows().Highscore_Nobody, 0);
}
