#pragma once
// Shared services: the microsecond clock and precise wait, the trace log, the handler of
// unhandled exceptions, display and mouse helpers, and text helpers.
#include <cstdint>
#include <exception>
#include <string>

// ---- clock ----
void Timing_Init();
// Microseconds since Timing_Init, computed in 32 bits and widened: wraps about every 71 minutes.
int64_t Timing_GetMicroseconds();
// Waits n microseconds: sleeps all but the last millisecond or more, then spins pumping messages.
void Timing_WaitMicroseconds(int64_t n);
// Test seam: moves the clock so that it now reads the given value.
void Timing_SetNow(int64_t microseconds);

// ---- trace log ----
// Appends one line to "Trace.log" beside the executable. A failing write switches tracing off
// (Trace_Enabled, Foundation_Context.h).
bool Trace_WriteLine(const std::string& text);
void Trace_Log(const std::string& text);
// Path of the running executable, and its folder with a trailing "/".
std::string Runner_ExePath();
std::string Runner_ExeFolder();

// ---- unhandled exceptions ----
class ExceptionHandler {
 public:
  // Logs the exception with its stack trace and shows its message.
  void PLExceptionHandler(void* sender, const std::exception& e);
};

// ---- display and mouse ----
int Display_GetWidth();
int Display_GetHeight();
int Display_GetFrequency();
int Display_GetColorDepth();
bool Display_TestMode(int width, int height, int frequency, int depth);
bool Display_SetMode(int width, int height, int frequency, int depth);
bool Display_SetSize(int width, int height);
bool Display_SetFrequency(int frequency);
bool Display_SetColorDepth(int depth);
void Display_RestoreMode();
int Display_GetMouseX();
int Display_GetMouseY();
void Display_SetMouse(int x, int y);

// ---- text ----
// "#" becomes a line break (carriage return), "\#" a "#".
std::string Text_ExpandHashes(const std::string& text);

// A font described by name, size, colour (0x00BBGGRR) and style.
struct TFontDesc {
  std::string name;
  int size = 0;
  int color = 0;
  bool bold = false, italic = false, underline = false, strikeout = false;
};
// From the comma-separated items name, size, colour, bold, italic, underline, strike-out
// (items may be quoted). Raises std::invalid_argument on fewer than 7 items or a bad number.
TFontDesc Text_FontFromCommaText(const std::string& text);

// Number of characters of UTF-8 bytes; a truncated last sequence counts as one.
int Text_UTF8Length(const std::string& bytes);
