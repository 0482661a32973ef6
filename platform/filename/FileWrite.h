#pragma once
// Writing whole files so that no one ever finds them cut: the bytes go into a temporary file of a
// name no other writer uses, beside the file, which then takes the file's place in one step. A
// write that fails (a full disk) or is cut short (the program killed) leaves the old file whole.
#include <string>
#include <string_view>

// Where a write to path lands: path, or when its last part is a symbolic link, what the links
// lead to (also when that does not exist yet).
std::string File_LinkTarget(const std::string& path);

// True when the file a write to path reaches, symbolic links followed, lies in folder or below
// it.
bool File_StaysInFolder(const std::string& path, const std::string& folder);

// Writes bytes as the whole content of path (of the file its links lead to, which stay links).
// An existing file keeps its permissions; a new one gets new_mode less the process's mask.
// Durable writes also reach the disk before the file is replaced. A read-only file is not
// replaced, and a device or pipe is written as it is. False when the content was not written.
bool File_WriteWhole(const std::string& path, std::string_view bytes, unsigned new_mode = 0666,
                     bool durable = false);

// Removes the temporary files that writes of path left beside it when their program was killed
// while writing: those of this user's whose process has ended (or is this one). The caller makes
// sure that no write of path by this process is under way.
void File_RemoveLeftTemporaries(const std::string& path);
