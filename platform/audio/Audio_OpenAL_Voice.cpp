// Voices: a stream's blocks taken through the effect chain and queued on the voice's sources.
#include <algorithm>
#include <cmath>

#include "platform/audio/Audio_OpenAL.h"

namespace {

constexpr size_t kBlock = 512;  // frames per queued buffer

// Left-handed engine coordinates to OpenAL's right-handed ones.
void SetVector(ALuint source, ALenum name, const float v[3]) {
  alSource3f(source, name, v[0], v[1], -v[2]);
}

ALint State(ALuint source) {
  ALint state = AL_STOPPED;
  alGetSourcei(source, AL_SOURCE_STATE, &state);
  return state;
}

}  // namespace

bool TAudioOpenAL::StartVoice(const TAudioSource& source, TALVoice voice) {
  TALPath* path = FindPath(voice.path);
  if (!path) return false;
  voice.stream = Audio_Stream_Open(source, voice.loop, rate_,
                                   source.format == TAudioFormat::Midi && voice.segment ? tempo_ : 1);
  if (!voice.stream) return false;
  const bool spatial = path->kind == TAudioPathKind::Sound3D;
  voice.count = spatial ? 1 : 2;
  alGetError();
  alGenSources(voice.count, voice.sources);
  if (alGetError() != AL_NO_ERROR) return false;  // no source left: the play is dropped
  for (int i = 0; i < voice.count; i++) {
    ALuint s = voice.sources[i];
    if (!spatial) {
      alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
      alSource3f(s, AL_POSITION, i == 0 ? -1.0f : 1.0f, 0, 0);
      alSourcef(s, AL_ROLLOFF_FACTOR, 0);
    }
  }
  NewChain(voice);
  voices_.push_back(std::make_unique<TALVoice>(std::move(voice)));
  TALVoice& v = *voices_.back();
  ApplySends(v);
  ApplyGains(v);
  if (spatial) Apply3D(v);
  if (Top(v)) return true;
  StopVoice(v);
  voices_.pop_back();
  return false;
}

void TAudioOpenAL::StopVoice(TALVoice& voice) {
  if (voice.count == 0) return;
  alSourceStopv(voice.count, voice.sources);
  for (int i = 0; i < voice.count; i++) {
    alSourcei(voice.sources[i], AL_BUFFER, 0);
    for (ALuint b : voice.queued[i]) voice.spare.push_back(b);
    voice.queued[i].clear();
  }
  alDeleteSources(voice.count, voice.sources);
  if (!voice.spare.empty())
    alDeleteBuffers(static_cast<ALsizei>(voice.spare.size()), voice.spare.data());
  voice.spare.clear();
  voice.lengths.clear();
  voice.count = 0;
}

void TAudioOpenAL::NewChain(TALVoice& voice) {
  const TALPath* path = FindPath(voice.path);
  voice.chain.reset();
  if (!path || path->chain.empty()) return;
  auto chain = std::make_unique<TAudioEffectChain>(path->chain, voice.stream->Rate(),
                                                   voice.stream->Channels());
  if (!chain->Empty()) voice.chain = std::move(chain);
}

int64_t TAudioOpenAL::Ahead(const TALVoice& voice) const {
  int64_t queued = 0;
  for (size_t n : voice.lengths) queued += static_cast<int64_t>(n);
  ALint offset = 0;
  alGetSourcei(voice.sources[0], AL_SAMPLE_OFFSET, &offset);
  return queued - offset;
}

size_t TAudioOpenAL::QueueBlock(TALVoice& voice) {
  float left[kBlock], right[kBlock];
  float* planes[2] = {left, right};
  const int channels = voice.stream->Channels();
  size_t n = 0;
  if (!voice.stream_ended) {
    n = voice.stream->Read(planes, kBlock);
    if (n < kBlock) {
      voice.stream_ended = true;
      voice.tail_left = voice.chain ? std::llround(voice.chain->Tail() * voice.stream->Rate()) : 0;
    }
  }
  // After the sound, its effects ring on over silence.
  if (voice.stream_ended && n < kBlock && voice.tail_left > 0) {
    const size_t more = std::min(kBlock - n, static_cast<size_t>(voice.tail_left));
    for (int c = 0; c < channels; c++) std::fill_n(planes[c] + n, more, 0.0f);
    n += more;
    voice.tail_left -= static_cast<int64_t>(more);
  }
  if (voice.stream_ended && voice.tail_left == 0) voice.ended = true;
  if (n == 0) return 0;
  if (voice.chain) voice.chain->Process(planes, n);
  const float* out[2] = {left, channels > 1 ? right : left};
  if (voice.count == 1 && channels > 1)
    for (size_t i = 0; i < n; i++) left[i] = 0.5f * (left[i] + right[i]);
  for (int i = 0; i < voice.count; i++) {
    ALuint buffer = 0;
    if (voice.spare.empty()) {
      alGenBuffers(1, &buffer);
    } else {
      buffer = voice.spare.back();
      voice.spare.pop_back();
    }
    alBufferData(buffer, AL_FORMAT_MONO_FLOAT32, out[i], static_cast<ALsizei>(n * sizeof(float)),
                 voice.stream->Rate());
    alSourceQueueBuffers(voice.sources[i], 1, &buffer);
    voice.queued[i].push_back(buffer);
  }
  voice.lengths.push_back(n);
  return n;
}

bool TAudioOpenAL::Top(TALVoice& voice) {
  if (voice.count == 0) return false;
  // The blocks played so far come off (each source has played at least as many as the first).
  ALint processed = 0;
  alGetSourcei(voice.sources[0], AL_BUFFERS_PROCESSED, &processed);
  if (processed > 0) {
    for (int i = 0; i < voice.count; i++) {
      std::vector<ALuint> done(static_cast<size_t>(processed));
      alSourceUnqueueBuffers(voice.sources[i], processed, done.data());
      voice.spare.insert(voice.spare.end(), done.begin(), done.end());
      voice.queued[i].erase(voice.queued[i].begin(), voice.queued[i].begin() + processed);
    }
    for (ALint k = 0; k < processed; k++) {
      voice.played += static_cast<int64_t>(voice.lengths.front());
      voice.lengths.pop_front();
    }
  }
  if (voice.paused) return true;
  const size_t before = voice.lengths.size();
  while (!voice.ended && Ahead(voice) < target_)
    if (QueueBlock(voice) == 0) break;
  const ALint state = State(voice.sources[0]);
  if (state == AL_PLAYING) return true;
  // Not playing yet, or run dry: what was queued before this top-up has been played.
  const size_t fresh = voice.lengths.size() - before;
  if (before > 0) {
    if (state == AL_STOPPED) RanDry();
    for (int i = 0; i < voice.count; i++) {
      alSourcei(voice.sources[i], AL_BUFFER, 0);
      std::deque<ALuint> kept(voice.queued[i].end() - static_cast<ptrdiff_t>(fresh),
                              voice.queued[i].end());
      voice.spare.insert(voice.spare.end(), voice.queued[i].begin(),
                         voice.queued[i].end() - static_cast<ptrdiff_t>(fresh));
      voice.queued[i] = std::move(kept);
      for (ALuint b : voice.queued[i]) alSourceQueueBuffers(voice.sources[i], 1, &b);
    }
    for (size_t k = 0; k < before; k++) {
      voice.played += static_cast<int64_t>(voice.lengths.front());
      voice.lengths.pop_front();
    }
  }
  if (voice.lengths.empty()) return !voice.ended;
  alSourcePlayv(voice.count, voice.sources);
  return true;
}

void TAudioOpenAL::ApplyGains(const TALVoice& voice) {
  const TALPath* path = FindPath(voice.path);
  if (!path || voice.count == 0) return;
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
  if (!path || path->kind != TAudioPathKind::Sound3D || voice.count == 0) return;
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

void TAudioOpenAL::ApplySends(const TALVoice& voice) {
  const TALPath* path = FindPath(voice.path);
  if (!env_slot_ || !path) return;
  const bool on = path->Environment();
  for (int i = 0; i < voice.count; i++)
    alSource3i(voice.sources[i], AL_AUXILIARY_SEND_FILTER,
               on ? static_cast<ALint>(env_slot_) : AL_EFFECTSLOT_NULL, 0,
               static_cast<ALint>(voice.count == 1 ? AL_FILTER_NULL : half_filter_));
}

void TAudioOpenAL::StopVoices(const std::function<bool(const TALVoice&)>& pick) {
  std::erase_if(voices_, [&](std::unique_ptr<TALVoice>& voice) {
    if (!pick(*voice)) return false;
    StopVoice(*voice);
    return true;
  });
}

void TAudioOpenAL::RemoveFinishedVoices() {
  StopVoices([](const TALVoice& v) {
    return v.count == 0 || (v.ended && !v.paused && State(v.sources[0]) == AL_STOPPED);
  });
}
