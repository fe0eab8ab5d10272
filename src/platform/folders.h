#pragma once
// Known folders of the user's system.
#include <filesystem>
#include <string>
#include <string_view>

// The program folder: the folder the program runs in (the current folder).
std::filesystem::path gf_programFolder();
// The user's (roaming) application-data folder: $VNTR_APPDATA, else $XDG_CONFIG_HOME, else ~/.config.
std::filesystem::path gf_appDataFolder();
// The common application-data folder for all users: $VNTR_COMMON_APPDATA, else $XDG_DATA_HOME, else ~/.local/share.
std::filesystem::path gf_commonAppDataFolder();
// The user's documents folder: $VNTR_DOCUMENTS, else $XDG_DOCUMENTS_DIR, else ~/Documents.
std::filesystem::path gf_documentsFolder();
// The download server set for this run ($VNTR_DOWNLOAD_BASE); empty when none is set.
std::string gf_downloadBaseSetting();

// ---- Windows paths ----
// The simulator's files name Windows paths ("C:\ProgramData\...", "E:\AI\Aircraft",
// relative paths with backslashes). gf_localPath turns such a text into a local
// path: a drive letter maps to its folder of the drive table (platform/registry.h),
// backslashes become separators, and every name is matched without regard to
// case against what exists (the first name that does not exist and all after it
// are kept as written). A POSIX path is taken as it is, with the same matching.
std::filesystem::path gf_localPath(std::string_view windowsPath);
// The entry of `folder` whose name equals `name` regardless of ASCII case (the
// exact name first); empty when there is none.
std::filesystem::path gf_findNoCase(const std::filesystem::path& folder, std::string_view name);
