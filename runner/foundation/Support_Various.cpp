/*
 * Measures time from a movable zero, appends lines to the trace log, reports exceptions, passes
 * display and mouse requests on to the window layer, and parses small text formats. The clock
 * routines share clock_base, so Timing_Init has to run before a reading means time since the
 * start. An exception report goes through Trace_Log, which obeys the Trace_Enabled switch in the
 * Foundation context, and Trace_WriteLine clears that switch when a write fails. The text routines
 * keep no state between calls.
 */
#include "runner/foundation/Support_Various.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <stdexcept>
#include <vector>

#include "platform/signal/Signal.h"
#include "platform/stacktrace/StackTrace.h"
#include "platform/ui/MessageBox.h"
#include "platform/window/Clock.h"
#include "platform/window/Display.h"
#include "platform/window/Window.h"
#include "runner/foundation/Foundation_Context.h"
#include "runner/foundation/Support_Menu.h"

// ---- clock ----

namespace {

// The counter's value at the clock's zero, this file's own: only the clock's routines below
// read or move it.
uint64_t clock_base = 0;

}  // namespace

void Timing_Init() { clock_base = Clock_Counter(); }

int64_t Timing_GetMicroseconds() {
  long double elapsed = static_cast<long double>(Clock_Counter() - clock_base) /
                        static_cast<long double>(Clock_Frequency()) * 1000000.0L;
  uint64_t whole = static_cast<uint64_t>(elapsed);
  return static_cast<int32_t>(static_cast<uint32_t>(whole));
}

// Only the low 32 bits of the argument count, matching what the reading can return. Unsigned
// subtraction may wrap below zero here, and the subtraction in Timing_GetMicroseconds undoes it.
void Timing_SetNow(int64_t microseconds) {
  uint64_t ticks =
      static_cast<uint64_t>(static_cast<uint32_t>(microseconds)) * Clock_Frequency() / 1000000u;
  clock_base = Clock_Counter() - ticks;
}

// From 2000 up, whole milliseconds are slept with at least one held back, because a sleep may
// overrun: 5500 sleeps 4 ms and leaves about 1500 microseconds to the loop. Shorter waits go
// straight to the loop.
void Timing_WaitMicroseconds(int64_t n) {
  if (n <= 0) return;
  int64_t start = Timing_GetMicroseconds();
  int64_t target = start + n;
  // A signal that stops the game ends the wait at once.
  if (n >= 2000)
    Signal_Sleep(static_cast<uint32_t>(std::min<int64_t>((n - 1000) / 1000, UINT32_MAX)));
  // The test against start ends the wait when the clock jumps to negative values. Without it, a
  // target above the largest 32-bit reading would never be reached.
  for (int64_t now = Timing_GetMicroseconds();
       now >= start && now < target && !Application_Stopping(); now = Timing_GetMicroseconds())
    Support_PumpMessages();
}

// ---- trace log ----

std::string Runner_ExePath() {
  std::vector<char> path(PATH_MAX + 1);
  // readlink writes no terminating zero, so the string is built from the returned length. A
  // failure gives an empty path, which Runner_ExeFolder turns into "./".
  ssize_t n = readlink("/proc/self/exe", path.data(), PATH_MAX);
  return n > 0 ? std::string(path.data(), static_cast<size_t>(n)) : std::string();
}

std::string Runner_ExeFolder() {
  std::string exe = Runner_ExePath();
  size_t slash = exe.rfind('/');
  return slash == std::string::npos ? "./" : exe.substr(0, slash + 1);
}

// The path is worked out once, on the first call. Opening and closing the file for each line hands
// the line to the system at once, so it outlives a crash of the game.
bool Trace_WriteLine(const std::string& text) {
  static const std::string file = Runner_ExeFolder() + "Trace.log";
  FILE* f = std::fopen(file.c_str(), "ab");
  bool ok =
      f && std::fwrite(text.data(), 1, text.size(), f) == text.size() && std::fputs("\r\n", f) >= 0;
  // Buffered bytes may reach the file only on closing, so a failure here counts as a failed write
  // too.
  if (f && std::fclose(f) != 0) ok = false;
  if (!ok) Foundation().Trace_Enabled = false;  // a log we cannot write must not stop the game
  return ok;
}

void Trace_Log(const std::string& text) {
  if (Foundation().Trace_Enabled) Trace_WriteLine(text);
}

// ---- unhandled exceptions ----

void ExceptionHandler::PLExceptionHandler(void*, const std::exception& e) {
  // The log is written before the box opens, as the box may wait for the user. With tracing off,
  // the message is still shown.
  Trace_Log(std::string("Unhandled Exception - ") + e.what());
  Trace_Log("Stack Trace");
  Trace_Log(StackTrace_LastException());
  UI_MessageBox(Application_Title(), e.what(), {"OK"}, 0);
}

// ---- display and mouse ----

namespace {

TDisplayMode CurrentMode() {
  TDisplayMode mode;
  Window_DisplayCurrent(mode);
  return mode;
}

}  // namespace

int Display_GetWidth() { return CurrentMode().width; }
int Display_GetHeight() { return CurrentMode().height; }
int Display_GetFrequency() { return CurrentMode().frequency; }
int Display_GetColorDepth() { return CurrentMode().depth; }

bool Display_TestMode(int width, int height, int frequency, int depth) {
  return Window_DisplayHasMode({width, height, frequency, depth});
}

bool Display_SetMode(int width, int height, int frequency, int depth) {
  return Window_DisplaySetMode({width, height, frequency, depth});
}

// The three setters below fill the parts they were not given with 0 and share Display_SetMode.
bool Display_SetSize(int width, int height) { return Display_SetMode(width, height, 0, 0); }
bool Display_SetFrequency(int frequency) { return Display_SetMode(0, 0, frequency, 0); }
bool Display_SetColorDepth(int depth) { return Display_SetMode(0, 0, 0, depth); }
void Display_RestoreMode() { Window_DisplayRestore(); }

int Display_GetMouseX() {
  int x, y;
  Window_GetMouse(x, y);
  return x;
}

int Display_GetMouseY() {
  int x, y;
  Window_GetMouse(x, y);
  return y;
}

void Display_SetMouse(int x, int y) { Window_SetMouse(x, y); }

// ---- text ----

std::string Text_ExpandHashes(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); i++) {
    if (i % 65536 == 0 && Signal_Stopping()) break;  // a long text: a signal ends the work
    if (text[i] != '#') {
      out += text[i];
    } else if (i > 0 && text[i - 1] == '\\') {
      // The backslash was already copied on the previous pass, so it is overwritten: "a\#b" gives
      // "a#b". The look back is at the source text, so in "\##" the second hash still becomes a
      // line break.
      out.back() = '#';
    } else {
      out += '\r';
    }
  }
  return out;
}

namespace {

// Items separated by commas; an item may be quoted with '"', a doubled quote standing for one.
std::vector<std::string> SplitCommaText(const std::string& text) {
  std::vector<std::string> items;
  size_t i = 0;
  // The bound includes the end of the text, so a trailing comma yields a last empty item: "a,b,"
  // gives three items, and an empty text gives one. In a quoted item, whatever follows the closing
  // quote up to the comma is dropped, and a missing closing quote lets the item run to the end.
  while (i <= text.size()) {
    std::string item;
    if (i < text.size() && text[i] == '"') {
      for (i++; i < text.size(); i++) {
        if (text[i] == '"') {
          if (i + 1 < text.size() && text[i + 1] == '"') {
            item += '"';
            i++;
          } else {
            i++;
            break;
          }
        } else {
          item += text[i];
        }
      }
      while (i < text.size() && text[i] != ',') i++;
    } else {
      while (i < text.size() && text[i] != ',') item += text[i++];
    }
    items.push_back(item);
    i++;  // past the comma
  }
  return items;
}

int ParseDecimal(const std::string& item) {
  size_t used = 0;
  long long value = 0;
  try {
    value = std::stoll(item, &used);
  } catch (const std::logic_error&) {
    used = 0;
  }
  // The whole item must be used up, so "12x" fails with 2 of 3 characters read. stoll's own errors
  // arrive here as used == 0 and get the same message.
  if (used == 0 || used != item.size() || value < INT_MIN || value > INT_MAX)
    throw std::invalid_argument("'" + item + "' is not a valid integer value");
  return static_cast<int>(value);
}

}  // namespace

TFontDesc Text_FontFromCommaText(const std::string& text) {
  std::vector<std::string> items = SplitCommaText(text);
  if (items.size() < 7)
    throw std::invalid_argument("List index out of bounds (" + std::to_string(items.size()) + ")");
  TFontDesc font;
  font.name = items[0];
  font.size = ParseDecimal(items[1]);
  font.color = ParseDecimal(items[2]);
  // A style is on only for exactly "1"; any other text, even " 1", means off. Items past the
  // seventh are ignored.
  font.bold = items[3] == "1";
  font.italic = items[4] == "1";
  font.underline = items[5] == "1";
  font.strikeout = items[6] == "1";
  return font;
}

// Steps by the lead byte alone and does not check the bytes after it. The bytes C3 A9 E2 82 AC
// step by 2 and then 3, giving 2; a stray continuation byte counts as one character.
int Text_UTF8Length(const std::string& bytes) {
  int count = 0;
  for (size_t i = 0; i < bytes.size(); count++) {
    unsigned char b = static_cast<unsigned char>(bytes[i]);
    if (b >= 194 && b <= 223)
      i += 2;
    else if (b >= 224 && b <= 239)
      i += 3;
    else if (b >= 240 && b <= 247)
      i += 4;
    else if (b >= 248 && b <= 251)
      i += 5;
    else if (b >= 252 && b <= 253)
      i += 6;
    else
      i += 1;
  }
  return count;
}
