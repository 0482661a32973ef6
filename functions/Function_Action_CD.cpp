// The actions for CD audio, the mouse cursor and web pages.
#include <cstdint>

#include "code/Code_Function.h"
#include "functions/Function_Action_Score.h"
#include "functions/Function_Action_Support.h"
#include "graphics/device/Graphics_Window.h"
#include "media/Support_CD.h"
#include "run/World_Context.h"
#include "runner/foundation/Foundation_Context.h"
#include "runner/foundation/Option_Main.h"
#include "runner/foundation/Support_File.h"

namespace {

using Args = RValue*;

void CdPlay(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  CD_Play(Arg_Int(a[0]), Arg_Int(a[1]));
}
void CdStop(CInstance*, CInstance*, int32_t, Args, RValue&) { CD_Stop(); }
void CdPause(CInstance*, CInstance*, int32_t, Args, RValue&) { CD_Pause(); }
void CdResume(CInstance*, CInstance*, int32_t, Args, RValue&) { CD_Resume(); }
void CdPresent(CInstance*, CInstance*, int32_t, Args, RValue& r) { Result_Bool(r, CD_Present()); }
void CdPlaying(CInstance*, CInstance*, int32_t, Args, RValue& r) { Result_Bool(r, CD_IsPlaying()); }

// (sprite, show): the sprite drawn as the cursor, and the window's own arrow shown or hidden.
void SetCursor(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  RFoundation& f = Foundation();
  // The index is stored without a look-up in the sprite list, so a number with no sprite behind it
  // is not reported here.
  World().Run_CursorSprite = Arg_Int(a[0]);
  f.ROptions.showcursor = Action_Check(a[1]);
  // Reads back the option stored just above, so the setting and the window agree: show 1 gives
  // cursor 0, show 0 gives cursor -1.
  GR_Window_Set_Cursor(f.ROptions.showcursor ? 0 : -1);
}

// The desktop's opener gets the address as its one argument.
void Webpage(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  // Tested before anything else, so in secure mode the opener is not reached and the script gets
  // the error instead.
  if (World().Run_SecureMode) return Function_Error(r, "In secure mode you cannot open webpages.");
  if (!File_ShellOpen(Arg_Text(a[0]), "", "")) Function_Error(r, "Failed to open the webpage.");
}

}  // namespace

// Each count must cover the highest argument its handler reads: SetCursor uses a[0] and a[1], so
// it is listed with 2, while the handlers that ignore their arguments are listed with 0.
void Register_ActionFunctions_CD() {
  Code_Function_Add("action_cd_play", CdPlay, 2);
  Code_Function_Add("action_cd_stop", CdStop, 0);
  Code_Function_Add("action_cd_pause", CdPause, 0);
  Code_Function_Add("action_cd_resume", CdResume, 0);
  Code_Function_Add("action_cd_present", CdPresent, 0);
  Code_Function_Add("action_cd_playing", CdPlaying, 0);
  Code_Function_Add("action_set_cursor", SetCursor, 2);
  Code_Function_Add("action_webpage", Webpage, 1);
}
