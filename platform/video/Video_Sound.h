#pragma once
// The sound of a media file as a source of the sound output, decoded as it plays.
#include <string>

#include "platform/audio/Audio_Stream.h"

// Fills source (its opener, rate, channels and length) for the file's sound; false when it has
// none that can be decoded.
bool Video_Sound_Source(const std::string& file, TAudioSource& source);
