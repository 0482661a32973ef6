#pragma once
// The sound resource: the bytes of a sound or music file kept in memory, its kind, effects,
// volume and pan, and the sound engine's slot that plays it. The data is handed to the engine
// when the sound is prepared (preloaded sounds, at start-up) or first used; the slot can be given
// up (Discard) and got back (Restore) while the data stays.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "runner/foundation/Support_Stream.h"

inline constexpr int32_t Sound_RecordVersion = 800;

class CSound {
 public:
  // Its record reads only its own bytes: a game's list of them is read side by side.
  static constexpr bool kReadsApart = true;
  CSound() { Clear(); }
  // Clear: the engine's slot goes with the sound, so a sound that a cleared or replaced list
  // drops stops playing.
  ~CSound() { Clear(); }
  CSound(const CSound&) = delete;
  CSound& operator=(const CSound&) = delete;

  // Back to the defaults; the data and the engine's slot go, the temporary file name is forgotten
  // (the file stays until the temporary directory is removed).
  void Clear();
  // The entry record; false for a wrong version. Nothing is handed to the engine.
  bool LoadFromStream(CStream& str);
  void SaveToStream(CStream& str) const;
  // The whole file, with its extension and name, then Prepare; false when it cannot be read or
  // is larger than a sound file of its kind may be (Audio_File.h).
  bool LoadFromFile(const std::string& fname, int32_t kind, bool preload);
  // Restore when the sound is preloaded.
  void Prepare();
  // Makes the sound playable: a slot loaded from the data, or, when the engine cannot load it
  // from memory, a media-player slot on a temporary file (the kind becomes 3); then the effects,
  // volume and pan. Nothing when the sound has a slot already or no data.
  void Restore();
  // Gives the slot up; the data (or its file) stays for Restore.
  void Discard();
  // The slot, restoring the sound first when it has none; -1 when it cannot be played.
  int32_t GetSoundId();
  // Moves the data into a new temporary file (for the media player), once; true when the sound
  // has its file.
  bool WriteTempFile();

  int32_t s_kind;           // 0 normal, 1 background music, 2 3D, 3 media player; -1 cleared
  std::string s_extension;  // with its dot, as stored
  std::string s_origname;   // the source file's name without folder
  // The file's bytes; null without data or once in a file. Shared with the engine's slot, so
  // never changed in place: replaced whole.
  std::shared_ptr<CStream> s_sound;
  bool s_preload;
  int32_t s_effects;
  double s_volume;      // 0..1
  double s_pan;         // -1..1
  int32_t s_soundid;    // the engine's slot, -1 none
  std::string s_fname;  // the temporary file of a kind-3 sound, once written

 private:
  // The record's fields in stream order, for reading and writing
  // (runner/foundation/Support_Fields.h).
  template <typename Self, typename Io>
  static bool Fields(Self& r, Io&& io);
};

// What a temporary file name may end with: the last path component's part from its last dot,
// that dot and the letters, digits, '_' and '-' that follow it ("" without a dot). Separators,
// further dots and every other character are left out.
std::string Sound_PlainExtension(std::string_view extension);
