// Voices: a stream's blocks taken through the effect chain and queued on the voice's sources,
// and the takeover by new sources when the chain changes.
#include <algorithm>
#include <array>
#include <cmath>

#include "platform/audio/Audio_OpenAL.h"

namespace {

// Also the size of the stack arrays in QueueBlock and StepTakeover, so no queued block may be
// longer.
constexpr size_t kBlock = 512;           // frames per queued buffer
constexpr int64_t kSilenceAhead = 1536;  // frames of silence the aligning sources keep queued
constexpr int64_t kMixerUpdate = 1024;   // frames OpenAL Soft mixes at a time

// Left-handed engine coordinates to OpenAL's right-handed ones.
void SetVector(ALuint source, ALenum name, const float v[3]) {
  alSource3f(source, name, v[0], v[1], -v[2]);
}

// Starts as stopped, so a query that writes nothing reads as a stopped source.
ALint State(ALuint source) {
  ALint state = AL_STOPPED;
  alGetSourcei(source, AL_SOURCE_STATE, &state);
  return state;
}

// The voice's sources and, during a takeover, the others.
std::array<const TALOutput*, 2> Outputs(const TALVoice& voice) {
  return {&voice.out, voice.other.get()};
}

// Counted from the head of the source's queue, so it falls when played buffers are unqueued.
ALint Offset(ALuint source) {
  ALint offset = 0;
  alGetSourcei(source, AL_SAMPLE_OFFSET, &offset);
  return offset;
}

}  // namespace

int64_t TALOutput::Queued() const {
  int64_t n = 0;
  for (size_t length : lengths) n += static_cast<int64_t>(length);
  return n;
}

bool TAudioOpenAL::MakeSources(TALOutput& out, bool spatial) {
  out.count = spatial ? 1 : 2;
  // Clears any earlier error, so that the check below speaks of alGenSources alone.
  alGetError();
  alGenSources(out.count, out.sources);
  if (alGetError() != AL_NO_ERROR) {  // no source left
    out.count = 0;
    return false;
  }
  // Placed relative to the listener and without rolloff, the two sources keep their sides and
  // level wherever the listener is. A 3D source gets its settings from Apply3D.
  if (!spatial)
    for (int i = 0; i < out.count; i++) {
      alSourcei(out.sources[i], AL_SOURCE_RELATIVE, AL_TRUE);
      alSource3f(out.sources[i], AL_POSITION, i == 0 ? -1.0f : 1.0f, 0, 0);
      alSourcef(out.sources[i], AL_ROLLOFF_FACTOR, 0);
    }
  return true;
}

// Needs voice.stream, whose rate and channels the chain is built for. Each call gives a new chain
// that has processed nothing yet.
std::unique_ptr<TAudioEffectChain> TAudioOpenAL::PathChain(const TALVoice& voice) {
  const TALPath* path = FindPath(voice.path);
  if (!path || path->chain.empty()) return nullptr;
  auto chain = std::make_unique<TAudioEffectChain>(path->chain, voice.stream->Rate(),
                                                   voice.stream->Channels());
  return chain->Empty() ? nullptr : std::move(chain);
}

// Called with the lock held. The stream comes before the chain, which asks it for its format, and
// sends, gains and position are set before Top starts the sources, so that the first block is
// heard as it should be.
bool TAudioOpenAL::StartVoice(const TAudioSource& source, TALVoice voice) {
  TALPath* path = FindPath(voice.path);
  if (!path || !Settle()) return false;
  // The tempo applies to MIDI segments; the media player's voice has segment 0 and keeps its own
  // tempo.
  const bool midi = source.format == TAudioFormat::Midi && voice.segment;
  const double tempo = midi ? tempo_ : 1;
  if (voice.from_ms > 0 || voice.to_ms > 0)
    voice.stream = Audio_Stream_Range(
        [source, rate = rate_, tempo] { return Audio_Stream_Open(source, false, rate, tempo); },
        voice.from_ms, voice.to_ms, voice.loop);
  else
    voice.stream = Audio_Stream_Open(source, voice.loop, rate_, tempo);
  if (!voice.stream) return false;
  if (!MakeSources(voice.out, path->kind == TAudioPathKind::Sound3D)) return false;
  voice.chain = PathChain(voice);
  voices_.push_back(std::make_unique<TALVoice>(std::move(voice)));
  TALVoice& v = *voices_.back();
  ApplySends(v);
  ApplyGains(v);
  Apply3D(v);
  // False here means that there was nothing to play, as with an empty sound, so the new sources
  // are given back.
  if (Top(v)) return true;
  StopVoice(v);
  voices_.pop_back();
  return false;
}

void TAudioOpenAL::StopOutput(TALOutput& out) {
  if (out.count == 0) return;
  alSourceStopv(out.count, out.sources);
  for (int i = 0; i < out.count; i++) {
    // Buffers cannot be deleted while a source holds them, so the queue is detached first; then
    // queued and spare buffers are deleted together.
    alSourcei(out.sources[i], AL_BUFFER, 0);
    out.spare.insert(out.spare.end(), out.queued[i].begin(), out.queued[i].end());
    out.queued[i].clear();
  }
  alDeleteSources(out.count, out.sources);
  if (!out.spare.empty()) alDeleteBuffers(static_cast<ALsizei>(out.spare.size()), out.spare.data());
  out.spare.clear();
  out.lengths.clear();
  out.dry.clear();
  out.count = 0;
}

void TAudioOpenAL::StopVoice(TALVoice& voice) {
  StopOutput(voice.out);
  if (voice.other) StopOutput(*voice.other);
  voice.other.reset();
  voice.takeover = TALTakeover::None;
}

// With three blocks of 512 queued and an offset of 600, 1536 - 600 = 936 frames are ahead. The
// first source stands for both.
int64_t TAudioOpenAL::Ahead(const TALOutput& out) const {
  return out.Queued() - Offset(out.sources[0]);
}

// Taking a block of 512 off adds 512 to played and lowers the offset by as much, so the sum runs
// on evenly. With origin 0, 1024 played and an offset of 300, frame 1324 is heard.
int64_t TAudioOpenAL::Heard(const TALOutput& out) const {
  return out.origin + out.played + Offset(out.sources[0]);
}

void TAudioOpenAL::Queue(TALOutput& out, const float* const* dry, float* const* wet, int channels,
                         size_t n, int32_t rate) {
  // Kept planar, all of channel 0 and then all of channel 1; StepTakeover finds the second channel
  // by the block's length.
  std::vector<float> kept(static_cast<size_t>(channels) * n);
  for (int c = 0; c < channels; c++)
    std::copy_n(dry[c], n, kept.begin() + static_cast<ptrdiff_t>(static_cast<size_t>(c) * n));
  out.dry.push_back(std::move(kept));
  out.lengths.push_back(n);
  // One source plays both channels as their mean, written over wet[0]; the dry copy above is
  // already taken.
  if (out.count == 1 && channels > 1)
    for (size_t i = 0; i < n; i++) wet[0][i] = 0.5f * (wet[0][i] + wet[1][i]);
  const float* side[2] = {wet[0], channels > 1 ? wet[1] : wet[0]};
  for (int i = 0; i < out.count; i++) {
    ALuint buffer = 0;
    // Played buffers are filled again before new ones are made. alBufferData copies the samples,
    // so the caller's stack arrays may go afterwards.
    if (out.spare.empty()) {
      alGenBuffers(1, &buffer);
    } else {
      buffer = out.spare.back();
      out.spare.pop_back();
    }
    alBufferData(buffer, AL_FORMAT_MONO_FLOAT32, side[i], static_cast<ALsizei>(n * sizeof(float)),
                 rate);
    alSourceQueueBuffers(out.sources[i], 1, &buffer);
    out.queued[i].push_back(buffer);
  }
}

size_t TAudioOpenAL::QueueBlock(TALVoice& voice) {
  float left[kBlock], right[kBlock], dry_left[kBlock], dry_right[kBlock];
  float* planes[2] = {left, right};
  const int channels = voice.stream->Channels();
  size_t n = 0;
  if (!voice.stream_ended) {
    n = voice.stream->Read(planes, kBlock);
    // A short read marks the end of the stream. When the sound ends exactly on a block, the next
    // read gives 0 and marks it then.
    if (n < kBlock) {
      voice.stream_ended = true;
      voice.tail_left = voice.chain ? std::llround(voice.chain->Tail() * voice.stream->Rate()) : 0;
    }
  }
  // After the sound, its effects ring on over silence.
  if (voice.stream_ended && n < kBlock && voice.tail_left > 0) {
    // If the last read gives 200 frames and the tail is 1000, this block takes 312 of silence, and
    // the next two take 512 and 176.
    const size_t more = std::min(kBlock - n, static_cast<size_t>(voice.tail_left));
    for (int c = 0; c < channels; c++) std::fill_n(planes[c] + n, more, 0.0f);
    n += more;
    voice.tail_left -= static_cast<int64_t>(more);
  }
  // May be set together with the last block, so ended means that all is queued, not that all has
  // been heard.
  if (voice.stream_ended && voice.tail_left == 0) voice.ended = true;
  if (n == 0) return 0;
  // Copied before the chain works on the planes in place: a later takeover needs the samples
  // without effects.
  std::copy_n(left, n, dry_left);
  if (channels > 1) std::copy_n(right, n, dry_right);
  const float* dry[2] = {dry_left, dry_right};
  if (voice.chain) voice.chain->Process(planes, n);
  Queue(voice.out, dry, planes, channels, n, voice.stream->Rate());
  return n;
}

void TAudioOpenAL::TakeOff(TALOutput& out) {
  // The mixer may be between the sources of one update: as many as each of them has played.
  ALint processed = out.count > 0 ? INT32_MAX : 0;
  // If one source has played three blocks and the other two, two are taken off both. The sources
  // must stay equal, because lengths and dry are one list for the two.
  for (int i = 0; i < out.count; i++) {
    ALint n = 0;
    alGetSourcei(out.sources[i], AL_BUFFERS_PROCESSED, &n);
    processed = std::min(processed, n);
  }
  if (processed <= 0) return;
  for (int i = 0; i < out.count; i++) {
    std::vector<ALuint> done(static_cast<size_t>(processed));
    alSourceUnqueueBuffers(out.sources[i], processed, done.data());
    out.spare.insert(out.spare.end(), done.begin(), done.end());
    out.queued[i].erase(out.queued[i].begin(), out.queued[i].begin() + processed);
  }
  for (ALint k = 0; k < processed; k++) {
    out.played += static_cast<int64_t>(out.lengths.front());
    out.lengths.pop_front();
    out.dry.pop_front();
  }
}

namespace {

// Starts stopped sources again: what was queued before the last `fresh` blocks has been
// played. False when nothing is left to play.
bool Restart(TALOutput& out, size_t fresh) {
  // With five blocks listed and two fresh, the first three are counted as played and only the last
  // two are queued again. Without this, starting a stopped source would play its queue from the
  // head and repeat them.
  const size_t before = out.lengths.size() - fresh;
  if (before > 0) {
    for (int i = 0; i < out.count; i++) {
      alSourcei(out.sources[i], AL_BUFFER, 0);
      const auto cut = out.queued[i].end() - static_cast<ptrdiff_t>(fresh);
      out.spare.insert(out.spare.end(), out.queued[i].begin(), cut);
      out.queued[i].erase(out.queued[i].begin(), cut);
      for (ALuint b : out.queued[i]) alSourceQueueBuffers(out.sources[i], 1, &b);
    }
    for (size_t k = 0; k < before; k++) {
      out.played += static_cast<int64_t>(out.lengths.front());
      out.lengths.pop_front();
      out.dry.pop_front();
    }
  }
  if (out.lengths.empty()) return false;
  // One call for all the sources, so that left and right start together.
  alSourcePlayv(out.count, out.sources);
  return true;
}

}  // namespace

// Called with the lock held. StepTakeover may swap the outputs, so the blocks are counted after
// it, and the state is read after queueing, since the sources can run dry while blocks are being
// decoded.
bool TAudioOpenAL::Top(TALVoice& voice) {
  if (voice.out.count == 0) return false;
  TakeOff(voice.out);
  // Going on would reach Restart, which would set the paused sources playing.
  if (voice.paused) return true;
  StepTakeover(voice);
  const size_t before = voice.out.lengths.size();
  while (!voice.ended && Ahead(voice.out) < target_)
    if (QueueBlock(voice) == 0) break;
  const ALint state = State(voice.out.sources[0]);
  if (state == AL_PLAYING) return true;
  // Not playing yet, or run dry: stopped after playing, with more of the sound to come.
  const size_t fresh = voice.out.lengths.size() - before;
  // A first start has played nothing and the end of a sound brings no fresh blocks, so neither
  // counts as running dry.
  if (state == AL_STOPPED && voice.out.played > 0 && fresh > 0) RanDry();
  // Nothing left to play ends the voice only once everything is queued and no takeover is under
  // way.
  return Restart(voice.out, fresh) || !voice.ended || voice.takeover != TALTakeover::None;
}

void TAudioOpenAL::ChangeChain(TALVoice& voice) {
  // Both sets of sources are in use. Further changes only set the flag, so several of them lead to
  // one more takeover with the path's latest chain.
  if (voice.takeover == TALTakeover::Live || voice.takeover == TALTakeover::Ending) {
    voice.changed_again = true;  // taken up once the takeover is heard
    return;
  }
  voice.next_chain = PathChain(voice);
  if (voice.takeover == TALTakeover::Aligning) return;  // the new sources take this chain
  const TALPath* path = FindPath(voice.path);
  auto fresh = std::make_unique<TALOutput>();
  // A paused voice gets no takeover, because Top returns before StepTakeover for it.
  if (voice.ended || voice.paused || !path ||
      !MakeSources(*fresh, path->kind == TAudioPathKind::Sound3D)) {
    // Nothing more to queue, or no sources to be had: from the next block queued on.
    voice.chain = std::move(voice.next_chain);
    return;
  }
  fresh->muted = true;
  voice.other = std::move(fresh);
  voice.takeover = TALTakeover::Aligning;
  ApplySends(voice);
  ApplyGains(voice);
  Apply3D(voice);
}

// Called from Top, after the played blocks of voice.out are off. While aligning, voice.out is the
// old output and other the new; from the swap at the end of aligning until the takeover is over,
// it is the reverse.
void TAudioOpenAL::StepTakeover(TALVoice& voice) {
  if (voice.takeover == TALTakeover::None) return;
  TALOutput& other = *voice.other;
  TakeOff(other);
  if (voice.takeover == TALTakeover::Live) {
    if (Heard(voice.out) < voice.switch_at) return;
    // The new sources are heard from here on; the old ones fall silent in the same update.
    alDeferUpdatesSOFT();
    voice.out.muted = false;
    other.muted = true;
    ApplyGains(voice);
    alProcessUpdatesSOFT();
    // From here switch_at holds the moment of silencing: silenced at frame 10000, the old sources
    // are let go from 12048 on.
    voice.switch_at = Heard(voice.out);
    voice.takeover = TALTakeover::Ending;
    return;
  }
  if (voice.takeover == TALTakeover::Ending) {
    // Stopped at once, sources end without fading out: only once their silence is heard.
    if (Heard(voice.out) < voice.switch_at + 2 * kMixerUpdate) return;
    StopOutput(other);
    voice.other.reset();
    // Must come before ChangeChain below, which would otherwise just set changed_again once more.
    voice.takeover = TALTakeover::None;
    if (voice.changed_again) {
      voice.changed_again = false;
      ChangeChain(voice);
    }
    return;
  }
  // Aligning: silence, until the new sources play in step with the old ones.
  const int channels = voice.stream->Channels();
  const int32_t rate = voice.stream->Rate();
  static const float kZeros[kBlock] = {};
  const float* silence[2] = {kZeros, kZeros};
  while (Ahead(other) < kSilenceAhead) {
    float left[kBlock] = {}, right[kBlock] = {};
    float* wet[2] = {left, right};
    Queue(other, silence, wet, channels, kBlock, rate);
  }
  if (State(other.sources[0]) != AL_PLAYING) {
    // All blocks count as fresh, so none is dropped and the sources simply start.
    Restart(other, other.lengths.size());
    return;  // measured once it plays
  }
  // Where each is at one moment: the mixer moved neither between two readings of the new ones.
  const ALint was = Offset(other.sources[0]);
  const int64_t old_at = Heard(voice.out);
  // The mixer moved between the readings, so they do not belong together; the next top-up tries
  // again.
  if (Offset(other.sources[0]) != was) return;
  // Say the old sources are at frame 10000 and the new ones have 512 played, an offset of 300 and
  // 2048 queued. Then delta is 10000 - 812 = 9188 and the silence ends at 512 + 2048 + 9188 =
  // 11748, which is 1748 frames after what is heard.
  const int64_t delta = old_at - (other.played + was);         // the stream's frame at its first
  const int64_t from = other.played + other.Queued() + delta;  // where its silence ends
  const int64_t first = voice.out.origin + voice.out.played;   // the old queue's first frame
  if (from > first + voice.out.Queued()) return;               // beyond the old queue: later
  // The rest of the old queue again, from the stream's own samples through the new chain.
  int64_t at = first;
  for (size_t k = 0; k < voice.out.dry.size(); k++) {
    const int64_t length = static_cast<int64_t>(voice.out.lengths[k]);
    if (at + length > from) {
      // Only the block that holds from is cut: one covering 11264 to 11776 with from at 11748
      // skips 484 frames and gives its last 28. Later blocks go whole.
      const size_t skip = static_cast<size_t>(std::max<int64_t>(0, from - at));
      const size_t n = static_cast<size_t>(length) - skip;
      const float* base = voice.out.dry[k].data();
      const float* kept[2] = {base + skip, base + static_cast<size_t>(length) + skip};
      float left[kBlock], right[kBlock];
      float* wet[2] = {left, right};
      // The chain works in place, so it gets a copy and the dry samples can be queued along with
      // the result.
      for (int c = 0; c < channels; c++) std::copy_n(kept[c], n, wet[c]);
      if (voice.next_chain) voice.next_chain->Process(wet, n);
      Queue(other, kept, wet, channels, n, rate);
    }
    at += length;
  }
  if (voice.stream_ended) {
    // The tail counted so far belonged to the old chain. The new one's is counted afresh, and
    // ended may turn false again so that Top queues it.
    voice.tail_left = voice.next_chain ? std::llround(voice.next_chain->Tail() * rate) : 0;
    voice.ended = voice.tail_left == 0;
  }
  // Makes Heard give stream frames for the new sources too: 9188 + 512 + 300 is 10000 again.
  other.origin = delta;
  voice.chain = std::move(voice.next_chain);
  // From now on QueueBlock feeds the new sources, still muted, while the old ones play what they
  // have until switch_at.
  std::swap(voice.out, other);
  voice.switch_at = from;
  voice.takeover = TALTakeover::Live;
}

void TAudioOpenAL::ApplyGains(const TALVoice& voice) {
  const TALPath* path = FindPath(voice.path);
  if (!path) return;
  const float gain = Audio_Gain(path->volume) * static_cast<float>(master_gain_);
  // Pan only turns the far side down: 600 gives the left Audio_Gain(-600) and leaves the right at
  // 1.
  const float left = path->pan > 0 ? Audio_Gain(-path->pan) : 1.0f;
  const float right = path->pan < 0 ? Audio_Gain(path->pan) : 1.0f;
  for (const TALOutput* out : Outputs(voice)) {
    if (!out) continue;
    // Keeps a muted output silent when a fade or a volume change comes during a takeover.
    const float g = out->muted ? 0.0f : gain;
    if (out->count == 1) alSourcef(out->sources[0], AL_GAIN, g);
    if (out->count != 2) continue;
    alSourcef(out->sources[0], AL_GAIN, g * left);
    alSourcef(out->sources[1], AL_GAIN, g * right);
  }
}

void TAudioOpenAL::Apply3D(const TALVoice& voice) {
  const TALPath* path = FindPath(voice.path);
  if (!path || path->kind != TAudioPathKind::Sound3D) return;
  for (const TALOutput* out : Outputs(voice)) {
    // A spatial output has one source, so the first is the only one to set.
    if (!out || out->count == 0) continue;
    ALuint source = out->sources[0];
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
}

void TAudioOpenAL::ApplySends(const TALVoice& voice) {
  const TALPath* path = FindPath(voice.path);
  if (!env_slot_ || !path) return;
  const bool on = path->Environment();
  // Both sources of a stereo voice feed the same reverb, so they send through half_filter_; the
  // single 3D source sends unfiltered.
  for (const TALOutput* out : Outputs(voice))
    for (int i = 0; out && i < out->count; i++)
      alSource3i(out->sources[i], AL_AUXILIARY_SEND_FILTER,
                 on ? static_cast<ALint>(env_slot_) : AL_EFFECTSLOT_NULL, 0,
                 static_cast<ALint>(out->count == 1 ? AL_FILTER_NULL : half_filter_));
}

// The sources are given back before the record is erased, as no destructor does it. Pointers to
// the erased voices are dead afterwards.
void TAudioOpenAL::StopVoices(const std::function<bool(const TALVoice&)>& pick) {
  std::erase_if(voices_, [&](std::unique_ptr<TALVoice>& voice) {
    if (!pick(*voice)) return false;
    StopVoice(*voice);
    return true;
  });
}

void TAudioOpenAL::RemoveFinishedVoices() {
  // A stopped source alone proves nothing, since one that ran dry is stopped too with more to
  // come; hence the test of ended. Paused voices are kept.
  StopVoices([](const TALVoice& v) {
    return v.out.count == 0 || (v.ended && !v.paused && v.takeover == TALTakeover::None &&
                                State(v.out.sources[0]) == AL_STOPPED);
  });
}
