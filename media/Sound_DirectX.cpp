/*
 * Loads, plays and shapes sounds through one table of slots kept in the media record. A load takes
 * a slot, gives it an audio path and asks the loader for a segment; where the device fails at
 * either, the slot turns into kind 3 and only remembers a file name. Playing, stopping and
 * querying then branch on the kind: segments go to the device, file names to the single media
 * player that all kind 3 slots share. Setters reach a slot's path through PathOf, which starts the
 * engine first if needed. Starting the engine empties the table, so ids from before a start no
 * longer hold.
 */
#include "media/Sound_DirectX.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <limits>
#include <thread>

#include "media/Media_Context.h"
#include "platform/stream/MemoryStream.h"
#include "platform/ui/MessageBox.h"
#include "platform/window/Window.h"
#include "runner/foundation/Support_Round.h"

namespace {

constexpr size_t kMaxPlayerName = 126;  // characters of a file name the media player takes
// The device is given this long after the start before a sound plays; preparing goes on
// meanwhile, and only a play that comes sooner waits for the rest.
constexpr auto kStartPause = std::chrono::milliseconds(200);

// The effect bits in chain order.
struct REffectBit {
  int32_t bit;
  TAudioEffect effect;
};
// The order of the rows, not the value of the bits, decides the chain: the mask 80 (64 + 16) puts
// ParamEq before Reverb.
constexpr REffectBit kEffectBits[] = {
    {1, TAudioEffect::Chorus},
    {2, TAudioEffect::Echo},
    {4, TAudioEffect::Flanger},
    {8, TAudioEffect::Gargle},
    {64, TAudioEffect::ParamEq},
    {16, TAudioEffect::Reverb},
    {32, TAudioEffect::Compressor},
    {128, TAudioEffect::Distortion},
    {256, TAudioEffect::EnvironmentalReverb},
};

// Null for an id out of range or a free slot. The pointer goes into the vector, so it must not be
// kept across an Allocate, which may move the entries, or an engine start, which clears them.
RSoundSample* Slot(int32_t slot) {
  RMedia& m = Media();
  if (slot < 0 || slot >= SND_SampleCount() || !m.SND_Samples[slot].inuse) return nullptr;
  return &m.SND_Samples[slot];
}

// The path of a slot of kind 0-2 on a running engine, else 0.
TAudioPath PathOf(int32_t slot, bool only_3d = false) {
  // The start must come before the lookup because it clears the table.
  if (!SND_LazyStart()) return 0;
  RSoundSample* s = Slot(slot);
  if (!s || s->kind < 0 || s->kind > 2 || (only_3d && s->kind != 2)) return 0;
  return s->path;
}

// A rounded value kept within what the device takes.
int32_t Clamped(int64_t value, int32_t lowest, int32_t highest) {
  // The clamp is done in 64 bits, so the narrowing that follows cannot overflow.
  return static_cast<int32_t>(std::clamp<int64_t>(value, lowest, highest));
}

// Counts characters, not bytes: UTF-8 continuation bytes (binary 10xxxxxx) are skipped, so a
// two-byte letter counts as one.
size_t Utf8Length(const std::string& text) {
  return static_cast<size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// The error_code form reports a bad path as false instead of throwing; a directory is false too.
bool FileExists(const std::string& fname) {
  std::error_code error;
  return std::filesystem::is_regular_file(fname, error);
}

// Takes the first free slot, or appends one when none is free, so the ids of slots in use never
// shift. The caller still has to fill in the segment or the file name.
int32_t Allocate(int32_t kind) {
  RMedia& m = Media();
  auto free = std::find_if(m.SND_Samples.begin(), m.SND_Samples.end(),
                           [](const RSoundSample& s) { return !s.inuse; });
  // The index is worked out before the append, which makes the iterator invalid. With three slots
  // all in use it is 3, just the entry that emplace_back then adds.
  int32_t slot = static_cast<int32_t>(free - m.SND_Samples.begin());
  if (free == m.SND_Samples.end()) m.SND_Samples.emplace_back();
  RSoundSample& s = m.SND_Samples[slot];
  // Without a running device every slot becomes a multimedia one, whatever kind was asked for.
  s.kind = m.SND_Performance ? kind : 3;
  s.inuse = true;
  s.segment = 0;
  s.path = 0;
  if (m.SND_Disabled) return slot;
  if (s.kind == 0 || s.kind == 1 || s.kind == 2) {
    s.path = m.SND_Performance->Path_Create(s.kind == 2 ? TAudioPathKind::Sound3D
                                                        : TAudioPathKind::Stereo);
    // No path from the device also leads to the media player; the loaders see this by testing the
    // kind again.
    if (s.path == 0) s.kind = 3;
  }
  return slot;
}

// A load the device refused: the slot falls back to the media player.
void FallBackToPlayer(RSoundSample& s) {
  if (s.path) Media().SND_Performance->Path_Free(s.path);
  s.segment = 0;
  s.path = 0;
  s.kind = 3;
}

// Since there is one player, starting a file here replaces whatever multimedia file was playing. A
// missing file is passed over silently, and player errors are swallowed so that they do not reach
// the game.
void PlayFile(const RSoundSample& s, bool loop) {
  RMedia& m = Media();
  if (Utf8Length(s.fname) > kMaxPlayerName) {
    UI_ShowMessage("Music file name too long for player.");
    return;
  }
  if (!FileExists(s.fname)) return;
  try {
    if (m.SND_MediaPlayer->Mode() == TMPModes::Playing) m.SND_MediaPlayer->Stop();
    m.SND_MediaPlayer->FileName = s.fname;
    m.SND_MediaPlayer->Open();
    m.SND_MediaPlayer->Rewind();
    m.SND_MediaPlayer->Play();
    m.SND_LoopTimer->SetEnabled(false);
    // The timer's interval is the length of the file, so LoopSound restarts it as it ends. The
    // length is clamped first because the interval is an int.
    int64_t length =
        std::clamp<int64_t>(m.SND_MediaPlayer->Length(), 0, std::numeric_limits<int>::max());
    m.SND_LoopTimer->SetInterval(static_cast<int>(length));
    // A window timer of interval 0 never fires.
    m.SND_LoopTimer->SetEnabled(loop && length > 0);
  } catch (const EMediaPlayerError&) {
  }
}

// Common end of the SND_Effect_ routines: a slot without a path is ignored, but PathOf may still
// have started the engine.
void SetEffect(int32_t slot, TAudioEffect effect, const TAudioEffectParams& params) {
  if (TAudioPath path = PathOf(slot))
    Media().SND_Performance->Path_SetEffectParams(path, effect, params);
}

}  // namespace

// SND_Init calls SND_SetGlobalVolume, which comes back here. That nesting ends because by then
// SND_Start has set either SND_Performance or SND_Disabled, and SND_Init returns at once when
// disabled.
bool SND_LazyStart() {
  RMedia& m = Media();
  if (!m.SND_Performance) SND_Init(m.SND_ParentControl, 1);
  return m.SND_Performance != nullptr;
}

// Runs from the loop timer, which PlayFile enables. Player errors are caught here so that none
// escapes into the timer's callback.
void TDummy::LoopSound(void*) {
  RMedia& m = Media();
  if (!m.SND_MediaPlayer) return;
  try {
    m.SND_MediaPlayer->Rewind();
    m.SND_MediaPlayer->Play();
  } catch (const EMediaPlayerError&) {
  }
}

void SND_Init(TWindow* control, int32_t count) {
  RMedia& m = Media();
  // Stored before any early return, so a count of 0 still leaves the control for a later lazy
  // start.
  m.SND_ParentControl = control;
  if (m.SND_Disabled || count <= 0) return;
  SND_Start(control);
  SND_SetGlobalVolume(1);
}

// Also serves as a restart: an open device is closed, and the table, player, timer and loader are
// all made anew.
bool SND_Start(TWindow*) {
  RMedia& m = Media();
  if (m.SND_Disabled) return false;
  if (m.SND_Performance) m.SND_Performance->Close();
  m.SND_MediaPlayer.reset();
  m.SND_Performance = nullptr;
  m.SND_Samples.clear();
  m.SND_LoopTimer.reset();
  m.SND_Loader.reset();
  m.SND_MediaPlayer = std::make_unique<TMediaPlayer>();
  m.SND_Dummy = std::make_unique<TDummy>();
  // Created disabled; PlayFile replaces the 1000 with the file's length before enabling it. The
  // callback looks the objects up through Media() when it fires, so it holds no pointers of its
  // own.
  m.SND_LoopTimer = std::make_unique<TTimer>(1000, false, [] {
    RMedia& timer_media = Media();
    timer_media.SND_Dummy->LoopSound(timer_media.SND_LoopTimer.get());
  });
  TAudioDevice& device = Audio_Device();
  if (!device.Open()) {
    UI_ShowMessage("No sound device detected. Sounds might not play.");
    // No routine here clears this flag again; Media_Reset does, by assigning a fresh record.
    m.SND_Disabled = true;
    return false;
  }
  // Set only once the device is open, because the other routines take a non-null SND_Performance
  // to mean a running engine.
  m.SND_Performance = &device;
  m.SND_Loader = std::make_unique<TAudioLoader>();
  m.SND_Settled = std::chrono::steady_clock::now() + kStartPause;
  return true;
}

int32_t SND_SampleCount() { return static_cast<int32_t>(Media().SND_Samples.size()); }

bool SND_Shutdown() {
  RMedia& m = Media();
  if (!m.SND_Performance) return true;
  // Must run while SND_Performance is still set: SND_Sample_Free does a lazy start, which would
  // otherwise open the engine again in the middle of the shutdown.
  SND_Sample_FreeAll();
  m.SND_Performance->Close();
  m.SND_Performance = nullptr;
  m.SND_Loader.reset();
  if (!m.SND_MediaPlayer) return false;
  if (m.SND_MediaPlayer->Mode() == TMPModes::Playing) m.SND_MediaPlayer->Stop();
  m.SND_MediaPlayer->Close();
  m.SND_MediaPlayer.reset();
  m.SND_LoopTimer->SetEnabled(false);
  m.SND_LoopTimer.reset();
  return true;
}

void SND_SetSearchDirectory(const std::string& directory) {
  RMedia& m = Media();
  if (SND_LazyStart() && m.SND_Loader) m.SND_Loader->SetSearchDirectory(directory);
}

int32_t SND_Sample_LoadFromFile(const std::string& fname, int32_t kind) {
  RMedia& m = Media();
  if (m.SND_Disabled) return -1;
  SND_LazyStart();
  // Tested before Allocate, so a missing file uses up no slot.
  if (!FileExists(fname)) return -1;
  int32_t slot = Allocate(kind);
  RSoundSample& s = m.SND_Samples[slot];
  if (s.kind != 3) {
    s.segment = m.SND_Loader->LoadFromFile(fname);
    if (s.segment == 0) FallBackToPlayer(s);
  }
  // Only the media player needs the name later; the other kinds play from their segment.
  if (s.kind == 3) s.fname = fname;
  return slot;
}

int32_t SND_Sample_LoadFromStream(std::shared_ptr<const TMemoryStream> stream, int32_t kind) {
  RMedia& m = Media();
  if (m.SND_Disabled) return -1;
  SND_LazyStart();
  // Bytes in memory can only go to the device, as the media player takes a file name, so there is
  // no fallback without a device.
  if (!m.SND_Loader || !m.SND_Performance) return -1;
  int32_t slot = Allocate(kind);
  RSoundSample& s = m.SND_Samples[slot];
  if (s.kind != 3) {
    // The pointer and size are read before the stream is moved into the loader's argument, since
    // the moved-from pointer is empty.
    const uint8_t* data = stream->Memory();
    const auto size = static_cast<size_t>(stream->Size());
    s.segment = m.SND_Loader->LoadFromMemory({std::move(stream), data, size});
    if (s.segment == 0) FallBackToPlayer(s);
  }
  // Reached when kind 3 was asked for, when no path could be made or when the loader refused the
  // data. The slot is handed back so that the failed load does not occupy it.
  if (s.kind == 3) {
    SND_Sample_Free(slot);
    return -1;
  }
  return slot;
}

// The entry stays in the table, marked free, so other ids keep their meaning and Allocate can use
// this one again. The sound is stopped before its segment and path are released.
void SND_Sample_Free(int32_t slot) {
  RMedia& m = Media();
  if (m.SND_Disabled || !SND_LazyStart()) return;
  RSoundSample* s = Slot(slot);
  if (!s) return;
  SND_Stop(slot);
  if (s->segment) m.SND_Performance->Segment_Free(s->segment);
  if (s->path) m.SND_Performance->Path_Free(s->path);
  s->inuse = false;
  s->segment = 0;
  s->path = 0;
}

void SND_Sample_FreeAll() {
  for (int32_t slot = 0; slot < SND_SampleCount(); slot++) SND_Sample_Free(slot);
  // With the table emptied, the next load starts again at id 0.
  Media().SND_Samples.clear();
}

void SND_Play(int32_t slot, bool loop) {
  RMedia& m = Media();
  // SND_Start makes the media player, so a null one means the engine was not started, and playing
  // does not start it.
  if (m.SND_Disabled || !m.SND_MediaPlayer) return;
  RSoundSample* s = Slot(slot);
  if (!s) return;
  // Blocks the caller only for what is left of the pause: a play 50 ms after the start waits about
  // 150 ms, a later one not at all.
  std::this_thread::sleep_until(m.SND_Settled);
  if (s->kind == 3) {
    PlayFile(*s, loop);
  } else if (s->kind >= 0 && s->kind <= 2 && m.SND_Performance) {
    m.SND_Performance->Segment_Play(s->segment, s->path, loop, s->kind == 1);
  }
}

void SND_Stop(int32_t slot) {
  RMedia& m = Media();
  RSoundSample* s = Slot(slot);
  if (!m.SND_MediaPlayer || !s) return;
  if (s->kind == 3) {
    // The shared player may by now hold another slot's file, which must go on playing.
    if (m.SND_MediaPlayer->FileName != s->fname) return;
    if (m.SND_MediaPlayer->Mode() == TMPModes::Playing) m.SND_MediaPlayer->Stop();
    // Without this the loop timer would start the stopped file again.
    m.SND_LoopTimer->SetEnabled(false);
  } else if (s->kind >= 0 && s->kind <= 2 && m.SND_Performance) {
    m.SND_Performance->Segment_Stop(s->segment);
  }
}

void SND_StopAll() {
  for (int32_t slot = 0; slot < SND_SampleCount(); slot++) SND_Stop(slot);
}

// For kind 3 the player's file name decides, so two slots loaded from the same file both report
// true while it plays.
bool SND_IsPlaying(int32_t slot) {
  RMedia& m = Media();
  RSoundSample* s = Slot(slot);
  if (!m.SND_MediaPlayer || !s) return false;
  if (s->kind == 3)
    return m.SND_MediaPlayer->FileName == s->fname &&
           m.SND_MediaPlayer->Mode() == TMPModes::Playing;
  return s->kind >= 0 && s->kind <= 2 && m.SND_Performance &&
         m.SND_Performance->Segment_IsPlaying(s->segment);
}

// The device takes -9600 for silence up to 0 for full volume: 0.5 gives 4800 - 9600 = -4800, and
// anything above 1 stays at 0.
void SND_SetVolume(int32_t slot, int32_t fade_ms, double volume) {
  if (TAudioPath path = PathOf(slot))
    Media().SND_Performance->Path_SetVolume(
        path, Clamped(Round_Int64(volume * 9600), 0, 9600) - 9600, fade_ms);
}

// Scales -1..1 to -10000..10000, so 0.25 becomes 2500.
void SND_SetPan(int32_t slot, double pan) {
  if (TAudioPath path = PathOf(slot))
    Media().SND_Performance->Path_SetPan(path, Clamped(Round_Int64(pan * 10000), -10000, 10000));
}

// Unlike a slot's volume, this range ends above 0: 1 gives 11000 - 10000 = 1000, 0.5 gives -4500
// and 0 gives -10000.
void SND_SetGlobalVolume(double volume) {
  if (SND_LazyStart())
    Media().SND_Performance->SetMasterVolume(
        Clamped(Round_Int64(volume * 11000 - 10000), -10000, 1000));
}

// The factor is kept within 0.01 to 100, so a tempo of 0 or below becomes 0.01 and does not reach
// the device as zero or negative.
void SND_SetTempo(double tempo) {
  if (!SND_LazyStart()) return;
  float factor = static_cast<float>(tempo);
  if (factor < 0.01f) factor = 0.01f;
  if (factor > 100.0f) factor = 100.0f;
  Media().SND_Performance->SetMasterTempo(factor);
}

void SND_SetEffects(int32_t slot, int32_t bits) {
  TAudioPath path = PathOf(slot);
  if (!path) return;
  std::vector<TAudioEffect> chain;
  for (const auto& e : kEffectBits)
    if (bits & e.bit) chain.push_back(e.effect);
  // Only a mask of 0 clears the chain. A mask with none of the known bits, such as 512, yields an
  // empty chain too but leaves the present effects alone.
  if (bits == 0 || !chain.empty()) Media().SND_Performance->Path_SetEffects(path, chain);
}

void SND_Effect_Chorus(int32_t slot, double wetdry, double depth, double feedback, double frequency,
                       int32_t waveform, double delay, int32_t phase) {
  SetEffect(slot, TAudioEffect::Chorus,
            TAudioModDelay{static_cast<float>(wetdry), static_cast<float>(depth),
                           static_cast<float>(feedback), static_cast<float>(frequency), waveform,
                           static_cast<float>(delay), phase});
}

void SND_Effect_Flanger(int32_t slot, double wetdry, double depth, double feedback,
                        double frequency, int32_t waveform, double delay, int32_t phase) {
  SetEffect(slot, TAudioEffect::Flanger,
            TAudioModDelay{static_cast<float>(wetdry), static_cast<float>(depth),
                           static_cast<float>(feedback), static_cast<float>(frequency), waveform,
                           static_cast<float>(delay), phase});
}

void SND_Effect_Compressor(int32_t slot, double gain, double attack, double release,
                           double threshold, double ratio, double delay) {
  SetEffect(slot, TAudioEffect::Compressor,
            TAudioCompressor{static_cast<float>(gain), static_cast<float>(attack),
                             static_cast<float>(release), static_cast<float>(threshold),
                             static_cast<float>(ratio), static_cast<float>(delay)});
}

void SND_Effect_Echo(int32_t slot, double wetdry, double feedback, double leftdelay,
                     double rightdelay, int32_t pandelay) {
  SetEffect(slot, TAudioEffect::Echo,
            TAudioEcho{static_cast<float>(wetdry), static_cast<float>(feedback),
                       static_cast<float>(leftdelay), static_cast<float>(rightdelay), pandelay});
}

void SND_Effect_Gargle(int32_t slot, int32_t rate, int32_t wave) {
  SetEffect(slot, TAudioEffect::Gargle, TAudioGargle{rate, wave});
}

void SND_Effect_Equalizer(int32_t slot, double center, double bandwidth, double gain) {
  SetEffect(slot, TAudioEffect::ParamEq,
            TAudioParamEq{static_cast<float>(center), static_cast<float>(bandwidth),
                          static_cast<float>(gain)});
}

void SND_Effect_Reverb(int32_t slot, double gain, double mix, double time, double ratio) {
  SetEffect(slot, TAudioEffect::Reverb,
            TAudioReverb{static_cast<float>(gain), static_cast<float>(mix),
                         static_cast<float>(time), static_cast<float>(ratio)});
}

// The true passed to PathOf limits this to kind 2, as in the other SND_3D_ routines; for other
// kinds the call has no effect on the sound.
void SND_3D_SetPosition(int32_t slot, double x, double y, double z) {
  if (TAudioPath path = PathOf(slot, true))
    Media().SND_Performance->Path_Set3DPosition(path, static_cast<float>(x), static_cast<float>(y),
                                                static_cast<float>(z));
}

void SND_3D_SetVelocity(int32_t slot, double x, double y, double z) {
  if (TAudioPath path = PathOf(slot, true))
    Media().SND_Performance->Path_Set3DVelocity(path, static_cast<float>(x), static_cast<float>(y),
                                                static_cast<float>(z));
}

void SND_3D_SetDistance(int32_t slot, double minimum, double maximum) {
  // A negative minimum is raised to 0, while the maximum is passed on as given.
  if (TAudioPath path = PathOf(slot, true))
    Media().SND_Performance->Path_Set3DDistance(path, static_cast<float>(std::max(minimum, 0.0)),
                                                static_cast<float>(maximum));
}

void SND_3D_SetCone(int32_t slot, double x, double y, double z, int32_t inside, int32_t outside,
                    double volume) {
  // The volume is only ever a reduction: 1 gives 0, 0.5 gives -5000, and larger values are held at
  // 0.
  if (TAudioPath path = PathOf(slot, true))
    Media().SND_Performance->Path_Set3DCone(
        path, static_cast<float>(x), static_cast<float>(y), static_cast<float>(z), inside, outside,
        Clamped(Round_Int64(volume * 10000 - 10000), -10000, 0));
}
