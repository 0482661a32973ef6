// The interaction built-ins. Handlers that show a window clear all input afterwards, so that
// keys and clicks made there do not reach the game.
#include "functions/Function_Interaction.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "functions/Function_Main.h"
#include "graphics/device/Device_Context.h"
#include "graphics/device/Graphics_Window.h"
#include "graphics/world/Graphics_Text.h"
#include "platform/picture/Picture.h"
#include "platform/signal/Signal.h"
#include "platform/ui/Dialogs.h"
#include "platform/window/Joystick.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Window.h"
#include "run/IO_Main.h"
#include "run/World_Context.h"
#include "runner/foundation/Support_Menu.h"
#include "runner/foundation/Support_Various.h"
#include "runner/resources/Background_Main.h"
#include "runner/resources/Sprite_Main.h"
#include "windows/Help_Main.h"
#include "windows/Run_Score.h"
#include "windows/Runner_Splash.h"
#include "windows/Support_Message.h"
#include "windows/Windows_Context.h"

namespace {

using Args = RValue*;

// ---- shared pieces ----

// Truth arguments of the splash settings: above 0.5.
bool Above(const RValue& v) { return Arg_Real(v) > 0.5; }
// Script colours arrive as signed integers and keep their bits here, so -1 becomes 0xFFFFFFFF. A
// caller that needs 24 bits has to mask the value itself.
uint32_t Colour(const RValue& v) { return static_cast<uint32_t>(Arg_Int(v)); }

// A window was shown: what was typed and clicked there stays there.
template <typename F>
void Shown(F show) {
  // The order matters: clearing before the window opens would leave the keys and clicks made in it
  // to be seen by the game. Callers let show write its answer into their own variables and read
  // them after this returns.
  show();
  IO_Clear();
}

// The wait ends when the game or the whole program is being ended meanwhile.
bool Ending() {
  // A pending change of another kind, such as a load, does not count as ending, so a wait goes on
  // through it.
  return Application_Terminated() || World().Run_PendingRoomChange == Run_RoomChangeEnd ||
         World().Run_PendingRoomChange == Run_RoomChangeFatal;
}

// joystick 2 is the second device (id 1); any other number the first.
int JoyId(const RValue& v) { return Arg_Int(v) == 2 ? 1 : 0; }

// On false there is no device position to read, so callers test the result before they use p.
bool JoyPosition(const RValue& v, TJoyPosition& p) { return Joystick_GetPosition(JoyId(v), p); }
bool JoyCaps(const RValue& v, TJoyCaps& c) { return Joystick_GetCaps(JoyId(v), c); }

// Maps an unsigned axis reading to roughly -1 to 1: 0 gives -1, 32767 gives 0 and 65534 gives 1.
// The divisor is a double, which keeps the fraction.
double Axis(uint32_t raw) { return raw / 32767.0 - 1.0; }

// ---- splash settings ----

template <bool RWindows::*Field>
void SplashFlag(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  // The member pointer chooses the field at compile time, so the truth settings of the splash
  // window share this body and the same 0.5 threshold.
  Windows().*Field = Above(a[0]);
}

void SplashCaption(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  Windows().Splash_Caption = Arg_Text(a[0]);
}
void SplashSize(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  RWindows& w = Windows();
  w.Splash_Width = Arg_Int(a[0]);
  w.Splash_Height = Arg_Int(a[1]);
}
void SplashPosition(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  RWindows& w = Windows();
  w.Splash_Left = Arg_Int(a[0]);
  w.Splash_Top = Arg_Int(a[1]);
}
void SplashColor(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  Windows().Splash_Color = Colour(a[0]);
}
void SplashScale(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  Windows().Splash_Scale = Arg_Real(a[0]);
}

// ---- splash screens and information ----

const char* const kVideoMissing = "Video file not found (or name too long).";
const char* const kImageMissing = "Image file not found.";
const char* const kTextMissing = "Text file not found.";

// Success leaves r untouched, so show functions built on this give the script no value of their
// own.
void Report(bool ok, RValue& r, const char* message) {
  if (!ok) Function_Error(r, message);
}

void ShowVideo(const std::string& file, bool loop, RValue& r) {
  // Reporting happens inside the callback, so input is cleared after a failed show as well as
  // after a successful one.
  Shown([&] { Report(Splash_ShowVideo(file, loop), r, kVideoMissing); });
}
void ShowImageFile(const std::string& file, int32_t delay, RValue& r) {
  Shown([&] { Report(Splash_ShowImage(file, delay), r, kImageMissing); });
}
void ShowTextFile(const std::string& file, int32_t delay, RValue& r) {
  Shown([&] { Report(Splash_ShowText(file, delay), r, kTextMissing); });
}
// show_image and its kin: full screen in a window of its own, or inside the game window.
void SetFull(const RValue& full) {
  RWindows& w = Windows();
  // The two flags are set as opposites, overriding what splash_set_fullscreen and splash_set_main
  // stored. Nothing restores them, so later splash_show_ calls find the new values.
  w.Splash_Fullscreen = Arg_Int(full) != 0;
  w.Splash_Main = !w.Splash_Fullscreen;
}

void SplashShowVideo(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  ShowVideo(Arg_Text(a[0]), Above(a[1]), r);
}
void SplashShowImage(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  ShowImageFile(Arg_Text(a[0]), Arg_Int(a[1]), r);
}
void SplashShowText(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  ShowTextFile(Arg_Text(a[0]), Arg_Int(a[1]), r);
}
void SplashShowWeb(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  // Refused before Shown is entered, so no window opens and pending input is not cleared.
  if (World().Run_SecureMode) return Function_Error(r, "In secure mode you cannot open webpages.");
  Shown([&] { Report(Splash_ShowWeb(Arg_Text(a[0]), Arg_Int(a[1])), r, "Web page not found."); });
}
void ShowImage(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  // The window mode has to be set before the show, which starts inside the next call.
  SetFull(a[1]);
  ShowImageFile(Arg_Text(a[0]), Arg_Int(a[2]), r);
}
void ShowVideoFull(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  SetFull(a[1]);
  // Looping is tested here as an integer other than 0, so -1 means loop; splash_show_video wants a
  // value above 0.5 and treats -1 as no loop.
  ShowVideo(Arg_Text(a[0]), Arg_Int(a[2]) != 0, r);
}
void ShowText(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  SetFull(a[1]);
  // The colour goes into the shared splash setting and stays there after the text is closed, as if
  // splash_set_color had been called.
  Windows().Splash_Color = Colour(a[2]);
  ShowTextFile(Arg_Text(a[0]), Arg_Int(a[3]), r);
}

void ShowMessage(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  Shown([&] { Message_Show(Interaction_MessageText(a[0]), "", "OK", ""); });
}
void ShowQuestion(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  // The answer starts at 0 and the script gets true just for 1, so an outcome other than that,
  // including no answer, counts as no.
  int answer = 0;
  Shown([&] { answer = Message_Show(Interaction_MessageText(a[0]), "Yes", "", "No"); });
  Result_Bool(r, answer == 1);
}
void ShowError(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  // Here 0.5 itself counts as true, unlike in Above. The call is also not wrapped in Shown, so
  // input is not cleared by this handler.
  Code_Error_Runtime(Arg_Text(a[0]), Arg_Real(a[1]) >= 0.5);
}
// Help_Show needs no arguments and is passed as the callback itself.
void ShowInfo(CInstance*, CInstance*, int32_t, Args, RValue&) { Shown(Help_Show); }
void LoadInfo(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  Result_Bool(r, Help_LoadFromFile(Arg_Text(a[0])));
}

// ---- high scores ----

void HighscoreShow(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  // The argument goes unchanged to the score window, which uses the Highscore_ settings stored by
  // the handlers below.
  Shown([&] { Score_Show(Arg_Int(a[0])); });
}
void HighscoreSetBackground(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  Windows().Highscore_Background = Arg_Int(a[0]);
}
void HighscoreSetBorder(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  Windows().Highscore_Border = Arg_Bool(a[0]);
}
void HighscoreSetFont(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  RWindows& w = Windows();
  w.Highscore_FontName = Arg_Text(a[0]);
  w.Highscore_FontSize = Arg_Int(a[1]);
  int32_t style = Arg_Int(a[2]);
  // A style outside 0 to 3 keeps the earlier one, although the name and size above have already
  // been replaced.
  if (style >= 0 && style <= 3) w.Highscore_FontStyle = static_cast<uint8_t>(style);
}
void HighscoreSetStrings(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  RWindows& w = Windows();
  w.Highscore_Caption = Arg_Text(a[0]);
  w.Highscore_Nobody = Arg_Text(a[1]);
  w.Highscore_Escape = Arg_Text(a[2]);
}
void HighscoreSetColors(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  RWindows& w = Windows();
  w.Highscore_BackColor = Colour(a[0]);
  w.Highscore_NewColor = Colour(a[1]);
  w.Highscore_OtherColor = Colour(a[2]);
}
void HighscoreShowExt(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  // These values overwrite the stored high score settings and remain in force afterwards.
  // Background colour, font style and the three strings are not among the arguments and keep their
  // current values. The settings have to be written before Score_Show runs, so a[0], the first
  // argument, is used last.
  RWindows& w = Windows();
  w.Highscore_Background = Arg_Int(a[1]);
  w.Highscore_Border = Arg_Bool(a[2]);
  w.Highscore_NewColor = Colour(a[3]);
  w.Highscore_OtherColor = Colour(a[4]);
  w.Highscore_FontName = Arg_Text(a[5]);
  w.Highscore_FontSize = Arg_Int(a[6]);
  Shown([&] { Score_Show(Arg_Int(a[0])); });
}
void HighscoreClear(CInstance*, CInstance*, int32_t, Args, RValue&) { Score_Clear(); }
void HighscoreAdd(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  Score_Add(Arg_Text(a[0]), Arg_Int(a[1]));
}
void HighscoreAddCurrent(CInstance*, CInstance*, int32_t, Args, RValue&) {
  // Rank 10 is the lowest in the table, so a score below it asks for no name. An equal score does
  // go on to the question.
  if (World().Run_Score < Score_ReadValue(10)) return;
  std::string name;
  Shown([&] {
    name = Message_Input("You reached a place in the highscore table.\rPlease provide your name.",
                         "player");
  });
  // The entry is made after the input box has closed and input has been cleared, with whatever
  // text the box returned.
  Score_Add(name, World().Run_Score);
}
void HighscoreValue(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  Result_Real(r, Score_GetValue(Arg_Int(a[0])));
}
void HighscoreName(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  Result_Text(r, Score_GetName(Arg_Int(a[0])));
}
// The ten ranks with the current font: names from x1, scores ending at x2, lines spread over
// y1 to y2.
void DrawHighscore(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  const double x1 = Arg_Real(a[0]), y1 = Arg_Real(a[1]), x2 = Arg_Real(a[2]), y2 = Arg_Real(a[3]);
  // 32-bit integers, as arguments are, added in 64 bits where no sum can overflow.
  const int64_t left = Round_Int32(x1), right = left + Round_Int32(x2 - x1);
  // The spacing is rounded once and then multiplied, so lines stay evenly apart. From 100 to 300
  // it is 20, with rank 1 at y 100 and rank 10 at 280; the last line starts one spacing above y2.
  const int64_t top = Round_Int32(y1), line = Round_Int32((y2 - y1) / 10);
  for (int32_t rank = 1; rank <= 10; rank++) {
    const double y = static_cast<double>(top + line * (rank - 1));
    GR_Text_Draw(Score_GetName(rank), -1, -1, static_cast<double>(left), y);
    // The score is turned into text first because its drawn width is needed: subtracting that
    // width from right makes the digits end at the right edge, whatever their number.
    const std::string digits = std::to_string(Score_GetValue(rank));
    GR_Text_Draw(digits, -1, -1, static_cast<double>(right - GR_Text_Width(digits, -1, -1)), y);
  }
}

// ---- the message box's look and use ----

void ShowMessageExt(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  int answer = 0;
  Shown([&] {
    answer =
        Message_Show(Interaction_MessageText(a[0]), Arg_Text(a[1]), Arg_Text(a[2]), Arg_Text(a[3]));
  });
  // The script receives the answer number itself, where show_question reduces it to true or false.
  Result_Real(r, answer);
}
void MessageBackground(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  const int32_t back = Arg_Int(a[0]);
  // The index is checked before Get is used, and a missing background leaves the current message
  // background in place.
  if (!World().Background_List.Exists(back))
    return Function_Error(r, "Trying to set a non-existing message background");
  // The bitmap made here belongs to this handler and is freed when it returns; the message code is
  // given a plain pointer to it.
  std::unique_ptr<TPicture> picture = World().Background_List.Get(back)->Bitmap().CreateBitmap();
  Message_SetBackground(picture.get());
}
void MessageButton(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  const int32_t spr = Arg_Int(a[0]);
  // Checked before the sprite is fetched, so a wrong index leaves the present button images alone.
  if (!World().Sprite_List.Exists(spr))
    return Function_Error(r, "Trying to set a non-existing message button");
  const CSprite* sprite = World().Sprite_List.Get(spr);
  std::unique_ptr<TPicture> images[3];
  // Fills three button pictures from subimages 0 to 2. A missing one copies its predecessor, so a
  // sprite with one subimage gives three equal pictures and one with two repeats the second. If
  // the first is missing, an empty picture takes its place. Ascending order matters, because
  // images[i - 1] must already exist when it is copied.
  for (int i = 0; i < 3; i++) {
    const TBitmap32* b = sprite->Bitmap(i);
    if (b)
      images[i] = b->CreateBitmap();
    else if (i > 0)
      images[i] = std::make_unique<TPicture>(*images[i - 1]);
    else
      images[i] = std::make_unique<TPicture>();
  }
  Message_SetButtonImages(images[0].get(), images[1].get(), images[2].get());
}
void MessageAlpha(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  Message_SetAlpha(Arg_Real(a[0]));
}

// A copy of font with the arguments (name, size, colour, style) that are given.
TUIFont Restyled(const TUIFont& font, Args a) {
  // Works on a copy, so an argument that is left out simply keeps the current value. The number
  // arguments are left out by giving a negative value such as -1, the name by giving no text.
  TUIFont f = font;
  if (!Arg_Text(a[0]).empty()) f.name = Arg_Text(a[0]);
  // The sign is tested on the real value before it is converted to an integer.
  if (Arg_Real(a[1]) >= 0) f.size = Arg_Int(a[1]);
  if (Arg_Real(a[2]) >= 0) f.color = Colour(a[2]);
  const int32_t style = Arg_Int(a[3]);
  // The style is a pair of bits: 0 is plain, 1 bold, 2 italic and 3 both. Other numbers keep the
  // flags the font had.
  if (style >= 0 && style <= 3) {
    f.bold = (style & 1) != 0;
    f.italic = (style & 2) != 0;
  }
  return f;
}
void MessageTextFont(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  // The current font is read, restyled and handed back through the setter, so successive calls
  // build on one another.
  Message_SetTextFont(Restyled(Message_GetTextFont(), a));
}
void MessageButtonFont(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  Message_SetButtonFont(Restyled(Message_GetButtonFont(), a));
}
void MessageInputFont(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  Message_SetInputFont(Restyled(Message_GetInputFont(), a));
}
void MessageTextCharset(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  // The getters return references, so the array points at the fonts in use and the charset is
  // written straight into them. Index 0 is the text, 1 the buttons and 2 the input.
  TUIFont* fonts[] = {&Message_GetTextFont(), &Message_GetButtonFont(), &Message_GetInputFont()};
  const int32_t type = Arg_Int(a[0]);
  // The range check has to come before type is used as an array index; other numbers change
  // nothing.
  if (type < 0 || type > 2) return;
  fonts[type]->charset = Arg_Int(a[1]);
  if (type == 1) Message_SetButtonFont(*fonts[1]);  // all three buttons share it
}
void MessageMouseColor(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  Message_SetMouseColor(Colour(a[0]));
}
void MessageInputColor(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  Message_SetInputColor(Colour(a[0]));
}
void MessagePosition(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  Message_SetPosition(Arg_Int(a[0]), Arg_Int(a[1]));
}
void MessageSize(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  Message_SetSize(Arg_Int(a[0]), Arg_Int(a[1]));
}
void MessageCaption(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  // Whether there is a border and what caption it carries are stored together, from the first and
  // second argument.
  Message_SetBorder(Arg_Bool(a[0]));
  Message_SetCaption(Arg_Text(a[1]));
}

// ---- menus, input boxes and dialogs ----

void MenuResult(int chosen, const RValue& def, RValue& r) {
  // Item 0 is a valid choice, so only a negative number means that nothing was picked. The
  // script's default is then returned as a real, without rounding to an integer.
  if (chosen >= 0) return Result_Real(r, chosen);
  Result_Real(r, Arg_Real(def));
}
void ShowMenu(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  // Starts out as not chosen, so the default is used unless the popup answers with an item.
  int chosen = -1;
  Shown([&] { chosen = Menu_ShowPopup(Arg_Text(a[0])); });
  MenuResult(chosen, a[1], r);
}
void ShowMenuPos(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  int chosen = -1;
  // Position comes before the item text in this variant, which pushes the default to a[3].
  Shown([&] { chosen = Menu_ShowPopupAt(Arg_Int(a[0]), Arg_Int(a[1]), Arg_Text(a[2])); });
  MenuResult(chosen, a[3], r);
}

// A whole number as typed: optional blanks and sign, then digits only, within 32 bits.
bool ParseInteger(const std::string& text, int32_t& value) {
  // Only spaces are trimmed, not tabs. For two blanks, -42 and one more blank, i is 2 and end is
  // 4, so the substring of length 3 is -42.
  size_t i = text.find_first_not_of(' ');
  size_t end = text.find_last_not_of(' ');
  // No character other than a blank was found, which covers empty text too. This has to be settled
  // before the substring is taken, and it ensures that t[0] below exists.
  if (i == std::string::npos) return false;
  std::string t = text.substr(i, end - i + 1);
  // Skips one leading sign, so the digit search starts behind it. A sign alone then has start
  // equal to the length and is rejected, as are 12.5 and digits with a blank between them.
  size_t start = (t[0] == '-' || t[0] == '+') ? 1 : 0;
  if (start == t.size() || t.find_first_not_of("0123456789", start) != std::string::npos)
    return false;
  try {
    // Parsing in 64 bits lets 3000000000 be read and then refused by the range check. Text with
    // too many digits even for 64 bits makes stoll throw, which the handler below turns into
    // false.
    long long v = std::stoll(t);
    if (v < INT32_MIN || v > INT32_MAX) return false;
    value = static_cast<int32_t>(v);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

void GetInteger(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  // Converted to an integer once, so the number offered in the box and the one returned for
  // unusable input are the same.
  const int32_t def = Arg_Int(a[1]);
  std::string typed;
  Shown([&] { typed = Message_Input(Text_ExpandHashes(Arg_Text(a[0])), std::to_string(def)); });
  int32_t value = def;
  // ParseInteger fills value only when it succeeds; blank, malformed or too large input gives the
  // default instead.
  Result_Real(r, ParseInteger(typed, value) ? value : def);
}
void GetString(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  std::string typed;
  // Hashes are expanded in the prompt but not in the default text, which is offered exactly as the
  // script gave it.
  Shown([&] { typed = Message_Input(Text_ExpandHashes(Arg_Text(a[0])), Arg_Text(a[1])); });
  Result_Text(r, std::move(typed));
}
void GetColor(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  // Keeps the low 24 bits, so a start value of -1 opens the dialog with 0xFFFFFF.
  uint32_t colour = Colour(a[0]) & 0xFFFFFF;
  bool chosen = false;
  Shown([&] { chosen = UI_ColorDialog(colour); });
  // A colour is unsigned, so -1 cannot be mistaken for one; black is 0 and remains a proper
  // choice.
  Result_Real(r, chosen ? static_cast<double>(colour) : -1.0);
}

std::string CurrentDirectory() {
  // Passing an error code selects the overload that does not throw when the directory cannot be
  // read; the path is then empty.
  std::error_code error;
  return std::filesystem::current_path(error).string();
}

void FileName(bool save, Args a, RValue& r) {
  // A local copy, because the dialog takes the proposed name in and puts the chosen one out
  // through the same variable.
  std::string file = Arg_Text(a[1]);
  bool chosen = false;
  Shown([&] { chosen = UI_FileDialog(save, Arg_Text(a[0]), CurrentDirectory(), file); });
  // Cancelling gives empty text and not the proposed name, so scripts can tell the two apart.
  Result_Text(r, chosen ? file : std::string());
}
void GetOpenFilename(CInstance*, CInstance*, int32_t, Args a, RValue& r) { FileName(false, a, r); }
void GetSaveFilename(CInstance*, CInstance*, int32_t, Args a, RValue& r) { FileName(true, a, r); }
void Folder(const std::string& caption, std::string folder, RValue& r) {
  // Without a starting folder the dialog begins in the current directory. The parameter is taken
  // by value so that it can be replaced here and then overwritten by the dialog.
  if (folder.empty()) folder = CurrentDirectory();
  bool chosen = false;
  Shown([&] { chosen = UI_FolderDialog(caption, folder); });
  Result_Text(r, chosen ? folder : std::string());
}
void GetDirectory(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  // The version without a caption shares Folder with get_directory_alt, whose first argument is
  // the caption and second the folder.
  Folder("", Arg_Text(a[0]), r);
}
void GetDirectoryAlt(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  Folder(Arg_Text(a[0]), Arg_Text(a[1]), r);
}

// ---- keyboard, mouse and joysticks ----

void KeyboardGetNumlock(CInstance*, CInstance*, int32_t, Args, RValue& r) {
  Result_Bool(r, Keyboard_NumLock());
}
void KeyboardSetNumlock(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  // The keyboard helper can only toggle, so the present state is compared first; toggling without
  // that test would switch the lock off when the script asked for on.
  if (Keyboard_NumLock() != Arg_Bool(a[0])) Keyboard_ToggleNumLock(Device().GR_Window_Form);
}
void KeyboardKeyPress(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  // Press and release differ in the last argument: true sends the key down and false, in the next
  // handler, sends it up. A script has to call both for a full keystroke.
  Keyboard_SendKey(Device().GR_Window_Form, Arg_Int(a[0]), true);
}
void KeyboardKeyRelease(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  Keyboard_SendKey(Device().GR_Window_Form, Arg_Int(a[0]), false);
}
void KeyboardSetMap(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  IO_SetKeyMap(Arg_Int(a[0]), Arg_Int(a[1]));
}
void KeyboardGetMap(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  Result_Real(r, IO_GetKeyMap(Arg_Int(a[0])));
}
void KeyboardUnsetMap(CInstance*, CInstance*, int32_t, Args, RValue&) { IO_ResetKeyMap(); }

// key 0: none of the keys held (by test); 1: any; 2..255: that key; others false.
template <bool (*Test)(int32_t)>
void KeyCheck(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  const int32_t key = Arg_Int(a[0]);
  // Codes 0 and 1 are questions about the whole keyboard. The scan stops at the first key that
  // passes, and key 0 returns the opposite of key 1.
  if (key == 0 || key == 1) {
    bool any = false;
    for (int32_t k = 0; k <= 255 && !any; k++) any = Test(k);
    return Result_Bool(r, key == 1 ? any : !any);
  }
  // The range comes first in the condition, so Test is not called with a code outside 2 to 255 at
  // this point.
  Result_Bool(r, key >= 2 && key <= 255 && Test(key));
}
void KeyboardCheckDirect(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  // The code is passed straight on, so 0 and 1 do not have the none and any meaning they have in
  // KeyCheck.
  Result_Bool(r, Keyboard_KeyHeld(Arg_Int(a[0])));
}

// button -1: any of 1..3; 0: none; 1..3: that button; others false.
template <bool (*Test)(int32_t)>
void ButtonCheck(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  const int32_t button = Arg_Int(a[0]);
  // Worked out before the cases because both -1 and 0 need it, the second as its opposite.
  const bool any = Test(1) || Test(2) || Test(3);
  if (button == -1) return Result_Bool(r, any);
  if (button == 0) return Result_Bool(r, !any);
  Result_Bool(r, button >= 1 && button <= 3 && Test(button));
}
void MouseWheelUp(CInstance*, CInstance*, int32_t, Args, RValue& r) {
  Result_Bool(r, IO_CheckWheelUp());
}
void MouseWheelDown(CInstance*, CInstance*, int32_t, Args, RValue& r) {
  Result_Bool(r, IO_CheckWheelDown());
}

void JoystickExists(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  TJoyPosition p;
  // The position is read just to learn whether the device answers; its contents are dropped.
  Result_Bool(r, JoyPosition(a[0], p));
}
void JoystickDirection(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  TJoyPosition p;
  // Without a device the answer is 101, the same number a centred stick gives.
  if (!JoyPosition(a[0], p)) return Result_Real(r, 101);
  // The result runs from 97 to 105. Vertical adds 6 for small y, 3 for the middle and 0 for large
  // y; horizontal adds 1, 2 or 3 from small to large x. A stick at x 0 and y 0 gives 96 + 6 + 1 =
  // 103, and a centred one 96 + 3 + 2 = 101. On both axes the middle band is 20000 to 44000.
  const int vertical = p.y <= 19999 ? 6 : (p.y <= 44000 ? 3 : 0);
  const int horizontal = p.x < 20000 ? 1 : (p.x > 44000 ? 3 : 2);
  Result_Real(r, 96 + vertical + horizontal);
}
void JoystickName(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  TJoyCaps c;
  // The caps are read only if the query succeeded; otherwise the name is empty, and the two
  // handlers below give 0 in the same way.
  Result_Text(r, JoyCaps(a[0], c) ? c.name : std::string());
}
void JoystickAxes(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  TJoyCaps c;
  Result_Real(r, JoyCaps(a[0], c) ? c.axes : 0);
}
void JoystickButtons(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  TJoyCaps c;
  Result_Real(r, JoyCaps(a[0], c) ? c.buttons : 0);
}
void JoystickHasPov(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  TJoyCaps c;
  // The short circuit keeps c.pov from being read when the device gave no caps.
  Result_Bool(r, JoyCaps(a[0], c) && c.pov);
}
void JoystickCheckButton(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  TJoyPosition p;
  const int32_t numb = Arg_Int(a[1]);
  // Buttons count from 1 and bits from 0, so button 3 tests bit 2. The range test comes first and
  // keeps the shift between 0 and 31; the device is not asked at all for other numbers.
  Result_Bool(r, numb >= 1 && numb <= 32 && JoyPosition(a[0], p) && (p.buttons >> (numb - 1)) & 1u);
}
template <uint32_t TJoyPosition::*Field>
void JoystickAxis(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  TJoyPosition p;
  // A missing joystick reads as 0.0, just like a centred axis, so joystick_exists is needed to
  // tell them apart.
  Result_Real(r, JoyPosition(a[0], p) ? Axis(p.*Field) : 0.0);
}
void JoystickPov(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  TJoyPosition p;
  // Readings above 36000 are treated as no direction and share -1 with a missing joystick. The
  // short circuit keeps p.pov unread if the position failed.
  if (!JoyPosition(a[0], p) || p.pov > 36000) return Result_Real(r, -1);
  // Hundredths become degrees: 9000 gives 90.
  Result_Real(r, p.pov / 100.0);
}

void KeyboardClear(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  // Messages still waiting are taken in before the clearing. In the other order a key press left
  // in the queue would turn up again after its state was cleared.
  Support_PumpMessages();
  IO_ClearKey(Arg_Int(a[0]));
}
void MouseClear(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  // Same order as for keys: waiting clicks are processed first so that they are cleared too.
  Support_PumpMessages();
  IO_ClearButton(Arg_Int(a[0]));
}
void IoClear(CInstance*, CInstance*, int32_t, Args, RValue&) {
  Support_PumpMessages();
  IO_Clear();
}
// Takes in waiting input without clearing it, which lets a long script loop see new key and mouse
// states.
void IoHandle(CInstance*, CInstance*, int32_t, Args, RValue&) { Support_PumpMessages(); }

// Pumps messages until arrived() says the input came (or the game is being ended).
template <typename F>
void WaitFor(F arrived) {
  while (true) {
    // Pumping comes before the test, because input reaches the IO state through these messages;
    // without it the loop could not see what it waits for. Returning does not prove that input
    // arrived, since Ending() stops the loop as well.
    Support_PumpMessages();
    if (arrived() || Ending()) return;
    Signal_Sleep(50);  // a signal that stops the game ends it at once
  }
}
void KeyboardWait(CInstance*, CInstance*, int32_t, Args, RValue&) {
  // The last key is reset first, otherwise one pressed before the call would end the wait at once.
  IO_SetLastKey(0);
  WaitFor([] { return IO_GetLastKey() != 0; });
}
void MouseWait(CInstance*, CInstance*, int32_t, Args, RValue&) {
  // Reset for the same reason: an earlier click must not satisfy the wait.
  IO_SetLastButton(0);
  WaitFor([] { return IO_GetLastButton() != 0; });
}

}  // namespace

std::string Interaction_MessageText(const RValue& value) {
  if (value.kind == vkString) return Text_ExpandHashes(value.str);
  const double v = value.val;
  char buffer[64];
  // Whole numbers are tested first and printed without decimals however large they are, so 5 gives
  // 5 and not 5.00. snprintf cuts the text at 63 characters, which bounds the very long ones.
  if (std::isfinite(v) && v == std::nearbyint(v)) {
    std::snprintf(buffer, sizeof buffer, "%.0f", v);
  } else if (std::isfinite(v) && std::fabs(v) >= 1e10) {
    // Large numbers with a fraction switch to exponent form: 12345678901.5 becomes 1.23E+10.
    std::snprintf(buffer, sizeof buffer, "%.2E", v);
  } else {
    // The remaining numbers get two decimals, so 3.14159 becomes 3.14 and 0.001 becomes 0.00.
    // Infinities and NaN also end up here, because both tests above demand a finite value.
    std::snprintf(buffer, sizeof buffer, "%.2f", v);
  }
  return Text_ExpandHashes(buffer);
}

// The last number is the argument count and must match what the handler reads: highscore_show_ext
// uses a[0] to a[6] and registers 7. Names that differ in one field or one test share a template
// handler and vary in its argument.
void Function_Interaction_Register() {
  Code_Function_Add("splash_set_caption", SplashCaption, 1);
  Code_Function_Add("splash_set_fullscreen", SplashFlag<&RWindows::Splash_Fullscreen>, 1);
  Code_Function_Add("splash_set_border", SplashFlag<&RWindows::Splash_Border>, 1);
  Code_Function_Add("splash_set_size", SplashSize, 2);
  Code_Function_Add("splash_set_position", SplashPosition, 2);
  Code_Function_Add("splash_set_adapt", SplashFlag<&RWindows::Splash_Adapt>, 1);
  Code_Function_Add("splash_set_top", SplashFlag<&RWindows::Splash_StayOnTop>, 1);
  Code_Function_Add("splash_set_color", SplashColor, 1);
  // Set through this name, Splash_Main is independent of Splash_Fullscreen; show_image, show_video
  // and show_text tie the two together.
  Code_Function_Add("splash_set_main", SplashFlag<&RWindows::Splash_Main>, 1);
  Code_Function_Add("splash_set_scale", SplashScale, 1);
  Code_Function_Add("splash_set_cursor", SplashFlag<&RWindows::Splash_ShowCursor>, 1);
  Code_Function_Add("splash_set_interrupt", SplashFlag<&RWindows::Splash_Interrupt>, 1);
  Code_Function_Add("splash_set_stop_key", SplashFlag<&RWindows::Splash_StopKey>, 1);
  Code_Function_Add("splash_set_close_button", SplashFlag<&RWindows::Splash_CloseButton>, 1);
  Code_Function_Add("splash_set_stop_mouse", SplashFlag<&RWindows::Splash_StopMouse>, 1);

  Code_Function_Add("splash_show_video", SplashShowVideo, 2);
  Code_Function_Add("splash_show_image", SplashShowImage, 2);
  Code_Function_Add("splash_show_text", SplashShowText, 2);
  Code_Function_Add("splash_show_web", SplashShowWeb, 2);
  Code_Function_Add("show_image", ShowImage, 3);
  Code_Function_Add("show_video", ShowVideoFull, 3);
  Code_Function_Add("show_text", ShowText, 4);
  Code_Function_Add("show_message", ShowMessage, 1);
  Code_Function_Add("show_question", ShowQuestion, 1);
  Code_Function_Add("show_error", ShowError, 2);
  Code_Function_Add("show_info", ShowInfo, 0);
  Code_Function_Add("load_info", LoadInfo, 1);

  Code_Function_Add("highscore_show", HighscoreShow, 1);
  Code_Function_Add("highscore_set_background", HighscoreSetBackground, 1);
  Code_Function_Add("highscore_set_border", HighscoreSetBorder, 1);
  Code_Function_Add("highscore_set_font", HighscoreSetFont, 3);
  Code_Function_Add("highscore_set_strings", HighscoreSetStrings, 3);
  Code_Function_Add("highscore_set_colors", HighscoreSetColors, 3);
  Code_Function_Add("highscore_show_ext", HighscoreShowExt, 7);
  Code_Function_Add("highscore_clear", HighscoreClear, 0);
  Code_Function_Add("highscore_add", HighscoreAdd, 2);
  Code_Function_Add("highscore_add_current", HighscoreAddCurrent, 0);
  Code_Function_Add("highscore_value", HighscoreValue, 1);
  Code_Function_Add("highscore_name", HighscoreName, 1);
  Code_Function_Add("draw_highscore", DrawHighscore, 4);

  Code_Function_Add("show_message_ext", ShowMessageExt, 4);
  Code_Function_Add("message_background", MessageBackground, 1);
  Code_Function_Add("message_button", MessageButton, 1);
  Code_Function_Add("message_alpha", MessageAlpha, 1);
  Code_Function_Add("message_text_font", MessageTextFont, 4);
  Code_Function_Add("message_button_font", MessageButtonFont, 4);
  Code_Function_Add("message_input_font", MessageInputFont, 4);
  Code_Function_Add("message_text_charset", MessageTextCharset, 2);
  Code_Function_Add("message_mouse_color", MessageMouseColor, 1);
  Code_Function_Add("message_input_color", MessageInputColor, 1);
  Code_Function_Add("message_position", MessagePosition, 2);
  Code_Function_Add("message_size", MessageSize, 2);
  Code_Function_Add("message_caption", MessageCaption, 2);

  Code_Function_Add("show_menu", ShowMenu, 2);
  Code_Function_Add("show_menu_pos", ShowMenuPos, 4);
  Code_Function_Add("get_integer", GetInteger, 2);
  Code_Function_Add("get_string", GetString, 2);
  Code_Function_Add("get_color", GetColor, 1);
  Code_Function_Add("get_open_filename", GetOpenFilename, 2);
  Code_Function_Add("get_save_filename", GetSaveFilename, 2);
  Code_Function_Add("get_directory", GetDirectory, 1);
  Code_Function_Add("get_directory_alt", GetDirectoryAlt, 2);

  Code_Function_Add("keyboard_get_numlock", KeyboardGetNumlock, 0);
  Code_Function_Add("keyboard_set_numlock", KeyboardSetNumlock, 1);
  Code_Function_Add("keyboard_key_press", KeyboardKeyPress, 1);
  Code_Function_Add("keyboard_key_release", KeyboardKeyRelease, 1);
  Code_Function_Add("keyboard_set_map", KeyboardSetMap, 2);
  Code_Function_Add("keyboard_get_map", KeyboardGetMap, 1);
  Code_Function_Add("keyboard_unset_map", KeyboardUnsetMap, 0);
  // The three keyboard checks treat 0 and 1 alike and differ in the state they ask about;
  // keyboard_check_direct below goes round this template.
  Code_Function_Add("keyboard_check", KeyCheck<IO_CheckKey>, 1);
  Code_Function_Add("keyboard_check_pressed", KeyCheck<IO_CheckKeyPressed>, 1);
  Code_Function_Add("keyboard_check_released", KeyCheck<IO_CheckKeyReleased>, 1);
  Code_Function_Add("keyboard_check_direct", KeyboardCheckDirect, 1);
  Code_Function_Add("mouse_check_button", ButtonCheck<IO_CheckButton>, 1);
  Code_Function_Add("mouse_check_button_pressed", ButtonCheck<IO_CheckButtonPressed>, 1);
  Code_Function_Add("mouse_check_button_released", ButtonCheck<IO_CheckButtonReleased>, 1);
  Code_Function_Add("mouse_wheel_up", MouseWheelUp, 0);
  Code_Function_Add("mouse_wheel_down", MouseWheelDown, 0);
  Code_Function_Add("joystick_exists", JoystickExists, 1);
  Code_Function_Add("joystick_direction", JoystickDirection, 1);
  Code_Function_Add("joystick_name", JoystickName, 1);
  Code_Function_Add("joystick_axes", JoystickAxes, 1);
  Code_Function_Add("joystick_buttons", JoystickButtons, 1);
  Code_Function_Add("joystick_has_pov", JoystickHasPov, 1);
  Code_Function_Add("joystick_check_button", JoystickCheckButton, 2);
  // The six axis names read different fields of the same position and share the scaling in Axis.
  Code_Function_Add("joystick_xpos", JoystickAxis<&TJoyPosition::x>, 1);
  Code_Function_Add("joystick_ypos", JoystickAxis<&TJoyPosition::y>, 1);
  Code_Function_Add("joystick_zpos", JoystickAxis<&TJoyPosition::z>, 1);
  Code_Function_Add("joystick_rpos", JoystickAxis<&TJoyPosition::r>, 1);
  Code_Function_Add("joystick_upos", JoystickAxis<&TJoyPosition::u>, 1);
  Code_Function_Add("joystick_vpos", JoystickAxis<&TJoyPosition::v>, 1);
  Code_Function_Add("joystick_pov", JoystickPov, 1);
  Code_Function_Add("keyboard_clear", KeyboardClear, 1);
  Code_Function_Add("mouse_clear", MouseClear, 1);
  Code_Function_Add("io_clear", IoClear, 0);
  Code_Function_Add("io_handle", IoHandle, 0);
  Code_Function_Add("keyboard_wait", KeyboardWait, 0);
  Code_Function_Add("mouse_wait", MouseWait, 0);
}
