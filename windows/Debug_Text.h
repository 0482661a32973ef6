#pragma once
// The texts of the debugger's information windows and of its mouse panel, built from the
// running game.
#include <cstdint>
#include <string>

class CInstance;

// The built-in variables of input, of the game and room and of the system, then every global
// variable in the list's order.
std::string Debug_GlobalsText();
// The first active instance, not destroyed, with that id or of the object of that name.
CInstance* Debug_FindLocalInstance(int32_t id, const std::string& objectname);
// The built-in variables of motion, of the instance and of its path, then its own variables;
// "NO SUCH INSTANCE EXISTS" for nullptr.
std::string Debug_LocalsText(CInstance* inst);
// A header, then a line of id, object name and sprite name per active instance.
std::string Debug_InstancesText();
// "mouse id: " and the id of the last active instance that contains the mouse (precisely).
std::string Debug_MouseIdText();
