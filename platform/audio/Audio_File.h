#pragma once
// Sound files read whole, judged first by their size and first bytes, so that a file too large
// for its kind is refused before it is read.
#include <cstddef>
#include <string>

#include "platform/audio/Audio.h"

// The most bytes a sound file may hold (a MIDI file: kMidiMaxBytes): a sound is kept whole in
// memory, and more than this is no sound a game plays.
constexpr size_t kAudioMaxFileBytes = size_t{256} << 20;

// Whether fname is a regular file within the bound of its kind.
bool Audio_FileFits(const std::string& fname);
// The whole file; false when it cannot be read or does not fit.
bool Audio_ReadFile(const std::string& fname, TAudioBytes& out);
