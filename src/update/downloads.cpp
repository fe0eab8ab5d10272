// The transfer routine over libcurl and the downloads of the data archives.
#include "update/downloads.h"

#include "foundation/folder_files.h"
#include "foundation/log.h"
#include "foundation/text_file.h"
#include "update/zip_archive.h"
#include "platform/folders.h"

#include <fmt/format.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <system_error>

namespace fs = std::filesystem;

namespace {

std::mutex g_limitsMutex;
DownloadLimits g_limits;
std::atomic<bool (*)()> g_abortCheck{nullptr};

// A data archive's text is a few megabytes; anything far beyond is no data base.
constexpr std::uint64_t kMaxTextEntryBytes = 64ull * 1024 * 1024;

int lf_transferProgress(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    bool (*abort)() = g_abortCheck.load();
    return abort && abort() ? 1 : 0;
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

void lf_removeQuietly(const fs::path& path)
{
    std::error_code ec;
    fs::remove(path, ec);
}

// Downloads base + zipName into zipName and unpacks its one file entry as text into destination.
bool lf_downloadTextArchive(const std::string& zipName, const fs::path& destination, const char* downloadFailed,
                            const char* unzipFailed)
{
    CurlHandle handle = gf_curlEasyInit();
    const fs::path zipPath{zipName};
    bool result = false;
    if (!downloader(handle.get(), gf_downloadBase() + zipName, zipPath, true)) {
        gf_logError(downloadFailed);
    } else {
        result = lf_unpackTextArchive(zipPath, zipName, destination);
        if (!result) {
            lf_removeQuietly(destination);
            gf_logError(unzipFailed);
        }
    }
    gf_removeIfExists(zipPath);
    return result;
}

} // namespace

bool lf_unpackTextArchive(const fs::path& zipPath, const std::string& zipName, const fs::path& destination)
{
    ZipArchive archive(zipPath);
    if (!archive.isOpen()) {
        gf_log(fmt::format("{} does not open: {}", zipName, archive.error()));
        return false;
    }
    std::vector<ZipEntry> files;
    for (ZipEntry& entry : archive.entries()) {
        if (!entry.isFolder()) files.push_back(std::move(entry));
    }
    if (files.size() != 1) {
        gf_log(fmt::format("{} holds {} files, one was expected", zipName, files.size()));
        return false;
    }
    const auto text = archive.readText(files.front(), kMaxTextEntryBytes);
    if (!text) {
        gf_log(fmt::format("{} in {} could not be read whole", files.front().name, zipName));
        return false;
    }
    if (!gf_writeTextFile(*text, destination, false)) {
        gf_log(fmt::format("could not write {}", destination.string()));
        return false;
    }
    return true;
}

std::string gf_downloadBase()
{
    std::string base = gf_downloadBaseSetting();
    if (base.empty()) return kDownloadBase;
    if (base.back() != '/') base += '/';
    return base;
}

std::string gf_p3dDownloadUrl() { return gf_downloadBase() + "P3D/"; }

void gf_curlEasyCleanup(CURL* handle)
{
    if (handle) curl_easy_cleanup(handle);
}

CurlHandle gf_curlEasyInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    return CurlHandle(curl_easy_init(), &gf_curlEasyCleanup);
}

void gf_setDownloadLimits(const DownloadLimits& limits)
{
    std::lock_guard lock(g_limitsMutex);
    g_limits = limits;
}

DownloadLimits gf_downloadLimits()
{
    std::lock_guard lock(g_limitsMutex);
    return g_limits;
}

void gf_setDownloadAbortCheck(bool (*abort)()) { g_abortCheck = abort; }

std::size_t lf_curlWriteToFile(char* data, std::size_t size, std::size_t count, void* file)
{
    return std::fwrite(data, size, count, static_cast<std::FILE*>(file));
}

bool downloader(CURL* handle, const std::string& url, const fs::path& target, bool untranslated)
{
    if (!handle) return false;
    fs::path partial = target;
    partial += ".part";
    try {
        std::unique_ptr<std::FILE, FileCloser> file(std::fopen(partial.c_str(), untranslated ? "wb" : "w"));
        if (!file) {
            gf_log(fmt::format("could not open output file: {}", target.string()));
            return false;
        }
        const DownloadLimits limits = gf_downloadLimits();
        curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
        curl_easy_setopt(handle, CURLOPT_USERAGENT, "VNTR");
        curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &lf_curlWriteToFile);
        curl_easy_setopt(handle, CURLOPT_WRITEDATA, file.get());
        curl_easy_setopt(handle, CURLOPT_FAILONERROR, 1L);
        curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, limits.connectSeconds);
        curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, limits.lowSpeedBytes);
        curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, limits.lowSpeedSeconds);
        curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &lf_transferProgress);
        const CURLcode code = curl_easy_perform(handle);
        long status = 0;
        curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
        const bool written = !std::ferror(file.get()) && std::fclose(file.release()) == 0;
        std::string failure;
        if (code != CURLE_OK)
            failure = curl_easy_strerror(code);
        else if (status != 200)
            failure = fmt::format("the server answered {}", status);
        else if (!written)
            failure = "the file could not be written";
        if (!failure.empty()) {
            gf_log(fmt::format("download of {} failed: {}", url, failure));
            lf_removeQuietly(partial);
            return false;
        }
        fs::rename(partial, target);
        return true;
    } catch (const std::exception& e) {
        gf_log(fmt::format("downloader exception: \"{}\", {} => {}", e.what(), url, target.string()));
        lf_removeQuietly(partial);
        return false;
    }
}

bool gf_downloadDbase(const fs::path& destination)
{
    return lf_downloadTextArchive("dbase.zip", destination, "downloading dbase failed?", "unzipping dbase failed?");
}

bool gf_downloadAigRegcodes(const fs::path& destination)
{
    return lf_downloadTextArchive("AIG-regcodes.zip", destination, "downloading AIG-regcodes failed?",
                                  "unzipping AIG-regcodes failed?");
}
