#pragma once
// The run's private temporary directory, opening documents through the shell and running programs.
#include <cstddef>
#include <cstdint>
#include <string>

// Chooses the base folder and creates the run's temporary directory (at start-up), then removes
// the directories that ended runs left there (File_RemoveEndedTempDirs).
void File_InitTempDir();
// The same with "tempdir.txt" looked for in the given folder instead of the executable's.
void File_InitTempDirFrom(const std::string& exe_folder);
// Creates a fresh "cv_ttt_<n>" directory (mode 0700) under base and makes it the run's directory,
// even when the creation fails. True when it was created. The run holds the directory locked
// until it removes it, and marks it so (with the sticky bit).
bool File_MakeTempDirIn(const std::string& base);
// Removes the "cv_ttt_<n>" directories in base of this user's runs that ended without removing
// them: those marked as locked whose lock is free (what ended the run let it go). Directories of
// running runs, of other users and of other names, and links, stay.
void File_RemoveEndedTempDirs(const std::string& base);
// The run's temporary directory, without a trailing separator.
std::string File_GetTempDir();
// An unused file name "<temp dir>/a<n><extension>"; the file is not created. Empty when none
// could be found.
std::string File_MakeTempFileName(const std::string& extension);
// A name without a path separator or "..", not empty.
bool File_IsPlainName(const std::string& name);
// Writes a file into the run's temporary directory, or into its folder when folder is not empty
// (the folder is made when missing), the file created exclusively. Folder and name must be plain
// names: a path separator or ".." is refused. Nothing is left behind on failure.
bool File_WriteTempFile(const std::string& folder, const std::string& name, const uint8_t* data,
                        size_t size);
// Deletes the run's temporary directory and everything in it (at shut-down).
void File_RemoveTempDir();
// Deletes a directory tree. Files are deleted only inside the run's temporary directory, and
// symbolic links are never followed (a link inside it is removed as a link).
void File_DeleteTree(const std::string& directory);
// Asks the desktop to open a file or web address. The parameters are not passed on: the opener
// takes the target alone.
bool File_ShellOpen(const std::string& file, const std::string& parameters,
                    const std::string& directory);
// Starts a program in the given working directory, optionally waiting for its end while
// dispatching messages. False when it could not be started.
bool File_RunProgram(const std::string& program, const std::string& arguments,
                     const std::string& directory, bool wait);
