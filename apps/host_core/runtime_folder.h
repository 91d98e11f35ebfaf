#pragma once
// The toolkit's runtime folder when the environment names none (XDG_RUNTIME_DIR unset).
#include <filesystem>
#include <string>

namespace host_core {

// In `base` (the system's temporary folder): velumor-runtime-UID when it is a real folder of
// this user's that nobody else may enter, made so when it is not there. Where that name is
// taken (by a link, another user's folder, an open one), neither used nor changed, the host
// uses a private folder beside it, velumor-runtime-UID-XXXXXX: the one an earlier start made
// when there is one, so that starts do not leave a new folder each. Empty, with why in
// `problem`, when there is no private folder to be had.
std::string privateRuntimeFolder(const std::filesystem::path& base, std::string& problem);
// The same in the system's temporary folder.
std::string privateRuntimeFolder(std::string& problem);

}  // namespace host_core
