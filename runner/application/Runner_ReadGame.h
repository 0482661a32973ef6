#pragma once
// The loader of the game data appended behind the runner's image (Runner_ReadGameFile is
// declared with the entry routine).
#include <cstdint>
#include <string>
#include <vector>

class CStream;
struct TGameDataDesc;
struct TOptions;

// Finds the container in stream (the whole executable), unmasks and deciphers it in place and
// reads it. A read past the end of a chunk raises EStreamError; every other failure shows its
// message and gives false (a failed deciphering check among them). The stream's buffer is taken
// for the resource block: it is left empty once that block is reached.
bool Runner_ReadGameData(CStream& stream);
// The same for the container whose marker is at marker.
bool Runner_ReadContainer(CStream& stream, int64_t marker);
// From the header version to the end of the resource block.
bool Runner_ReadHeader(CStream& stream);
// The resource block, unscrambled: the ids and every chunk.
bool Runner_ReadResources(CStream& block);

// Writes a file into the run's temporary directory, created exclusively. The name must be a
// plain file name: a path separator or ".." is refused. Nothing is left behind on failure.
bool GameData_WriteTempFile(const std::string& name, const uint8_t* data, size_t size);

// The writer's side: the plain header from its version on, with the given resource block
// content, and the resource block of desc.
void GameData_WriteHeader(CStream& body, const TGameDataDesc& desc, const TOptions& options,
                          const CStream& resources);
void GameData_WriteResources(CStream& resources, const TGameDataDesc& desc);
// Both, sealed into a container appended to out.
void GameData_WriteGame(CStream& out, const TGameDataDesc& desc, const TOptions& options);
