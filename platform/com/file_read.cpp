#include "platform/com/file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace platform::com {

namespace {

FileText failed(int error, std::string problem) {
  FileText out;
  out.error = error;
  out.problem = std::move(problem);
  return out;
}

// The errno of the step that just failed, with its text.
FileText failedStep() {
  const int error = errno;
  return failed(error, std::strerror(error));
}

struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

std::string notAFileText(unsigned mode) {
  if (S_ISDIR(mode)) return "it is a folder, not a file";
  if (S_ISLNK(mode)) return "it is a link, not a file";
  if (S_ISFIFO(mode)) return "it is a pipe, not a file";
  if (S_ISSOCK(mode)) return "it is a socket, not a file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device, not a file";
  return "it is not a regular file";
}

std::string sizeText(std::size_t octets) {
  constexpr std::size_t kKiB = 1024, kMiB = kKiB * 1024;
  if (octets >= kMiB && octets % kMiB == 0) return std::to_string(octets / kMiB) + " MiB";
  if (octets >= kKiB && octets % kKiB == 0) return std::to_string(octets / kKiB) + " KiB";
  return std::to_string(octets) + (octets == 1 ? " octet" : " octets");
}

FileText readRegularFile(const std::filesystem::path& path, std::size_t limit) {
  // Its kind first, so that a device is not even opened (opening some has effects); then
  // again on what was opened, in case the name changed in between. Not blocking: a pipe
  // put in place meanwhile opens at once instead of waiting for its writer.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return failedStep();
  if (!S_ISREG(st.st_mode)) return failed(S_ISDIR(st.st_mode) ? EISDIR : EINVAL, notAFileText(st.st_mode));
  const Descriptor file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
  if (file.fd < 0) return failedStep();
  if (::fstat(file.fd, &st) != 0) return failedStep();
  if (!S_ISREG(st.st_mode)) return failed(S_ISDIR(st.st_mode) ? EISDIR : EINVAL, notAFileText(st.st_mode));
  const auto tooLarge = [&] { return failed(EFBIG, "it is larger than " + sizeText(limit)); };
  if (static_cast<std::uintmax_t>(st.st_size) > limit) return tooLarge();
  FileText out;
  // The size is a hint only: the file may grow while it is read, and the limit still holds.
  out.text.resize(static_cast<std::size_t>(st.st_size) + 1);
  std::size_t have = 0;
  for (;;) {
    if (have == out.text.size()) {
      if (have > limit) return tooLarge();
      out.text.resize(std::min(limit + 1, have * 2 + 4096));
    }
    const ssize_t n = ::read(file.fd, out.text.data() + have, out.text.size() - have);
    if (n < 0) {
      if (errno == EINTR) continue;
      return failedStep();
    }
    if (n == 0) break;
    have += static_cast<std::size_t>(n);
  }
  if (have > limit) return tooLarge();
  out.text.resize(have);
  return out;
}

}  // namespace platform::com
