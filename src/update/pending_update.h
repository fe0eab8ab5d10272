#pragma once
// Stand-ins for the downloads of the update unit that the airport files use
// before that unit exists. They fetch nothing; the update unit replaces them
// with its own functions of the same names (prefixed gf_, and `downloader`).
#include <filesystem>
#include <string>

namespace pending {

// Stand-in: the base of the archived airport files; empty, as no server is set.
std::string p3dDownloadUrl();
// Stand-in: no transfer is made; the download fails and the target is not touched.
bool downloader(const std::string& url, const std::filesystem::path& target, bool untranslated);

} // namespace pending
