/*
 * Plays audio CDs through the Linux CD-ROM driver. CD_OpenSystemDrive finds a device node that
 * answers as a CD-ROM drive and hands its descriptor to a TLinuxCdDrive, which turns the TCdDrive
 * calls into ioctls and closes the descriptor at its end. Frame and ToMsf convert between the
 * frame addresses of the interface and the minute, second and frame fields of the driver.
 */
#include <fcntl.h>
#include <linux/cdrom.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "platform/mci/MCI_CdDrive.h"

namespace {

int32_t Frame(const cdrom_msf0& msf) {
  return (msf.minute * 60 + msf.second) * kCD_FramesPerSecond + msf.frame;
}

void ToMsf(int32_t frame, unsigned char& m, unsigned char& s, unsigned char& f) {
  // Frame 10000 becomes 2:13:25: 10000 / 4500 = 2, 10000 / 75 = 133 and 133 % 60 = 13, 10000 % 75
  // = 25.
  m = static_cast<unsigned char>(frame / (60 * kCD_FramesPerSecond));
  s = static_cast<unsigned char>(frame / kCD_FramesPerSecond % 60);
  f = static_cast<unsigned char>(frame % kCD_FramesPerSecond);
}

// The Linux CD-ROM driver's ioctls on an open drive.
class TLinuxCdDrive : public TCdDrive {
 public:
  explicit TLinuxCdDrive(int fd) : fd_(fd) {}
  ~TLinuxCdDrive() override { close(fd_); }

  TCdState State() override {
    switch (ioctl(fd_, CDROM_DRIVE_STATUS, CDSL_CURRENT)) {
      case CDS_TRAY_OPEN: return TCdState::TrayOpen;
      case CDS_DISC_OK: break;
      default: return TCdState::NoDisc;
    }
    cdrom_subchnl sub{};
    sub.cdsc_format = CDROM_MSF;
    // With a disc in, a drive that can't report its audio status counts as stopped.
    if (ioctl(fd_, CDROMSUBCHNL, &sub) != 0) return TCdState::Stopped;
    if (sub.cdsc_audiostatus == CDROM_AUDIO_PLAY) return TCdState::Playing;
    if (sub.cdsc_audiostatus == CDROM_AUDIO_PAUSED) return TCdState::Paused;
    return TCdState::Stopped;
  }

  bool ReadToc(TCdToc& toc) override {
    cdrom_tochdr header{};
    if (ioctl(fd_, CDROMREADTOCHDR, &header) != 0 || header.cdth_trk1 < header.cdth_trk0)
      return false;
    TCdToc read;
    read.first = header.cdth_trk0;
    // Runs one past the last track to add the lead-out, so tracks 1 to 3 give four starts and
    // Tracks() returns 3.
    for (int track = header.cdth_trk0; track <= header.cdth_trk1 + 1; track++) {
      cdrom_tocentry entry{};
      entry.cdte_track =
          static_cast<unsigned char>(track > header.cdth_trk1 ? CDROM_LEADOUT : track);
      entry.cdte_format = CDROM_MSF;
      if (ioctl(fd_, CDROMREADTOCENTRY, &entry) != 0) return false;
      read.starts.push_back(Frame(entry.cdte_addr.msf));
    }
    // Set only once every entry is read, so a failure leaves the caller's table as it was.
    toc = read;
    return true;
  }

  int32_t Position() override {
    cdrom_subchnl sub{};
    sub.cdsc_format = CDROM_MSF;
    return ioctl(fd_, CDROMSUBCHNL, &sub) == 0 ? Frame(sub.cdsc_absaddr.msf) : 0;
  }

  bool Play(int32_t from, int32_t to) override {
    cdrom_msf msf{};
    ToMsf(from, msf.cdmsf_min0, msf.cdmsf_sec0, msf.cdmsf_frame0);
    // The driver is given the last frame to play, while to is the first one not played.
    ToMsf(to - 1, msf.cdmsf_min1, msf.cdmsf_sec1, msf.cdmsf_frame1);
    return ioctl(fd_, CDROMPLAYMSF, &msf) == 0;
  }
  bool Pause() override { return ioctl(fd_, CDROMPAUSE) == 0; }
  bool Resume() override { return ioctl(fd_, CDROMRESUME) == 0; }
  bool Stop() override { return ioctl(fd_, CDROMSTOP) == 0; }
  bool OpenTray() override { return ioctl(fd_, CDROMEJECT) == 0; }
  bool CloseTray() override { return ioctl(fd_, CDROMCLOSETRAY) == 0; }

 private:
  int fd_;
};

}  // namespace

std::unique_ptr<TCdDrive> CD_OpenSystemDrive() {
  for (const char* device : {"/dev/cdrom", "/dev/sr0"}) {
    // O_NONBLOCK lets the open succeed with no disc in the drive.
    int fd = open(device, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    // Only a CD-ROM drive answers this.
    if (ioctl(fd, CDROM_GET_CAPABILITY) >= 0) return std::make_unique<TLinuxCdDrive>(fd);
    close(fd);
  }
  return nullptr;
}
