#pragma once
// The message, question and input box of the game (the window is platform/ui's TMessageForm),
// and the settings of its look, which stay for the rest of the run.
#include <cstdint>
#include <string>

#include "platform/ui/MessageForm.h"

struct TPicture;

// Modal, without the input line; an empty caption hides its button. The button chosen (1..3),
// or 0 (Escape, the close icon).
int Message_Show(const std::string& text, const std::string& caption1, const std::string& caption2,
                 const std::string& caption3);
// Modal, with the input line holding def (all of it selected) and one button "OK". The line's
// text when the window closes, however it closed.
std::string Message_Input(const std::string& text, const std::string& def);

void Message_SetCaption(const std::string& text);
void Message_SetBorder(bool on);
void Message_SetAlpha(double value);  // 0..1
// nullptr: nothing changes.
void Message_SetBackground(const TPicture* picture);
void Message_SetButtonImages(const TPicture* normal, const TPicture* over, const TPicture* pressed);
void Message_SetTextFont(const TUIFont& font);
void Message_SetButtonFont(const TUIFont& font);
void Message_SetInputFont(const TUIFont& font);
// The fonts themselves, changed in place by the built-ins that set only the character set.
TUIFont& Message_GetTextFont();
TUIFont& Message_GetButtonFont();
TUIFont& Message_GetInputFont();
void Message_SetInputColor(uint32_t colour);
void Message_SetMouseColor(uint32_t colour);
void Message_SetPosition(int left, int top);  // below 0: centred
void Message_SetSize(int width, int height);  // below 1: automatic

// The window, made when first needed.
TMessageForm& Message_Form();
