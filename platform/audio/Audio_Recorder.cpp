/*
 * Turns the calls that would act on an audio device into lines of text passed to Log, and Take
 * hands over what has gathered in calls. The little state kept answers later queries: r_playing
 * holds segments started and not yet stopped, r_chains the effects last set on a path,
 * r_player_playing the player's state. Flags such as fail_segments make the matching calls fail on
 * purpose, still leaving a line. Segments and paths draw ids from the one counter r_next, so a
 * number does not serve both.
 */
#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "platform/audio/Audio_Testing.h"

namespace {

// The values pass through C variable arguments, so each must match its conversion and a
// std::string cannot be passed. The text is cut at 255 characters; callers append text of open
// length, such as a file name, with + instead.
std::string Format(const char* format, auto... values) {
  char line[256];
  std::snprintf(line, sizeof line, format, values...);
  return line;
}

// The values of a parameter record, in their order, separated by blanks.
std::string Values(const TAudioEffectParams& params) {
  return std::visit(
      [](const auto& p) -> std::string {
        using T = std::decay_t<decltype(p)>;
        // The branch is chosen at compile time because p has different fields for each T. A record
        // type not listed gives an empty string.
        if constexpr (std::is_same_v<T, TAudioModDelay>)
          return Format("%g %g %g %g %d %g %d", p.wetdrymix, p.depth, p.feedback, p.frequency,
                        p.waveform, p.delay, p.phase);
        else if constexpr (std::is_same_v<T, TAudioCompressor>)
          return Format("%g %g %g %g %g %g", p.gain, p.attack, p.release, p.threshold, p.ratio,
                        p.predelay);
        else if constexpr (std::is_same_v<T, TAudioEcho>)
          return Format("%g %g %g %g %d", p.wetdrymix, p.feedback, p.leftdelay, p.rightdelay,
                        p.pandelay);
        else if constexpr (std::is_same_v<T, TAudioGargle>)
          return Format("%d %d", p.rate, p.waveshape);
        else if constexpr (std::is_same_v<T, TAudioParamEq>)
          return Format("%g %g %g", p.center, p.bandwidth, p.gain);
        else if constexpr (std::is_same_v<T, TAudioReverb>)
          return Format("%g %g %g %g", p.ingain, p.reverbmix, p.reverbtime, p.highfreqratio);
        else
          return "";
      },
      params);
}

}  // namespace

const char* Audio_EffectName(TAudioEffect effect) {
  switch (effect) {
    case TAudioEffect::Chorus: return "chorus";
    case TAudioEffect::Echo: return "echo";
    case TAudioEffect::Flanger: return "flanger";
    case TAudioEffect::Gargle: return "gargle";
    case TAudioEffect::ParamEq: return "equalizer";
    case TAudioEffect::Reverb: return "reverb";
    case TAudioEffect::Compressor: return "compressor";
    case TAudioEffect::Distortion: return "distortion";
    case TAudioEffect::EnvironmentalReverb: return "environmental_reverb";
  }
  return "?";
}

// Swapping leaves calls empty, so the next Take returns only lines added since.
std::vector<std::string> TAudioRecorder::Take() {
  std::vector<std::string> taken;
  taken.swap(calls);
  return taken;
}

bool TAudioRecorder::Open() {
  Log(fail_open ? "open failed" : "open");
  return !fail_open;
}

// r_next goes on counting, so ids given out after reopening differ from earlier ones.
void TAudioRecorder::Close() {
  Log("close");
  r_playing.clear();
}

void TAudioRecorder::SetMasterVolume(int32_t hundredths) {
  Log(Format("master volume %d", hundredths));
}

void TAudioRecorder::SetMasterTempo(float factor) { Log(Format("master tempo %g", factor)); }

TAudioSegment TAudioRecorder::Segment_Create(TAudioBytes bytes) {
  const size_t size = bytes.size;
  if (fail_segments) {
    Log(Format("segment create %zu bytes failed", size));
    return 0;
  }
  // An id is used up only on success: with r_next at 4, a failed creation returns 0 and the next
  // good one still gets 4.
  TAudioSegment id = r_next++;
  Log(Format("segment %d create %zu bytes", id, size));
  return id;
}

TAudioSegment TAudioRecorder::Segment_CreateSource(const TAudioSource&) {
  if (fail_segments) {
    Log("segment create source failed");
    return 0;
  }
  TAudioSegment id = r_next++;
  Log(Format("segment %d create source", id));
  return id;
}

void TAudioRecorder::Segment_Free(TAudioSegment segment) {
  Log(Format("segment %d free", segment));
  r_playing.erase(segment);
}

// A looping primary play of segment 2 on path 1 gives "segment 2 play path 1 loop primary". The
// segment then counts as playing until it is stopped or freed or the device is closed; it does not
// end by itself.
void TAudioRecorder::Segment_Play(TAudioSegment segment, TAudioPath path, bool loop, bool primary) {
  Log(Format("segment %d play path %d%s%s", segment, path, loop ? " loop" : "",
             primary ? " primary" : " secondary"));
  r_playing.insert(segment);
}

void TAudioRecorder::Segment_PlayRange(TAudioSegment segment, TAudioPath path, bool loop,
                                       int64_t from_ms, int64_t to_ms) {
  // int64_t is long on some platforms and long long on others; the casts make %lld right on both.
  Log(Format("segment %d play path %d from %lld to %lld%s", segment, path,
             static_cast<long long>(from_ms), static_cast<long long>(to_ms), loop ? " loop" : ""));
  r_playing.insert(segment);
}

// Pausing leaves r_playing alone, so a paused segment still counts as playing.
void TAudioRecorder::Segment_Pause(TAudioSegment segment, bool pause) {
  Log(Format("segment %d %s", segment, pause ? "pause" : "resume"));
}

// No time passes here: a playing segment is at 0 whenever asked, and -1 means it is not playing.
// The query leaves no line.
int64_t TAudioRecorder::Segment_PositionMs(TAudioSegment segment) {
  return r_playing.count(segment) > 0 ? 0 : -1;
}

void TAudioRecorder::Segment_Stop(TAudioSegment segment) {
  Log(Format("segment %d stop", segment));
  r_playing.erase(segment);
}

bool TAudioRecorder::Segment_IsPlaying(TAudioSegment segment) {
  return r_playing.count(segment) > 0;
}

TAudioPath TAudioRecorder::Path_Create(TAudioPathKind kind) {
  const char* name = kind == TAudioPathKind::Stereo ? "stereo" : "3d";
  if (fail_paths) {
    Log(Format("path create %s failed", name));
    return 0;
  }
  TAudioPath id = r_next++;
  Log(Format("path %d create %s", id, name));
  return id;
}

void TAudioRecorder::Path_Free(TAudioPath path) {
  Log(Format("path %d free", path));
  std::erase_if(r_chains, [path](const auto& c) { return c.first == path; });
}

void TAudioRecorder::Path_SetVolume(TAudioPath path, int32_t hundredths, int32_t fade_ms) {
  Log(Format("path %d volume %d fade %d", path, hundredths, fade_ms));
}

void TAudioRecorder::Path_SetPan(TAudioPath path, int32_t hundredths) {
  Log(Format("path %d pan %d", path, hundredths));
}

void TAudioRecorder::Path_SetEffects(TAudioPath path, const std::vector<TAudioEffect>& chain) {
  std::string line = Format("path %d effects", path);
  for (TAudioEffect e : chain) line += std::string(" ") + Audio_EffectName(e);
  Log(chain.empty() ? line + " none" : line);
  // The old entry goes before the new one is added, which keeps one chain per path. An empty chain
  // is stored too and matches no effect.
  std::erase_if(r_chains, [path](const auto& c) { return c.first == path; });
  r_chains.emplace_back(path, chain);
}

// Accepts parameters only for an effect in the path's current chain, so Path_SetEffects must come
// first. After echo and reverb are set on path 3, echo's values are logged, while a compressor's
// return false and leave no line.
bool TAudioRecorder::Path_SetEffectParams(TAudioPath path, TAudioEffect effect,
                                          const TAudioEffectParams& params) {
  for (const auto& [p, chain] : r_chains)
    if (p == path && std::find(chain.begin(), chain.end(), effect) != chain.end()) {
      Log(Format("path %d %s ", path, Audio_EffectName(effect)) + Values(params));
      return true;
    }
  return false;
}

void TAudioRecorder::Path_Set3DPosition(TAudioPath path, float x, float y, float z) {
  Log(Format("path %d position %g %g %g", path, x, y, z));
}

void TAudioRecorder::Path_Set3DVelocity(TAudioPath path, float x, float y, float z) {
  Log(Format("path %d velocity %g %g %g", path, x, y, z));
}

void TAudioRecorder::Path_Set3DDistance(TAudioPath path, float minimum, float maximum) {
  Log(Format("path %d distance %g %g", path, minimum, maximum));
}

void TAudioRecorder::Path_Set3DCone(TAudioPath path, float x, float y, float z, int32_t inside,
                                    int32_t outside, int32_t outside_volume) {
  Log(Format("path %d cone %g %g %g %d %d %d", path, x, y, z, inside, outside, outside_volume));
}

bool TAudioRecorder::Player_Open(const std::string& fname) {
  // A forced failure skips the look at the disk. Otherwise the file need only exist as a regular
  // file; its contents are not read.
  bool ok = !fail_player && std::filesystem::is_regular_file(fname);
  Log("player open " + fname + (ok ? "" : " failed"));
  r_player_playing = false;
  return ok;
}

void TAudioRecorder::Player_Close() {
  Log("player close");
  r_player_playing = false;
}

void TAudioRecorder::Player_Play() {
  Log("player play");
  r_player_playing = true;
}

void TAudioRecorder::Player_Stop() {
  Log("player stop");
  r_player_playing = false;
}

// Rewinding also stops, so Player_Play is needed to go on.
void TAudioRecorder::Player_Rewind() {
  Log("player rewind");
  r_player_playing = false;
}

bool TAudioRecorder::Player_Playing() { return r_player_playing; }

int64_t TAudioRecorder::Player_LengthMs() { return player_length; }
