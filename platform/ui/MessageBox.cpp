/*
 * Shows message boxes as modal windows and, where a window can't be opened, answers them on
 * standard error from a queue of scripted answers. The queue is filled from an environment
 * variable and shared by the whole process, so boxes use up answers in the order in which they
 * ask. UI_HeadlessAnswer turns an answer into a button index, while UI_HeadlessText takes it as
 * text.
 */
#include "platform/ui/MessageBox.h"

#include <imgui.h>

#include <cstdio>
#include <cstdlib>
#include <deque>

#include "platform/ui/UI_Window.h"

namespace {

// Splits at commas without trimming spaces. "Yes,,No" gives three answers, the middle one empty,
// but the empty piece after a final comma is dropped. An answer can't contain a comma itself.
std::deque<std::string> ScriptedAnswers() {
  std::deque<std::string> answers;
  const char* env = std::getenv("RUNNER_DIALOG_ANSWERS");
  if (!env) return answers;
  std::string all = env, item;
  for (char c : all) {
    if (c == ',') {
      answers.push_back(item);
      item.clear();
    } else {
      item += c;
    }
  }
  if (!item.empty()) answers.push_back(item);
  return answers;
}

}  // namespace

namespace {

// The answers not yet taken.
std::deque<std::string>& PendingAnswers() {
  // Read again whenever the variable changes, so a run can be scripted part by part.
  static std::string seen;
  // Static, so what one box takes is gone for the next.
  static std::deque<std::string> answers;
  const char* env = std::getenv("RUNNER_DIALOG_ANSWERS");
  // Only a changed value refills the queue, and it discards the answers still waiting. Setting the
  // same text again adds nothing; an unset variable counts as an empty one.
  if ((env ? env : "") != seen) {
    seen = env ? env : "";
    answers = ScriptedAnswers();
  }
  return answers;
}

}  // namespace

std::optional<std::string> UI_NextScriptedAnswer() {
  std::deque<std::string>& answers = PendingAnswers();
  if (answers.empty()) return std::nullopt;
  std::string next = answers.front();
  answers.pop_front();
  return next;
}

std::optional<std::string> UI_PeekScriptedAnswer() {
  std::deque<std::string>& answers = PendingAnswers();
  if (answers.empty()) return std::nullopt;
  return answers.front();
}

void UI_ReportUnknownAnswer(const std::string& caption, const std::string& answer,
                            const std::vector<std::string>& choices) {
  std::string listed;
  // Empty captions stand for hidden buttons in TMessageForm's list, so they aren't offered as
  // choices.
  for (const std::string& c : choices)
    if (!c.empty() && c != "-") listed += (listed.empty() ? "" : ", ") + c;
  std::fprintf(stderr,
               "[%s] the answer \"%s\" of RUNNER_DIALOG_ANSWERS is none of the choices (%s): "
               "used up, the default taken\n",
               caption.c_str(), answer.c_str(), listed.c_str());
}

// The caption must match exactly, letter case included. With {"Yes", "No"} and default 1, "Yes"
// returns 0, while "yes" is reported and returns 1.
int UI_HeadlessAnswer(const std::string& caption, const std::string& text,
                      const std::vector<std::string>& buttons, int default_button) {
  std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
  int answer = default_button;
  if (auto scripted = UI_NextScriptedAnswer()) {
    bool found = false;
    for (size_t i = 0; i < buttons.size() && !found; i++)
      if (!buttons[i].empty() && buttons[i] == *scripted) {
        answer = static_cast<int>(i);
        found = true;
      }
    if (!found) UI_ReportUnknownAnswer(caption, *scripted, buttons);
  }
  // The default may be -1, as when TMessageForm has no visible button; then no choice is printed
  // and -1 is returned.
  if (answer >= 0 && answer < static_cast<int>(buttons.size()))
    std::fprintf(stderr, "[%s] -> %s\n", caption.c_str(), buttons[answer].c_str());
  return answer;
}

std::string UI_HeadlessText(const std::string& caption, const std::string& text,
                            const std::string& default_text) {
  std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
  std::string answer = UI_NextScriptedAnswer().value_or(default_text);
  std::fprintf(stderr, "[%s] -> %s\n", caption.c_str(), answer.c_str());
  return answer;
}

bool UI_Headless() { return Window_Headless(); }

int UI_MessageBox(const std::string& caption, const std::string& text,
                  const std::vector<std::string>& buttons, int default_button) {
  TUIWindow window;
  window.SetCaption(caption);
  window.SetClientSize(420, 160);
  if (!window.Open()) return UI_HeadlessAnswer(caption, text, buttons, default_button);
  window.Centre();
  // chosen stays -1 when the box is closed without a button, which the return at the end turns
  // into the default.
  int chosen = -1;
  bool closed = false;
  window.OnMessage = [&](TMessage& m) {
    if (m.kind == TMessageKind::Close) closed = true;
  };
  window.Show();
  UI_RunModal(
      window,
      [&] {
        ImGui::TextWrapped("%s", text.c_str());
        ImGui::Spacing();
        for (size_t i = 0; i < buttons.size(); i++) {
          if (i > 0) ImGui::SameLine();
          if (ImGui::Button(buttons[i].c_str(), ImVec2(80, 0))) chosen = static_cast<int>(i);
        }
        // Tested after the buttons, so Enter's default replaces a button pressed in the same
        // frame.
        if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter))) chosen = default_button;
      },
      [&] { return chosen >= 0 || closed; });
  window.Hide();
  return chosen >= 0 ? chosen : default_button;
}

void UI_ShowMessage(const std::string& text) {
  UI_MessageBox(Application_Title(), text, {"OK"}, 0);
}
