// The transfer routine over libcurl and the downloads of the data archives.
#include "update/downloads.h"

#include "foundation/durable_write.h"
#include "foundation/folder_files.h"
#include "foundation/log.h"
#include "foundation/message_line.h"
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

// Guards g_limits, which is copied whole in and out, so a reader cannot see half of a change.
std::mutex g_limitsMutex;
DownloadLimits g_limits;
// Atomic because libcurl's progress callback reads it during a transfer while another thread may
// set it. Null means that no check is made.
std::atomic<bool (*)()> g_abortCheck{nullptr};

// A data archive's text is a few megabytes; anything far beyond is no data base.
constexpr std::uint64_t kMaxTextEntryBytes = 64ull * 1024 * 1024;

int lf_transferProgress(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    // Loaded once into a local, so that clearing the check from another thread cannot come between
    // the null test and the call. A result other than 0 makes libcurl end the transfer with an
    // error.
    bool (*abort)() = g_abortCheck.load();
    return abort && abort() ? 1 : 0;
}

// Closes the file on early exits and exceptions. On the normal path downloader releases the
// pointer and calls fclose itself, because it needs the result.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};


// The target file of a transfer and what was written to it.
struct BoundedSink {
    // Borrowed from the unique_ptr in downloader, which must outlive the transfer.
    std::FILE* file = nullptr;
    std::uint64_t maxBytes = 0;
    std::uint64_t written = 0;
    bool tooLarge = false;
};

// libcurl takes a return value smaller than the bytes offered as a write error and stops, so both
// a full disk and a passed limit end the transfer here.
std::size_t lf_writeBounded(char* data, std::size_t size, std::size_t count, void* context)
{
    auto& sink = *static_cast<BoundedSink*>(context);
    const std::uint64_t bytes = static_cast<std::uint64_t>(size) * count;
    // Tested before writing, so the file never grows past the limit. With a limit of 65536 and
    // 60000 written, a block of 8000 is refused whole, while one of 5536 just fits.
    if (sink.written + bytes > sink.maxBytes) {
        // Tells this refusal apart from a real write failure, since libcurl reports both alike.
        sink.tooLarge = true;
        return 0;
    }
    const std::size_t put = std::fwrite(data, 1, static_cast<std::size_t>(bytes), sink.file);
    sink.written += put;
    return put;
}

// Whole seconds come out without decimals and fractions are kept: 60000 ms gives "60" and 1500 ms
// gives "1.5".
std::string lf_secondsText(std::chrono::milliseconds time) { return fmt::format("{:g}", time.count() / 1000.0); }

// Why a transfer that passed one of its bounds was given up; "" for any other failure.
std::string lf_boundPassed(CURL* handle, CURLcode code, const BoundedSink& sink, const DownloadLimits& limits,
                           const DownloadBound& bound)
{
    // The limit can be noticed in two ways: by the sink while data arrives, or by libcurl from the
    // size the server announced.
    if (sink.tooLarge || code == CURLE_FILESIZE_EXCEEDED) return fmt::format("more than {} bytes", bound.maxBytes);
    // The connection wait, the low speed rule and the overall time share this one code, so the
    // times below have to tell them apart.
    if (code != CURLE_OPERATION_TIMEDOUT) return "";
    curl_off_t connected = 0;
    curl_off_t total = 0;
    curl_easy_getinfo(handle, CURLINFO_CONNECT_TIME_T, &connected);
    curl_easy_getinfo(handle, CURLINFO_TOTAL_TIME_T, &total);
    // A connect time of zero means that the connection was never completed.
    if (connected == 0) return fmt::format("no connection within {} seconds", limits.connectSeconds);
    const auto elapsed = std::chrono::microseconds(total);
    // Nine tenths of the allowed time is enough to count as the overall limit, which leaves room
    // for timer inaccuracy. With a bound of 60 seconds, a stop at 54 seconds or later is reported
    // as the overall time, and one at 40 seconds as too slow.
    if (elapsed * 10 >= bound.maxTime * 9) return fmt::format("not done within {} seconds", lf_secondsText(bound.maxTime));
    return fmt::format("fewer than {} bytes a second for {} seconds", limits.lowSpeedBytes, limits.lowSpeedSeconds);
}

// Downloads base + zipName into zipName and unpacks its one file entry as text into destination.
bool lf_downloadTextArchive(const std::string& zipName, const fs::path& destination, const char* downloadFailed,
                            const char* unzipFailed)
{
    CurlHandle handle = gf_curlEasyInit();
    const fs::path zipPath{zipName};
    bool result = false;
    if (!downloader(handle.get(), gf_downloadBase() + zipName, zipPath, true, DownloadKind::dataArchive)) {
        gf_logError(downloadFailed);
    } else {
        result = lf_unpackTextArchive(zipPath, zipName, destination);
        if (!result) {
            // Removes what a failed unpacking may have left. After a failed download this branch
            // is not reached, and the destination stays as it was.
            gf_removeQuietly(destination);
            gf_logError(unzipFailed);
        }
    }
    // Reached after success and failure alike. The ZipArchive is local to lf_unpackTextArchive, so
    // it is already destroyed when the zip file is removed.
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
        // Folder entries do not count, so an archive with one folder and one file inside it is
        // accepted. The entries are moved out, so the archive's own list must not be relied on
        // afterwards.
        if (!entry.isFolder()) files.push_back(std::move(entry));
    }
    if (files.size() != 1) {
        gf_log(fmt::format("{} holds {} files, one was expected", zipName, files.size()));
        return false;
    }
    // The size cap keeps a small archive that unpacks to something huge from filling the memory.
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
    // Callers append a file name or "P3D/" directly, so without the final slash the last folder
    // and the name would run together.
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
    // Several threads may ask for their first handle at the same time; call_once makes the others
    // wait until the global set-up is finished.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    // May hold null when libcurl cannot create a handle; downloader tests for that and returns
    // false.
    return CurlHandle(curl_easy_init(), &gf_curlEasyCleanup);
}

// Affects transfers that start afterwards, since downloader takes its own copy of the limits at
// its start.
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

bool downloader(CURL* handle, const std::string& url, const fs::path& target, bool untranslated, DownloadKind kind)
{
    if (!handle) return false;
    // Lies in the target's folder, so the final rename stays within one file system. The name
    // depends only on the target, so two transfers to the same target must not overlap.
    fs::path partial = target;
    partial += kPartialDownloadSuffix;
    try {
        std::unique_ptr<std::FILE, FileCloser> file(std::fopen(partial.c_str(), untranslated ? "wb" : "w"));
        if (!file) {
            gf_log(fmt::format("could not open output file: {}", target.string()));
            return false;
        }
        // A private copy, so the limits set on the handle and those named in a failure text are
        // the same even if they are changed meanwhile.
        const DownloadLimits limits = gf_downloadLimits();
        const DownloadBound bound = limits.bound(kind);
        BoundedSink sink{file.get(), bound.maxBytes};
        curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
        curl_easy_setopt(handle, CURLOPT_USERAGENT, "VNTR");
        curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &lf_writeBounded);
        curl_easy_setopt(handle, CURLOPT_WRITEDATA, &sink);
        // Makes answers of 400 and above fail in curl_easy_perform. Other answers, such as a
        // redirect, still return CURLE_OK and are caught by the test for 200 below.
        curl_easy_setopt(handle, CURLOPT_FAILONERROR, 1L);
        curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, limits.connectSeconds);
        curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, limits.lowSpeedBytes);
        curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, limits.lowSpeedSeconds);
        curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(bound.maxTime.count()));
        // Works on the announced size and can refuse a body before it is sent; lf_writeBounded
        // covers bodies whose size is not known in advance.
        curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(bound.maxBytes));
        // Keeps libcurl from using signals for its timeouts, which would not suit a program that
        // downloads from several threads.
        curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
        // Needed for the abort check: libcurl calls the progress function only when this option is
        // 0.
        curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &lf_transferProgress);
        const CURLcode code = curl_easy_perform(handle);
        long status = 0;
        curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
        // Whole before it takes the target's name.
        const bool written = !std::ferror(file.get()) && std::fclose(file.release()) == 0;
        const std::string givenUp = lf_boundPassed(handle, code, sink, limits, bound);
        // The first cause that applies is kept, from the most specific to the most general: a
        // passed bound, libcurl's own error, the server's answer, then the writing. A 301, for
        // instance, passes the first two tests and becomes "the server answered 301".
        std::string failure = givenUp;
        if (failure.empty() && code != CURLE_OK)
            failure = curl_easy_strerror(code);
        else if (failure.empty() && status != 200)
            failure = fmt::format("the server answered {}", status);
        else if (failure.empty() && !written)
            failure = "the file could not be written";
        if (!failure.empty()) {
            gf_log(fmt::format("download of {} failed: {}", url, failure));
            // Only a passed bound is posted to the message line; other failures, including an
            // abort, are just logged.
            if (!givenUp.empty()) gf_postMessage(fmt::format("Download of {} given up: {}", url, givenUp), false);
            gf_removeQuietly(partial);
            return false;
        }
        std::error_code ec;
        // Replaces an existing target in one step. If it fails, the old target remains and only
        // the partial file is removed.
        fs::rename(partial, target, ec);
        if (ec) {
            gf_log(fmt::format("download of {} failed: {} could not be renamed to {}: {}", url, partial.string(),
                               target.string(), ec.message()));
            gf_removeQuietly(partial);
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        // The unique_ptr has already closed a file still open by the time this runs, so the
        // partial file can be removed.
        gf_log(fmt::format("downloader exception: \"{}\", {} => {}", e.what(), url, target.string()));
        gf_removeQuietly(partial);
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
