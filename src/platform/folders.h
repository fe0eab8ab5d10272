#pragma once
// Known folders of the user's system.
#include <filesystem>

// The program folder: the folder the program runs in (the current folder).
std::filesystem::path gf_programFolder();
// The user's (roaming) application-data folder: $VNTR_APPDATA, else $XDG_CONFIG_HOME, else ~/.config.
std::filesystem::path gf_appDataFolder();
// The common application-data folder for all users: $VNTR_COMMON_APPDATA, else $XDG_DATA_HOME, else ~/.local/share.
std::filesystem::path gf_commonAppDataFolder();
// The user's documents folder: $VNTR_DOCUMENTS, else $XDG_DOCUMENTS_DIR, else ~/Documents.
std::filesystem::path gf_documentsFolder();
