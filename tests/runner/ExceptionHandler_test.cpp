/*
 * Throws from a named function with tracing on, passes the caught exception to the handler, and
 * checks that the message reaches both Trace.log and stderr, and the throwing function's name the
 * log.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "runner/foundation/Support_Various.h"

#include "platform/stacktrace/StackTrace.h"
#include "runner/foundation/Foundation_Context.h"

// Exported, so that the stack trace can name it.
[[gnu::noinline]] void ThrowFromDeepInside() { throw std::runtime_error("boom at depth"); }

TEST(ExceptionHandler, LogsMessageAndStackOfTheThrowThenShowsIt) {
  RFoundation& f = Foundation();
  std::filesystem::path log = Runner_ExeFolder() + "Trace.log";
  // A log left from before could satisfy the searches below.
  std::filesystem::remove(log);
  f.Trace_Enabled = true;
  // Has to run before the throw: by the time the catch block is entered, the frames of the
  // throwing function are already unwound.
  StackTrace_Start();
  testing::internal::CaptureStderr();
  try {
    ThrowFromDeepInside();
  } catch (const std::exception& e) {
    ExceptionHandler().PLExceptionHandler(nullptr, e);
  }
  std::string shown = testing::internal::GetCapturedStderr();
  StackTrace_Stop();
  f.Trace_Enabled = false;
  // Binary mode keeps the \r\n pairs that the search expects.
  std::ifstream in(log, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::filesystem::remove(log);
  EXPECT_NE(text.str().find("Unhandled Exception - boom at depth\r\nStack Trace\r\n"),
            std::string::npos);
#if !defined(__SANITIZE_ADDRESS__)
  EXPECT_NE(text.str().find("ThrowFromDeepInside"), std::string::npos) << text.str();
#endif
  EXPECT_NE(shown.find("boom at depth"), std::string::npos);
}
