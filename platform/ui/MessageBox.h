#pragma once
// Modal message boxes of the runner. When no one can see a window (SDL's offscreen or dummy video
// driver) the text goes to standard error and the box takes its default answer, or the next answer
// listed in RUNNER_DIALOG_ANSWERS (comma-separated button captions).
#include <optional>
#include <string>
#include <vector>

// Shows a modal box and returns the index of the chosen button (default_button when closed).
int UI_MessageBox(const std::string& caption, const std::string& text,
                  const std::vector<std::string>& buttons, int default_button);

// A plain message with one "OK" button.
void UI_ShowMessage(const std::string& text);

// True when no one can see the runner's windows.
bool UI_Headless();

// What a box does where no one can see it: prints "[caption] text" to standard error and answers
// the button that the next scripted answer names (default_button when none is left or it names
// no button, which is reported), or the text typed (the next scripted answer, else default_text).
int UI_HeadlessAnswer(const std::string& caption, const std::string& text,
                      const std::vector<std::string>& buttons, int default_button);
std::string UI_HeadlessText(const std::string& caption, const std::string& text,
                            const std::string& default_text);

// Says on standard error that a scripted answer named none of a box's choices (and was used up).
void UI_ReportUnknownAnswer(const std::string& caption, const std::string& answer,
                            const std::vector<std::string>& choices);

// Takes the next scripted answer from RUNNER_DIALOG_ANSWERS, if any is left.
std::optional<std::string> UI_NextScriptedAnswer();
// The next scripted answer, left in place.
std::optional<std::string> UI_PeekScriptedAnswer();
