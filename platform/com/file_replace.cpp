#include "platform/com/file_replace.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>

namespace platform::com {

namespace {

bool writeAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

mode_t userMask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

// Owns a descriptor and, until released, a name to remove.
struct Temporary {
  int fd = -1;
  std::string name;  // empty while the file has none
  ~Temporary() {
    if (fd >= 0) ::close(fd);
    if (!name.empty()) ::unlink(name.c_str());
  }
};

// A write holds its pending name locked from before the name exists until after the rename,
// so a pending file nobody holds locked is what a killed write left. Such a file is removed;
// one a live write holds, or anything else standing there (a link, a folder, another user's
// file), is left alone. Answers whether the name is free now.
bool clearLeftover(const std::string& name) {
  int fd = ::open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0 && errno == EACCES) fd = ::open(name.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT;
  struct stat held {};
  struct stat named {};
  bool removed = false;
  if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == ::geteuid() &&
      ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(name.c_str(), &named) == 0 &&
      named.st_ino == held.st_ino && named.st_dev == held.st_dev)
    removed = ::unlink(name.c_str()) == 0;
  ::close(fd);
  return removed;
}

}  // namespace

std::vector<std::filesystem::path> pendingNames(const std::filesystem::path& target) {
  // FNV-1a of the file's name: short, and the same for every write of that name.
  uint32_t hash = 2166136261u;
  for (const unsigned char c : target.filename().string()) hash = (hash ^ c) * 16777619u;
  std::filesystem::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  std::vector<std::filesystem::path> names;
  for (int slot = 0; slot < kPendingSlots; ++slot) {
    char buf[24];
    std::snprintf(buf, sizeof buf, ".vt%08x.%d", static_cast<unsigned>(hash), slot);
    names.push_back(folder / buf);
  }
  return names;
}

int replaceFileContents(const std::filesystem::path& target, std::string_view content, mode_t newFileMode) {
  std::filesystem::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  struct stat old {};
  const bool exists = ::lstat(target.c_str(), &old) == 0;
  // A folder, a device or a pipe is never swapped for a file.
  if (exists && !S_ISREG(old.st_mode) && !S_ISLNK(old.st_mode)) return S_ISDIR(old.st_mode) ? EISDIR : EINVAL;
  const bool replacing = exists && S_ISREG(old.st_mode);
  const mode_t mode = replacing ? (old.st_mode & 07777) : (newFileMode & ~userMask() & 07777);

  Temporary tmp;
  tmp.fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  const bool unnamed = tmp.fd >= 0;
  // The lock is held until the descriptor closes, after the rename: the mark of a live write.
  if (unnamed) {
    if (::fchmod(tmp.fd, mode) != 0 || !writeAll(tmp.fd, content) || ::fsync(tmp.fd) != 0) return errno;
    // A file system without locks only loses the tell between a live write and a dead one.
    (void)::flock(tmp.fd, LOCK_EX);
  }
  // What killed writes of this target left is removed first; then the file takes the first
  // free pending name. Where the file system has no unnamed files, the file is made there.
  const std::vector<std::filesystem::path> names = pendingNames(target);
  for (const auto& name : names) clearLeftover(name);
  const std::string self = "/proc/self/fd/" + std::to_string(tmp.fd);
  for (const auto& name : names) {
    if (unnamed) {
      if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        tmp.name = name.string();
        break;
      }
    } else {
      tmp.fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
      if (tmp.fd >= 0) {
        tmp.name = name.string();
        (void)::flock(tmp.fd, LOCK_EX);
        if (::fchmod(tmp.fd, mode) != 0 || !writeAll(tmp.fd, content) || ::fsync(tmp.fd) != 0) return errno;
        break;
      }
    }
    if (errno != EEXIST) return errno;
  }
  // Every pending name held by a live write of this target (or by something else).
  if (tmp.name.empty()) return EBUSY;
  // A kill between naming the file and this rename leaves it under its pending name, where
  // the next write of the target removes it.
  if (::rename(tmp.name.c_str(), target.c_str()) != 0) return errno;
  tmp.name.clear();
  // The contents reached the disk with the fsync above; closing can no longer lose them.
  ::close(tmp.fd);
  tmp.fd = -1;
  // The rename itself reaches the disk with the folder.
  if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return 0;
}

}  // namespace platform::com
