// The transfer routine and the data archive downloads against a real HTTP
// server on 127.0.0.1.
#include "update/downloads.h"

#include "foundation/message_line.h"

#include "support/dbase_builder.h"
#include "support/http_server.h"
#include "support/log_capture.h"
#include "support/wait_for.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <thread>

namespace {

namespace fs = std::filesystem;
using ::testing::Contains;
using ::testing::ElementsAre;

// Binary mode keeps CR LF pairs as they are, so texts compare byte for byte. A file that does not
// open reads as an empty string, and a comparison with a non-empty text therefore also shows that
// the file exists.
std::string lf_fileText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Read by the abort check and set by the test body while the transfer runs in another thread,
// hence atomic. TearDown sets it back to false, or the next test to install the check would be
// aborted at its start.
std::atomic<bool> g_abortNow{false};

// The texts shown on the message line.
std::mutex g_messagesMutex;
// Guarded by g_messagesMutex, because a transfer may run in a thread of its own and report from
// there.
std::vector<std::string> g_messages;
void lf_keepMessage(const std::string& text, bool)
{
    std::lock_guard lock(g_messagesMutex);
    g_messages.push_back(text);
}
// Returns a copy made under the lock, so a matcher can walk the list while a writer adds to it.
std::vector<std::string> lf_messages()
{
    std::lock_guard lock(g_messagesMutex);
    return g_messages;
}

class Downloads : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(served);
        ::setenv("VNTR_DOWNLOAD_BASE", server.url("downloads").c_str(), 1);
        // The setter hands back the writer it replaces, which TearDown puts in place again.
        previousWriter = gf_setMessageLineWriter(&lf_keepMessage);
    }
    void TearDown() override
    {
        ::unsetenv("VNTR_DOWNLOAD_BASE");
        // The limits, the abort check and the message writer are global to the program, so a value
        // left here would change the tests that run later.
        gf_setDownloadLimits({});
        gf_setDownloadAbortCheck(nullptr);
        g_abortNow = false;
        gf_setMessageLineWriter(previousWriter);
        std::lock_guard lock(g_messagesMutex);
        g_messages.clear();
    }
    bool get(const std::string& path, const fs::path& target, DownloadKind kind = DownloadKind::airportFile)
    {
        // A new handle for each transfer: no option or connection of an earlier one carries over.
        // The kind defaults to airportFile, which matters to the tests that set bounds by kind.
        CurlHandle handle = gf_curlEasyInit();
        return downloader(handle.get(), gf_downloadBase() + path, target, true, kind);
    }

    MessageLineWriter previousWriter = nullptr;

    // Must stay ahead of served and server: members are initialised in the order of declaration,
    // and both take their path from log.folder(). Destruction runs the other way, so the server
    // ends before the log.
    LogCapture log;
    fs::path served = log.folder() / "server" / "downloads";
    HttpServer server{log.folder() / "server"};
};

TEST_F(Downloads, BaseAndAirportAddresses)
{
    // SetUp sets the variable without a final slash, and the base comes back with one. Callers
    // append file names directly, so "downloads" would otherwise give "downloadsdata.bin".
    EXPECT_EQ(gf_downloadBase(), server.url("downloads/"));
    EXPECT_EQ(gf_p3dDownloadUrl(), server.url("downloads/P3D/"));
    ::unsetenv("VNTR_DOWNLOAD_BASE");
    EXPECT_EQ(gf_downloadBase(), kDownloadBase);
    // The last 10 characters are the length of "downloads/", which checks the final slash of the
    // built-in base as well.
    EXPECT_EQ(std::string(kDownloadBase).substr(std::string(kDownloadBase).size() - 10), "downloads/");
}

TEST_F(Downloads, WholeFileIsWrittenByteForByte)
{
    std::string bytes = "line 1\r\nline 2\n";
    // Since 7 and 256 share no factor, i * 7 cut to a byte runs through all 256 values, zero
    // included. With the CR LF in front, a text mode write or a stop at a zero byte would show up
    // in the comparison.
    for (int i = 0; i < 300000; ++i) bytes += static_cast<char>(i * 7);
    gf_writeFile(served / "data.bin", bytes);
    ASSERT_TRUE(get("data.bin", "data.bin"));
    EXPECT_EQ(lf_fileText("data.bin"), bytes);
    EXPECT_FALSE(fs::exists("data.bin.part"));
}

TEST_F(Downloads, FailedTransfersKeepTheTargetAsItWas)
{
    gf_writeFile(served / "data.bin", std::string(100000, 'x'));
    // The redirect leads to a file that exists. Following it would succeed, so the failure
    // expected below shows that a 302 is itself taken as an error.
    server.redirect("downloads/moved.bin", server.url("downloads/data.bin"));
    server.cutBody("downloads/cut.bin", 1000);
    gf_writeFile(served / "cut.bin", std::string(100000, 'y'));
    for (const char* path : {"missing.bin", "moved.bin", "cut.bin"}) {
        SCOPED_TRACE(path);
        // Written anew in each round, so one path that damages the target cannot hide behind
        // another. The part file has to be gone as well, which shows that the failed bytes were
        // not left beside the target.
        gf_writeFile("target.bin", "the old file");
        EXPECT_FALSE(get(path, "target.bin"));
        EXPECT_EQ(lf_fileText("target.bin"), "the old file");
        EXPECT_FALSE(fs::exists("target.bin.part"));
        EXPECT_TRUE(log.contains(std::string("download of ") + server.url("downloads/") + path + " failed: "));
    }
    EXPECT_TRUE(log.contains("failed: the server answered 302"));
    EXPECT_EQ(server.requests("downloads/data.bin"), 0);  // the redirect was not followed
}

TEST_F(Downloads, StalledServerEndsTheTransfer)
{
    gf_writeFile(served / "slow.bin", std::string(100000, 'z'));
    server.stall("downloads/slow.bin");
    gf_setDownloadLimits({5, 1, 1});
    EXPECT_FALSE(get("slow.bin", "slow.bin"));
    EXPECT_FALSE(fs::exists("slow.bin"));
    // ElementsAre asks for exactly this one message, so a second report of the same failure would
    // fail the test too.
    EXPECT_THAT(lf_messages(), ElementsAre("Download of " + server.url("downloads/slow.bin") +
                                           " given up: fewer than 1 bytes a second for 1 seconds"));
}

TEST_F(Downloads, EachKindHasItsBounds)
{
    // Every kind its own largest body: an endless one ends at the kind's size.
    server.endless("downloads/endless.bin");
    gf_writeFile(served / "large.bin", std::string(50000, 'l'));
    DownloadLimits limits;
    // Index 0 gets 10000 bytes, index 1 gets 20000 and so on. Different sizes make the number in
    // the message tell which bound was applied, and a minute of time leaves the size as the bound
    // that is reached first.
    for (std::size_t k = 0; k < limits.bounds.size(); ++k) limits.bounds[k] = {10000 * (k + 1), std::chrono::minutes(1)};
    gf_setDownloadLimits(limits);
    const DownloadKind kinds[] = {DownloadKind::versionFile, DownloadKind::airportFile, DownloadKind::dataArchive,
                                  DownloadKind::installer};
    for (const DownloadKind kind : kinds) {
        // Looked up through bound() and not computed from the loop, so the test does not depend on
        // how a kind maps to its index.
        const std::uint64_t most = limits.bound(kind).maxBytes;
        SCOPED_TRACE(most);
        for (const char* path : {"endless.bin", "large.bin"}) {  // no length announced, and one too large
            gf_writeFile("target.bin", "the old file");
            EXPECT_FALSE(get(path, "target.bin", kind));
            EXPECT_EQ(lf_fileText("target.bin"), "the old file");
            EXPECT_FALSE(fs::exists("target.bin.part"));
            // Contains and not ElementsAre, because the messages of the earlier rounds are still
            // in the list.
            EXPECT_THAT(lf_messages(), Contains("Download of " + server.url("downloads/") + path +
                                                " given up: more than " + std::to_string(most) + " bytes"));
            EXPECT_TRUE(log.contains("download of " + server.url("downloads/") + path + " failed: more than " +
                                     std::to_string(most) + " bytes"));
        }
    }
    // A body of exactly the largest size is taken.
    limits.bound(DownloadKind::airportFile).maxBytes = 50000;
    gf_setDownloadLimits(limits);
    // The bound is inclusive: 50000 bytes pass under a limit of 50000, while the same file was
    // refused above under the smaller ones. get() uses the airportFile kind here, the one just
    // raised.
    EXPECT_TRUE(get("large.bin", "large.bin"));
    EXPECT_EQ(fs::file_size("large.bin"), 50000u);
}

TEST_F(Downloads, ADripIsGivenUpAtTheOverallTime)
{
    // A few bytes every 20 ms pass any low-speed limit of a byte a second.
    server.drip("downloads/drip.bin", 4, std::chrono::milliseconds(20));
    DownloadLimits limits;
    limits.lowSpeedBytes = 1;
    // 4 bytes every 20 ms make about 200 bytes a second, well above the limit of 1, so the
    // low-speed rule stays quiet. Only the 300 ms, shown as 0.3 seconds in the message, can end
    // this transfer.
    limits.bound(DownloadKind::dataArchive).maxTime = std::chrono::milliseconds(300);
    gf_setDownloadLimits(limits);
    EXPECT_FALSE(get("drip.bin", "drip.bin", DownloadKind::dataArchive));
    EXPECT_FALSE(fs::exists("drip.bin"));
    EXPECT_FALSE(fs::exists("drip.bin.part"));
    EXPECT_THAT(lf_messages(), ElementsAre("Download of " + server.url("downloads/drip.bin") +
                                           " given up: not done within 0.3 seconds"));
    // Shows that the server was reached, so the failure is not that of a refused connection.
    EXPECT_GE(server.requests("downloads/drip.bin"), 1);
}

TEST_F(Downloads, ExitRequestEndsTheTransfer)
{
    gf_writeFile(served / "slow.bin", std::string(100000, 'z'));
    server.stall("downloads/slow.bin", 10);
    gf_setDownloadAbortCheck([] { return g_abortNow.load(); });
    std::atomic<bool> done{false};
    // Starts as true so that false can come from get() alone. It is a plain bool, read after
    // join(), which orders the thread's write before the read; done is atomic because it is polled
    // while the thread runs.
    bool result = true;
    std::thread transfer([&] {
        result = get("slow.bin", "slow.bin");
        done = true;
    });
    // Waits for the request to arrive before asking for the abort, so that a transfer under way is
    // interrupted and not one that has yet to begin.
    ASSERT_TRUE(waitFor([&] { return server.requests("downloads/slow.bin") == 1; }));
    g_abortNow = true;
    const bool ended = waitFor([&] { return done.load(); }, std::chrono::seconds(10));
    transfer.join();
    EXPECT_TRUE(ended);
    EXPECT_FALSE(result);
}

TEST_F(Downloads, NoServerAndNoTargetFolder)
{
    CurlHandle handle = gf_curlEasyInit();
    // Calls downloader directly, since get() puts the server's base before the path and makes its
    // own valid handle.
    EXPECT_FALSE(downloader(handle.get(), "http://127.0.0.1:9/x", "x.bin", true));
    EXPECT_FALSE(downloader(nullptr, server.url("downloads/x"), "x.bin", true));
    // The source exists on the server, so the missing target folder is what makes the next call
    // fail.
    gf_writeFile(served / "data.bin", "abc");
    EXPECT_FALSE(downloader(handle.get(), server.url("downloads/data.bin"), "no/such/folder/x.bin", true));
    EXPECT_TRUE(log.contains("could not open output file: no/such/folder/x.bin"));
    // Only http and https are spoken.
    EXPECT_FALSE(downloader(handle.get(), "file://" + (served / "data.bin").string(), "x.bin", true));
    // The file named by the file address exists, so its refusal comes from the scheme. None of the
    // failed calls with this target may leave it behind.
    EXPECT_FALSE(fs::exists("x.bin"));
}

TEST_F(Downloads, DataArchives)
{
    fs::create_directory("input");
    const fs::path destination = "input/temp2.xml";
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> entries;  // empty: a file that is no zip
        bool ok;
        const char* logged;
    };
    // Entries ending in a slash are folders and do not count as files: "data/" with
    // "data/temp2.xml" holds one file and passes, "data/" alone holds 0 and fails.
    const std::vector<Case> cases = {
        {"one file", {{"temp2.xml", "<aircrafts/>"}}, true, ""},
        {"a folder and a file", {{"data/", ""}, {"data/temp2.xml", "<aircrafts/>"}}, true, ""},
        {"only a folder", {{"data/", ""}}, false, "dbase.zip holds 0 files, one was expected"},
        {"two files", {{"a.xml", "<a/>"}, {"b.xml", "<b/>"}}, false, "dbase.zip holds 2 files, one was expected"},
        {"no zip", {}, false, "dbase.zip does not open: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An old file stands at the destination in each round. After a failed archive it must be
        // gone, unlike the target of a plain transfer, so stale data is not taken for new.
        gf_writeFile(destination, "stale");
        if (c.entries.empty())
            gf_writeFile(served / "dbase.zip", "PK\x03\x04 this is no archive");
        else
            gf_writeZip(served / "dbase.zip", c.entries);
        EXPECT_EQ(gf_downloadDbase(destination), c.ok);
        if (c.ok) {
            EXPECT_EQ(lf_fileText(destination), "<aircrafts/>");
        } else {
            EXPECT_FALSE(fs::exists(destination));
            EXPECT_TRUE(log.contains(c.logged));
            EXPECT_TRUE(log.contains("===> unzipping dbase failed?"));
        }
        EXPECT_FALSE(fs::exists("dbase.zip"));
    }
    // A zip whose entry is damaged: the CRC check fails.
    std::string noise;
    // Pseudo-random bytes hardly compress, so the packed entry fills most of the archive and its
    // middle byte lies in the data, not in a header. The fixed start of 1 gives the same bytes on
    // each run, and unsigned overflow simply wraps.
    for (unsigned x = 1; noise.size() < 20000; x = x * 1103515245u + 12345u) noise += static_cast<char>(x >> 24);
    gf_writeZip("good.zip", {{"AIG-regcodes.xml", noise}});
    std::string bytes = lf_fileText("good.zip");
    const std::size_t at = bytes.size() / 2;
    // XOR with a value other than zero changes the byte whatever it was.
    bytes[at] = static_cast<char>(bytes[at] ^ 0x55);
    gf_writeFile(served / "AIG-regcodes.zip", bytes);
    EXPECT_FALSE(gf_downloadAigRegcodes("input/AIG-regcodes.xml"));
    EXPECT_TRUE(log.contains("===> unzipping AIG-regcodes failed?"));
    EXPECT_FALSE(fs::exists("input/AIG-regcodes.xml"));

    // With the archive gone from the server the download itself fails, which is logged with
    // another text than the failed unzipping above.
    fs::remove(served / "AIG-regcodes.zip");
    EXPECT_FALSE(gf_downloadAigRegcodes("input/AIG-regcodes.xml"));
    EXPECT_TRUE(log.contains("===> downloading AIG-regcodes failed?"));
    EXPECT_FALSE(fs::exists("AIG-regcodes.zip"));
}

} // namespace
