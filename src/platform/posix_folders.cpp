/*
 * Finds the user's folders from environment variables, trying the program's own variable first,
 * then the XDG one, then a fixed place under the home folder. The paths are only put together
 * here; no folder is created or checked.
 */
#include "platform/folders.h"

#include <cstdlib>
#include <string_view>

namespace {
std::filesystem::path fromEnv(const char* name) {
    const char* v = std::getenv(name);
    // A variable set to nothing counts as unset.
    return (v && *v) ? std::filesystem::path(v) : std::filesystem::path();
}

std::filesystem::path home() {
    auto h = fromEnv("HOME");
    // Without HOME the system's temporary folder takes its place.
    return h.empty() ? std::filesystem::temp_directory_path() : h;
}

std::filesystem::path firstOf(const char* ours, const char* xdg, std::string_view fallback) {
    if (auto p = fromEnv(ours); !p.empty()) return p;
    if (auto p = fromEnv(xdg); !p.empty()) return p;
    return home() / fallback;
}
} // namespace

std::filesystem::path gf_programFolder() { return std::filesystem::current_path(); }
std::filesystem::path gf_appDataFolder() { return firstOf("VNTR_APPDATA", "XDG_CONFIG_HOME", ".config"); }
std::filesystem::path gf_commonAppDataFolder() {
    return firstOf("VNTR_COMMON_APPDATA", "XDG_DATA_HOME", ".local/share");
}
std::string gf_downloadBaseSetting() {
    const char* v = std::getenv("VNTR_DOWNLOAD_BASE");
    return v ? std::string(v) : std::string();
}
std::filesystem::path gf_documentsFolder() { return firstOf("VNTR_DOCUMENTS", "XDG_DOCUMENTS_DIR", "Documents"); }
