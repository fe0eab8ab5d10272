#pragma once
// Downloads from the update server over HTTP(S) with libcurl: the one transfer
// routine every download uses, and the data archives of the aircraft unit
// ("dbase.zip", "AIG-regcodes.zip"), unpacked into the file the caller names.
//
// Threads: the start-up thread downloads the data archives and the version
// file; the airport code calls `downloader` from its own threads. Every call
// uses its own easy handle; nothing else is shared but the fixed local names.
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include <curl/curl.h>

// The update server's download folder, as built into the program.
inline constexpr const char* kDownloadBase = "https://update.vantrell-p3d.net/downloads/";
// The base every address starts with: the setting VNTR_DOWNLOAD_BASE when it is
// set and not empty (a final '/' is added when missing), else kDownloadBase.
std::string gf_downloadBase();
// The base of the archived airport files: base + "P3D/".
std::string gf_p3dDownloadUrl();

// An easy handle, released by gf_curlEasyCleanup when the object goes (also
// when an exception passes). libcurl's global set-up runs once, before the first handle.
void gf_curlEasyCleanup(CURL* handle);
using CurlHandle = std::unique_ptr<CURL, decltype(&gf_curlEasyCleanup)>;
CurlHandle gf_curlEasyInit();

// What a download fetches; each kind has bounds of its own.
enum class DownloadKind { versionFile, airportFile, dataArchive, installer };

// The most a download of one kind may bring and the longest it may take.
struct DownloadBound {
    std::uint64_t maxBytes = 0;
    std::chrono::milliseconds maxTime{0};
};

// The bounds of every transfer: the wait for the connection, the slowest
// speed allowed (fewer than `lowSpeedBytes` a second for `lowSpeedSeconds`
// ends it), and per kind the largest body and the overall time; the unpacked
// installer has a cap of its own. Tests narrow them with gf_setDownloadLimits.
struct DownloadLimits {
    long connectSeconds = 20;
    long lowSpeedBytes = 1024;
    long lowSpeedSeconds = 30;
    // Indexed by DownloadKind. The version file is a line of text, an airport
    // file some hundred kilobytes, the data archives some megabytes, the
    // installer some tens of megabytes.
    std::array<DownloadBound, 4> bounds = {{
        {64 * 1024, std::chrono::minutes(1)},
        {16 * 1024 * 1024, std::chrono::minutes(2)},
        {64 * 1024 * 1024, std::chrono::minutes(10)},
        {512 * 1024 * 1024, std::chrono::minutes(30)},
    }};
    std::uint64_t maxInstallerBytes = 512 * 1024 * 1024;

    DownloadBound& bound(DownloadKind kind) { return bounds.at(static_cast<std::size_t>(kind)); }
    const DownloadBound& bound(DownloadKind kind) const { return bounds.at(static_cast<std::size_t>(kind)); }
};
void gf_setDownloadLimits(const DownloadLimits& limits);
DownloadLimits gf_downloadLimits();
// Asked while a transfer runs; true ends the transfer as failed (an exit request).
void gf_setDownloadAbortCheck(bool (*abort)());

// Downloads url into target. True only when the server answered 200 and the
// whole body was written; the body goes to a temporary file beside the target
// that replaces it only then, so a failed transfer leaves an existing target as
// it was. Only http and https are spoken; redirects are not followed; TLS
// certificates are verified. `untranslated`: byte-exact (on this system text
// mode writes the same bytes). A transfer that passes a bound of its kind is
// given up, and the message line says which download and why.
bool downloader(CURL* handle, const std::string& url, const std::filesystem::path& target, bool untranslated,
                DownloadKind kind = DownloadKind::airportFile);

// Downloads "dbase.zip" into the current folder and writes the text of its one
// file entry to destination. False (with an error line) when the download
// fails, the archive does not open, it holds not exactly one file entry, or the
// entry cannot be read or written whole; a stale destination is removed then.
// The zip is removed in every case (a failing removal throws).
bool gf_downloadDbase(const std::filesystem::path& destination);
// The same for "AIG-regcodes.zip".
bool gf_downloadAigRegcodes(const std::filesystem::path& destination);
// The unpacking step of both: writes the text of the one file entry of the
// downloaded archive at zipPath to destination. False (logged) when the
// archive does not open, holds not exactly one file entry, or the entry cannot
// be read or written whole; the caller removes what is left.
bool lf_unpackTextArchive(const std::filesystem::path& zipPath, const std::string& zipName,
                          const std::filesystem::path& destination);
