// Replacing a file whole: its mode survives, a planted link is never written through, and a
// write killed at any moment leaves the old file or the new one, and at most its hidden
// pending file beside it, which the next write removes.
#include "platform/com/file_replace.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "tests/platform/com/test_support.h"

using comtest::readText;
using comtest::TempDir;
using comtest::writeText;
using platform::com::replaceFileContents;

namespace {

std::set<std::string> namesIn(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    names.insert(e.path().filename().string());
  return names;
}

mode_t modeOf(const std::filesystem::path& p) {
  struct stat st {};
  EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
  return st.st_mode & 07777;
}

TEST(FileReplace, KeepsTheModeOfTheFileItReplacesAndMasksANewOne) {
  TempDir dir;
  const auto path = dir / "f.json";
  const mode_t mask = ::umask(022);
  EXPECT_EQ(replaceFileContents(path, "one", 0666), 0);
  EXPECT_EQ(modeOf(path), 0644u);
  ::chmod(path.c_str(), 0600);
  EXPECT_EQ(replaceFileContents(path, "two", 0666), 0);
  EXPECT_EQ(modeOf(path), 0600u);
  ::chmod(path.c_str(), 0640);
  EXPECT_EQ(replaceFileContents(path, "three", 0666), 0);
  ::umask(mask);
  EXPECT_EQ(modeOf(path), 0640u);
  EXPECT_EQ(readText(path), "three");
  EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"f.json"});
}

TEST(FileReplace, ALinkAtTheTargetIsReplacedNotWrittenThrough) {
  TempDir dir;
  writeText(dir / "victim", "precious");
  ASSERT_EQ(::symlink((dir / "victim").c_str(), (dir / "f.json").c_str()), 0);
  EXPECT_EQ(replaceFileContents(dir / "f.json", "new", 0644), 0);
  EXPECT_EQ(readText(dir / "victim"), "precious");
  EXPECT_FALSE(std::filesystem::is_symlink(dir / "f.json"));
  EXPECT_EQ(readText(dir / "f.json"), "new");
}

TEST(FileReplace, AFailureLeavesTheTargetAndNoTemporaryFile) {
  TempDir dir;
  EXPECT_EQ(replaceFileContents(dir / "missing" / "f", "x", 0644), ENOENT);
  std::filesystem::create_directory(dir / "folder");
  writeText(dir / "folder" / "inside", "kept");
  EXPECT_NE(replaceFileContents(dir / "folder", "x", 0644), 0) << "a folder is not replaced by a file";
  EXPECT_EQ(readText(dir / "folder" / "inside"), "kept");
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  EXPECT_EQ(replaceFileContents(dir / "pipe", "x", 0644), EINVAL)
      << "a pipe or device is not swapped for a file";
  EXPECT_TRUE(std::filesystem::is_fifo(dir / "pipe"));
  EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"folder", "pipe"}));
}

std::set<std::string> pendingNamesOf(const std::filesystem::path& target) {
  std::set<std::string> names;
  for (const auto& p : platform::com::pendingNames(target)) names.insert(p.filename().string());
  return names;
}

// Kills at spread-out moments of a large write: each leaves the whole old or the whole new
// contents; what stands beside the target is at most a pending file, and the next write
// leaves nothing beside it.
TEST(FileReplace, AKilledWriteLeavesNothingTheNextWriteDoesNotRemove) {
  TempDir dir;
  const auto path = dir / "report.prn";
  const std::string before(1 << 20, 'o');
  const std::string after(8 << 20, 'n');
  writeText(path, before);
  const std::set<std::string> pending = pendingNamesOf(path);
  for (int k = 0; k < 12; ++k) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (;;) replaceFileContents(path, after, 0644);
    }
    ::usleep(static_cast<useconds_t>(2000 + 3000 * k));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    for (const auto& name : namesIn(dir.path()))
      EXPECT_TRUE(name == "report.prn" || pending.count(name)) << "kill " << k << ": " << name;
    const std::string now = readText(path);
    EXPECT_TRUE(now == before || now == after) << "kill " << k << ": " << now.size() << " octets";
    EXPECT_EQ(replaceFileContents(path, before, 0644), 0);
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"report.prn"}) << "kill " << k;
  }
}

// The moment between naming the whole file and the rename, made to happen: a write killed
// there left a hidden copy beside the target that nothing removed.
TEST(FileReplace, TheNextWriteRemovesWhatAKilledWriteLeftAndNothingElse) {
  TempDir dir;
  const auto path = dir / "settings.json";
  const auto names = platform::com::pendingNames(path);
  ASSERT_EQ(names.size(), static_cast<size_t>(platform::com::kPendingSlots));
  for (const auto& n : names) {
    EXPECT_EQ(n.parent_path(), dir.path());
    EXPECT_EQ(n.filename().string().front(), '.') << "hidden";
    EXPECT_LE(n.filename().string().size(), 16u) << "short, so any target name fits beside it";
  }
  EXPECT_EQ(platform::com::pendingNames(dir / "other.json").front().parent_path(), dir.path());
  EXPECT_NE(platform::com::pendingNames(dir / "other.json"), names) << "each target has names of its own";

  // Killed writes left whole copies under two of the names: a process took each name and died.
  for (const auto& n : {names[0], names[3]}) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const int fd = ::open(n.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
      ::flock(fd, LOCK_EX);
      if (::write(fd, "left", 4) != 4) ::_exit(1);
      ::raise(SIGKILL);
    }
    ::waitpid(child, nullptr, 0);
  }
  // A live write holds a third; a link someone planted stands at a fourth.
  writeText(names[1], "live");
  const int held = ::open(names[1].c_str(), O_RDONLY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  writeText(dir / "victim", "precious");
  ASSERT_EQ(::symlink((dir / "victim").c_str(), names[2].c_str()), 0);

  EXPECT_EQ(replaceFileContents(path, "new", 0644), 0);
  EXPECT_EQ(readText(path), "new");
  EXPECT_EQ(namesIn(dir.path()),
            (std::set<std::string>{"settings.json", "victim", names[1].filename().string(),
                                   names[2].filename().string()}));
  EXPECT_EQ(readText(names[1]), "live");
  EXPECT_EQ(readText(dir / "victim"), "precious");
  ::close(held);
}

// As many writes of one target as it has pending names can be under way; one more fails and
// leaves everything as it was.
TEST(FileReplace, WithEveryPendingNameHeldAWriteFailsAndChangesNothing) {
  TempDir dir;
  const auto path = dir / "f.json";
  writeText(path, "old");
  std::vector<int> held;
  for (const auto& n : platform::com::pendingNames(path)) {
    writeText(n, "live");
    held.push_back(::open(n.c_str(), O_RDONLY));
    ASSERT_EQ(::flock(held.back(), LOCK_EX), 0);
  }
  EXPECT_EQ(replaceFileContents(path, "new", 0644), EBUSY);
  EXPECT_EQ(readText(path), "old");
  EXPECT_EQ(namesIn(dir.path()).size(), 1u + platform::com::kPendingSlots);
  ::close(held.back());  // one write ends without its rename, as a killed one does
  held.pop_back();
  EXPECT_EQ(replaceFileContents(path, "new", 0644), 0);
  EXPECT_EQ(readText(path), "new");
  EXPECT_EQ(namesIn(dir.path()).size(), 1u + platform::com::kPendingSlots - 1);
  for (const int fd : held) ::close(fd);
}

}  // namespace
