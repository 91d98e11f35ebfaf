// The runtime folder the host makes when the environment names none: the user's own private
// folder, and where that name is taken, one private folder beside it that every later start
// takes again instead of leaving a new one behind.
#include "apps/host_core/runtime_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>

#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

std::set<std::string> namesIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

unsigned modeOf(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
  return st.st_mode & 07777;
}

const std::string kName = "velumor-runtime-" + std::to_string(::getuid());

TEST(RuntimeFolder, TheUsersOwnPrivateFolderIsMadeOnceAndTakenAgain) {
  testsupport::TempDir base{"runtime"};
  std::string problem;
  EXPECT_EQ(host_core::privateRuntimeFolder(base.path(), problem), (base / kName).string());
  EXPECT_EQ(modeOf(base / kName), 0700u);
  EXPECT_EQ(host_core::privateRuntimeFolder(base.path(), problem), (base / kName).string());
  EXPECT_EQ(namesIn(base.path()), std::set<std::string>{kName});
  EXPECT_EQ(problem, "");
}

// Where the name is taken, what stands there is neither used nor changed; one private folder
// beside it serves every start.
TEST(RuntimeFolder, WhereTheNameIsTakenOneFallbackServesEveryStart) {
  const struct {
    const char* what;
    std::function<void(const testsupport::TempDir&)> plant;
  } cases[] = {
      {"a link to a folder",
       [](const testsupport::TempDir& b) {
         fs::create_directory(b / "target");
         fs::create_symlink(b / "target", b / kName);
       }},
      {"a folder others may enter",
       [](const testsupport::TempDir& b) {
         fs::create_directory(b / kName);
         fs::permissions(b / kName, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                        fs::perms::others_read | fs::perms::others_exec);
       }},
      {"a file", [](const testsupport::TempDir& b) { std::ofstream(b / kName) << "x"; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::TempDir base{"runtime"};
    c.plant(base);
    const std::set<std::string> planted = namesIn(base.path());
    const unsigned plantedMode = modeOf(base / kName);
    std::string problem;
    const std::string first = host_core::privateRuntimeFolder(base.path(), problem);
    ASSERT_EQ(fs::path(first).parent_path(), base.path()) << problem;
    const std::string fallback = fs::path(first).filename().string();
    EXPECT_EQ(fallback.rfind(kName + "-", 0), 0u) << fallback;
    EXPECT_EQ(fallback.size(), kName.size() + 7);
    EXPECT_EQ(modeOf(first), 0700u);
    for (int start = 0; start < 5; ++start)
      EXPECT_EQ(host_core::privateRuntimeFolder(base.path(), problem), first);
    std::set<std::string> expected = planted;
    expected.insert(fallback);
    EXPECT_EQ(namesIn(base.path()), expected) << "one folder beside what was there, whatever the starts";
    EXPECT_EQ(modeOf(base / kName), plantedMode) << "what was there is not changed";
  }
}

// A folder that merely looks like an earlier fallback is not taken: it must be the user's own
// real folder that nobody else may enter.
TEST(RuntimeFolder, OnlyAPrivateFolderOfTheUsersIsTakenAsAnEarlierFallback) {
  testsupport::TempDir base{"runtime"};
  fs::create_symlink(base / "elsewhere", base / kName);  // the name is taken
  fs::create_directory(base / "elsewhere");
  fs::create_directory(base / (kName + "-aaaaaa"));  // open to others
  fs::permissions(base / (kName + "-aaaaaa"), fs::perms::owner_all | fs::perms::others_exec);
  fs::create_symlink(base / "elsewhere", base / (kName + "-bbbbbb"));  // a link
  fs::create_directory(base / (kName + "-cccccccc"));                  // not a name the host makes
  fs::permissions(base / (kName + "-cccccccc"), fs::perms::owner_all);
  fs::create_directory(base / (kName + "-zzzzzz"));  // private, the user's own: taken
  fs::permissions(base / (kName + "-zzzzzz"), fs::perms::owner_all);
  std::string problem;
  EXPECT_EQ(host_core::privateRuntimeFolder(base.path(), problem), (base / (kName + "-zzzzzz")).string());
  if (::geteuid() == 0) {
    // Another user's private folder of that name is not this user's.
    ASSERT_EQ(::chown((base / (kName + "-zzzzzz")).c_str(), 65534, 65534), 0);
    const std::string made = host_core::privateRuntimeFolder(base.path(), problem);
    EXPECT_NE(made, (base / (kName + "-zzzzzz")).string());
    EXPECT_EQ(modeOf(made), 0700u);
  }
}

TEST(RuntimeFolder, WithNoPrivateFolderToBeHadItSaysWhy) {
  testsupport::TempDir base{"runtime"};
  const fs::path file = base / "not-a-folder";
  std::ofstream(file) << "x";
  std::string problem;
  EXPECT_EQ(host_core::privateRuntimeFolder(file, problem), "");
  EXPECT_EQ(problem, "no private runtime folder: " + (file / kName).string() + " is not one and " +
                         (file / kName).string() + "-XXXXXX cannot be made (Not a directory)");
}

}  // namespace
