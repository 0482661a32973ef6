#include "windows/Debug_Code.h"

#include "code/Code_Exec.h"
#include "code/Script_Context.h"
#include "run/Instance_Class.h"

namespace {

// The debugger runs between the steps, or while the game's own code waits in a dialog: the
// latch that code may still have to report stays as it was.
struct KeepLatch {
  bool pending = Script().Code_ErrorPending;
  std::string text = Script().Code_ErrorText;
  ~KeepLatch() {
    Script().Code_ErrorPending = pending;
    Script().Code_ErrorText = text;
  }
};

}  // namespace

TDebugRun Debug_RunCode(const std::string& text, bool isexp, RValue& result) {
  KeepLatch keep;
  CCode code(text, isexp);
  if (!code.Compile()) return TDebugRun::CompileError;
  CInstance temporary(0, 0, 0, 0);
  if (!Code_Execute_Quiet(&temporary, &temporary, &code, result)) return TDebugRun::RunError;
  return TDebugRun::Done;
}
