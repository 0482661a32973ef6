/*
 * Plays segments as voices on paths through OpenAL, keeping each voice's queue filled ahead of
 * what is heard. Open creates the context on a thread of its own and Settle later joins it and
 * makes the context current, so until then refills do nothing. A refill thread, or a timer of the
 * message pump if there is none, tops the queues up and drops ended voices. The tables of voices,
 * paths and segments are shared with that thread and are used under mutex_. Close ends the threads
 * before it takes the lock and frees what they use.
 */
#include "platform/audio/Audio_OpenAL.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <fstream>
#include <iterator>
#include <system_error>
#include <utility>

#include "platform/window/Window.h"

namespace {

// The master volume's top (+10 dB) is full scale.
constexpr double kMasterHeadroom = 1000;
constexpr int kFadeStepMs = 10;
// Frames kept queued ahead of what is heard: with the layer's own thread topping the queues up
// every few milliseconds, enough for a busy machine that holds the thread back for a tenth of a
// second, or lets OpenAL's mixer catch up several updates at once; more for a while after a
// voice ran dry. The message pump tops up once a frame of the game, so it keeps more. (A change
// of effects does not wait for the queue: see TALTakeover; a change of tempo is heard once the
// queue has played.)
constexpr int64_t kThreadTarget = 8192;
// The limit to which RanDry may raise the target.
constexpr int64_t kMostTarget = 24576;
constexpr int64_t kPumpTarget = 16384;
constexpr auto kRefillPeriod = std::chrono::milliseconds(4);
constexpr int kPumpPeriodMs = 5;
constexpr auto kCalmAfterDry = std::chrono::seconds(10);  // then the target comes down a block

// The environmental reverb's settings: the environmental defaults (room -1000, room HF -100,
// reflections -2602 and reverb 200, in hundredths of a decibel) as EAX reverb properties.
struct TReverbProperty {
  ALenum name;
  float value;
};
const TReverbProperty kEnvironment[] = {
    {AL_EAXREVERB_DENSITY, 1.0f},
    {AL_EAXREVERB_DIFFUSION, 1.0f},
    {AL_EAXREVERB_GAIN, 0.3162f},
    {AL_EAXREVERB_GAINHF, 0.8913f},
    {AL_EAXREVERB_GAINLF, 1.0f},
    {AL_EAXREVERB_DECAY_TIME, 1.49f},
    {AL_EAXREVERB_DECAY_HFRATIO, 0.83f},
    {AL_EAXREVERB_DECAY_LFRATIO, 1.0f},
    {AL_EAXREVERB_REFLECTIONS_GAIN, 0.0500f},
    {AL_EAXREVERB_REFLECTIONS_DELAY, 0.007f},
    {AL_EAXREVERB_LATE_REVERB_GAIN, 1.2589f},
    {AL_EAXREVERB_LATE_REVERB_DELAY, 0.011f},
    {AL_EAXREVERB_HFREFERENCE, 5000.0f},
    {AL_EAXREVERB_ROOM_ROLLOFF_FACTOR, 0.0f},
};

}  // namespace

// Hundredths of a decibel to a linear gain, at most 1: -1000 gives 0.316. The negated comparison
// sends NaN to silence along with -10000 and below.
float Audio_Gain(double hundredths) {
  if (!(hundredths > -10000)) return 0;
  return static_cast<float>(std::min(1.0, std::pow(10.0, hundredths / 2000)));
}

// Only the last stage is looked at; an environmental reverb earlier in the chain does not count.
bool TALPath::Environment() const {
  return !chain.empty() && chain.back().kind == TAudioEffect::EnvironmentalReverb;
}

// ---- the device ----

TAudioOpenAL::TAudioOpenAL() = default;

TAudioOpenAL::~TAudioOpenAL() { Close(); }

// A device that is already open is kept as it is, a loopback one included.
bool TAudioOpenAL::Open() {
  if (device_) return true;
  ALCdevice* device = alcOpenDevice(nullptr);
  if (!device) return false;
  // Static because the opener thread may still read it after Open has returned.
  static const ALCint attributes[] = {ALC_MONO_SOURCES, 255, ALC_STEREO_SOURCES, 1, 0};
  loopback_ = false;
  BeginContext(device);
  // The promise is shared so that the callable can be copied and the promise outlives this
  // function.
  auto rate = std::make_shared<std::promise<int32_t>>();
  opened_rate_ = rate->get_future().share();
  auto open = [this, device, rate] {
    opened_ = alcCreateContext(device, attributes);
    ALCint frequency = 44100;  // the device may take the rate of the system's output now
    alcGetIntegerv(device, ALC_FREQUENCY, 1, &frequency);
    // Set even when no context could be created, so that a thread waiting for the rate does not
    // hang.
    rate->set_value(frequency);
  };
  try {
    opener_ = std::thread(open);
  } catch (const std::system_error&) {
    // Without a thread the context is created here, and Open takes that much longer.
    open();
  }
  StartRefills();
  return true;
}

bool TAudioOpenAL::OpenLoopback(int32_t rate, int32_t channels) {
  // Unlike Open, this replaces a device that is already open.
  if (device_) Close();
  ALCdevice* device = alcLoopbackOpenDeviceSOFT(nullptr);
  if (!device) return false;
  const ALCint layout = channels == 4 ? ALC_QUAD_SOFT : ALC_STEREO_SOFT;
  const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                               layout,
                               ALC_FORMAT_TYPE_SOFT,
                               ALC_FLOAT_SOFT,
                               ALC_FREQUENCY,
                               rate,
                               ALC_MONO_SOURCES,
                               255,
                               ALC_STEREO_SOURCES,
                               1,
                               0};
  loopback_ = true;
  // No opener thread here: the context is created and settled at once, so a failure is reported to
  // the caller.
  opened_ = alcCreateContext(device, attributes);
  std::promise<int32_t> made;
  opened_rate_ = made.get_future().share();
  made.set_value(rate);
  BeginContext(device);
  // Rendered on request: each rendering tops the queues up first.
  base_target_ = target_ = kThreadTarget;
  TLock lock(mutex_);
  if (Settle()) return true;
  // Close takes the lock itself, so it has to be released first.
  lock.unlock();
  Close();
  return false;
}

void TAudioOpenAL::Render(float* interleaved, int32_t frames) {
  TLock lock(mutex_);
  if (!loopback_ || !device_) return;
  ALCint channels = 2;
  alcGetIntegerv(device_, ALC_FORMAT_CHANNELS_SOFT, 1, &channels);
  const int32_t width = channels == ALC_QUAD_SOFT ? 4 : 2;
  // In steps shorter than the queues, so that no voice runs dry.
  constexpr int32_t kStep = 512;
  // A request for 1200 frames is rendered as 512, 512 and 176, with a refill before each.
  for (int32_t done = 0; done < frames; done += kStep) {
    RefillLocked();
    alcRenderSamplesSOFT(device_, interleaved + static_cast<ptrdiff_t>(done) * width,
                         std::min(kStep, frames - done));
  }
}

void TAudioOpenAL::BeginContext(ALCdevice* device) {
  device_ = device;
  // A master volume of 0 starts at -10 dB, a gain of 0.316, which leaves room for the range above
  // it.
  master_gain_ = Audio_Gain(-kMasterHeadroom);
  tempo_ = 1;
  env_attached_ = false;
  fade_timer_ = std::make_unique<TTimer>(kFadeStepMs, false, [this] { StepFades(); });
  player_path_ = Path_Create(TAudioPathKind::Stereo);
}

// Finishes what Open began: waits for the opener, makes the context current and sets up the
// environmental reverb. Once it has failed it keeps failing until the device is opened again,
// since opened_ has been taken.
bool TAudioOpenAL::Settle() {
  if (context_) return true;
  if (opener_.joinable()) opener_.join();
  ALCcontext* context = std::exchange(opened_, nullptr);
  if (!device_ || !context) return false;
  // The context has to be current before its extensions can be asked for. Without float sample
  // formats it is given up.
  if (!alcMakeContextCurrent(context) || !alIsExtensionPresent("AL_EXT_FLOAT32")) {
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
    return false;
  }
  context_ = context;
  alcGetIntegerv(device_, ALC_FREQUENCY, 1, &rate_);
  alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
  if (alcIsExtensionPresent(device_, "ALC_EXT_EFX")) {
    // Clears an older error, so that the check below tells only of the calls between.
    alGetError();
    alGenAuxiliaryEffectSlots(1, &env_slot_);
    alGenEffects(1, &env_effect_);
    alEffecti(env_effect_, AL_EFFECT_TYPE, AL_EFFECT_EAXREVERB);
    for (const auto& p : kEnvironment) alEffectf(env_effect_, p.name, p.value);
    alGenFilters(1, &half_filter_);
    alFilteri(half_filter_, AL_FILTER_TYPE, AL_FILTER_LOWPASS);
    alFilterf(half_filter_, AL_LOWPASS_GAIN, 0.5f);  // the two sides of a voice add up
    alFilterf(half_filter_, AL_LOWPASS_GAINHF, 1.0f);
    // The reverb is optional: if any part of it fails, all of it is freed and the handles are 0,
    // while the device stays usable.
    if (alGetError() != AL_NO_ERROR) FreeEnvironment();
  }
  UpdateEnvironment();  // paths made meanwhile may end in the environmental reverb
  return true;
}

void TAudioOpenAL::StartRefills() {
  base_target_ = target_ = kThreadTarget;
  stopping_ = false;
  if (!pump_only_) {
    try {
      refill_thread_ = std::thread(&TAudioOpenAL::RefillLoop, this);
      return;
    } catch (const std::system_error&) {
      // No thread to be had: the message pump tops the queues up.
    }
  }
  base_target_ = target_ = kPumpTarget;
  pump_timer_ = std::make_unique<TTimer>(kPumpPeriodMs, true, [this] { Refill(); });
}

// Must be called without the lock, because the refill thread needs it to see stopping_ and leave
// its loop.
void TAudioOpenAL::StopRefills() {
  {
    TLock lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (refill_thread_.joinable()) refill_thread_.join();
  // This thread may still be waiting for the device's rate, which the opener supplies, so the join
  // can take as long as the opening.
  if (midi_thread_.joinable()) midi_thread_.join();
  pump_timer_.reset();
}

void TAudioOpenAL::RefillLoop() {
  // Ahead of the game's threads where the system allows it, as OpenAL's mixer is: a late top-up
  // is a gap in the sound.
  sched_param priority{};
  priority.sched_priority = sched_get_priority_min(SCHED_RR);
  // The result is ignored: where real-time priority is refused, the thread runs on at its normal
  // one.
  pthread_setschedparam(pthread_self(), SCHED_RR, &priority);
  TLock lock(mutex_);
  while (!stopping_) {
    RefillLocked();
    // Waiting releases the lock, which lets the game's threads in between refills; stopping_ ends
    // the wait early.
    wake_.wait_for(lock, kRefillPeriod, [this] { return stopping_; });
  }
}

void TAudioOpenAL::Refill() {
  TLock lock(mutex_);
  RefillLocked();
}

void TAudioOpenAL::RefillLocked() {
  if (!context_) return;
  // A voice for which Top returns false is stopped before it is erased from the list.
  std::erase_if(voices_, [this](std::unique_ptr<TALVoice>& voice) {
    if (Top(*voice)) return false;
    StopVoice(*voice);
    return true;
  });
  const auto now = std::chrono::steady_clock::now();
  if (target_ > base_target_ && now - last_dry_ > kCalmAfterDry) {
    target_ = std::max(base_target_, target_ - 512);
    // Restarting the clock makes each step down wait for another calm period. From 16384 back to
    // 8192 takes 16 steps, more than 160 seconds.
    last_dry_ = now;
  }
}

void TAudioOpenAL::RanDry() {
  last_dry_ = std::chrono::steady_clock::now();
  // Grows by the base target each time: 8192, 16384, then 24576, where it stays.
  target_ = std::min(kMostTarget, target_ + base_target_);
}

void TAudioOpenAL::PrepareMidi() {
  // The thread stays joinable until StopRefills joins it, so it is started at most once per
  // opening. It is not started when the pump does the refills or for a loopback device.
  if (midi_thread_.joinable() || pump_timer_ || loopback_) return;
  try {
    // The copied future makes the thread wait for the device's rate without touching this object.
    midi_thread_ = std::thread([rate = opened_rate_] { Audio_Midi_Prepare(rate.get()); });
  } catch (const std::system_error&) {
    // Made on first use instead.
  }
}

void TAudioOpenAL::FreeEnvironment() {
  if (env_slot_) alDeleteAuxiliaryEffectSlots(1, &env_slot_);
  if (env_effect_) alDeleteEffects(1, &env_effect_);
  if (half_filter_) alDeleteFilters(1, &half_filter_);
  // Cleared handles make a second call do nothing, as in Close after a failed setup.
  env_slot_ = env_effect_ = half_filter_ = 0;
}

void TAudioOpenAL::Close() {
  if (!device_) return;
  // Before the lock is taken, since the refill thread needs the lock to finish.
  StopRefills();
  TLock lock(mutex_);
  if (opener_.joinable()) opener_.join();
  if (opened_) alcDestroyContext(std::exchange(opened_, nullptr));  // never settled
  // Voices go first, as they refer to paths and segments, and all OpenAL objects are freed while
  // the context is still current.
  for (auto& voice : voices_) StopVoice(*voice);
  voices_.clear();
  player_source_ = {};
  player_open_ = false;
  player_path_ = 0;
  paths_.clear();
  segments_.clear();
  FreeEnvironment();
  fade_timer_.reset();
  if (context_) {
    // A context is released before it is destroyed, and the device can be closed only after its
    // contexts are gone.
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context_);
  }
  alcCloseDevice(device_);
  context_ = nullptr;
  device_ = nullptr;
  loopback_ = false;
}

void TAudioOpenAL::SetMasterVolume(int32_t hundredths) {
  TLock lock(mutex_);
  if (!device_) return;
  // The headroom is taken off first: 1000 gives a gain of 1 and 0 gives 0.316. Voices already
  // playing change at once.
  master_gain_ = Audio_Gain(hundredths - kMasterHeadroom);
  for (const auto& voice : voices_) ApplyGains(*voice);
}

void TAudioOpenAL::SetMasterTempo(float factor) {
  TLock lock(mutex_);
  // NaN, infinity, zero and negative factors are ignored and the old tempo stays.
  if (!device_ || !std::isfinite(factor) || factor <= 0) return;
  tempo_ = factor;
  // MIDI voices go on at the new tempo from their next block on.
  for (const auto& voice : voices_)
    if (const TAudioSource* source = FindSource(voice->segment);
        source && source->format == TAudioFormat::Midi)
      voice->stream->SetTempo(factor);
}

// ---- segments ----

const TAudioSource* TAudioOpenAL::FindSource(TAudioSegment segment) {
  auto it = segments_.find(segment);
  return it == segments_.end() ? nullptr : &it->second;
}

TAudioSegment TAudioOpenAL::Segment_Create(TAudioBytes bytes) {
  TAudioSource source;
  // The bytes are examined before the lock is taken, so a large sound does not hold up the
  // refills.
  if (!Audio_Source_Create(std::move(bytes), source)) return 0;
  TLock lock(mutex_);
  return AddSegment(std::move(source));
}

TAudioSegment TAudioOpenAL::Segment_CreateSource(const TAudioSource& source) {
  if (!source.open) return 0;
  TLock lock(mutex_);
  return AddSegment(source);
}

TAudioSegment TAudioOpenAL::AddSegment(TAudioSource source) {
  if (!device_) return 0;
  if (source.format == TAudioFormat::Midi) PrepareMidi();
  TAudioSegment id = next_handle_++;
  segments_.emplace(id, std::move(source));
  return id;
}

void TAudioOpenAL::Segment_Free(TAudioSegment segment) {
  TLock lock(mutex_);
  // Voices find their source by its handle, so they are stopped before it is erased.
  StopVoices([segment](const TALVoice& v) { return v.segment == segment; });
  segments_.erase(segment);
}

void TAudioOpenAL::Segment_Play(TAudioSegment segment, TAudioPath path, bool loop, bool primary) {
  TLock lock(mutex_);
  const TAudioSource* source = FindSource(segment);
  if (!source || !FindPath(path)) return;
  RemoveFinishedVoices();
  // Primary voices replace one another, whatever segment they play; other voices go on beside
  // them.
  if (primary) StopVoices([](const TALVoice& v) { return v.primary; });
  TALVoice voice;
  voice.segment = segment;
  voice.path = path;
  voice.loop = loop;
  voice.primary = primary;
  StartVoice(*source, std::move(voice));
}

void TAudioOpenAL::Segment_PlayRange(TAudioSegment segment, TAudioPath path, bool loop,
                                     int64_t from_ms, int64_t to_ms) {
  TLock lock(mutex_);
  const TAudioSource* source = FindSource(segment);
  if (!source || !FindPath(path)) return;
  RemoveFinishedVoices();
  TALVoice voice;
  voice.segment = segment;
  voice.path = path;
  voice.loop = loop;
  voice.from_ms = std::max<int64_t>(from_ms, 0);
  // 0 stands for the end of the sound: a range from 2000 to 1500 plays from 2000 to the end.
  voice.to_ms = to_ms > from_ms ? to_ms : 0;
  StartVoice(*source, std::move(voice));
}

void TAudioOpenAL::Segment_Pause(TAudioSegment segment, bool pause) {
  TLock lock(mutex_);
  for (auto& voice : voices_) {
    // Voices already in the wanted state, or without sources, are passed over. The others have all
    // their sources paused or resumed in one call, which keeps them in step.
    if (voice->segment != segment || voice->paused == pause || voice->out.count == 0) continue;
    voice->paused = pause;
    if (pause)
      alSourcePausev(voice->out.count, voice->out.sources);
    else
      alSourcePlayv(voice->out.count, voice->out.sources);
  }
}

int64_t TAudioOpenAL::Segment_PositionMs(TAudioSegment segment) {
  TLock lock(mutex_);
  RemoveFinishedVoices();
  const TAudioSource* source = FindSource(segment);
  for (const auto& voice : voices_) {
    if (voice->segment != segment || voice->out.count == 0 || !source) continue;
    // Multiplying before dividing keeps the milliseconds: 66150 frames at 44100 Hz give 1500. The
    // lower bound of 1 avoids a division by zero.
    const int64_t heard_ms = Heard(voice->out) * 1000 / std::max(voice->stream->Rate(), 1);
    const int64_t end_ms =
        voice->to_ms > voice->from_ms ? voice->to_ms : std::llround(source->seconds * 1000);
    // A loop wraps within its range: from 1000 to 3000 with 5000 ms heard gives 1000 + 5000 % 2000
    // = 2000. An empty range would make the divisor zero, hence the check.
    if (voice->loop && end_ms > voice->from_ms)
      return voice->from_ms + heard_ms % (end_ms - voice->from_ms);
    return std::min(voice->from_ms + heard_ms, end_ms);
  }
  // No voice with sources plays this segment.
  return -1;
}

void TAudioOpenAL::Segment_Stop(TAudioSegment segment) {
  TLock lock(mutex_);
  StopVoices([segment](const TALVoice& v) { return v.segment == segment; });
}

bool TAudioOpenAL::Segment_IsPlaying(TAudioSegment segment) {
  TLock lock(mutex_);
  // A voice that has ended may stay listed until the next clean-up, so it is removed before the
  // search.
  RemoveFinishedVoices();
  return std::any_of(voices_.begin(), voices_.end(),
                     [segment](const auto& v) { return v->segment == segment; });
}

int64_t TAudioOpenAL::PlayedFrames(TAudioSegment segment) {
  TLock lock(mutex_);
  for (const auto& voice : voices_)
    if (voice->segment == segment && voice->out.count > 0) return Heard(voice->out);
  return -1;
}
