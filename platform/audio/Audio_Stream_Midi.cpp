// MIDI synthesised as it plays by FluidSynth with the General MIDI sound font: one synthesiser
// per playing stream, taken from a pool and given back when the stream ends. A synthesiser loads
// an instrument's samples when a song first selects it, and renders on the thread that reads the
// stream: it starts no threads of its own. FluidSynth's library is opened when the first
// synthesiser is made.
#include <fluidsynth.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

#include "platform/audio/Audio_Midi_File.h"
#include "platform/audio/Audio_Stream_Internal.h"
#include "platform/sharedlib/SharedLib.h"

namespace {

constexpr double kTailSeconds = 3;  // at most, the last notes ring after the last event
constexpr float kSilence = 1e-4f;
constexpr size_t kSpare = 2;   // synthesisers kept for the next streams
constexpr size_t kPiece = 64;  // frames: the synthesiser moves its player on once per 64

struct RFluid {
  CSharedLib lib{"libfluidsynth.so.3"};
  SHAREDLIB_FUNCTION(lib, delete_fluid_player);
  SHAREDLIB_FUNCTION(lib, delete_fluid_synth);
  SHAREDLIB_FUNCTION(lib, fluid_player_add_mem);
  SHAREDLIB_FUNCTION(lib, fluid_player_get_current_tick);
  SHAREDLIB_FUNCTION(lib, fluid_player_get_status);
  SHAREDLIB_FUNCTION(lib, fluid_player_get_total_ticks);
  SHAREDLIB_FUNCTION(lib, fluid_player_play);
  SHAREDLIB_FUNCTION(lib, fluid_player_seek);
  SHAREDLIB_FUNCTION(lib, fluid_player_set_loop);
  SHAREDLIB_FUNCTION(lib, fluid_player_set_tempo);
  SHAREDLIB_FUNCTION(lib, fluid_player_stop);
  SHAREDLIB_FUNCTION(lib, fluid_set_log_function);
  SHAREDLIB_FUNCTION(lib, fluid_settings_setint);
  SHAREDLIB_FUNCTION(lib, fluid_settings_setnum);
  SHAREDLIB_FUNCTION(lib, fluid_synth_sfload);
  SHAREDLIB_FUNCTION(lib, fluid_synth_system_reset);
  SHAREDLIB_FUNCTION(lib, fluid_synth_write_float);
  SHAREDLIB_FUNCTION(lib, new_fluid_player);
  SHAREDLIB_FUNCTION(lib, new_fluid_settings);
  SHAREDLIB_FUNCTION(lib, new_fluid_synth);
};

// Only where a synthesiser exists: the library that made it.
const RFluid& Fluid() { return *SharedLib_Load<RFluid>(); }

void NoLog(int, const char*, void*) {}

class TSynthPool {
 public:
  // A reset synthesiser at rate; null when none can be made.
  fluid_synth_t* Take(int32_t rate) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (rate != rate_) Drop();
      rate_ = rate;
      if (!free_.empty()) {
        fluid_synth_t* s = free_.back();
        free_.pop_back();
        return s;
      }
    }
    return Make(rate);
  }
  void Give(fluid_synth_t* synth, int32_t rate) {
    Fluid().fluid_synth_system_reset(synth);
    std::lock_guard<std::mutex> lock(mutex_);
    if (rate == rate_ && free_.size() < kSpare) {
      free_.push_back(synth);
      return;
    }
    Fluid().delete_fluid_synth(synth);
  }
  // Makes one ready beforehand when none is.
  void Prepare(int32_t rate) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (rate == rate_ && !free_.empty()) return;
    }
    if (fluid_synth_t* s = Take(rate)) Give(s, rate);
  }

 private:
  void Drop() {
    for (fluid_synth_t* s : free_) Fluid().delete_fluid_synth(s);
    free_.clear();
  }
  fluid_synth_t* Make(int32_t rate) {
    const std::string font = Audio_SoundFont();
    if (font.empty()) return nullptr;
    const RFluid* fluid = SharedLib_Load<RFluid>();
    if (!fluid) return nullptr;
    fluid_settings_t* settings;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!settings_) {
        for (int level = FLUID_PANIC; level <= FLUID_DBG; level++)
          fluid->fluid_set_log_function(level, NoLog, nullptr);
        settings_ = fluid->new_fluid_settings();
        fluid->fluid_settings_setnum(settings_, "synth.gain", 0.4);
        fluid->fluid_settings_setint(settings_, "synth.dynamic-sample-loading", 1);
        fluid->fluid_settings_setint(settings_, "synth.cpu-cores", 1);
      }
      fluid->fluid_settings_setnum(settings_, "synth.sample-rate", rate);
      settings = settings_;
    }
    fluid_synth_t* synth = fluid->new_fluid_synth(settings);
    if (synth && fluid->fluid_synth_sfload(synth, font.c_str(), 1) != FLUID_FAILED) return synth;
    if (synth) fluid->delete_fluid_synth(synth);
    return nullptr;
  }

  std::mutex mutex_;
  fluid_settings_t* settings_ = nullptr;
  std::vector<fluid_synth_t*> free_;
  int32_t rate_ = 0;
};

// Never destroyed: streams may give their synthesisers back while the program ends.
TSynthPool& Pool() {
  static TSynthPool* pool = new TSynthPool;
  return *pool;
}

class TMidiStream final : public TAudioStream {
 public:
  TMidiStream(const TAudioSource& source, bool loop, int32_t rate, double tempo) : loop_(loop) {
    s_rate = rate;
    s_channels = 2;
    synth_ = Pool().Take(rate);
    if (!synth_) return;
    const RFluid& fluid = Fluid();
    player_ = fluid.new_fluid_player(synth_);
    // The player keeps its own copy of the file. It plays the song once: a loop goes back to
    // the start here, since the player's own loop loads the song again and again within one
    // block when the song cannot be loaded or ends where it begins.
    if (!player_ ||
        fluid.fluid_player_add_mem(player_, source.bytes.data, source.bytes.size) != FLUID_OK ||
        fluid.fluid_player_set_loop(player_, 1) != FLUID_OK ||
        fluid.fluid_player_set_tempo(player_, FLUID_PLAYER_TEMPO_INTERNAL, tempo) != FLUID_OK ||
        fluid.fluid_player_play(player_) != FLUID_OK)
      Free();
  }
  ~TMidiStream() override { Free(); }
  bool Opened() const { return player_ != nullptr; }

  size_t Read(float* const* out, size_t frames) override {
    if (!player_ || tail_ >= kTailSeconds * s_rate) return 0;
    return loop_ ? ReadLooping(out, frames) : ReadOnce(out, frames);
  }
  void SetTempo(double tempo) override {
    if (player_) Fluid().fluid_player_set_tempo(player_, FLUID_PLAYER_TEMPO_INTERNAL, tempo);
  }

 private:
  bool Playing() const { return Fluid().fluid_player_get_status(player_) == FLUID_PLAYER_PLAYING; }
  void Render(float* const* out, size_t at, size_t frames) {
    Fluid().fluid_synth_write_float(synth_, static_cast<int>(frames), out[0], static_cast<int>(at),
                                    1, out[1], static_cast<int>(at), 1);
  }

  size_t ReadOnce(float* const* out, size_t frames) {
    const bool ringing = !Playing();
    Render(out, 0, frames);
    if (!ringing) return frames;
    // The song is over: its last notes ring until they fall silent.
    float peak = 0;
    for (int c = 0; c < 2; c++)
      for (size_t i = 0; i < frames; i++) peak = std::max(peak, std::fabs(out[c][i]));
    tail_ = peak < kSilence ? kTailSeconds * s_rate : tail_ + static_cast<double>(frames);
    return peak < kSilence ? 0 : frames;
  }

  // In pieces of the player's own step: once the song has reached its last tick, it goes back
  // to its start. A song that cannot be loaded, or whose every track ends where it starts, holds
  // no sound: the loop goes on as silence.
  size_t ReadLooping(float* const* out, size_t frames) {
    const RFluid& fluid = Fluid();
    for (size_t at = 0; at < frames;) {
      const size_t n = std::min(kPiece, frames - at);
      if (silent_) {
        for (int c = 0; c < 2; c++) std::fill_n(out[c] + at, n, 0.0f);
      } else {
        Render(out, at, n);
        const int total = fluid.fluid_player_get_total_ticks(player_);
        silent_ = !Playing() || total <= 0;
        if (!silent_ && fluid.fluid_player_get_current_tick(player_) >= total)
          fluid.fluid_player_seek(player_, 0);
      }
      at += n;
    }
    return frames;
  }

  void Free() {
    if (player_) {
      Fluid().fluid_player_stop(player_);
      Fluid().delete_fluid_player(player_);
    }
    if (synth_) Pool().Give(synth_, s_rate);
    player_ = nullptr;
    synth_ = nullptr;
  }
  fluid_synth_t* synth_ = nullptr;
  fluid_player_t* player_ = nullptr;
  bool loop_;
  bool silent_ = false;  // a looping song that plays nothing
  double tail_ = 0;      // frames rendered since the song ended
};

}  // namespace

bool Audio_Midi_Probe(TAudioSource& source) {
  source.rate = 0;  // the device's
  source.channels = 2;
  return Audio_Midi_Length(source.bytes.data, source.bytes.size, source.seconds);
}

std::unique_ptr<TAudioStream> Audio_Midi_Open(const TAudioSource& source, bool loop, int32_t rate,
                                              double tempo) {
  auto stream = std::make_unique<TMidiStream>(source, loop, rate, tempo);
  if (!stream->Opened()) return nullptr;
  return stream;
}

void Audio_Midi_Prepare(int32_t rate) { Pool().Prepare(rate); }
