#pragma once
// A standard MIDI file's structure, read without playing it: the header, its tracks and the
// tempo changes, for the check at load and the length of one play.
#include <cstddef>
#include <cstdint>

// What the synthesiser is given at most: a file's bytes (each play parses all of them into
// events of its own, several times their size) and its tracks.
constexpr size_t kMidiMaxBytes = size_t{4} << 20;
constexpr int kMidiMaxTracks = 128;

// The seconds from the start to the last event at tempo 1; false when the bytes are no MIDI
// file (no header chunk of at least six bytes followed by a track chunk) or one beyond the
// bounds above (in bytes, in the tracks its header names or in the track chunks it holds). A
// track cut short counts up to its last whole event, as the synthesiser plays it.
bool Audio_Midi_Length(const uint8_t* data, size_t size, double& seconds);
