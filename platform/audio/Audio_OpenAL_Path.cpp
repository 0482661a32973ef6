/*
 * Keeps the settings of every path in paths_ and carries each change to the voices playing on that
 * path. The public methods take the lock, change the record, then go over the voices; a voice
 * started later reads the same record, so a path can be set up before anything plays. Gains and 3D
 * settings go straight to the sources, while a change of effects goes through ChangeChain because
 * blocks are already queued. Volume fades are only noted here and then moved along by StepFades,
 * which fade_timer_ drives.
 */
#include <algorithm>
#include <cmath>

#include "platform/audio/Audio_OpenAL.h"
#include "platform/window/Window.h"

namespace {

void Copy(float to[3], float x, float y, float z) {
  to[0] = x;
  to[1] = y;
  to[2] = z;
}

}  // namespace

// Called with the lock held. The pointer stays good while other paths come and go, but not past
// the erase of its own entry.
TALPath* TAudioOpenAL::FindPath(TAudioPath path) {
  auto it = paths_.find(path);
  return it == paths_.end() ? nullptr : &it->second;
}

TALPath* TAudioOpenAL::Find3D(TAudioPath path) {
  TALPath* p = FindPath(path);
  return p && p->kind == TAudioPathKind::Sound3D ? p : nullptr;
}

// Returns 0 when no device is open; handles count up from 1, so 0 never names a path.
TAudioPath TAudioOpenAL::Path_Create(TAudioPathKind kind) {
  TLock lock(mutex_);
  if (!device_) return 0;
  TAudioPath id = next_handle_++;
  paths_[id].kind = kind;
  return id;
}

// The media player's own path is refused. Voices stop before the record goes, since they look
// their path up by handle, and the reverb is looked at last, when the freed path no longer counts.
void TAudioOpenAL::Path_Free(TAudioPath path) {
  TLock lock(mutex_);
  if (!FindPath(path) || path == player_path_) return;
  StopVoices([path](const TALVoice& v) { return v.path == path; });
  paths_.erase(path);
  UpdateEnvironment();
}

void TAudioOpenAL::Path_SetVolume(TAudioPath path, int32_t hundredths, int32_t fade_ms) {
  TLock lock(mutex_);
  TALPath* p = FindPath(path);
  if (!p) return;
  if (fade_ms <= 0) {
    p->volume = hundredths;
    p->fading = false;
    ApplyGainsToVoices(path);
    return;
  }
  // A fade that replaces a running one begins at the volume reached so far, so nothing jumps.
  // fade_ms is above zero here, which keeps the division in StepFades from having a zero span.
  p->fade_from = p->volume;
  p->fade_to = hundredths;
  p->fade_start = std::chrono::steady_clock::now();
  p->fade_end = p->fade_start + std::chrono::milliseconds(fade_ms);
  p->fading = true;
  fade_timer_->SetEnabled(true);
}

void TAudioOpenAL::StepFades() {
  TLock lock(mutex_);
  const auto now = std::chrono::steady_clock::now();
  bool more = false;
  for (auto& [id, path] : paths_) {
    if (!path.fading) continue;
    // The fade is linear in hundredths of a decibel: from 0 to -1000 over 500 ms, at 200 ms done
    // is 0.4 and the volume -400. The clamp makes a late tick land on fade_to.
    double done = std::chrono::duration<double>(now - path.fade_start) /
                  std::chrono::duration<double>(path.fade_end - path.fade_start);
    done = std::clamp(done, 0.0, 1.0);
    path.volume = path.fade_from + (path.fade_to - path.fade_from) * done;
    path.fading = done < 1;
    more = more || path.fading;
    ApplyGainsToVoices(id);
  }
  if (!more) fade_timer_->SetEnabled(false);
}

void TAudioOpenAL::Path_SetPan(TAudioPath path, int32_t hundredths) {
  TLock lock(mutex_);
  TALPath* p = FindPath(path);
  if (!p || p->kind != TAudioPathKind::Stereo) return;
  p->pan = hundredths;
  ApplyGainsToVoices(path);
}

void TAudioOpenAL::Path_SetEffects(TAudioPath path, const std::vector<TAudioEffect>& chain) {
  TLock lock(mutex_);
  TALPath* p = FindPath(path);
  if (!p) return;
  std::vector<TAudioEffect> kinds = chain;
  // Sorting puts equal kinds side by side for unique and fixes the order of the stages, whatever
  // order the caller gave. Each stage starts from its defaults, so parameters set earlier are
  // lost.
  std::sort(kinds.begin(), kinds.end());
  kinds.erase(std::unique(kinds.begin(), kinds.end()), kinds.end());
  p->chain.clear();
  for (TAudioEffect kind : kinds) p->chain.push_back({kind, Audio_Effect_Defaults(kind)});
  // The playing voices take the new chain over within a few blocks.
  for (auto& voice : voices_)
    if (voice->path == path) {
      ChangeChain(*voice);
      // ChangeChain sets the sends only when it makes new sources; its other ways out leave them
      // to this call.
      ApplySends(*voice);
    }
  UpdateEnvironment();
}

bool TAudioOpenAL::Path_SetEffectParams(TAudioPath path, TAudioEffect effect,
                                        const TAudioEffectParams& params) {
  TLock lock(mutex_);
  TALPath* p = FindPath(path);
  if (!p) return false;
  auto stage = std::find_if(p->chain.begin(), p->chain.end(),
                            [effect](const TAudioEffectStage& s) { return s.kind == effect; });
  // An effect not in the chain or invalid parameters leave the path and its voices as they were.
  if (stage == p->chain.end() || !Audio_Effect_Valid(effect, params)) return false;
  stage->params = params;
  for (auto& voice : voices_)
    if (voice->path == path) ChangeChain(*voice);
  return true;
}

void TAudioOpenAL::UpdateEnvironment() {
  if (!context_ || !env_slot_) return;
  bool wanted = std::any_of(paths_.begin(), paths_.end(),
                            [](const auto& entry) { return entry.second.Environment(); });
  // The slot is touched only when the answer changes, not at each call.
  if (wanted == env_attached_) return;
  alAuxiliaryEffectSloti(env_slot_, AL_EFFECTSLOT_EFFECT,
                         wanted ? static_cast<ALint>(env_effect_) : AL_EFFECTSLOT_NULL);
  env_attached_ = wanted;
}

void TAudioOpenAL::ApplyGainsToVoices(TAudioPath path) {
  for (const auto& voice : voices_)
    if (voice->path == path) ApplyGains(*voice);
}

void TAudioOpenAL::Apply3DToVoices(TAudioPath path) {
  for (const auto& voice : voices_)
    if (voice->path == path) Apply3D(*voice);
}

void TAudioOpenAL::Path_Set3DPosition(TAudioPath path, float x, float y, float z) {
  TLock lock(mutex_);
  if (TALPath* p = Find3D(path)) Copy(p->position, x, y, z);
  Apply3DToVoices(path);
}

void TAudioOpenAL::Path_Set3DVelocity(TAudioPath path, float x, float y, float z) {
  TLock lock(mutex_);
  if (TALPath* p = Find3D(path)) Copy(p->velocity, x, y, z);
  Apply3DToVoices(path);
}

void TAudioOpenAL::Path_Set3DDistance(TAudioPath path, float minimum, float maximum) {
  TLock lock(mutex_);
  TALPath* p = Find3D(path);
  if (!p) return;
  // Each limit is judged alone: a negative, infinite or NaN value keeps the former one.
  if (std::isfinite(minimum) && minimum >= 0) p->min_distance = minimum;
  if (std::isfinite(maximum) && maximum >= 0) p->max_distance = maximum;
  Apply3DToVoices(path);
}

void TAudioOpenAL::Path_Set3DCone(TAudioPath path, float x, float y, float z, int32_t inside,
                                  int32_t outside, int32_t outside_volume) {
  TLock lock(mutex_);
  TALPath* p = Find3D(path);
  if (!p) return;
  Copy(p->orientation, x, y, z);
  // The angles are taken as a pair or not at all: inside 90 with outside 60 keeps the old two,
  // though the direction and outside volume still change.
  if (inside >= 0 && outside <= 360 && inside <= outside) {
    p->inside = inside;
    p->outside = outside;
  }
  p->outside_volume = outside_volume;
  Apply3DToVoices(path);
}
