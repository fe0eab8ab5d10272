#pragma once
// The self-update: the version check on the first start of a process (the
// version file of the update server; a newer version's installer is downloaded
// and unpacked into the program folder, and the start-up stops with a message
// that tells the user to run it), and the version step after the options are
// loaded. The program never starts the installer itself. Start-up thread only.
#include <filesystem>
#include <string>

#include <curl/curl.h>

#include "foundation/version.h"
#include "update/zip_archive.h"

extern const std::filesystem::path g_versionFile;    // "version.json"
extern const std::filesystem::path g_installerFile;  // "install_new_version.exe"

// Downloads the version file from url and parses its first line; 0.0.0 when
// it cannot be downloaded or read, or its first line is empty or longer than
// a version text can be.
Version lf_downloadVersionFile(CURL* handle, const std::string& url);
// The version named by the first line of the downloaded version file, which
// is removed then; 0.0.0 when it cannot be read or its first line is empty.
Version lf_readVersionFile(const std::filesystem::path& file);
// When the server names a newer version and its installer was unpacked:
// throws vtl::UserErrorException 99 naming the installer. Otherwise it logs or
// shows why and returns.
void gf_checkForNewVersion();
// "setup_Vantrell_P3D_d_v{}.zip" of the version.
std::string gf_installerZipName(const Version& v);
// Downloads and unpacks the installer of version v; true when the archive's
// one ".exe" entry was written whole to "install_new_version.exe".
bool lf_downloadNewVersion(const Version& v);
// The unpacking step of the download: true when the archive at zipPath holds
// exactly one ".exe" entry and it was written whole to "install_new_version.exe".
bool lf_unpackInstaller(const std::filesystem::path& zipPath, const std::string& zipName);
// Writes one archive entry to "install_new_version.exe" through a temporary
// file; sets `result` when the entry was written whole (its CRC checked). An
// entry stating more than the installer's cap, or inflating beyond its stated
// size, is refused and nothing of it stays; so is one that cannot be renamed
// into place.
void lf_unzipInstallerEntry(bool& result, const ZipArchive& archive, const std::string& zipName, const ZipEntry& entry);
// The version step: records the running version in PROGRAM_VERSION; after an
// update it also removes the old installer and asks for both scans.
void gf_updateProgramVersion();
