/*
 * Renders a MIDI file to stereo samples with FluidSynth. After a check of the chunk layout, a
 * player feeds the file's events to a synthesizer that is kept between calls, and blocks are
 * rendered until the player finishes or the length limit is reached. The player is then deleted
 * and the synthesizer alone renders the fading notes. Because the synthesizer is shared, one file
 * must be finished before the next begins.
 */
#include <fluidsynth.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/audio/Audio_Decode_Internal.h"

namespace {

constexpr int kBlock = 512;
constexpr double kMaxSeconds = 30 * 60;  // a file that never ends is cut here
constexpr double kTailSeconds = 3;       // notes still sounding after the last event
// Peak amplitude below which the tail counts as over, about -80 dB.
constexpr float kSilence = 1e-4f;

void NoLog(int, const char*, void*) {}

// One synthesizer with the sound font loaded, kept for the run and reset before each file.
class TMidiSynth {
 public:
  ~TMidiSynth() { Free(); }
  // Returns the kept synthesizer while the rate stays the same; another rate rebuilds it and loads
  // the font again. Null when there is no font or it fails to load. The caller must not delete the
  // result.
  fluid_synth_t* Get(int32_t rate) {
    if (synth_ && rate_ == rate) return synth_;
    Free();
    std::string font = Audio_SoundFont();
    if (font.empty()) return nullptr;
    for (int level = FLUID_PANIC; level <= FLUID_DBG; level++)
      fluid_set_log_function(level, NoLog, nullptr);
    settings_ = new_fluid_settings();
    fluid_settings_setnum(settings_, "synth.sample-rate", rate);
    fluid_settings_setnum(settings_, "synth.gain", 0.4);
    synth_ = new_fluid_synth(settings_);
    if (!synth_ || fluid_synth_sfload(synth_, font.c_str(), 1) == FLUID_FAILED) {
      Free();
      return nullptr;
    }
    rate_ = rate;
    return synth_;
  }

 private:
  // The synthesizer goes first because it uses the settings. Clearing both pointers lets this run
  // again from Get or the destructor.
  void Free() {
    if (synth_) delete_fluid_synth(synth_);
    if (settings_) delete_fluid_settings(settings_);
    synth_ = nullptr;
    settings_ = nullptr;
  }
  fluid_settings_t* settings_ = nullptr;
  fluid_synth_t* synth_ = nullptr;
  int32_t rate_ = 0;
};

uint32_t BigEndian(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
         static_cast<uint32_t>(p[2]) << 8 | p[3];
}

// A header chunk of at least six bytes followed by a track chunk (the renderer itself accepts
// any bytes and plays silence for what it cannot read).
bool LooksLikeMidi(const uint8_t* data, size_t size) {
  if (size < 14 || std::memcmp(data, "MThd", 4) != 0) return false;
  uint32_t header = BigEndian(data + 4);
  // The size check above keeps size - 8 from wrapping, and comparing by subtraction avoids
  // overflow from a huge header length. With a header of 6 the track chunk starts at byte 14, so
  // at least 22 bytes are needed.
  if (header < 6 || header > size - 8 || size - 8 - header < 8) return false;
  return std::memcmp(data + 8 + header, "MTrk", 4) == 0;
}

}  // namespace

bool Audio_DecodeMidi(const uint8_t* data, size_t size, int32_t rate, double tempo,
                      TAudioSamples& out) {
  if (!LooksLikeMidi(data, size)) return false;
  static TMidiSynth midi;
  fluid_synth_t* synth = midi.Get(rate);
  if (!synth) return false;
  fluid_synth_system_reset(synth);
  fluid_player_t* player = new_fluid_player(synth);
  if (!player) return false;
  bool ok = fluid_player_add_mem(player, data, size) == FLUID_OK &&
            fluid_player_set_tempo(player, FLUID_PLAYER_TEMPO_INTERNAL, tempo) == FLUID_OK &&
            fluid_player_play(player) == FLUID_OK;
  TAudioSamples rendered;
  rendered.rate = rate;
  rendered.channels.assign(2, {});
  // Appends one block to both channels and returns its peak, which the tail loop uses to detect
  // silence.
  auto render_block = [&] {
    float left[kBlock], right[kBlock];
    fluid_synth_write_float(synth, kBlock, left, 0, 1, right, 0, 1);
    rendered.channels[0].insert(rendered.channels[0].end(), left, left + kBlock);
    rendered.channels[1].insert(rendered.channels[1].end(), right, right + kBlock);
    float peak = 0;
    for (int i = 0; i < kBlock; i++)
      peak = std::max({peak, std::fabs(left[i]), std::fabs(right[i])});
    return peak;
  };
  // At 44100 Hz this is 79,380,000 frames per channel. The tail is added on top of it.
  const size_t max_frames = static_cast<size_t>(kMaxSeconds * rate);
  // The player advances with the audio the synthesizer renders, so rendering is what moves the
  // song towards its end.
  while (ok && fluid_player_get_status(player) == FLUID_PLAYER_PLAYING &&
         rendered.Frames() < max_frames)
    render_block();
  // With the player gone no new events arrive. The tail then runs for at most 3 seconds, 259
  // blocks at 44100 Hz, and stops early at the first quiet block.
  fluid_player_stop(player);
  delete_fluid_player(player);
  // Let the last notes ring out.
  for (size_t tail = 0; ok && tail < kTailSeconds * rate; tail += kBlock)
    if (render_block() < kSilence) break;
  fluid_synth_system_reset(synth);
  if (!ok || rendered.Frames() == 0) return false;
  // Assigned only on success, so a failed decode leaves out as it was.
  out = std::move(rendered);
  return true;
}
