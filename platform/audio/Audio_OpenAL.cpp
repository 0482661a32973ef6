#include "platform/audio/Audio_OpenAL.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/window/Window.h"

namespace {

// The master volume's top (+10 dB) is full scale.
constexpr double kMasterHeadroom = 1000;
constexpr int kFadeStepMs = 10;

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

// Left-handed engine coordinates to OpenAL's right-handed ones.
void SetVector(ALuint source, ALenum name, const float v[3]) {
  alSource3f(source, name, v[0], v[1], -v[2]);
}

}  // namespace

float Audio_Gain(double hundredths) {
  if (!(hundredths > -10000)) return 0;
  return static_cast<float>(std::min(1.0, std::pow(10.0, hundredths / 2000)));
}

// ---- buffers ----

void TALBuffers::Upload() {
  for (size_t c = 0; c < samples.channels.size() && c < 2; c++) {
    const auto& ch = samples.channels[c];
    if (ch.size() > INT_MAX / sizeof(float)) continue;  // too long for a buffer: plays nothing
    alGenBuffers(1, &channel[c]);
    alBufferData(channel[c], AL_FORMAT_MONO_FLOAT32, ch.data(),
                 static_cast<ALsizei>(ch.size() * sizeof(float)), samples.rate);
  }
}

ALuint TALBuffers::Mono() {
  if (samples.channels.size() < 2) return channel[0];
  if (mono == 0 && samples.Frames() <= INT_MAX / sizeof(float)) {
    std::vector<float> mixed(samples.Frames());
    for (size_t i = 0; i < mixed.size(); i++)
      mixed[i] = 0.5f * (samples.channels[0][i] + samples.channels[1][i]);
    alGenBuffers(1, &mono);
    alBufferData(mono, AL_FORMAT_MONO_FLOAT32, mixed.data(),
                 static_cast<ALsizei>(mixed.size() * sizeof(float)), samples.rate);
  }
  return mono;
}

void TALBuffers::Free() {
  for (ALuint* b : {&channel[0], &channel[1], &mono})
    if (*b) {
      alDeleteBuffers(1, b);
      *b = 0;
    }
}

bool TALPath::Processed() const {
  return std::any_of(chain.begin(), chain.end(),
                     [](const TAudioEffectStage& s) { return Audio_Effect_Processed(s.kind); });
}

bool TALPath::Environment() const {
  return !chain.empty() && chain.back().kind == TAudioEffect::EnvironmentalReverb;
}

// ---- the device ----

TAudioOpenAL::TAudioOpenAL() = default;

TAudioOpenAL::~TAudioOpenAL() { Close(); }

bool TAudioOpenAL::Open() {
  if (context_) return true;
  ALCdevice* device = alcOpenDevice(nullptr);
  if (!device) return false;
  const ALCint attributes[] = {ALC_MONO_SOURCES, 255, ALC_STEREO_SOURCES, 1, 0};
  loopback_ = false;
  return StartContext(device, attributes);
}

bool TAudioOpenAL::OpenLoopback(int32_t rate, int32_t channels) {
  if (context_) Close();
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
  return StartContext(device, attributes);
}

void TAudioOpenAL::Render(float* interleaved, int32_t frames) {
  if (loopback_ && device_) alcRenderSamplesSOFT(device_, interleaved, frames);
}

bool TAudioOpenAL::StartContext(ALCdevice* device, const ALCint* attributes) {
  ALCcontext* context = alcCreateContext(device, attributes);
  if (!context || !alcMakeContextCurrent(context) || !alIsExtensionPresent("AL_EXT_FLOAT32")) {
    if (context) {
      alcMakeContextCurrent(nullptr);
      alcDestroyContext(context);
    }
    alcCloseDevice(device);
    return false;
  }
  device_ = device;
  context_ = context;
  alcGetIntegerv(device, ALC_FREQUENCY, 1, &rate_);
  alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
  master_gain_ = Audio_Gain(-kMasterHeadroom);
  tempo_ = 1;
  if (alcIsExtensionPresent(device, "ALC_EXT_EFX")) {
    alGetError();
    alGenAuxiliaryEffectSlots(1, &env_slot_);
    alGenEffects(1, &env_effect_);
    alEffecti(env_effect_, AL_EFFECT_TYPE, AL_EFFECT_EAXREVERB);
    for (const auto& p : kEnvironment) alEffectf(env_effect_, p.name, p.value);
    alGenFilters(1, &half_filter_);
    alFilteri(half_filter_, AL_FILTER_TYPE, AL_FILTER_LOWPASS);
    alFilterf(half_filter_, AL_LOWPASS_GAIN, 0.5f);  // the two sides of a voice add up
    alFilterf(half_filter_, AL_LOWPASS_GAINHF, 1.0f);
    if (alGetError() != AL_NO_ERROR) FreeEnvironment();
  }
  env_attached_ = false;
  fade_timer_ = std::make_unique<TTimer>(kFadeStepMs, false, [this] { StepFades(); });
  return true;
}

void TAudioOpenAL::FreeEnvironment() {
  if (env_slot_) alDeleteAuxiliaryEffectSlots(1, &env_slot_);
  if (env_effect_) alDeleteEffects(1, &env_effect_);
  if (half_filter_) alDeleteFilters(1, &half_filter_);
  env_slot_ = env_effect_ = half_filter_ = 0;
}

void TAudioOpenAL::Close() {
  if (!context_) return;
  for (auto& voice : voices_) StopVoice(voice);
  voices_.clear();
  Player_Close();
  for (auto& [id, path] : paths_) FreeRenders(path);
  paths_.clear();
  for (auto& [id, segment] : segments_) segment.data.Free();
  segments_.clear();
  FreeEnvironment();
  fade_timer_.reset();
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(context_);
  alcCloseDevice(device_);
  context_ = nullptr;
  device_ = nullptr;
  loopback_ = false;
}

void TAudioOpenAL::SetMasterVolume(int32_t hundredths) {
  if (!context_) return;
  master_gain_ = Audio_Gain(hundredths - kMasterHeadroom);
  for (const auto& voice : voices_) ApplyGains(voice);
}

void TAudioOpenAL::SetMasterTempo(float factor) {
  if (!context_ || !std::isfinite(factor) || factor <= 0 || factor == tempo_) return;
  // MIDI voices go on at the same place of the music, rendered again at the new tempo.
  RestartVoices(
      [this](const TALVoice& v) {
        TALSegment* s = FindSegment(v.segment);
        return s && !s->midi.empty();
      },
      [this, factor] { tempo_ = factor; }, tempo_ / factor);
}

// ---- segments and voices ----

TALPath* TAudioOpenAL::FindPath(TAudioPath path) {
  auto it = paths_.find(path);
  return it == paths_.end() ? nullptr : &it->second;
}

TALSegment* TAudioOpenAL::FindSegment(TAudioSegment segment) {
  auto it = segments_.find(segment);
  return it == segments_.end() ? nullptr : &it->second;
}

TAudioSegment TAudioOpenAL::Segment_Create(const uint8_t* data, size_t size) {
  if (!context_) return 0;
  TALSegment segment;
  if (!Audio_Decode(data, size, segment.data.samples, rate_, tempo_)) return 0;
  if (Audio_Format(data, size) == TAudioFormat::Midi) {
    segment.midi.assign(data, data + size);
    segment.tempo = tempo_;
  }
  segment.data.Upload();
  TAudioSegment id = next_handle_++;
  segments_.emplace(id, std::move(segment));
  return id;
}

void TAudioOpenAL::Segment_Free(TAudioSegment segment) {
  TALSegment* s = FindSegment(segment);
  if (!s) return;
  Segment_Stop(segment);
  for (auto& [id, path] : paths_)
    std::erase_if(path.renders, [segment](TALRender& r) {
      if (r.segment != segment) return false;
      r.data.Free();
      return true;
    });
  s->data.Free();
  segments_.erase(segment);
}

TALBuffers* TAudioOpenAL::VoiceData(TALPath& path, TAudioSegment segment, bool loop) {
  TALSegment* s = FindSegment(segment);
  if (!s) return nullptr;
  if (!s->midi.empty() && s->tempo != tempo_) {
    TAudioSamples again;
    if (Audio_Decode(s->midi.data(), s->midi.size(), again, rate_, tempo_)) {
      s->data.Free();
      s->data.samples = std::move(again);
      s->data.Upload();
      s->version++;
    }
    s->tempo = tempo_;
  }
  if (!path.Processed()) return &s->data;
  for (auto& r : path.renders)
    if (r.segment == segment && r.loop == loop && r.version == s->version) return &r.data;
  std::erase_if(path.renders, [&](TALRender& r) {
    if (r.segment != segment || r.loop != loop) return false;
    r.data.Free();
    return true;
  });
  TALRender render{segment, s->version, loop, {}};
  render.data.samples = Audio_Effects_Render(s->data.samples, path.chain, loop);
  render.data.Upload();
  path.renders.push_back(std::move(render));
  return &path.renders.back().data;
}

void TAudioOpenAL::StartVoice(TALVoice voice, int64_t offset) {
  TALPath* path = FindPath(voice.path);
  if (!path) return;
  TALBuffers* data = VoiceData(*path, voice.segment, voice.loop);
  if (!data) return;
  const int64_t frames = static_cast<int64_t>(data->samples.Frames());
  if (offset >= frames) {
    if (!voice.loop) return;
    offset %= frames;
  }
  const bool spatial = path->kind == TAudioPathKind::Sound3D;
  voice.count = spatial ? 1 : 2;
  alGetError();
  alGenSources(voice.count, voice.sources);
  if (alGetError() != AL_NO_ERROR) return;  // no source left: the play is dropped
  for (int i = 0; i < voice.count; i++) {
    ALuint source = voice.sources[i];
    alSourcei(source, AL_BUFFER, static_cast<ALint>(spatial ? data->Mono() : data->Channel(i)));
    alSourcei(source, AL_LOOPING, voice.loop ? AL_TRUE : AL_FALSE);
    if (!spatial) {
      alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
      alSource3f(source, AL_POSITION, i == 0 ? -1.0f : 1.0f, 0, 0);
      alSourcef(source, AL_ROLLOFF_FACTOR, 0);
    }
    if (env_slot_ && path->Environment())
      alSource3i(source, AL_AUXILIARY_SEND_FILTER, static_cast<ALint>(env_slot_), 0,
                 static_cast<ALint>(spatial ? AL_FILTER_NULL : half_filter_));
    alSourcei(source, AL_SAMPLE_OFFSET, static_cast<ALint>(offset));
  }
  voices_.push_back(voice);
  ApplyGains(voice);
  if (spatial) Apply3D(voice);
  alSourcePlayv(voice.count, voice.sources);
}

void TAudioOpenAL::StopVoice(TALVoice& voice) {
  if (voice.count == 0) return;
  alSourceStopv(voice.count, voice.sources);
  alDeleteSources(voice.count, voice.sources);
  voice.count = 0;
}

void TAudioOpenAL::ApplyGains(const TALVoice& voice) {
  const TALPath* path = FindPath(voice.path);
  if (!path) return;
  const float gain = Audio_Gain(path->volume) * static_cast<float>(master_gain_);
  if (voice.count == 1) {
    alSourcef(voice.sources[0], AL_GAIN, gain);
    return;
  }
  const float left = path->pan > 0 ? Audio_Gain(-path->pan) : 1.0f;
  const float right = path->pan < 0 ? Audio_Gain(path->pan) : 1.0f;
  alSourcef(voice.sources[0], AL_GAIN, gain * left);
  alSourcef(voice.sources[1], AL_GAIN, gain * right);
}

void TAudioOpenAL::Apply3D(const TALVoice& voice) {
  const TALPath* path = FindPath(voice.path);
  if (!path || path->kind != TAudioPathKind::Sound3D) return;
  ALuint source = voice.sources[0];
  alSourcei(source, AL_SOURCE_RELATIVE, AL_FALSE);
  SetVector(source, AL_POSITION, path->position);
  SetVector(source, AL_VELOCITY, path->velocity);
  SetVector(source, AL_DIRECTION, path->orientation);
  alSourcef(source, AL_REFERENCE_DISTANCE, path->min_distance);
  alSourcef(source, AL_MAX_DISTANCE, path->max_distance);
  alSourcef(source, AL_ROLLOFF_FACTOR, 1);
  alSourcef(source, AL_CONE_INNER_ANGLE, static_cast<float>(path->inside));
  alSourcef(source, AL_CONE_OUTER_ANGLE, static_cast<float>(path->outside));
  alSourcef(source, AL_CONE_OUTER_GAIN, Audio_Gain(path->outside_volume));
}

void TAudioOpenAL::StopVoices(const std::function<bool(const TALVoice&)>& pick) {
  std::erase_if(voices_, [&](TALVoice& voice) {
    if (!pick(voice)) return false;
    StopVoice(voice);
    return true;
  });
}

void TAudioOpenAL::RestartVoices(const std::function<bool(const TALVoice&)>& pick,
                                 const std::function<void()>& change, double scale) {
  RemoveFinishedVoices();
  std::vector<std::pair<TALVoice, int64_t>> again;
  for (const auto& voice : voices_)
    if (pick(voice)) {
      ALint offset = 0;
      alGetSourcei(voice.sources[0], AL_SAMPLE_OFFSET, &offset);
      again.emplace_back(voice, std::llround(offset * scale));
    }
  StopVoices(pick);
  change();
  for (auto& [voice, offset] : again) StartVoice(voice, offset);
}

void TAudioOpenAL::RemoveFinishedVoices() {
  std::erase_if(voices_, [this](TALVoice& voice) {
    ALint state = AL_STOPPED;
    if (voice.count > 0) alGetSourcei(voice.sources[0], AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING || state == AL_PAUSED) return false;
    StopVoice(voice);
    return true;
  });
}

void TAudioOpenAL::Segment_Play(TAudioSegment segment, TAudioPath path, bool loop, bool primary) {
  if (!FindSegment(segment) || !FindPath(path)) return;
  RemoveFinishedVoices();
  if (primary) StopVoices([](const TALVoice& v) { return v.primary; });
  StartVoice({segment, path, loop, primary}, 0);
}

void TAudioOpenAL::Segment_Stop(TAudioSegment segment) {
  StopVoices([segment](const TALVoice& v) { return v.segment == segment; });
}

bool TAudioOpenAL::Segment_IsPlaying(TAudioSegment segment) {
  RemoveFinishedVoices();
  return std::any_of(voices_.begin(), voices_.end(),
                     [segment](const TALVoice& v) { return v.segment == segment; });
}
