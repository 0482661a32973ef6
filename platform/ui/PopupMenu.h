#pragma once
// A popup menu drawn by the runner.
#include <string>
#include <vector>

// Shows the captions as a menu at screen position (x, y); a caption "-" is a separator.
// Calls on_choose with the index of the chosen caption; returns when the menu closes.
// Without a visible screen the choice is the next scripted answer naming a caption.
void UI_PopupMenu(int x, int y, const std::vector<std::string>& captions,
                  void (*on_choose)(int index));
