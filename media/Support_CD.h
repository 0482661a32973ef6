#pragma once
// Audio CDs through the command strings of the CD audio device "cdaudio". Each routine sends
// its fixed sequence of commands; the device keeps all the state. A routine that needs a disc
// asks first (CD_Present) and does nothing, or gives 0 or false, without one.
#include <cstdint>
#include <string>

// The reply (at most 19 characters; "" when the command failed).
std::string CD_Command(const std::string& command);
// The reply's digits '0'..'9' as a number; 0 without any.
int32_t CD_ReplyToInt(const std::string& reply);

void CD_Init();
bool CD_Present();
int32_t CD_TrackCount();
bool CD_IsPlaying();
bool CD_IsPaused();
int32_t CD_CurrentTrack();
int32_t CD_Length();                    // milliseconds
int32_t CD_TrackLength(int32_t track);  // milliseconds
int32_t CD_Position();                  // milliseconds
int32_t CD_TrackPosition();             // milliseconds into the current track
void CD_Play(int32_t first, int32_t last);
void CD_Stop();
void CD_Pause();
void CD_Resume();
void CD_SetPosition(int32_t ms);
void CD_SetTrackPosition(int32_t ms);
void CD_OpenDoor();
void CD_CloseDoor();
