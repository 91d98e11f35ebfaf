#pragma once
// Reading a whole settings or description file that someone else may have put in its place:
// only a regular file is read, and only up to a limit. Opening a pipe would wait for a writer
// that never comes; a device such as /dev/zero would be read until memory runs out.
#include <cstddef>
#include <filesystem>
#include <string>

#include "platform/com/export.h"

namespace platform::com {

struct FileText {
  std::string text;
  // 0 when read; else the errno of the step that failed: ENOENT when there is no file,
  // EISDIR for a folder, EINVAL for anything else that is not a regular file (pipe, device,
  // socket), EFBIG for a file over the limit.
  int error = 0;
  // What is wrong, for a message after the file's name and a colon: "it is a pipe, not a
  // file", "it is larger than 16 MiB", "Permission denied" ...; empty when read.
  std::string problem;
  bool ok() const { return error == 0; }
};

// The contents of the regular file at `path` (links followed), of at most `limit` octets.
PLAT_API FileText readRegularFile(const std::filesystem::path& path, std::size_t limit);

// What a file of `mode` (from stat, or lstat: a link is one too) is when it is no regular file,
// as the messages above say it: "it is a pipe, not a file", "it is a link, not a file" ...
PLAT_API std::string notAFileText(unsigned mode);

// "16 MiB", "512 KiB", "100 octets": a limit as the messages above give it.
PLAT_API std::string sizeText(std::size_t octets);

}  // namespace platform::com
