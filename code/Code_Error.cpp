/*
 * Records script errors and reports them. Code_Error_Set turns a position in a code's text into a
 * message with line, column and caret, kept in the script context under the latch
 * Code_ErrorPending until a caller clears it. Code_Error_Runtime puts the running action, event
 * and object before a message and passes it to Code_Error_Report, which shows, logs and remembers
 * it and, if it is fatal, stops the game through Code_Error_World.
 */
#include "code/Code_Error.h"

#include <cstdio>

#include "code/Code_Main.h"
#include "code/Script_Context.h"
#include "platform/signal/Signal.h"
#include "runner/foundation/Foundation_Context.h"
#include "runner/foundation/Option_Main.h"

namespace {

const RErrorWorld kNoWorld{[] { return RErrorEvent{}; },
                           [](const std::string&, bool fatal) { return fatal; },
                           [] {},
                           [] {},
                           [] {},
                           [](const std::string&) {}};

// One line of the message, then two empty lines; a failure to open or write is ignored.
void Code_Error_Log(const std::string& message) {
  // The first write replaces the old log and later ones append; the flag is used up even when the
  // file cannot be opened.
  const char* mode = Script().Code_ErrorLogFirst ? "wb" : "ab";
  Script().Code_ErrorLogFirst = false;
  std::FILE* f = std::fopen("game_errors.log", mode);
  if (!f) return;
  std::string text = message + "\r\n\r\n\r\n";
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
}

}  // namespace

RErrorWorld Code_Error_World = kNoWorld;

void Code_Error_Set(const CCode* code, int32_t position, const std::string& message) {
  RScript& s = Script();
  // The first error wins until the latch is cleared, so failures that follow from it do not
  // overwrite its text.
  if (s.Code_ErrorPending) return;
  s.Code_ErrorPending = true;
  s.Code_ErrorText.clear();

  static const std::u16string empty;
  const std::u16string& text = code ? code->GetText() : empty;
  const bool program = !code || code->Kind() == ckProgram;
  const int32_t len = static_cast<int32_t>(text.size());
  int32_t p = position;
  if (p < 1) p = 1;
  if (p > len) p = len;

  // line and column of p; a line feed right after a carriage return is a column
  int32_t line = 1, column = 0;
  for (int32_t i = 0; i < p; ++i) {
    char16_t ch = text[i];
    bool lineBreak = ch == u'\r' || (ch == u'\n' && (i == 0 || text[i - 1] != u'\r'));
    if (lineBreak) {
      ++line;
      column = 0;
    } else {
      ++column;
    }
  }

  s.Code_ErrorSource =
      code && !code->File().empty() ? code->File() + ", line " + std::to_string(line) : "";

  if (program) {
    // The shown line lies between carriage returns only: a line feed is part of it.
    const size_t before =
        p > 1 ? text.rfind(u'\r', static_cast<size_t>(p - 2)) : std::u16string::npos;
    // For a, CR, b and p = 3, the search back from index 1 finds the CR there, so the line starts
    // at 2.
    const size_t lineStart = before == std::u16string::npos ? 0 : before + 1;
    size_t lineEnd = p > 0 ? text.find(u'\r', static_cast<size_t>(p - 1)) : std::u16string::npos;
    if (lineEnd == std::u16string::npos) lineEnd = text.size();
    std::string shown =
        Code_Utf16ToUtf8(std::u16string_view(text).substr(lineStart, lineEnd - lineStart));
    s.Code_ErrorText = "Error in code at line " + std::to_string(line) + ":\r   " + shown + "\r" +
                       std::string(static_cast<size_t>(column) + 1, ' ') + "^\rat position " +
                       std::to_string(column) + ": " + message;
  } else {
    s.Code_ErrorText = "Error in expression:" + Code_Utf16ToUtf8(text) + "\r position " +
                       std::to_string(column) + ": " + message;
  }
}

void Code_Error_Runtime(const std::string& message, bool fatal, const std::string& source) {
  const RErrorEvent running = Code_Error_World.running();
  // The index counts from 0 and the shown number from 1; widening first keeps the largest index
  // from overflowing.
  std::string text = "ERROR in\r\naction number " +
                     std::to_string(static_cast<int64_t>(running.action) + 1) + "\r\n";
  if (running.timeline) {
    text += "at time step " + std::to_string(running.number) + "\r\nof time line " + running.owner;
  } else {
    text += "of " + running.event + "\r\nfor object " + running.owner;
  }
  text += ":\r\n\r\n" + message;
  if (fatal) text = "FATAL " + text;
  Code_Error_Report(text, fatal, source);
}

void Code_Error_Report(const std::string& message, bool fatal, const std::string& source) {
  RScript& s = Script();
  // After a fatal report, and while a signal stops the code (whose runs then fail), nothing more.
  if (s.Code_Aborting || Signal_Stopping()) return;
  // The answer of show replaces fatal, so it decides whether the game ends. The source goes to
  // show alone, not into the log or Code_ErrorLast.
  fatal = Code_Error_World.show(source.empty() ? message : message + "\r\nin " + source, fatal);
  Code_Error_World.clearInput();
  if (Foundation().ROptions.logerrors) Code_Error_Log(message);
  s.Code_ErrorLast = message;
  s.Code_ErrorOccurred = true;
  if (fatal) {
    // Set before the game is stopped, so errors raised while it stops are not reported.
    s.Code_Aborting = true;
    Code_Error_World.stopGame();
    Code_Error_World.end();
  }
}
