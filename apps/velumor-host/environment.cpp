#include "apps/velumor-host/environment.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QLibraryInfo>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace velumor_host {

namespace {

bool isSet(const char* name) {
  const char* v = std::getenv(name);
  return v && *v;
}

// Whether an X server listens at DISPLAY. A local display (":0", "unix:0.0") is a socket; a
// display whose server is gone has none. A remote display: only connecting tells.
bool xServed() {
  if (!isSet("DISPLAY")) return false;
  std::string d = std::getenv("DISPLAY");
  if (d.rfind("unix:", 0) == 0) d.erase(0, 4);
  if (d.empty() || d[0] != ':') return true;
  const std::string number =
      d.substr(1, d.find('.') == std::string::npos ? std::string::npos : d.find('.') - 1);
  std::error_code ec;
  return std::filesystem::exists("/tmp/.X11-unix/X" + number, ec);
}

// Whether a Wayland compositor listens at WAYLAND_DISPLAY (a name in the runtime folder, or a
// path), and the toolkit has a Wayland platform to talk to it with.
bool waylandServed() {
  if (!isSet("WAYLAND_DISPLAY")) return false;
  std::filesystem::path socket = std::getenv("WAYLAND_DISPLAY");
  if (socket.is_relative()) {
    if (!isSet("XDG_RUNTIME_DIR")) return false;
    socket = std::filesystem::path(std::getenv("XDG_RUNTIME_DIR")) / socket;
  }
  struct stat st {};
  if (::stat(socket.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode)) return false;
  const std::vector<std::string> names = availablePlatforms();
  return names.empty() || std::any_of(names.begin(), names.end(),
                                      [](const std::string& n) { return n.rfind("wayland", 0) == 0; });
}

}  // namespace

// A Wayland display nobody serves counts as none, as a dead X display does: the toolkit would
// try it, fail, and abort.
bool hasDisplay() {
  const char* qpa = std::getenv("QT_QPA_PLATFORM");
  const std::string asked = qpa ? qpa : "";
  if (asked.empty()) return waylandServed() || xServed();
  // A list ("wayland;xcb") needs one entry with somewhere to draw.
  for (size_t start = 0; start <= asked.size();) {
    size_t end = asked.find(';', start);
    if (end == std::string::npos) end = asked.size();
    const std::string entry = asked.substr(start, end - start);
    start = end + 1;
    if (entry.rfind("wayland", 0) == 0) {
      if (waylandServed()) return true;
    } else if (entry.rfind("xcb", 0) == 0) {
      if (xServed()) return true;
    } else if (!entry.empty()) {
      return true;  // offscreen, minimal, vnc ...: no display server needed
    }
  }
  return false;
}

std::vector<std::string> availablePlatforms() {
  std::vector<std::string> folders;
  if (const char* extra = std::getenv("QT_QPA_PLATFORM_PLUGIN_PATH"); extra && *extra)
    folders.emplace_back(extra);
  folders.push_back(QLibraryInfo::path(QLibraryInfo::PluginsPath).toStdString() + "/platforms");
  std::vector<std::string> names;
  for (const auto& folder : folders) {
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      const std::string file = it->path().filename().string();
      if (file.rfind("libq", 0) != 0 || it->path().extension() != ".so") continue;
      const std::string name = file.substr(4, file.size() - 7);
      if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

// With a platform asked for that the toolkit lacks, it aborts advising a reinstall; this says
// what was asked for and what there is. A list ("wayland;xcb") needs one it has; the empty
// list is left to the toolkit, which may know plugins this cannot see.
bool platformExists(std::string& problem) {
  const char* qpa = std::getenv("QT_QPA_PLATFORM");
  if (!qpa || !*qpa) return true;
  const std::vector<std::string> names = availablePlatforms();
  if (names.empty()) return true;
  std::string asked = qpa;
  for (size_t start = 0; start <= asked.size();) {
    size_t end = asked.find(';', start);
    if (end == std::string::npos) end = asked.size();
    const std::string entry = asked.substr(start, end - start);
    const std::string name = entry.substr(0, entry.find(':'));
    if (std::find(names.begin(), names.end(), name) != names.end()) return true;
    start = end + 1;
  }
  if (asked.size() > 80) {
    asked.resize(80);
    asked += "...";
  }
  std::string list;
  for (const auto& n : names) list += (list.empty() ? "" : ", ") + n;
  problem =
      "QT_QPA_PLATFORM asks for \"" + asked + "\", which is not there; the platforms there are: " + list;
  return false;
}

}  // namespace velumor_host
