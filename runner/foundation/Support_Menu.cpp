#include "runner/foundation/Support_Menu.h"

#include <vector>

#include "platform/ui/PopupMenu.h"
#include "platform/window/Window.h"
#include "runner/foundation/Support_Various.h"

namespace {

// The popup menu being shown, this file's own: it lives only while Menu_ShowPopupAt waits.
int menu_result = -1;
std::vector<int> menu_numbers;  // item number of each caption, -1 for separators

}  // namespace

void Support_PumpMessages() { Window_PumpMessages(); }

// Click handler of the menu's items.
static void Menu_ItemClick(int index) { menu_result = menu_numbers[index]; }

int Menu_ShowPopupAt(int x, int y, const std::string& items) {
  std::vector<std::string> captions;
  menu_numbers.clear();
  int next = 0;
  size_t start = 0;
  while (start < items.size()) {
    size_t bar = items.find('|', start);
    if (bar == std::string::npos) bar = items.size();
    std::string piece = items.substr(start, bar - start);
    captions.push_back(piece);
    menu_numbers.push_back(piece == "-" ? -1 : next++);
    start = bar + 1;
  }
  menu_result = -1;
  UI_PopupMenu(x, y, captions, Menu_ItemClick);
  Support_PumpMessages();
  return menu_result;
}

int Menu_ShowPopup(const std::string& items) {
  return Menu_ShowPopupAt(Display_GetMouseX(), Display_GetMouseY(), items);
}
