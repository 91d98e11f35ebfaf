#include "apps/host_core/runtime_folder.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace host_core {

namespace {

// A folder of this user's that nobody else may enter, not a link to one.
bool privateFolder(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
         (st.st_mode & 0777) == 0700;
}

// The private folders an earlier start made beside `wanted` (its name and six characters), in
// name order, so that every start takes the same one.
std::vector<std::string> earlierFallbacks(const std::filesystem::path& base, const std::string& name) {
  std::vector<std::string> found;
  DIR* dir = ::opendir(base.c_str());
  if (!dir) return found;
  const std::string prefix = name + "-";
  while (const dirent* e = ::readdir(dir)) {
    const std::string entry = e->d_name;
    if (entry.size() == prefix.size() + 6 && entry.compare(0, prefix.size(), prefix) == 0 &&
        privateFolder((base / entry).string()))
      found.push_back((base / entry).string());
  }
  ::closedir(dir);
  std::sort(found.begin(), found.end());
  return found;
}

}  // namespace

std::string privateRuntimeFolder(const std::filesystem::path& base, std::string& problem) {
  const std::string name = "velumor-runtime-" + std::to_string(::getuid());
  const std::string wanted = (base / name).string();
  if (::mkdir(wanted.c_str(), 0700) == 0) return wanted;
  if (errno == EEXIST && privateFolder(wanted)) return wanted;
  if (const std::vector<std::string> earlier = earlierFallbacks(base, name); !earlier.empty())
    return earlier.front();
  const std::string pattern = wanted + "-XXXXXX";
  std::string fresh = pattern;
  if (::mkdtemp(fresh.data())) return fresh;
  const int why = errno;
  problem = "no private runtime folder: " + wanted + " is not one and " + pattern + " cannot be made (" +
            std::strerror(why) + ")";
  return {};
}

std::string privateRuntimeFolder(std::string& problem) {
  std::error_code ec;
  std::filesystem::path base = std::filesystem::temp_directory_path(ec);
  if (ec) base = "/tmp";
  return privateRuntimeFolder(base, problem);
}

}  // namespace host_core
