/*
 * Finds the end of the ELF image from its own headers and loads whatever is packed behind it.
 * Runner_ImageEnd takes the furthest end among the header, both header tables, the segments and
 * the sections. Runner_LoadContainer then checks for the marker at that offset and only afterwards
 * reads the rest of the file.
 */
#include "runner/application/Runner_Container.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "runner/foundation/GameData_Cipher.h"
#include "runner/foundation/GameData_Format.h"
#include "runner/foundation/Support_Stream.h"

namespace {

// Exactly size bytes at offset.
bool ReadAt(int fd, void* buffer, size_t size, int64_t offset) {
  auto* p = static_cast<uint8_t*>(buffer);
  while (size > 0) {
    // pread may deliver fewer bytes than asked for, hence the loop; 0 means the file ended early
    // and counts as failure.
    const ssize_t n = pread(fd, p, size, static_cast<off_t>(offset));
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
    offset += n;
  }
  return true;
}

// Lowest byte first, whatever the machine's own order: 01 02 00 00 gives 513.
uint32_t Word(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

class CFile {
 public:
  explicit CFile(const std::string& name) : fd_(open(name.c_str(), O_RDONLY | O_CLOEXEC)) {}
  // A copy would close the same descriptor twice.
  CFile(const CFile&) = delete;
  CFile& operator=(const CFile&) = delete;
  ~CFile() {
    if (fd_ >= 0) close(fd_);
  }
  int fd() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

int64_t Runner_ImageEnd(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  const auto file_size = static_cast<uint64_t>(st.st_size);
  Elf64_Ehdr eh;
  // The entry sizes must match the structures, because the tables are read straight into arrays of
  // them.
  if (!ReadAt(fd, &eh, sizeof eh, 0) || std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 ||
      eh.e_ident[EI_CLASS] != ELFCLASS64 || eh.e_ehsize != sizeof eh ||
      (eh.e_phnum && eh.e_phentsize != sizeof(Elf64_Phdr)) ||
      (eh.e_shnum && eh.e_shentsize != sizeof(Elf64_Shdr)))
    return -1;
  // Every table and piece must lie in the file; sums are taken where they cannot overflow.
  uint64_t end = sizeof eh;
  // Testing the offset first keeps the subtraction from wrapping. In a file of 1000 bytes, offset
  // 900 with size 200 fails, since only 100 bytes remain.
  auto extend = [&](uint64_t offset, uint64_t size) {
    if (offset > file_size || size > file_size - offset) return false;
    end = std::max(end, offset + size);
    return true;
  };
  if (!extend(eh.e_phoff, uint64_t{eh.e_phnum} * sizeof(Elf64_Phdr)) ||
      !extend(eh.e_shoff, uint64_t{eh.e_shnum} * sizeof(Elf64_Shdr)))
    return -1;
  std::vector<Elf64_Phdr> ph(eh.e_phnum);
  std::vector<Elf64_Shdr> sh(eh.e_shnum);
  if (!ph.empty() &&
      !ReadAt(fd, ph.data(), ph.size() * sizeof(Elf64_Phdr), static_cast<int64_t>(eh.e_phoff)))
    return -1;
  if (!sh.empty() &&
      !ReadAt(fd, sh.data(), sh.size() * sizeof(Elf64_Shdr), static_cast<int64_t>(eh.e_shoff)))
    return -1;
  for (const Elf64_Phdr& p : ph)
    if (!extend(p.p_offset, p.p_filesz)) return -1;
  // SHT_NOBITS sections such as .bss take no bytes in the file, so their size must not move the
  // end.
  for (const Elf64_Shdr& s : sh)
    if (s.sh_type != SHT_NOBITS && !extend(s.sh_offset, s.sh_size)) return -1;
  return static_cast<int64_t>(end);
}

bool Runner_LoadContainer(const std::string& exe, CStream& stream) {
  CFile file(exe);
  if (file.fd() < 0) return false;
  const int64_t start = Runner_ImageEnd(file.fd());
  struct stat st;
  // The marker alone takes 8 bytes, so a shorter tail cannot hold a container.
  if (start < 0 || fstat(file.fd(), &st) != 0 || st.st_size - start < 8) return false;
  uint8_t marker[8];
  if (!ReadAt(file.fd(), marker, sizeof marker, start) ||
      GameData_MarkerMerge(Word(marker), Word(marker + 4)) != GameData_MarkerValue)
    return false;
  // Read into a local stream first, so that a failed read leaves the caller's stream as it was.
  // The marker is read again as the first 8 bytes of the tail.
  CStream tail;
  tail.SetSize(st.st_size - start);
  if (!ReadAt(file.fd(), tail.Memory(), static_cast<size_t>(tail.Size()), start)) return false;
  stream = std::move(tail);
  stream.SetPosition(0);
  return true;
}
