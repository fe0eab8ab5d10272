// The version check with the installer download, and the version step.
#include "update/version_check.h"

#include "foundation/durable_write.h"
#include "foundation/exceptions.h"
#include "foundation/folder_files.h"
#include "foundation/log.h"
#include "foundation/options.h"
#include "foundation/text_file.h"
#include "platform/durable_file.h"
#include "status/messages.h"
#include "update/downloads.h"
#include "update/zip_archive.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace fs = std::filesystem;

// Compares the version the update server names with the running one, fetches and unpacks the
// installer of a newer version, and keeps the stored version in step. gf_checkForNewVersion passes
// the parsed version to lf_downloadNewVersion, which hands the zip to lf_unpackInstaller and
// lf_unzipInstallerEntry; success comes back as a bool and ends in an exception that names the
// installer. Version 0.0.0 stands for a version that could not be had. Both file names are
// relative and resolve against the current folder.
const fs::path g_versionFile{"version.json"};
const fs::path g_installerFile{"install_new_version.exe"};

namespace {

constexpr const char* kProductName = "Vantrell_P3D";
// A version text is three numbers or a small JSON object.
constexpr std::size_t kMaxVersionLineBytes = 4096;

// The length test comes first because size() - 4 would wrap around for a shorter name and make
// substr throw. "Setup.EXE" counts as well, as the last four characters are compared in lower
// case.
bool lf_isInstaller(const ZipEntry& entry)
{
    if (entry.isFolder() || entry.name.size() < 4) return false;
    std::string extension = entry.name.substr(entry.name.size() - 4);
    // std::tolower is undefined for negative values, which a plain char can hold for bytes above
    // 127, hence the cast.
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension == ".exe";
}

} // namespace

Version lf_downloadVersionFile(CURL* handle, const std::string& url)
{
    if (!downloader(handle, url, g_versionFile, false, DownloadKind::versionFile)) {
        gf_logError(fmt::format("downloading \"{}\" failed", url));
        return {};
    }
    return lf_readVersionFile(g_versionFile);
}

Version lf_readVersionFile(const fs::path& file)
{
    const std::optional<std::string> line = gf_readFirstLine(file, kMaxVersionLineBytes);
    // The line is already in memory, so the file can go before the result is looked at; both paths
    // then leave no old answer behind.
    gf_removeIfExists(file);
    if (!line) {
        gf_log(fmt::format("{} has no first line of at most {} bytes", file.string(), kMaxVersionLineBytes));
        return {};
    }
    return gf_parseVersion(*line);
}

std::string gf_installerZipName(const Version& v) { return fmt::format("setup_{}_d_v{}.zip", kProductName, v.toString()); }

void lf_unzipInstallerEntry(bool& result, const ZipArchive& archive, const std::string& zipName, const ZipEntry& entry)
{
    // An old installer that cannot be removed makes the rename below fail:
    // reported there, as every other failure of the unpacking.
    gf_removeQuietly(g_installerFile);
    // The stated size is checked before a file is opened, so an entry over the cap needs no
    // cleaning up.
    const std::uint64_t cap = gf_downloadLimits().maxInstallerBytes;
    if (entry.size > cap) {
        gf_logError(fmt::format("{} in {} states {} bytes, more than the {} an installer may have", entry.name, zipName,
                                entry.size, cap));
        return;
    }
    // The bytes go to a suffixed name in the same folder, so an interrupted write leaves no half
    // installer under the final name.
    fs::path partial = g_installerFile;
    partial += kPartialDownloadSuffix;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(std::fopen(partial.c_str(), "wb"), &std::fclose);
    if (!out) {
        gf_logError(fmt::format("could not open output file: {}", partial.string()));
        return;
    }
    // Never more than the entry states: an entry that inflates beyond its size is refused.
    std::uint64_t written = 0;
    bool beyondSize = false;
    int code = archive.readContent(entry, [&](std::string_view part) {
        // With 10 bytes stated and 8 written, a part of 3 makes 11 and is refused before any of it
        // reaches the file.
        if (written + part.size() > entry.size) {
            beyondSize = true;
            return false;
        }
        written += part.size();
        return std::fwrite(part.data(), 1, part.size(), out.get()) == part.size();
    });
    // The sink only catches surplus bytes. An entry that ends early still returns 0, so the total
    // is compared here.
    if (code == 0 && written != entry.size) code = -1;
    // Whole on the disk before it takes the installer's name.
    if (code == 0 && !gf_forceToDisk(out.get())) code = -1;
    // release() gives up ownership, so the deleter does not close the file a second time. Closing
    // can still fail on buffered bytes, so its result counts, but an earlier error code is kept
    // for the log.
    if (std::fclose(out.release()) != 0 && code == 0) code = -1;
    if (beyondSize)
        gf_logError(fmt::format("{} in {} inflates to more than its {} bytes", entry.name, zipName, entry.size));
    if (code != 0) {
        gf_logError(fmt::format("unzipping error code : {}", code));
        gf_removeQuietly(partial);
        return;
    }
    if (!gf_renameDurably(partial, g_installerFile)) {
        gf_logError(fmt::format("could not rename {} to {}: {}", partial.string(), g_installerFile.string(),
                                std::strerror(errno)));
        gf_removeQuietly(partial);
        return;
    }
    gf_log(fmt::format("{} unzipped to {}", zipName, g_installerFile.string()));
    // Set only past every early return, so the caller's initial false covers each failure.
    result = true;
}

bool lf_downloadNewVersion(const Version& v)
{
    const std::string name = gf_installerZipName(v);
    const fs::path zipPath{name};
    CurlHandle handle = gf_curlEasyInit();
    bool result = false;
    if (downloader(handle.get(), gf_downloadBase() + "release/" + name, zipPath, true, DownloadKind::installer)) {
        gf_log(fmt::format("downloaded {}", name));
        result = lf_unpackInstaller(zipPath, name);
    } else {
        gf_showMessage(fmt::format("Downloading program installer file version {} failed", v.toString()), true);
    }
    // The archive object inside lf_unpackInstaller is gone by now, so the zip is closed when it is
    // removed, whether or not the unpacking worked.
    gf_removeIfExists(zipPath);
    return result;
}

bool lf_unpackInstaller(const fs::path& zipPath, const std::string& zipName)
{
    ZipArchive archive(zipPath);
    if (!archive.isOpen()) {
        gf_logError(fmt::format("could not open {}", zipName));
        return false;
    }
    std::vector<ZipEntry> installers;
    for (ZipEntry& entry : archive.entries()) {
        if (lf_isInstaller(entry)) installers.push_back(std::move(entry));
    }
    // None or several are refused here, before the unpacking step removes an installer left by an
    // earlier run.
    if (installers.size() != 1) {
        gf_logError(fmt::format("{} holds {} installers, one was expected", zipName, installers.size()));
        return false;
    }
    bool result = false;
    lf_unzipInstallerEntry(result, archive, zipName, installers.front());
    return result;
}

void gf_checkForNewVersion()
{
    // The inner block ends the first curl handle's life before lf_downloadNewVersion makes its
    // own.
    Version v;
    {
        CurlHandle handle = gf_curlEasyInit();
        v = lf_downloadVersionFile(handle.get(), gf_downloadBase() + "release/version_P3D.json");
    }
    if (v == Version{}) {
        gf_logError("Program Version file not found?");
        return;
    }
    if (v <= g_programVersion()) return;
    if (lf_downloadNewVersion(v)) {
        // The start-up checks for a new version before it records the program folder.
        const fs::path installer = fs::current_path() / g_installerFile;
        throw vtl::UserErrorException(
            99, fmt::format("New version {} available. Exit here, and run as administrator:   \"{}\"", v.toString(),
                            installer.string()));
    }
    gf_showMessage("The downloading/unzipping of the new version failed? Try manually via fenmarq website", true);
}

void gf_updateProgramVersion()
{
    const std::string running = g_programVersion().toString();
    // With nothing stored there is no version to update from, so the installer and the scan
    // options are left alone.
    if (PROGRAM_VERSION.getValue().empty()) {
        PROGRAM_VERSION.setAndSave(running);
        return;
    }
    // Parsed before setAndSave overwrites the text, because the comparison and the log line below
    // need the old version. With 1.2.0 stored and 1.3.0 running, the new text is saved, the
    // installer removed and both scans switched on; with 1.4.0 stored, only the text changes.
    const Version stored = gf_parseVersion(PROGRAM_VERSION.getValue());
    if (stored != g_programVersion()) PROGRAM_VERSION.setAndSave(running);
    if (!(stored < g_programVersion())) return;
    gf_log(fmt::format("This is a version update from {} -> {}", stored.toString(), running));
    gf_removeIfExists(g_installerFile);
    for (CheckBoxParameter* scan : {&SCAN_LIVERIES, &SCAN_AIRPORTS}) {
        scan->store(true);
        scan->save();
        scan->showValue();
    }
}
