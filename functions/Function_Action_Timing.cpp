// Action built-ins for alarms, waiting, time lines, messages and splash screens, the game and the
// replacement of resources from files.
#include <cctype>
#include <filesystem>
#include <string>

#include "functions/Function_Action_Families.h"
#include "functions/Function_Action_Support.h"
#include "platform/filename/GamePath.h"
#include "run/IO_Main.h"
#include "run/World_Context.h"
#include "runner/foundation/Support_File.h"
#include "runner/foundation/Support_Various.h"
#include "runner/resources/Background_Main.h"
#include "runner/resources/Sound_Main.h"
#include "runner/resources/Sprite_Main.h"
#include "windows/Runner_Splash.h"
#include "windows/Windows_Context.h"

namespace {

using Args = RValue*;

// ---- alarms, waiting and time lines ----

// steps, alarm: relative adds to a counter that is set, and sets one that is not.
void Action_SetAlarm(CInstance* self, CInstance*, int32_t, Args a, RValue&) {
  const int32_t alarm = Arg_Int(a[1]), steps = Arg_Int(a[0]), now = self->GetAlarm(alarm);
  self->SetAlarm(alarm, World().Action_Relative && now >= 0
                            ? Round_Int32(static_cast<double>(now) + steps)
                            : steps);
}

// ms, redraw: the screen is shown as it stands before the wait when redraw.
void Action_Sleep(CInstance* self, CInstance* other, int32_t, Args a, RValue& r) {
  static const TRoutine redraw = Action_Builtin("screen_redraw");
  if (Action_Check(a[1])) redraw(self, other, 0, a, r);
  Timing_WaitMicroseconds(Round_Int64(Arg_Real(a[0]) * 1000.0));
}

void SetTimeline(CInstance* self, const RValue& timeline, const RValue& position, bool running) {
  self->i_timelineindex = Arg_Int(timeline);
  self->i_timelineposition = Arg_Int(position);
  self->i_timelinerunning = running;
}
void Action_SetTimeline(CInstance* self, CInstance*, int32_t, Args a, RValue&) {
  SetTimeline(self, a[0], a[1], true);
}
// timeline, position, start, loop: start 0 runs it at once, loop 1 makes it loop.
void Action_TimelineSet(CInstance* self, CInstance*, int32_t, Args a, RValue&) {
  SetTimeline(self, a[0], a[1], Action_Menu(a[2]) == 0);
  self->i_timelineloop = Action_Menu(a[3]) == 1;
}
void Action_TimelineStart(CInstance* self, CInstance*, int32_t, Args, RValue&) {
  self->i_timelinerunning = true;
}
void Action_TimelinePause(CInstance* self, CInstance*, int32_t, Args, RValue&) {
  self->i_timelinerunning = false;
}
void Action_TimelineStop(CInstance* self, CInstance*, int32_t, Args, RValue&) {
  self->i_timelinerunning = false;
  self->i_timelineposition = 0;
}
void Action_SetTimelinePosition(CInstance* self, CInstance*, int32_t, Args a, RValue&) {
  const double position = Arg_Int(a[0]);
  self->i_timelineposition =
      World().Action_Relative ? self->i_timelineposition + position : position;
}
void Action_SetTimelineSpeed(CInstance* self, CInstance*, int32_t, Args a, RValue&) {
  self->i_timelinespeed = Action_Value(a[0], self->i_timelinespeed);
}

// ---- splash screens ----

// A splash screen was shown, or failed with message; what was typed and clicked there stays there.
void Shown(bool ok, RValue& r, const char* message) {
  if (!ok) Function_Error(r, message);
  IO_Clear();
}
void Action_SplashText(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  Shown(Splash_ShowText(Arg_Text(a[0]), 0), r, "Text file not found.");
}
void Action_SplashImage(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  Shown(Splash_ShowImage(Arg_Text(a[0]), 0), r, "Image file not found.");
}
// url, where: 0 (or less) the splash window, else the user's browser; secure mode refuses both.
void Action_SplashWeb(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  if (World().Run_SecureMode) return Function_Error(r, "In secure mode you cannot open webpages.");
  const std::string& url = Arg_Text(a[0]);
  if (Action_Menu(a[1]) <= 0) return Shown(Splash_ShowWeb(url, 0), r, "Web page not found.");
  std::error_code ec;
  if (!File_ShellOpen(url, "", std::filesystem::current_path(ec).string()))
    Function_Error(r, "Failed to open the webpage.");
}
// caption, size (0 in the game window, 1 a window, 2 full screen), closebutton, stopkey,
// stopmouse (each 0 for yes).
void Action_SplashSettings(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  RWindows& w = Windows();
  w.Splash_Caption = Arg_Text(a[0]);
  w.Splash_Fullscreen = Action_Menu(a[1]) == 2;
  w.Splash_Main = Action_Menu(a[1]) == 0;
  w.Splash_CloseButton = Action_Menu(a[2]) == 0;
  w.Splash_StopKey = Action_Menu(a[3]) == 0;
  w.Splash_StopMouse = Action_Menu(a[4]) == 0;
}

// ---- resources ----

// The resource exists and the file too; else the error is reported.
bool CanReplace(bool exists, const std::string& path, RValue& r) {
  std::error_code ec;
  if (!exists)
    Function_Error(r, "Trying to replace non-existing resource.");
  else if (!std::filesystem::exists(path, ec))
    Function_Error(r, "File does not exist.");
  else
    return true;
  return false;
}
bool HasExtension(const std::string& fname, const std::string& ext) {
  if (fname.size() < ext.size()) return false;
  for (size_t i = 0; i < ext.size(); i++)
    if (std::tolower(static_cast<unsigned char>(fname[fname.size() - ext.size() + i])) != ext[i])
      return false;
  return true;
}

// sprite, fname, imgnumb: a sprite file, or a picture of imgnumb images with the sprite's origin.
void Action_ReplaceSprite(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  const int32_t ind = Arg_Int(a[0]);
  const std::string& fname = Arg_Text(a[1]);
  const std::string path = File_GamePath(fname);
  const CSprite* sprite = World().Sprite_List.Get(ind);
  if (!CanReplace(sprite, path, r)) return;
  if (HasExtension(fname, ".cvspr"))
    Sprite_ReplaceFromSpriteFile(ind, path);
  else
    Sprite_ReplaceFromFile(ind, path, Arg_Int(a[2]), true, false, sprite->XOrigin(),
                           sprite->YOrigin());
}
void Action_ReplaceSound(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  const int32_t ind = Arg_Int(a[0]);
  const std::string path = File_GamePath(Arg_Text(a[1]));
  const CSound* sound = World().Sound_List.Get(ind);
  if (CanReplace(sound, path, r)) Sound_ReplaceFromFile(ind, path, sound->s_kind, sound->s_preload);
}
void Action_ReplaceBackground(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  const int32_t ind = Arg_Int(a[0]);
  const std::string& fname = Arg_Text(a[1]);
  const std::string path = File_GamePath(fname);
  if (!CanReplace(World().Background_List.Exists(ind), path, r)) return;
  if (HasExtension(fname, ".cvbck"))
    Background_ReplaceFromBackgroundFile(ind, path);
  else
    Background_ReplaceFromFile(ind, path, false, false);
}

}  // namespace

void Action_RegisterTiming() {
  Code_Function_Add("action_set_alarm", Action_SetAlarm, 2);
  Code_Function_Add("action_sleep", Action_Sleep, 2);
  Code_Function_Add("action_set_timeline", Action_SetTimeline, 2);
  Code_Function_Add("action_timeline_set", Action_TimelineSet, 4);
  Code_Function_Add("action_timeline_start", Action_TimelineStart, 0);
  Code_Function_Add("action_timeline_pause", Action_TimelinePause, 0);
  Code_Function_Add("action_timeline_stop", Action_TimelineStop, 0);
  Code_Function_Add("action_set_timeline_position", Action_SetTimelinePosition, 1);
  Code_Function_Add("action_set_timeline_speed", Action_SetTimelineSpeed, 1);
  Action_AddAs("action_message", "show_message", 1);
  Action_AddAs("action_show_info", "show_info", 0);
  Action_AddAs("action_show_video", "show_video", 3);
  Action_AddAs("action_splash_video", "splash_show_video", 2);
  Code_Function_Add("action_splash_text", Action_SplashText, 1);
  Code_Function_Add("action_splash_image", Action_SplashImage, 1);
  Code_Function_Add("action_splash_web", Action_SplashWeb, 2);
  Code_Function_Add("action_splash_settings", Action_SplashSettings, 5);
  Action_AddAs("action_end_game", "game_end", 0);
  Action_AddAs("action_restart_game", "game_restart", 0);
  Action_AddAs("action_save_game", "game_save", 1);
  Action_AddAs("action_load_game", "game_load", 1);
  Code_Function_Add("action_replace_sprite", Action_ReplaceSprite, 3);
  Code_Function_Add("action_replace_sound", Action_ReplaceSound, 2);
  Code_Function_Add("action_replace_background", Action_ReplaceBackground, 2);
}
