#pragma once
// Replacing a file's contents so that a reader sees the old or the new file, never half of
// one. The new contents go to an unnamed file in the target's folder, which is named only once
// it is whole and synced, for the moment before the rename. That pending name is short (any
// valid target name fits beside it), made exclusively (never a link someone planted) and the
// same for every write of the target: a write killed in that moment leaves its whole file
// there, hidden, and the next write of the target removes it.
#include <sys/types.h>

#include <filesystem>
#include <string_view>
#include <vector>

#include "platform/com/export.h"

namespace platform::com {

// Writes `content` to `target` (not following a link at `target` itself: the link is
// replaced). The file keeps the mode of the file it replaces, else gets `newFileMode`
// (limited by the user's mask). Returns 0, or the errno of the step that failed; then the
// target is as it was and no temporary file is left.
PLAT_API int replaceFileContents(const std::filesystem::path& target, std::string_view content,
                                 mode_t newFileMode);

// The hidden names a write of `target` may hold for that moment, beside it: as many as writes
// of one target may run at once; with all of them held, a write fails with EBUSY. A file under
// one of them that no live write holds is a killed write's leftover.
constexpr int kPendingSlots = 8;
PLAT_API std::vector<std::filesystem::path> pendingNames(const std::filesystem::path& target);

}  // namespace platform::com
