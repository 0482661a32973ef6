#pragma once
// The file devices of the command strings: media files opened by name, played through the video
// layer (sound through the sound output, platform/video); a video device (mpegvideo, avivideo)
// shows its pictures in a window of its own while it plays or is paused (MCI_VideoWindow.h,
// whose close button stops it), and a closed device's window goes with it:
//   open <file> [type waveaudio | sequencer | mpegvideo | avivideo] [alias <name>],
//   open <type>!<file> [alias <name>]  (without a type, by the name's extension: .wav waveaudio,
//     .mid .midi .rmi sequencer, others mpegvideo; the reply is the device's number, the lowest
//     that no open device has),
//   play <name> [from <p>] [to <p>] [repeat] [wait], stop, pause, resume <name>,
//   seek <name> to <p> | start | end, close <name> | all,
//   status <name> mode | length | position | ready | time format | media present,
//   set <name> time format milliseconds | ms | samples (sound) | frames (pictures).
// A device is named by its alias, else by its file name as the open gave it; names and words
// compare without regard to case, and "wait", "notify" and window words of open and play
// ("fullscreen", "window", "shareable") are accepted. File names are those of the game
// (File_GamePath). Modes: "playing", "paused", "stopped". "play ... wait" pumps the window
// messages until the play ends (a repeating play does not wait).
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/mci/MCI.h"
#include "platform/mci/MCI_VideoWindow.h"
#include "platform/video/Video.h"

class TMciFiles : public TMciBackend {
 public:
  bool Send(const std::string& command, std::string& reply) override;
  // The device of that name is open here.
  bool Has(const std::string& name) const;

 private:
  enum class TFormat { Ms, Samples, Frames };
  struct RDevice {
    int32_t id = 0;
    TVideo media;
    std::unique_ptr<TMciVideoWindow> window;  // of a video; goes before the media it shows
    TFormat format = TFormat::Ms;
    bool paused = false;
    int64_t to = 0;  // of the paused play
    bool repeat = false;
    void Refresh() {
      if (window) window->Refresh();
    }
  };
  bool Open(const std::vector<std::string>& words, std::string& reply);
  // Stops the play, held for a resume when pausing.
  static void Halt(RDevice& d, bool pause);
  bool Play(RDevice& d, const std::vector<std::string>& words);
  bool Status(RDevice& d, const std::vector<std::string>& words, std::string& reply);
  bool Set(RDevice& d, const std::vector<std::string>& words);
  bool Seek(RDevice& d, const std::vector<std::string>& words);
  // Positions in the device's time format, to and from milliseconds.
  std::string Format(const RDevice& d, int64_t ms) const;
  bool Parse(const RDevice& d, const std::string& text, int64_t& ms) const;

  std::map<std::string, std::unique_ptr<RDevice>> f_devices;  // by lower-case name
};
