#pragma once
// The container behind the runner's image, read without the image: an ELF executable knows where
// its own bytes end, and a game packed behind it starts there.
#include <cstdint>
#include <string>

class CStream;

// Where the ELF image in the file ends (its last section, segment or header table); -1 when the
// file is no ELF image or its headers do not fit in it.
int64_t Runner_ImageEnd(int fd);
// The bytes from the image's end to the end of the file into stream (position 0), when a
// container's marker stands exactly there; false otherwise (stream unchanged), and the caller
// reads the whole file.
bool Runner_LoadContainer(const std::string& exe, CStream& stream);
