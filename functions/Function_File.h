#pragma once
// The file, directory, registry, INI and program built-ins, and secure mode.
#include <string>

// Reads secure mode from the user's preferences, clears the file slots and registers the
// module's built-ins in their fixed order.
void Function_File_Register();
// Releases the open file search (at the end of the run).
void Function_File_Finalize();

// Sets Run_SecureMode from the preferences key; off when the key or its values are missing.
void File_ReadSecureMode();

// The families, each registering its rows; Function_File_Register calls them in this order.
void File_ClearBinSlots();
void File_ClearTextSlots();
void Function_File_RegisterBin();
void Function_File_RegisterText();
void Function_File_RegisterDir();
void Function_File_RegisterNames();
void Function_File_RegisterIncluded();
void Function_File_RegisterPrograms();
void Function_File_RegisterRegistry();
void Function_File_RegisterIni();
void Function_File_RegisterDisk();
void File_FindClose();

// The INI real text: digits with one decimal mark (full stop or comma), minus signs and an
// exponent after E; the first other character ends it. Empty or non-numeric text gives 0.
double File_IniTextToReal(const std::string& text);
