#pragma once
// What the interactive host checks in its environment before the toolkit starts: the toolkit
// itself aborts advising a reinstall where these fail, so the host says what helps instead.
#include <string>
#include <vector>

namespace velumor_host {

// Whether the toolkit has somewhere to draw: a platform without a display server (offscreen,
// minimal, vnc ...) or the display of an X or Wayland server.
bool hasDisplay();

// The platforms the toolkit can load, from its plugin folders ("offscreen", "xcb", ...).
std::vector<std::string> availablePlatforms();

// Whether the platform QT_QPA_PLATFORM asks for is there; if not, `problem` says what was asked
// for and what there is.
bool platformExists(std::string& problem);

}  // namespace velumor_host
