#pragma once
// A CD-ROM drive playing audio. Addresses are frames (1/75 s) counted from minute 0, second 0,
// frame 0 of the disc, as the drive's minute:second:frame addresses give them.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

inline constexpr int32_t kCD_FramesPerSecond = 75;

// The table of contents: the start of each track, first to last, then the lead-out.
struct TCdToc {
  int32_t first = 1;
  std::vector<int32_t> starts;
  int32_t Tracks() const { return static_cast<int32_t>(starts.size()) - 1; }
};

enum class TCdState { NoDisc, TrayOpen, Stopped, Playing, Paused };

class TCdDrive {
 public:
  virtual ~TCdDrive() = default;
  virtual TCdState State() = 0;
  virtual bool ReadToc(TCdToc& toc) = 0;            // false without an audio disc
  virtual int32_t Position() = 0;                   // where the head is
  virtual bool Play(int32_t from, int32_t to) = 0;  // to: the first frame not played
  virtual bool Pause() = 0;
  virtual bool Resume() = 0;
  virtual bool Stop() = 0;
  virtual bool OpenTray() = 0;
  virtual bool CloseTray() = 0;
};

using TCdDriveOpener = std::function<std::unique_ptr<TCdDrive>()>;

// The system's drive (the Linux CD-ROM driver's /dev/cdrom or /dev/sr0); null when there is none.
std::unique_ptr<TCdDrive> CD_OpenSystemDrive();
