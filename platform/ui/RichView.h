#pragma once
// A read-only rich-text view inside the current ImGui window: the text laid out in paragraphs,
// wrapped at the view's width, in its own fonts and colours, over a background colour, with a
// vertical scroll bar.
#include <cstdint>
#include <string>

#include "platform/ui/RichText.h"

// Draws text in a scrolling child of the current window at (x, y), w x h, on the colour
// background (0x00BBGGRR). scrollToTop puts the caret at the start.
void UI_RichView(const char* id, const TRichText& text, uint32_t background, float x, float y,
                 float w, float h, bool scrollToTop);
// The height the text takes laid out at width w (fonts not made yet count at their size).
float UI_RichTextHeight(const TRichText& text, float w);
