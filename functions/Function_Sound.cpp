/*
 * Connects script calls to the sound engine, the CD player and the media-control interface. A
 * built-in reads its script arguments from the array a, converts them with the Arg_ helpers, makes
 * one engine call and puts any answer or error into r. Those that act on one sound first turn the
 * script's sound index into an engine slot through SoundArg, and do nothing more when that fails.
 * The handlers are private to this unit and are reached through the function table, so
 * Function_Sound_Register must run before a script can use them. No playing state is kept here.
 */
#include "functions/Function_Sound.h"

#include "code/Code_Function.h"
#include "functions/Function_Main.h"
#include "media/Sound_DirectX.h"
#include "media/Support_CD.h"
#include "platform/filename/GamePath.h"
#include "platform/mci/MCI.h"
#include "run/World_Context.h"
#include "runner/resources/Sound_Main.h"

namespace {

using Args = RValue*;

constexpr size_t kMciReplyLength = 255;  // the reply length a raw command string is sent with

// The engine slot of the sound the argument names (restored first when it was discarded); false
// after reporting "Sound does not exist." when it names none.
bool SoundArg(const RValue& arg, RValue& r, int32_t& slot) {
  CSound* sound = World().Sound_List.Get(Arg_Int(arg));
  if (!sound) {
    Function_Error(r, "Sound does not exist.");
    return false;
  }
  // The slot is written on this path alone. After a false return the caller's variable still has
  // no value, so the result must be tested before the slot is read.
  slot = sound->GetSoundId();
  return true;
}

// The pattern of the sound built-ins: s is declared without a value inside the if, and is read
// only once SoundArg has returned true. On failure the error is already in r, so there is no else
// branch. The second engine argument selects looping, which is all that separates this from
// Sound_Loop.
void Sound_Play(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  if (int32_t s; SoundArg(a[0], r, s)) SND_Play(s, false);
}
void Sound_Loop(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  if (int32_t s; SoundArg(a[0], r, s)) SND_Play(s, true);
}
void Sound_Stop(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  if (int32_t s; SoundArg(a[0], r, s)) SND_Stop(s);
}
void Sound_StopAll(CInstance*, CInstance*, int32_t, Args, RValue&) { SND_StopAll(); }
void Sound_IsPlaying(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  // Looks the sound up directly instead of through SoundArg, so asking about an unknown sound
  // answers false and raises no error. The test of the pointer must stay on the left of the &&
  // because GetSoundId is called through it.
  CSound* sound = World().Sound_List.Get(Arg_Int(a[0]));
  Result_Bool(r, sound && SND_IsPlaying(sound->GetSoundId()));
}
// Shares the engine call with Sound_Fade; the 0 is the fade length, so the new volume applies
// without a fade.
void Sound_Volume(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  if (int32_t s; SoundArg(a[0], r, s)) SND_SetVolume(s, 0, Arg_Real(a[1]));
}
void Sound_Fade(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  // The script gives volume and then time, while the engine takes time and then volume, so the two
  // are swapped here: sound_fade(snd, 0.5, 1000) becomes SND_SetVolume(s, 1000, 0.5).
  if (int32_t s; SoundArg(a[0], r, s)) SND_SetVolume(s, Arg_Int(a[2]), Arg_Real(a[1]));
}
void Sound_Pan(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  if (int32_t s; SoundArg(a[0], r, s)) SND_SetPan(s, Arg_Real(a[1]));
}
// Tempo, global volume and search directory belong to the engine as a whole, so a[0] is the value
// itself and not a sound index, and r is left untouched.
void Sound_BackgroundTempo(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  SND_SetTempo(Arg_Real(a[0]));
}
void Sound_GlobalVolume(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  SND_SetGlobalVolume(Arg_Real(a[0]));
}
void Sound_SetSearchDirectory(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  // The script's path goes through File_GamePath before the engine sees it, so the engine receives
  // a path in the form the game's other file access can use.
  SND_SetSearchDirectory(File_GamePath(Arg_Text(a[0])));
}

// The integer is handed over whole, without a range test here. The same holds for the numbers of
// the effect built-ins below: they are converted but not clamped.
void Sound_EffectSet(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  if (int32_t s; SoundArg(a[0], r, s)) SND_SetEffects(s, Arg_Int(a[1]));
}
// a[0] is the sound, so the effect's own seven values are a[1] to a[7]. Values five and seven are
// read as integers and the rest as reals; this must match the engine's parameter list, since a
// real passed for an integer parameter would be converted silently.
void Sound_EffectChorus(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  if (int32_t s; SoundArg(a[0], r, s))
    SND_Effect_Chorus(s, Arg_Real(a[1]), Arg_Real(a[2]), Arg_Real(a[3]), Arg_Real(a[4]),
                      Arg_Int(a[5]), Arg_Real(a[6]), Arg_Int(a[7]));
}
// All six values are reals here, unlike the chorus and flanger, which mix in integers.
void Sound_EffectCompressor(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  if (int32_t s; SoundArg(a[0], r, s))
    SND_Effect_Compressor(s, Arg_Real(a[1]), Arg_Real(a[2]), Arg_Real(a[3]), Arg_Real(a[4]),
                          Arg_Real(a[5]), Arg_Real(a[6]));
}
void Sound_EffectEcho(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  if (int32_t s; SoundArg(a[0], r, s))
    SND_Effect_Echo(s, Arg_Real(a[1]), Arg_Real(a[2]), Arg_Real(a[3]), Arg_Real(a[4]),
                    Arg_Int(a[5]));
}
// Has the same argument layout as Sound_EffectChorus, with integers at a[5] and a[7], but calls a
// different engine function.
void Sound_EffectFlanger(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  if (int32_t s; SoundArg(a[0], r, s))
    SND_Effect_Flanger(s, Arg_Real(a[1]), Arg_Real(a[2]), Arg_Real(a[3]), Arg_Real(a[4]),
                       Arg_Int(a[5]), Arg_Real(a[6]), Arg_Int(a[7]));
}
void Sound_EffectGargle(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  // Both effect values are integers.
  if (int32_t s; SoundArg(a[0], r, s)) SND_Effect_Gargle(s, Arg_Int(a[1]), Arg_Int(a[2]));
}
void Sound_EffectEqualizer(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  if (int32_t s; SoundArg(a[0], r, s))
    SND_Effect_Equalizer(s, Arg_Real(a[1]), Arg_Real(a[2]), Arg_Real(a[3]));
}
void Sound_EffectReverb(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  if (int32_t s; SoundArg(a[0], r, s))
    SND_Effect_Reverb(s, Arg_Real(a[1]), Arg_Real(a[2]), Arg_Real(a[3]), Arg_Real(a[4]));
}

// The three coordinates are passed on in script order and as reals. Position and velocity are
// separate engine calls, so setting one here does not touch the other.
void Sound_3DPosition(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  if (int32_t s; SoundArg(a[0], r, s))
    SND_3D_SetPosition(s, Arg_Real(a[1]), Arg_Real(a[2]), Arg_Real(a[3]));
}
void Sound_3DVelocity(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  if (int32_t s; SoundArg(a[0], r, s))
    SND_3D_SetVelocity(s, Arg_Real(a[1]), Arg_Real(a[2]), Arg_Real(a[3]));
}
void Sound_3DDistance(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  if (int32_t s; SoundArg(a[0], r, s)) SND_3D_SetDistance(s, Arg_Real(a[1]), Arg_Real(a[2]));
}
// The two integers sit in the middle, at a[4] and a[5], between three leading reals and a final
// one.
void Sound_3DCone(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  if (int32_t s; SoundArg(a[0], r, s))
    SND_3D_SetCone(s, Arg_Real(a[1]), Arg_Real(a[2]), Arg_Real(a[3]), Arg_Int(a[4]), Arg_Int(a[5]),
                   Arg_Real(a[6]));
}

// The CD built-ins have no sound argument and no slot, so none of them goes through SoundArg. The
// queries copy the CD layer's answer into r as a boolean or a real, and the commands leave r as it
// came.
void Cd_Init(CInstance*, CInstance*, int32_t, Args, RValue&) { CD_Init(); }
void Cd_Present(CInstance*, CInstance*, int32_t, Args, RValue& r) { Result_Bool(r, CD_Present()); }
void Cd_Number(CInstance*, CInstance*, int32_t, Args, RValue& r) {
  Result_Real(r, CD_TrackCount());
}
void Cd_Playing(CInstance*, CInstance*, int32_t, Args, RValue& r) {
  Result_Bool(r, CD_IsPlaying());
}
void Cd_Paused(CInstance*, CInstance*, int32_t, Args, RValue& r) { Result_Bool(r, CD_IsPaused()); }
void Cd_Track(CInstance*, CInstance*, int32_t, Args, RValue& r) {
  Result_Real(r, CD_CurrentTrack());
}
void Cd_Length(CInstance*, CInstance*, int32_t, Args, RValue& r) { Result_Real(r, CD_Length()); }
void Cd_TrackLength(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  // The track number is passed on as the script gave it; no comparison with CD_TrackCount is made
  // here.
  Result_Real(r, CD_TrackLength(Arg_Int(a[0])));
}
void Cd_Position(CInstance*, CInstance*, int32_t, Args, RValue& r) {
  Result_Real(r, CD_Position());
}
void Cd_TrackPosition(CInstance*, CInstance*, int32_t, Args, RValue& r) {
  Result_Real(r, CD_TrackPosition());
}
void Cd_Play(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  CD_Play(Arg_Int(a[0]), Arg_Int(a[1]));
}
void Cd_Stop(CInstance*, CInstance*, int32_t, Args, RValue&) { CD_Stop(); }
void Cd_Pause(CInstance*, CInstance*, int32_t, Args, RValue&) { CD_Pause(); }
void Cd_Resume(CInstance*, CInstance*, int32_t, Args, RValue&) { CD_Resume(); }
void Cd_SetPosition(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  CD_SetPosition(Arg_Int(a[0]));
}
void Cd_SetTrackPosition(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  CD_SetTrackPosition(Arg_Int(a[0]));
}
void Cd_OpenDoor(CInstance*, CInstance*, int32_t, Args, RValue&) { CD_OpenDoor(); }
void Cd_CloseDoor(CInstance*, CInstance*, int32_t, Args, RValue&) { CD_CloseDoor(); }

// The reply to the command string; empty when the command fails. Media files play through the
// sound engine's output, started first when it is not.
void Mci_Command(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  // This has to come before the command is sent, because the command itself may start a media file
  // playing.
  SND_LazyStart();
  Result_Text(r, MCI_SendString(Arg_Text(a[0]), kMciReplyLength));
}

}  // namespace

// The last number of each row is the script's argument count, and it must cover the highest index
// the handler reads: Sound_EffectChorus reads a[7], so its row says 8. Rows are appended in
// sequence, so inserting or moving one shifts the place of those after it.
void Function_Sound_Register() {
  Code_Function_Add("sound_play", Sound_Play, 1);
  Code_Function_Add("sound_loop", Sound_Loop, 1);
  Code_Function_Add("sound_stop", Sound_Stop, 1);
  Code_Function_Add("sound_stop_all", Sound_StopAll, 0);
  Code_Function_Add("sound_isplaying", Sound_IsPlaying, 1);
  Code_Function_Add("sound_volume", Sound_Volume, 2);
  Code_Function_Add("sound_fade", Sound_Fade, 3);
  Code_Function_Add("sound_pan", Sound_Pan, 2);
  Code_Function_Add("sound_background_tempo", Sound_BackgroundTempo, 1);
  Code_Function_Add("sound_global_volume", Sound_GlobalVolume, 1);
  Code_Function_Add("sound_set_search_directory", Sound_SetSearchDirectory, 1);
  Code_Function_Add("sound_effect_set", Sound_EffectSet, 2);
  Code_Function_Add("sound_effect_chorus", Sound_EffectChorus, 8);
  Code_Function_Add("sound_effect_compressor", Sound_EffectCompressor, 7);
  Code_Function_Add("sound_effect_echo", Sound_EffectEcho, 6);
  Code_Function_Add("sound_effect_flanger", Sound_EffectFlanger, 8);
  Code_Function_Add("sound_effect_gargle", Sound_EffectGargle, 3);
  Code_Function_Add("sound_effect_equalizer", Sound_EffectEqualizer, 4);
  Code_Function_Add("sound_effect_reverb", Sound_EffectReverb, 5);
  Code_Function_Add("sound_3d_set_sound_position", Sound_3DPosition, 4);
  Code_Function_Add("sound_3d_set_sound_velocity", Sound_3DVelocity, 4);
  Code_Function_Add("sound_3d_set_sound_distance", Sound_3DDistance, 3);
  Code_Function_Add("sound_3d_set_sound_cone", Sound_3DCone, 7);
  // The names starting with cd_ take 0 arguments unless they need a track or a position, and
  // cd_play takes two.
  Code_Function_Add("cd_init", Cd_Init, 0);
  Code_Function_Add("cd_present", Cd_Present, 0);
  Code_Function_Add("cd_number", Cd_Number, 0);
  Code_Function_Add("cd_playing", Cd_Playing, 0);
  Code_Function_Add("cd_paused", Cd_Paused, 0);
  Code_Function_Add("cd_track", Cd_Track, 0);
  Code_Function_Add("cd_length", Cd_Length, 0);
  Code_Function_Add("cd_track_length", Cd_TrackLength, 1);
  Code_Function_Add("cd_position", Cd_Position, 0);
  Code_Function_Add("cd_track_position", Cd_TrackPosition, 0);
  Code_Function_Add("cd_play", Cd_Play, 2);
  Code_Function_Add("cd_stop", Cd_Stop, 0);
  Code_Function_Add("cd_pause", Cd_Pause, 0);
  Code_Function_Add("cd_resume", Cd_Resume, 0);
  Code_Function_Add("cd_set_position", Cd_SetPosition, 1);
  Code_Function_Add("cd_set_track_position", Cd_SetTrackPosition, 1);
  Code_Function_Add("cd_open_door", Cd_OpenDoor, 0);
  Code_Function_Add("cd_close_door", Cd_CloseDoor, 0);
  Code_Function_Add("MCI_command", Mci_Command, 1);
}
