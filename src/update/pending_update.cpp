// Stand-ins for the downloads of the update unit (see pending_update.h).
#include "update/pending_update.h"

namespace pending {

std::string p3dDownloadUrl() { return {}; }
bool downloader(const std::string&, const std::filesystem::path&, bool) { return false; }

} // namespace pending
