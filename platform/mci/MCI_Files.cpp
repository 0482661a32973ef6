/*
 * Runs command strings on media files kept open by name. Send splits the command, takes the verb
 * and the name, and finds the device in f_devices; Open is the one verb that adds to it. The
 * others work on that RDevice, whose media does the playing, while paused, to and repeat hold what
 * a resume needs. Positions pass through Parse on the way in and Format on the way out, so the
 * media is given milliseconds whatever the device's time format. Changes of play end in Refresh,
 * which brings a video's window in line.
 */
#include "platform/mci/MCI_Files.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <thread>

#include "platform/filename/GamePath.h"
#include "platform/mci/MCI_Words.h"
#include "platform/window/Window.h"

namespace {

// The words that change nothing here: notifications, waits (handled by play) and windows.
bool Ignored(const std::string& word) {
  return word == "wait" || word == "notify" || word == "fullscreen" || word == "window" ||
         word == "shareable";
}

bool KnownType(const std::string& type) {
  return type == "waveaudio" || type == "sequencer" || type == "mpegvideo" || type == "avivideo";
}

// The words after the device's name that say something.
std::vector<std::string> Arguments(const std::vector<std::string>& words) {
  std::vector<std::string> rest;
  for (size_t i = 2; i < words.size(); i++)
    if (!Ignored(words[i])) rest.push_back(words[i]);
  return rest;
}

// The whole text must be a number: "12a" stops before the end and fails, and the minus sign that
// from_chars accepts is caught by value >= 0, so "-5" fails too.
bool Number(const std::string& text, int64_t& value) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end && value >= 0;
}

}  // namespace

bool TMciFiles::Has(const std::string& name) const { return f_devices.count(MCI_Lower(name)) > 0; }

bool TMciFiles::Send(const std::string& command, std::string& reply) {
  std::vector<std::string> words;
  for (const std::string& w : MCI_Words(command))
    words.push_back(words.size() == 1 ? w : MCI_Lower(w));  // the name keeps its case
  if (words.size() < 2) return false;
  const std::string verb = MCI_Lower(words[0]);
  if (verb == "open") return Open(words, reply);
  const std::string name = MCI_Lower(words[1]);
  // Checked before the lookup, so it succeeds even with no device open.
  if (verb == "close" && name == "all") {
    f_devices.clear();
    return true;
  }
  auto it = f_devices.find(name);
  if (it == f_devices.end()) return false;
  RDevice& d = *it->second;
  if (verb == "close") {
    f_devices.erase(it);
    return true;
  }
  if (verb == "play") return Play(d, words);
  if (verb == "status") return Status(d, words, reply);
  if (verb == "set") return Set(d, words);
  if (verb == "seek") return Seek(d, words);
  if (verb == "stop" || verb == "pause") {
    Halt(d, verb == "pause");
    return true;
  }
  if (verb == "resume") {
    // Goes on with the end and repeat of the held play. On a device that isn't paused nothing is
    // started, yet the command succeeds.
    if (d.paused) d.media.Play(d.to, d.repeat);
    d.paused = false;
    d.Refresh();
    return true;
  }
  return false;
}

void TMciFiles::Halt(RDevice& d, bool pause) {
  const bool was = d.media.Playing();
  d.media.Stop();
  // A second pause keeps the hold, though the media has already stopped; pausing a stopped device
  // doesn't make it paused, and a stop drops the hold.
  d.paused = pause && (was || d.paused);
  d.Refresh();
}

bool TMciFiles::Open(const std::vector<std::string>& words, std::string& reply) {
  std::string element = words[1], type, alias;
  // "waveaudio!a.wav" gives type waveaudio and element a.wav; a type word later in the command
  // replaces the type.
  if (const size_t bang = element.find('!'); bang != std::string::npos) {
    type = MCI_Lower(element.substr(0, bang));
    element = element.substr(bang + 1);
  }
  for (size_t i = 2; i < words.size(); i++) {
    if ((words[i] == "type" || words[i] == "alias") && i + 1 < words.size()) {
      (words[i] == "type" ? type : alias) = words[i + 1];
      i++;
    } else if (!Ignored(words[i])) {
      return false;
    }
  }
  if (type.empty()) {
    const std::string ext = MCI_Lower(std::filesystem::path(element).extension().string());
    type = ext == ".wav"                                      ? "waveaudio"
           : ext == ".mid" || ext == ".midi" || ext == ".rmi" ? "sequencer"
                                                              : "mpegvideo";
  }
  const std::string name = MCI_Lower(alias.empty() ? element : alias);
  if (!KnownType(type) || element.empty() || f_devices.count(name)) return false;
  const std::string path = File_GamePath(element);
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return false;
  // On the heap because the window's callbacks keep a reference to d: moving the pointer into
  // f_devices leaves the device where it is.
  auto device = std::make_unique<RDevice>();
  RDevice& d = *device;
  if (!d.media.Open(path)) return false;
  if (d.media.HasPicture() && (type == "mpegvideo" || type == "avivideo")) {
    d.window =
        std::make_unique<TMciVideoWindow>(d.media, [&d] { return d.paused || d.media.Playing(); });
    d.window->SetCaption(element);
    d.window->OnClose = [&d] { Halt(d, false); };
  }
  d.id = 1;  // the lowest number no open device has
  // With 1, 2 and 4 in use, d.id steps past 1 and 2 and stays at 3. The new device isn't in
  // f_devices yet, so it can't clash with itself.
  for (bool taken = true; taken; d.id += taken) {
    taken = false;
    for (const auto& [other, open] : f_devices) taken = taken || open->id == d.id;
  }
  reply = std::to_string(d.id);
  f_devices[name] = std::move(device);
  return true;
}

bool TMciFiles::Play(RDevice& d, const std::vector<std::string>& words) {
  // -1 stands for no "from": no seek is made before the play.
  int64_t from = -1, to = 0;
  bool repeat = false, wait = false;
  for (size_t i = 2; i < words.size(); i++) {
    if ((words[i] == "from" || words[i] == "to") && i + 1 < words.size()) {
      // The words are all checked before the media is touched, so a malformed command leaves a
      // running play alone.
      if (!Parse(d, words[i + 1], words[i] == "from" ? from : to)) return false;
      i++;
    } else if (words[i] == "repeat") {
      repeat = true;
    } else if (words[i] == "wait") {
      // Tested ahead of Ignored, which would accept the word without effect.
      wait = true;
    } else if (!Ignored(words[i])) {
      return false;
    }
  }
  if (from >= 0) d.media.Seek(from);
  d.media.Play(to, repeat);
  d.paused = false;
  d.to = to;
  d.repeat = repeat;
  d.Refresh();
  if (!wait || repeat) return true;
  // The window's close button also ends this loop, since its Halt stops the media.
  while (d.media.Playing() && !Application_Terminated()) {
    Window_PumpMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  d.Refresh();  // the pictures go with the play's end
  return true;
}

bool TMciFiles::Status(RDevice& d, const std::vector<std::string>& words, std::string& reply) {
  std::string item;
  // Joined with single spaces so that two-word items such as "media present" compare as one text.
  for (const std::string& word : Arguments(words)) item += (item.empty() ? "" : " ") + word;
  if (item == "mode")
    reply = d.paused ? "paused" : d.media.Playing() ? "playing" : "stopped";
  else if (item == "length")
    reply = Format(d, d.media.LengthMs());
  else if (item == "position")
    reply = Format(d, d.media.PositionMs());
  else if (item == "ready" || item == "media present")
    reply = "true";
  else if (item == "time format")
    reply = d.format == TFormat::Ms       ? "milliseconds"
            : d.format == TFormat::Frames ? "frames"
                                          : "samples";
  else
    return false;
  return true;
}

bool TMciFiles::Set(RDevice& d, const std::vector<std::string>& words) {
  const std::vector<std::string> rest = Arguments(words);
  if (rest.size() != 3 || rest[0] != "time" || rest[1] != "format") return false;
  // Samples are refused without a sample rate, as Parse would divide by zero.
  if (rest[2] == "milliseconds" || rest[2] == "ms")
    d.format = TFormat::Ms;
  else if (rest[2] == "frames" && d.media.HasPicture())
    d.format = TFormat::Frames;
  else if (rest[2] == "samples" && d.media.SampleRate() > 0)
    d.format = TFormat::Samples;
  else
    return false;
  return true;
}

bool TMciFiles::Seek(RDevice& d, const std::vector<std::string>& words) {
  const std::vector<std::string> rest = Arguments(words);
  int64_t ms = 0;
  if (rest.size() != 2 || rest[0] != "to") return false;
  if (rest[1] == "start")
    ms = 0;
  else if (rest[1] == "end")
    ms = d.media.LengthMs();
  else if (!Parse(d, rest[1], ms))
    return false;
  d.media.Seek(ms);
  // The held play is dropped, so a resume after a seek starts nothing.
  d.paused = false;
  d.Refresh();
  return true;
}

std::string TMciFiles::Format(const RDevice& d, int64_t ms) const {
  switch (d.format) {
    case TFormat::Ms: break;
    case TFormat::Frames:
      // At 25 pictures a second 1500 ms is 37.5, given as frame 38; Parse turns 38 back into 1520
      // ms.
      return std::to_string(std::llround(double(ms) * d.media.FrameRate() / 1000));
    case TFormat::Samples: return std::to_string(ms * d.media.SampleRate() / 1000);
  }
  return std::to_string(ms);
}

bool TMciFiles::Parse(const RDevice& d, const std::string& text, int64_t& ms) const {
  int64_t value = 0;
  // The bound of 2^40 keeps value * 1000, about 1.1e15 at most, well inside 64 bits.
  if (!Number(text, value) || value > (int64_t{1} << 40)) return false;
  switch (d.format) {
    case TFormat::Ms: ms = value; break;
    case TFormat::Frames: ms = std::llround(double(value) * 1000 / d.media.FrameRate()); break;
    case TFormat::Samples: ms = value * 1000 / d.media.SampleRate(); break;
  }
  return true;
}
