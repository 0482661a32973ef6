/*
 * Without secure mode nothing is refused; otherwise a separator refuses the name before its
 * resolved path is judged.
 */
#include "run/Run_Secure.h"

#include "platform/filename/FileWrite.h"
#include "platform/filename/GamePath.h"
#include "run/World_Context.h"

bool Run_SecureWriteRefused(const std::string& name) {
  if (!World().Run_SecureMode) return false;
  if (name.find_first_of("\\/") != std::string::npos) return true;
  return !File_StaysInFolder(File_GamePath(name), ".");
}
