/*
 * Starts and ends the file module. Registration settles secure mode first, then empties the binary
 * and text slots, and only then adds the built-ins family by family; the end of the run closes the
 * file search.
 */
#include "functions/Function_File.h"

#include <cstdint>

#include "platform/registry/Registry.h"
#include "run/World_Context.h"

void File_ReadSecureMode() {
  RWorld& w = World();
  // Off is set before anything is read, so each missing key or value leaves it off.
  w.Run_SecureMode = false;
  const TRegistryRoot root = TRegistryRoot::CurrentUser;
  const char* key = "\\Software\\Corvane\\Version 8.1\\Preferences";
  if (!Registry_KeyExists(root, key)) return;
  int32_t value;
  if (Registry_ReadInteger(root, key, "Warning", value)) w.Run_SecureMode = value != 0;
  // The second value can only switch the mode off: 1 then 0 gives off, and with the first missing
  // a 1 here still leaves it off.
  if (Registry_ReadInteger(root, key, "CorvaneRunning", value))
    w.Run_SecureMode = w.Run_SecureMode && value != 0;
}

void Function_File_Register() {
  File_ReadSecureMode();
  File_ClearBinSlots();
  File_ClearTextSlots();
  Function_File_RegisterBin();
  Function_File_RegisterText();
  Function_File_RegisterDir();
  Function_File_RegisterNames();
  Function_File_RegisterIncluded();
  Function_File_RegisterPrograms();
  Function_File_RegisterRegistry();
  Function_File_RegisterIni();
  Function_File_RegisterDisk();
}

void Function_File_Finalize() { File_FindClose(); }
