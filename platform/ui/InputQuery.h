#pragma once
// A modal box that asks for one line of text under a prompt, with OK and Cancel. When no one can
// see a window it prints "[caption] prompt" and answers OK with the next scripted answer as the
// text (see MessageBox.h), or with the text unchanged when none is left.
#include <string>

// True for OK, with the edited text in value; false for Cancel, Escape or the close icon.
bool UI_InputQuery(const std::string& caption, const std::string& prompt, std::string& value);
