/*
 * Drives the debugger window from one table of actions, which supplies the menus, the tool bar,
 * the enabling conditions and the handlers. A choice made in the window or by script goes through
 * Choose, which runs a handler at once or leaves it to CommandTimer when it runs the game; the
 * game window's keys go straight to Execute. Timer1 draws the windows and reads the choices, while
 * Debug_Update recomputes the texts they show. Handlers change the game through the Run_ routines
 * and the shared World, and the windows are found through Windows().
 */
#include "windows/Debug_Main.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "platform/ui/InputQuery.h"
#include "platform/ui/MessageBox.h"
#include "platform/window/Window_Frame.h"
#include "run/Room_Class.h"
#include "run/Run_Command.h"
#include "run/Run_Main.h"
#include "run/World_Context.h"
#include "windows/Debug_Code.h"
#include "windows/Debug_File.h"
#include "windows/Debug_Text.h"
#include "windows/Debug_Value.h"
#include "windows/Windows_Context.h"

namespace {

using TAction = TDebugForm::TAction;

// Windows virtual-key codes. The letter keys in the table need no constants, as their codes are
// the capital letters themselves.
constexpr int kVkDelete = 0x2E, kVkF4 = 0x73;
constexpr int kLeft = 10, kTop = 10, kWidth = 276, kHeight = 400;

// A terminal or a file; not a pipe, which may have no reader.
bool StandardErrorIsSeen() {
  struct stat st {};
  return isatty(STDERR_FILENO) || (fstat(STDERR_FILENO, &st) == 0 && S_ISREG(st.st_mode));
}

bool Always() { return true; }
bool Running() { return World().Run_Running; }
// Both pause conditions also ask for a running game, so with no game running Run, Pause and Step
// are all disabled.
bool RunningAndPaused() { return World().Run_Running && World().Run_Paused; }
bool RunningNotPaused() { return World().Run_Running && !World().Run_Paused; }

// The handlers that steer the game test its state themselves: the game window's keys reach them
// through Execute, which does not look at the enabling condition.
void RunExecute(TDebugForm& form) {
  if (RunningAndPaused()) Run_Start();
  form.UpdateTheActions();
}

void PauseExecute(TDebugForm& form) {
  if (RunningNotPaused()) Run_Pause();
  form.UpdateTheActions();
}

void StepExecute(TDebugForm&) {
  if (RunningAndPaused()) Run_StepOnce();
}

// A paused game has no loop to carry the restart out: it runs again.
void RestartExecute(TDebugForm&) {
  if (!World().Run_Running) return;
  Game_RequestRestart();
  if (World().Run_Paused) Run_Start();
}

void StopExecute(TDebugForm&) {
  if (World().Run_Running) Run_Stop();
}

void WatchAddExecute(TDebugForm& form) {
  std::string expression;
  if (UI_InputQuery("Provide an expression.", "Please type in the expression", expression) &&
      !expression.empty())
    form.WatchGrid.AddWatch(expression);
  Debug_Update();
}

void WatchChangeExecute(TDebugForm& form) {
  TWatchGrid& grid = form.WatchGrid;
  // On an empty row there is nothing to change, so the command, and with it a double click there,
  // adds a watch instead.
  if (grid.IsEmptyRow(grid.Row)) return WatchAddExecute(form);
  // The row is noted before the box opens, so the answer goes to the row whose expression was
  // offered, even if the selection moves meanwhile.
  const int row = grid.Row;
  std::string expression = grid.Cells(0, row);
  if (UI_InputQuery("Provide an expression.", "Please type in the expression", expression))
    grid.ChangeWatch(row, expression);
  Debug_Update();
}

void WatchDeleteExecute(TDebugForm& form) { form.WatchGrid.DeleteWatch(form.WatchGrid.Row); }

void WatchClearExecute(TDebugForm& form) { form.WatchGrid.ClearWatches(); }

void WatchLoadExecute(TDebugForm& form) {
  std::string text;
  // The watches are replaced only after a successful read; a cancelled or failed load leaves the
  // list as it was.
  if (Debug_LoadText(form.OpenDialog, text)) form.WatchGrid.LoadWatches(text);
  Debug_Update();
}

void WatchSaveExecute(TDebugForm& form) {
  Debug_SaveText(form.SaveDialog, form.WatchGrid.SaveWatches());
}

void ExecuteExecute(TDebugForm& form) {
  std::string code = form.LastCode;
  if (!UI_InputQuery("Execute some code.", "Please type in the code", code) || code.empty()) return;
  // Kept before the code is compiled, so a text with a mistake is offered again for correction. A
  // cancelled or empty answer leaves the former one.
  form.LastCode = code;
  RValue result;
  if (Debug_RunCode(code, false, result) == TDebugRun::CompileError)
    UI_ShowMessage("COMPILE ERROR");
}

void SpeedExecute(TDebugForm&) {
  RWorld& w = World();
  if (!w.Run_CurrentRoom) return;
  // The box starts with the current speed. An answer that is not an integer changes nothing.
  std::string answer = std::to_string(w.Run_CurrentRoom->r_speed);
  int32_t speed = 0;
  // The room may have changed while the box was up: the room of the answer is the current one.
  if (UI_InputQuery("Changing Game Speed.", "Please provide the new speed", answer) &&
      Debug_TextToInteger(answer, speed) && w.Run_CurrentRoom)
    w.Run_CurrentRoom->r_speed = speed;
}

// The window of that caption, made when absent, shown and refreshed.
void ShowInfo(std::unique_ptr<TDebugInfoForm>& form, const char* caption) {
  // The window must be visible before Debug_Update, which fills only windows that are shown; the
  // other way round it would open with old or no text.
  if (!form) form = std::make_unique<TDebugInfoForm>(caption);
  form->ShowForm();
  Debug_Update();
}

void ShowGlobalExecute(TDebugForm& form) { ShowInfo(form.GlobalInfoForm, "Global Variables"); }

void ShowLocalExecute(TDebugForm&) {
  Debug_OpenLocals();
  Debug_Update();
}

void ShowInstancesExecute(TDebugForm& form) { ShowInfo(form.InstanceInfoForm, "All Instances"); }

void ShowMessagesExecute(TDebugForm& form) { ShowInfo(form.MessageInfoForm, "Messages"); }

// One row per action. The constructor copies the visible part into ui_commands, while enabled,
// runs and execute are used from the table itself.
struct RActionRow {
  TAction action;
  const char* caption;
  const char* shortcut;
  // Zero, with an empty shortcut text, for actions that have no key.
  int key;
  bool ctrl, alt;
  TUIGlyph glyph;
  const char* tool;   // the tool bar's text; nullptr: not on the tool bar
  bool (*enabled)();  // the action's enabling condition
  bool runs;          // its handler runs the game
  void (*execute)(TDebugForm& form);
};

// Execute and Choose use the action's number as the index here, so the rows must stand in the
// order of TAction: Action_Stop is 4 and has the fifth row. A row out of place would run another
// action's handler.
const RActionRow kActions[TDebugForm::Action_Count] = {
    {TDebugForm::Action_Run, "&Run", "Ctrl+Alt+R", 'R', true, true, TUIGlyph::Run, "",
     RunningAndPaused, true, RunExecute},
    {TDebugForm::Action_Pause, "&Pause", "Ctrl+Alt+P", 'P', true, true, TUIGlyph::Pause, "",
     RunningNotPaused, false, PauseExecute},
    {TDebugForm::Action_Step, "&Step", "Ctrl+Alt+S", 'S', true, true, TUIGlyph::Step, "",
     RunningAndPaused, true, StepExecute},
    {TDebugForm::Action_Restart, "R&estart", "Ctrl+Alt+N", 'N', true, true, TUIGlyph::Restart, "",
     Running, true, RestartExecute},
    {TDebugForm::Action_Stop, "Stop", "Alt+F4", kVkF4, false, true, TUIGlyph::Stop, "", Running,
     false, StopExecute},
    {TDebugForm::Action_Watch_Add, "&Add", "Ctrl+A", 'A', true, false, TUIGlyph::Text, "+", Always,
     false, WatchAddExecute},
    {TDebugForm::Action_Watch_Change, "C&hange", "Ctrl+H", 'H', true, false, TUIGlyph::Text,
     nullptr, Always, false, WatchChangeExecute},
    {TDebugForm::Action_Watch_Delete, "&Delete", "Delete", kVkDelete, false, false, TUIGlyph::Text,
     "-", Always, false, WatchDeleteExecute},
    {TDebugForm::Action_Watch_Clear, "&Clear", "Ctrl+C", 'C', true, false, TUIGlyph::Text, nullptr,
     Always, false, WatchClearExecute},
    {TDebugForm::Action_Watch_Load, "&Load ...", "Ctrl+L", 'L', true, false, TUIGlyph::Text,
     nullptr, Always, false, WatchLoadExecute},
    {TDebugForm::Action_Watch_Save, "Sa&ve ...", "Ctrl+S", 'S', true, false, TUIGlyph::Text,
     nullptr, Always, false, WatchSaveExecute},
    {TDebugForm::Action_Execute_Code, "&Execute Code ...", "Ctrl+E", 'E', true, false,
     TUIGlyph::Text, "Code", Always, false, ExecuteExecute},
    {TDebugForm::Action_Speed, "&Set Speed ...", "", 0, false, false, TUIGlyph::Text, nullptr,
     Always, false, SpeedExecute},
    {TDebugForm::Action_Show_Global, "Show &Global Variables", "", 0, false, false, TUIGlyph::Text,
     nullptr, Always, false, ShowGlobalExecute},
    {TDebugForm::Action_Show_Local, "Show &Local Variables", "", 0, false, false, TUIGlyph::Text,
     nullptr, Always, false, ShowLocalExecute},
    {TDebugForm::Action_Show_Instances, "Show &Instances", "", 0, false, false, TUIGlyph::Text,
     nullptr, Always, false, ShowInstancesExecute},
    {TDebugForm::Action_Show_Messages, "Show &Messages", "", 0, false, false, TUIGlyph::Text,
     nullptr, Always, false, ShowMessagesExecute},
};

// The numbers index ui_commands; -1 is no action and marks the gap between two groups.
const std::vector<RUIMenu> kMenus = {
    {"&Run",
     {TDebugForm::Action_Run, TDebugForm::Action_Pause, TDebugForm::Action_Step,
      TDebugForm::Action_Restart, -1, TDebugForm::Action_Stop}},
    {"&Watches",
     {TDebugForm::Action_Watch_Add, TDebugForm::Action_Watch_Change,
      TDebugForm::Action_Watch_Delete, TDebugForm::Action_Watch_Clear, -1,
      TDebugForm::Action_Watch_Load, TDebugForm::Action_Watch_Save}},
    {"&Tools",
     {TDebugForm::Action_Execute_Code, TDebugForm::Action_Speed, -1, TDebugForm::Action_Show_Global,
      TDebugForm::Action_Show_Local, TDebugForm::Action_Show_Instances,
      TDebugForm::Action_Show_Messages}},
};

void Configure(TUIFileDialog& dialog, const char* title, bool save) {
  dialog.Title = title;
  dialog.Filter = "Text Files|*.txt|All Files|*.*";
  dialog.DefaultExt = "txt";
  dialog.Save = save;
}

}  // namespace

// Appends the commands in table order, which gives each the index that menus and tool bar refer
// to. UpdateTheActions comes last because it writes into ui_commands, which must be filled by
// then.
TDebugForm::TDebugForm() {
  SetCaption("Debug Information");
  SetBounds(kLeft, kTop, kWidth, kHeight);
  for (const RActionRow& row : kActions) {
    RUICommand c;
    c.caption = row.caption;
    c.shortcut = row.shortcut;
    c.key = row.key;
    c.ctrl = row.ctrl;
    c.alt = row.alt;
    c.glyph = row.glyph;
    if (row.tool) c.tool = row.tool;
    ui_commands.push_back(c);
    // An empty tool text still puts the action on the tool bar; only nullptr keeps it off.
    if (row.tool) ui_toolbar.push_back(row.action);
    // Gaps follow Stop and Delete, so the bar reads Run, Pause, Step, Restart, Stop, gap, Add,
    // Delete, gap, Code.
    if (row.action == Action_Stop || row.action == Action_Watch_Delete) ui_toolbar.push_back(-1);
  }
  ui_menus = kMenus;
  Configure(OpenDialog, "Open", false);
  Configure(SaveDialog, "Save As", true);
  OnMessage = [this](TMessage& m) {
    if (m.kind == TMessageKind::Close) FormClose();
  };
  UpdateTheActions();
}

TDebugForm::~TDebugForm() = default;

void TDebugForm::Show() {
  TWindow::Show();
  // When Open gives no window, Timer1Timer stops drawing and takes its commands from the scripted
  // answers.
  d_headless = !Open();
  Window_SetStyle(NativeHandle(), true, true, true);
  Window_SetMinimumClientSize(NativeHandle(), kWidth, kHeight);
  FormShow();
}

void TDebugForm::FormShow() {
  Timer1.SetEnabled(true);
  UpdateTheActions();
}

// Timer1 is not stopped here, so information windows still open go on being drawn after this one
// is hidden.
void TDebugForm::FormClose() {
  if (World().Run_Paused) Run_Stop();
  Hide();
}

void TDebugForm::UpdateTheActions() {
  for (const RActionRow& row : kActions) ui_commands[row.action].enabled = row.enabled();
}

void TDebugForm::WatchGridDblClick() { Execute(Action_Watch_Change); }

void TDebugForm::Execute(TAction action) { kActions[action].execute(*this); }

// For an action that runs the game only a note is left: Step sets d_pending to Action_Step and
// starts CommandTimer, and the handler runs once this call has returned. The other actions run
// here. A scripted command prints the watches even when it was disabled and nothing ran.
void TDebugForm::Choose(TAction action, bool scripted) {
  const RActionRow& row = kActions[action];
  if (row.enabled() && row.runs) {
    d_pending = action;
    d_pendingScripted = scripted;
    CommandTimer.SetEnabled(true);
    return;
  }
  if (row.enabled()) Execute(action);
  if (scripted) PrintWatches();
}

void TDebugForm::CommandTimerTimer() {
  // Switched off first, so each choice is carried out once.
  CommandTimer.SetEnabled(false);
  // The choice is copied and cleared before Execute, because the handler may stay in the game's
  // loop while Timer1 goes on ticking and a new choice, such as Restart, is noted. Clearing
  // afterwards would lose that choice.
  const int action = d_pending;
  const bool scripted = d_pendingScripted;
  d_pending = -1;
  if (action < 0) return;
  // Tells Timer1Timer that a handler is at work, so that scripted commands wait unless the game is
  // running unpaused. The watches are printed before it is cleared, which keeps the next command's
  // output behind this one's.
  d_busy = true;
  Execute(static_cast<TAction>(action));
  if (scripted) PrintWatches();
  d_busy = false;
}

void TDebugForm::TakeScriptedCommand() {
  // Only looked at, not taken: an answer that matches no caption stays for the box it is meant
  // for.
  auto next = UI_PeekScriptedAnswer();
  if (!next) return;
  for (const RActionRow& row : kActions) {
    if (UI_PlainCaption(row.caption) != *next) continue;
    // Taken before Choose, since the handler may open a box that needs the following answer. With
    // the answers "Add" and "x", "Add" picks the command and "x" is then left for its expression
    // box.
    UI_NextScriptedAnswer();
    std::fprintf(stderr, "[%s] -> %s\n", Caption().c_str(), next->c_str());
    Choose(row.action, true);
    return;
  }
}

void TDebugForm::PrintWatches() const {
  // The first and the last row are left out: with a RowCount of 4, rows 1 and 2 are printed.
  for (int row = 1; row < WatchGrid.RowCount() - 1; row++)
    std::fprintf(stderr, "[%s] %s: %s\n", Caption().c_str(), WatchGrid.Cells(0, row).c_str(),
                 WatchGrid.Cells(1, row).c_str());
}

void TDebugForm::Timer1Timer() {
  UpdateTheActions();
  Debug_ShowMouseId();
  if (d_headless) {
    // Nothing is drawn. A command waiting for CommandTimer is carried out first, and one being
    // carried out ends first unless it is the game's loop (which a Pause or Stop must reach).
    if (d_pending < 0 && (!d_busy || RunningNotPaused())) TakeScriptedCommand();
    return;
  }
  // Only the debugger's own drawing depends on its being visible; the information windows below
  // are painted either way.
  if (Visible()) {
    RUIDebugChoice choice = Draw(WatchGrid.Rows(), WatchGrid.Row);
    if (choice.gridDblClick) WatchGridDblClick();
    if (choice.command >= 0) Choose(static_cast<TAction>(choice.command));
  }
  // A handler above may have closed or made windows: each is looked up again.
  for (auto* form : {&GlobalInfoForm, &InstanceInfoForm, &MessageInfoForm})
    if (*form) (*form)->Paint();
  // Entries below LocalInfoCount always hold a window, as Debug_OpenLocals makes it right after
  // raising the count and hiding does not remove it.
  for (int i = 0; i < LocalInfoCount; i++) LocalInfo[static_cast<size_t>(i)].LocalInfoForm->Paint();
}

// ---- refreshing ----

void Debug_Update() {
  RWindows& w = Windows();
  // Outside debug mode, or without the window, no watch is evaluated and no text is built.
  if (!World().Runner_DebugMode || !w.DebugForm) return;
  w.DebugForm->ui_status[0] = std::to_string(World().Run_Fps) + " fps";
  w.DebugForm->ui_status[1] =
      std::to_string(World().Run_CurrentRoom ? World().Run_CurrentRoom->Number() : 0) + " inst";
  Debug_ShowMouseId();
  w.DebugForm->WatchGrid.UpdateWatches();
  Debug_ShowGlobals();
  // DebugForm is tested again on every round, so the loop ends if the window goes away during the
  // refresh.
  for (int i = 0; w.DebugForm && i < w.DebugForm->LocalInfoCount; i++)
    Debug_ShowLocals(w.DebugForm->LocalInfo[static_cast<size_t>(i)]);
  Debug_ShowInstances();
}

void Debug_ShowMouseId() {
  RWindows& w = Windows();
  if (w.DebugForm) w.DebugForm->ui_status[2] = Debug_MouseIdText();
}

namespace {

// A window not yet made counts as not shown, so its text is not built.
bool Shown(const std::unique_ptr<TDebugInfoForm>& form) { return form && form->Visible(); }

}  // namespace

void Debug_ShowGlobals() {
  RWindows& w = Windows();
  if (w.DebugForm && Shown(w.DebugForm->GlobalInfoForm))
    Debug_SetInfoText(*w.DebugForm->GlobalInfoForm, Debug_GlobalsText());
}

// The instance is looked up anew at each refresh, not kept as a pointer. Once it is destroyed, the
// window shows another match of the object name or the text that there is none.
void Debug_ShowLocals(RInfoRec& rec) {
  if (Shown(rec.LocalInfoForm))
    Debug_SetInfoText(*rec.LocalInfoForm,
                      Debug_LocalsText(Debug_FindLocalInstance(rec.localvarid, rec.localvarname)));
}

void Debug_ShowInstances() {
  RWindows& w = Windows();
  if (w.DebugForm && Shown(w.DebugForm->InstanceInfoForm))
    Debug_SetInfoText(*w.DebugForm->InstanceInfoForm, Debug_InstancesText());
}

void Debug_OpenLocals() {
  RWindows& w = Windows();
  if (!w.DebugForm) return;
  std::string answer;
  if (!UI_InputQuery("Showing Local Variables.", "Please provide the instance id or object name.",
                     answer))
    return;
  TDebugForm& form = *w.DebugForm;
  // A hidden window is used again before a new one is made, so the count grows only while all the
  // earlier ones are on screen. With kLocalMax windows shown, the answer is dropped.
  RInfoRec* rec = nullptr;
  for (int i = 0; i < form.LocalInfoCount && !rec; i++)
    if (!form.LocalInfo[static_cast<size_t>(i)].LocalInfoForm->Visible())
      rec = &form.LocalInfo[static_cast<size_t>(i)];
  if (!rec) {
    if (form.LocalInfoCount >= TDebugForm::kLocalMax) return;
    // The old count is the new index: with 3 windows made, this takes LocalInfo[3] and the count
    // becomes 4.
    rec = &form.LocalInfo[static_cast<size_t>(form.LocalInfoCount++)];
    rec->LocalInfoForm = std::make_unique<TDebugInfoForm>("");
  }
  int32_t id = 0;
  // Debug_FindLocalInstance accepts a match of either field, so both are written: a reused record
  // would otherwise still find its former instance. The answer "100001" gives that id and the
  // filler name; "ball" gives -1 and "ball".
  if (Debug_TextToInteger(answer, id)) {
    rec->localvarid = id;
    rec->localvarname = "##########";
  } else {
    rec->localvarid = -1;
    rec->localvarname = answer;
  }
  rec->LocalInfoForm->SetCaption("Local Variables for " + answer);
  // The window is shown still holding its old text; ShowLocalExecute refreshes it next.
  rec->LocalInfoForm->ShowForm();
}

// Without a debugger window the text can still reach standard error. With one, the line is added
// even while the "Messages" window is hidden, so opening it later shows what came before.
void Debug_ShowMessage(const std::string& text) {
  RWindows& w = Windows();
  if (w.DebugForm) {
    if (!w.DebugForm->MessageInfoForm)
      w.DebugForm->MessageInfoForm = std::make_unique<TDebugInfoForm>("Messages");
    Debug_AddInfoLine(*w.DebugForm->MessageInfoForm, text);
    if (UI_Headless()) return;  // the window has printed the line already
  }
  if (StandardErrorIsSeen()) std::fprintf(stderr, "%s\n", text.c_str());
}
