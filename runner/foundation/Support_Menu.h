#pragma once
// The message pump and the popup menu.
#include <string>

// Dispatches every waiting window message, timer and event, then returns; never waits.
void Support_PumpMessages();

// Shows a popup menu at screen position (x, y); items are separated by "|", "-" is a separator.
// Returns the number of the chosen item counted from 0 without separators, or -1.
int Menu_ShowPopupAt(int x, int y, const std::string& items);
int Menu_ShowPopup(const std::string& items);
