#include "platform/stacktrace/StackTrace.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>

#include <cstdlib>
#include <typeinfo>

namespace {

constexpr int kMaxFrames = 64;
bool tracking = false;
void* last_frames[kMaxFrames];
int last_count = 0;

// "module(mangled+0x1f) [0x...]" with the name demangled where it is a C++ name.
std::string Demangled(const char* line) {
  std::string text = line;
  size_t open = text.find('('), plus = text.find('+', open == std::string::npos ? 0 : open);
  if (open == std::string::npos || plus == std::string::npos || plus == open + 1) return text;
  std::string mangled = text.substr(open + 1, plus - open - 1);
  int status = 0;
  char* name = abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status);
  if (status != 0 || !name) return text;
  std::string result = text.substr(0, open + 1) + name + text.substr(plus);
  std::free(name);
  return result;
}

std::string Format(void* const* frames, int count) {
  std::string out;
  char** lines = backtrace_symbols(frames, count);
  if (!lines) return out;
  for (int i = 0; i < count; i++) out += Demangled(lines[i]) + "\n";
  std::free(lines);
  return out;
}

}  // namespace

void StackTrace_Start() { tracking = true; }
void StackTrace_Stop() { tracking = false; }

std::string StackTrace_LastException() { return Format(last_frames, last_count); }

std::string StackTrace_Current() {
  void* frames[kMaxFrames];
  int count = backtrace(frames, kMaxFrames);
  return Format(frames + 1, count - 1);
}

// Every C++ throw passes here: record the stack, then throw as the run-time library does.
// The sanitizers wrap the same routine, so sanitized builds record nothing.
#if !defined(__SANITIZE_ADDRESS__)
extern "C" [[noreturn]] void __cxa_throw(void* object, std::type_info* type,
                                         void (*destroy)(void*)) {
  using Throw = void (*)(void*, std::type_info*, void (*)(void*));
  static Throw real = reinterpret_cast<Throw>(dlsym(RTLD_NEXT, "__cxa_throw"));
  if (tracking) last_count = backtrace(last_frames, kMaxFrames);
  real(object, type, destroy);
  std::abort();
}
#endif
