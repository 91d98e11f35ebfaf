// Reading a whole file that someone else may have replaced: only a regular file, only up to a
// limit, and what is wrong said in words.
#include "platform/com/file_read.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "tests/platform/com/test_support.h"

using comtest::TempDir;
using comtest::writeText;
using platform::com::readRegularFile;

namespace {

TEST(FileRead, ReadsARegularFileWholeUpToTheLimit) {
  TempDir dir;
  const struct {
    const char* what;
    std::string text;
    size_t limit;
  } cases[] = {
      {"empty", "", 10},
      {"exactly the limit", std::string(10, 'x'), 10},
      {"with NUL characters", std::string("a\0b\0c", 5), 10},
      {"larger than a read buffer", std::string(300000, 'y'), 300000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    writeText(dir / "f", c.text);
    const auto read = readRegularFile(dir / "f", c.limit);
    EXPECT_TRUE(read.ok()) << read.problem;
    EXPECT_EQ(read.text, c.text);
    EXPECT_EQ(read.problem, "");
  }
  // Through a link, as a user's settings file often is.
  ASSERT_EQ(::symlink((dir / "f").c_str(), (dir / "link").c_str()), 0);
  EXPECT_EQ(readRegularFile(dir / "link", 300000).text.size(), 300000u);
}

TEST(FileRead, RefusesWhatIsNoRegularFileAndSaysWhatItIs) {
  TempDir dir;
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  std::filesystem::create_directory(dir / "folder");
  // A socket in its own short-named folder: a socket's path has a small limit.
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const std::string sockPath = (dir / "s").string();
  ASSERT_LT(sockPath.size(), sizeof addr.sun_path);
  std::strcpy(addr.sun_path, sockPath.c_str());
  ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(::symlink((dir / "pipe").c_str(), (dir / "link-to-pipe").c_str()), 0);
  ASSERT_EQ(::symlink((dir / "gone").c_str(), (dir / "dangling").c_str()), 0);
  writeText(dir / "file", "x");
  const struct {
    std::string path;
    int error;
    std::string problem;
  } cases[] = {
      // A pipe with no writer would block the reader for ever.
      {(dir / "pipe").string(), EINVAL, "it is a pipe, not a file"},
      {(dir / "link-to-pipe").string(), EINVAL, "it is a pipe, not a file"},
      {(dir / "folder").string(), EISDIR, "it is a folder, not a file"},
      {sockPath, EINVAL, "it is a socket, not a file"},
      // A device such as /dev/zero would be read until memory runs out.
      {"/dev/null", EINVAL, "it is a device, not a file"},
      {(dir / "missing").string(), ENOENT, std::strerror(ENOENT)},
      {(dir / "dangling").string(), ENOENT, std::strerror(ENOENT)},
      {(dir / "file" / "below").string(), ENOTDIR, std::strerror(ENOTDIR)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const auto read = readRegularFile(c.path, 1024);
    EXPECT_FALSE(read.ok());
    EXPECT_EQ(read.error, c.error);
    EXPECT_EQ(read.problem, c.problem);
    EXPECT_EQ(read.text, "");
  }
  ::close(sock);
}

TEST(FileRead, AFileOverTheLimitIsRefusedWithoutReadingIt) {
  TempDir dir;
  writeText(dir / "f", std::string(11, 'x'));
  auto read = readRegularFile(dir / "f", 10);
  EXPECT_EQ(read.error, EFBIG);
  EXPECT_EQ(read.problem, "it is larger than 10 octets");
  EXPECT_EQ(read.text, "");
  // A sparse file of 16 GiB is refused by its size, not read.
  const int fd = ::open((dir / "huge").c_str(), O_WRONLY | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, off_t{1} << 34), 0);
  ::close(fd);
  read = readRegularFile(dir / "huge", 16 * 1024 * 1024);
  EXPECT_EQ(read.error, EFBIG);
  EXPECT_EQ(read.problem, "it is larger than 16 MiB");
}

TEST(FileRead, SizesAreSaidInTheLargestWholeUnit) {
  EXPECT_EQ(platform::com::sizeText(1), "1 octet");
  EXPECT_EQ(platform::com::sizeText(1000), "1000 octets");
  EXPECT_EQ(platform::com::sizeText(1024), "1 KiB");
  EXPECT_EQ(platform::com::sizeText(1536), "1536 octets");
  EXPECT_EQ(platform::com::sizeText(16 * 1024 * 1024), "16 MiB");
}

}  // namespace
