/*
 * Holds a sound as its file's bytes and settings, and loads it into the sound engine when it is
 * preloaded or first asked for. Restore turns the bytes into an engine sample, either straight
 * from memory or through a temporary file, and then applies effects, volume and pan; Discard gives
 * the sample up. An s_soundid of -1 marks a sound that is not loaded, and GetSoundId then tries to
 * load it.
 */
#include "runner/resources/Sound_Class.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "media/Media_Context.h"
#include "media/Sound_DirectX.h"
#include "platform/audio/Audio_File.h"
#include "runner/foundation/Support_Fields.h"
#include "runner/foundation/Support_File.h"

namespace {

constexpr int kTempFileTries = 20;

std::string_view LastComponent(std::string_view name) {
  size_t cut = name.find_last_of("/\\");
  return cut == std::string_view::npos ? name : name.substr(cut + 1);
}

// Writes all bytes to a file that this call creates; false (and no file left) otherwise.
bool WriteNewFile(const std::string& name, const uint8_t* data, size_t size) {
  // O_EXCL makes the call fail with EEXIST when the name is taken, which WriteTempFile uses to go
  // on to another name. Only the owner can read or write the file.
  int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool ok = true;
  while (ok && size > 0) {
    ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    // A write may take only part of the bytes; the loop goes on with the rest.
    ok = n > 0;
    if (ok) {
      data += n;
      size -= static_cast<size_t>(n);
    }
  }
  // close stands first so that it runs even after a failed write.
  ok = close(fd) == 0 && ok;
  if (!ok) unlink(name.c_str());
  return ok;
}

}  // namespace

// Takes what follows the last dot of the last path component and drops all but ASCII letters,
// digits, '_' and '-': "a/b.m p3" gives ".mp3", while "a.b/c" gives "".
std::string Sound_PlainExtension(std::string_view extension) {
  std::string_view last = LastComponent(extension);
  size_t dot = last.rfind('.');
  if (dot == std::string_view::npos) return "";
  std::string plain = ".";
  for (char c : last.substr(dot + 1)) {
    bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (alnum || c == '_' || c == '-') plain += c;
  }
  return plain;
}

void CSound::Clear() {
  // Must come first: it needs the id that is reset below.
  Discard();
  s_kind = -1;
  s_extension.clear();
  s_origname.clear();
  s_sound.reset();
  s_preload = true;
  s_effects = 0;
  s_volume = 1;
  s_pan = 0;
  s_soundid = -1;
  s_fname.clear();
}

template <typename Self, typename Io>
bool CSound::Fields(Self& r, Io&& io) {
  if (!io.Version(Sound_RecordVersion)) return false;
  io(r.s_kind);
  io(r.s_extension);
  io(r.s_origname);
  // The flag tells a reader whether sound bytes follow; when reading, the stored flag replaces
  // this value.
  bool stored = r.s_sound != nullptr;
  io(stored);
  if (stored) io.Stream(r.s_sound);
  io(r.s_effects);
  io(r.s_volume);
  io(r.s_pan);
  io(r.s_preload);
  return true;
}

bool CSound::LoadFromStream(CStream& str) {
  Clear();
  return Fields(*this, RReadFields{str});
}

void CSound::SaveToStream(CStream& str) const { Fields(*this, RWriteFields{str}); }

bool CSound::LoadFromFile(const std::string& fname, int32_t kind, bool preload) {
  Clear();
  // Judged by its size and first bytes before it is read: a file too large for its kind is one
  // that cannot be loaded.
  auto data = std::make_unique<CStream>();
  if (!Audio_FileFits(fname) || !data->LoadFromFile(fname)) return false;
  std::string_view name = LastComponent(fname);
  size_t dot = name.rfind('.');
  s_extension = dot == std::string_view::npos ? "" : std::string(name.substr(dot));
  s_origname = std::string(name);
  s_sound = std::move(data);
  s_kind = kind;
  s_preload = preload;
  Prepare();
  return true;
}

void CSound::Prepare() {
  if (s_preload) Restore();
}

void CSound::Restore() {
  if (s_soundid >= 0) return;
  if (s_kind >= 0 && s_kind <= 2) {
    if (!s_sound) return;
    s_soundid = SND_Sample_LoadFromStream(s_sound, s_kind);
    // The engine could not take the bytes from memory, so the sound becomes kind 3 for good and
    // the next block tries it as a file at once.
    if (s_soundid == -1) s_kind = 3;
  }
  if (s_kind == 3) {
    if (!WriteTempFile()) return;
    s_soundid = SND_Sample_LoadFromFile(s_fname, 3);
  }
  if (s_soundid < 0) return;
  if (s_effects > 0) SND_SetEffects(s_soundid, s_effects);
  SND_SetVolume(s_soundid, 0, s_volume);
  SND_SetPan(s_soundid, s_pan);
}

void CSound::Discard() {
  // Once the engine has stopped its slots are gone: freeing one would only start it again.
  if (s_soundid >= 0 && Media().SND_Performance) SND_Sample_Free(s_soundid);
  s_soundid = -1;
}

int32_t CSound::GetSoundId() {
  // This is where a sound that is not preloaded gets loaded; after a failure the id is still -1
  // and the next call tries again.
  if (s_soundid == -1) Restore();
  return s_soundid;
}

// The file is written once: while s_fname is set, later calls only report success.
bool CSound::WriteTempFile() {
  if (s_sound) {
    std::string extension = Sound_PlainExtension(s_extension);
    for (int tries = 0; tries < kTempFileTries && s_fname.empty(); tries++) {
      std::string name = File_MakeTempFileName(extension);
      if (name.empty()) break;
      if (WriteNewFile(name, s_sound->Memory(), static_cast<size_t>(s_sound->Size())))
        s_fname = name;
      else if (errno != EEXIST)
        break;  // taken meanwhile: try another name
    }
    // From here on the bytes are in the file alone, and the memory is released.
    if (!s_fname.empty()) s_sound.reset();
  }
  return !s_fname.empty();
}
