#pragma once
// A small file system that a test makes for itself: a tmpfs of a few pages mounted on a folder,
// seen by the test's process alone (its own mount namespace: as root directly, otherwise inside
// a user namespace of its own). Filling it gives the writes a full disk.
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace small_disk_detail {

inline bool WriteProcFile(const char* path, const std::string& text) {
  int fd = open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  close(fd);
  return ok;
}

// A mount namespace of this process alone, whose mounts reach no other.
inline bool OwnMountNamespace() {
  static int state = 0;  // 0 not tried, 1 done, -1 refused
  if (state != 0) return state > 0;
  state = -1;
  if (unshare(CLONE_NEWNS) != 0) {
    const uid_t uid = getuid();
    const gid_t gid = getgid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
    WriteProcFile("/proc/self/setgroups", "deny");
    if (!WriteProcFile("/proc/self/uid_map",
                       std::to_string(uid) + " " + std::to_string(uid) + " 1") ||
        !WriteProcFile("/proc/self/gid_map",
                       std::to_string(gid) + " " + std::to_string(gid) + " 1"))
      return false;
  }
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
  state = 1;
  return true;
}

}  // namespace small_disk_detail

// Mounts a tmpfs of bytes (rounded up to whole pages) on folder, which must exist. False when
// this machine lets the test have no mount of its own.
inline bool SmallDisk_Mount(const std::string& folder, size_t bytes) {
  if (!small_disk_detail::OwnMountNamespace()) return false;
  const std::string options = "size=" + std::to_string(bytes) + ",mode=0777";
  return mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
}

inline void SmallDisk_Unmount(const std::string& folder) { umount2(folder.c_str(), MNT_DETACH); }

// Writes a file of zeros into folder until the disk is full; its name is "filler".
inline void SmallDisk_Fill(const std::string& folder) {
  int fd = open((folder + "/filler").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  static const char block[4096] = {};
  while (write(fd, block, sizeof block) > 0) {
  }
  while (write(fd, block, 1) > 0) {
  }
  close(fd);
}
