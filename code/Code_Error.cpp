#include "code/Code_Error.h"

#include "code/Code_Main.h"

void Code_Error_Set(const CCode* code, int32_t position, const std::string& message) {
  if (Code_ErrorPending) return;
  Code_ErrorPending = true;
  Code_ErrorText.clear();

  static const std::u16string empty;
  const std::u16string& text = code ? code->GetText() : empty;
  const bool program = !code || code->Kind() == 1;
  const int32_t len = static_cast<int32_t>(text.size());
  int32_t p = position;
  if (p < 1) p = 1;
  if (p > len) p = len;

  // line and column of p; a line feed right after a carriage return is a column
  int32_t line = 1, column = 0, lineStart = 0;  // lineStart: 0-based index after the last CR
  for (int32_t i = 0; i < p; ++i) {
    char16_t ch = text[i];
    bool lineBreak = ch == u'\r' || (ch == u'\n' && (i == 0 || text[i - 1] != u'\r'));
    if (ch == u'\r') lineStart = i + 1;
    if (lineBreak) {
      ++line;
      column = 0;
    } else {
      ++column;
    }
  }

  if (program) {
    size_t lineEnd = text.find(u'\r', lineStart);
    if (lineEnd == std::u16string::npos) lineEnd = text.size();
    std::string shown = Code_Utf16ToUtf8(std::u16string_view(text).substr(lineStart, lineEnd - lineStart));
    Code_ErrorText = "Error in code at line " + std::to_string(line) + ":\r   " + shown + "\r" +
                     std::string(static_cast<size_t>(column) + 1, ' ') + "^\rat position " +
                     std::to_string(column) + ": " + message;
  } else {
    Code_ErrorText = "Error in expression:" + Code_Utf16ToUtf8(text) + "\r position " +
                     std::to_string(column) + ": " + message;
  }
}
