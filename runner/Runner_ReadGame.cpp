#include <fstream>
#include <string>

#include "platform/ui/MessageBox.h"
#include "platform/window/Window.h"
#include "runner/Runner_Form.h"
#include "runner/Support_Various.h"

bool Runner_ReadGameFile() {
  std::string exe = Runner_ExePath();
  std::string name = exe.substr(exe.rfind('/') + 1);
  Application_SetTitle(name.substr(0, name.rfind('.')));
  std::ifstream file(exe, std::ios::binary);
  if (!file) {
    UI_ShowMessage("Error: Cannot read the game file.");
    return false;
  }
  // The container search and the game data's chunks come with the loader.
  UI_ShowMessage("Error: Not a valid game file.");
  return false;
}
