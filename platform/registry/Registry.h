#pragma once
// The registry: the current user's keys and values, kept in files under
// $XDG_CONFIG_HOME/runner/registry/ (default ~/.config/runner/registry/), one file per root.
// Key paths are backslash-separated ("\Software\Corvane\12"); leading, trailing and doubled
// backslashes do not count, and key and value names compare without regard to ASCII case.
// Every write takes the root's lock (other programs' writes wait for it), reads the root's file
// afresh, changes it and replaces it atomically.
#include <cstdint>
#include <string>

enum class TRegistryRoot { CurrentUser, LocalMachine, ClassesRoot, Users };

// The folder that holds the roots' files (not created).
std::string Registry_Folder();

bool Registry_KeyExists(TRegistryRoot root, const std::string& key);
// Creates the key and every missing parent; true when it exists afterwards.
bool Registry_CreateKey(TRegistryRoot root, const std::string& key);
// False when the key or the value is missing.
bool Registry_ValueExists(TRegistryRoot root, const std::string& key, const std::string& name);

// Reads fail (false, out unchanged) for a missing key or value and for a value of another type.
bool Registry_ReadString(TRegistryRoot root, const std::string& key, const std::string& name,
                         std::string& out);
bool Registry_ReadReal(TRegistryRoot root, const std::string& key, const std::string& name,
                       double& out);
bool Registry_ReadInteger(TRegistryRoot root, const std::string& key, const std::string& name,
                          int32_t& out);

// Writes create the key when missing; false when the store could not be written.
bool Registry_WriteString(TRegistryRoot root, const std::string& key, const std::string& name,
                          const std::string& value);
// A real is stored as an 8-byte binary value: the little-endian double.
bool Registry_WriteReal(TRegistryRoot root, const std::string& key, const std::string& name,
                        double value);
bool Registry_WriteInteger(TRegistryRoot root, const std::string& key, const std::string& name,
                           int32_t value);

// Removes the temporary files that writes of a root left when their program was killed while
// writing (at start-up). A root that someone is writing now is left for another time.
void Registry_RemoveLeftTemporaries();
