// The transfer routine and the data archive downloads against a real HTTP
// server on 127.0.0.1.
#include "update/downloads.h"

#include "support/dbase_builder.h"
#include "support/http_server.h"
#include "support/log_capture.h"
#include "support/wait_for.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace {

namespace fs = std::filesystem;

std::string lf_fileText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::atomic<bool> g_abortNow{false};

class Downloads : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(served);
        ::setenv("VNTR_DOWNLOAD_BASE", server.url("downloads").c_str(), 1);
    }
    void TearDown() override
    {
        ::unsetenv("VNTR_DOWNLOAD_BASE");
        gf_setDownloadLimits({});
        gf_setDownloadAbortCheck(nullptr);
        g_abortNow = false;
    }
    bool get(const std::string& path, const fs::path& target)
    {
        CurlHandle handle = gf_curlEasyInit();
        return downloader(handle.get(), gf_downloadBase() + path, target, true);
    }

    LogCapture log;
    fs::path served = log.folder() / "server" / "downloads";
    HttpServer server{log.folder() / "server"};
};

TEST_F(Downloads, BaseAndAirportAddresses)
{
    EXPECT_EQ(gf_downloadBase(), server.url("downloads/"));
    EXPECT_EQ(gf_p3dDownloadUrl(), server.url("downloads/P3D/"));
    ::unsetenv("VNTR_DOWNLOAD_BASE");
    EXPECT_EQ(gf_downloadBase(), kDownloadBase);
    EXPECT_EQ(std::string(kDownloadBase).substr(std::string(kDownloadBase).size() - 10), "downloads/");
}

TEST_F(Downloads, WholeFileIsWrittenByteForByte)
{
    std::string bytes = "line 1\r\nline 2\n";
    for (int i = 0; i < 300000; ++i) bytes += static_cast<char>(i * 7);
    gf_writeFile(served / "data.bin", bytes);
    ASSERT_TRUE(get("data.bin", "data.bin"));
    EXPECT_EQ(lf_fileText("data.bin"), bytes);
    EXPECT_FALSE(fs::exists("data.bin.part"));
}

TEST_F(Downloads, FailedTransfersKeepTheTargetAsItWas)
{
    gf_writeFile(served / "data.bin", std::string(100000, 'x'));
    server.redirect("downloads/moved.bin", server.url("downloads/data.bin"));
    server.cutBody("downloads/cut.bin", 1000);
    gf_writeFile(served / "cut.bin", std::string(100000, 'y'));
    for (const char* path : {"missing.bin", "moved.bin", "cut.bin"}) {
        SCOPED_TRACE(path);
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
}

TEST_F(Downloads, ExitRequestEndsTheTransfer)
{
    gf_writeFile(served / "slow.bin", std::string(100000, 'z'));
    server.stall("downloads/slow.bin", 10);
    gf_setDownloadAbortCheck([] { return g_abortNow.load(); });
    std::atomic<bool> done{false};
    bool result = true;
    std::thread transfer([&] {
        result = get("slow.bin", "slow.bin");
        done = true;
    });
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
    EXPECT_FALSE(downloader(handle.get(), "http://127.0.0.1:9/x", "x.bin", true));
    EXPECT_FALSE(downloader(nullptr, server.url("downloads/x"), "x.bin", true));
    gf_writeFile(served / "data.bin", "abc");
    EXPECT_FALSE(downloader(handle.get(), server.url("downloads/data.bin"), "no/such/folder/x.bin", true));
    EXPECT_TRUE(log.contains("could not open output file: no/such/folder/x.bin"));
    // Only http and https are spoken.
    EXPECT_FALSE(downloader(handle.get(), "file://" + (served / "data.bin").string(), "x.bin", true));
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
    const std::vector<Case> cases = {
        {"one file", {{"temp2.xml", "<aircrafts/>"}}, true, ""},
        {"a folder and a file", {{"data/", ""}, {"data/temp2.xml", "<aircrafts/>"}}, true, ""},
        {"only a folder", {{"data/", ""}}, false, "dbase.zip holds 0 files, one was expected"},
        {"two files", {{"a.xml", "<a/>"}, {"b.xml", "<b/>"}}, false, "dbase.zip holds 2 files, one was expected"},
        {"no zip", {}, false, "dbase.zip does not open: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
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
    for (unsigned x = 1; noise.size() < 20000; x = x * 1103515245u + 12345u) noise += static_cast<char>(x >> 24);
    gf_writeZip("good.zip", {{"AIG-regcodes.xml", noise}});
    std::string bytes = lf_fileText("good.zip");
    const std::size_t at = bytes.size() / 2;
    bytes[at] = static_cast<char>(bytes[at] ^ 0x55);
    gf_writeFile(served / "AIG-regcodes.zip", bytes);
    EXPECT_FALSE(gf_downloadAigRegcodes("input/AIG-regcodes.xml"));
    EXPECT_TRUE(log.contains("===> unzipping AIG-regcodes failed?"));
    EXPECT_FALSE(fs::exists("input/AIG-regcodes.xml"));

    fs::remove(served / "AIG-regcodes.zip");
    EXPECT_FALSE(gf_downloadAigRegcodes("input/AIG-regcodes.xml"));
    EXPECT_TRUE(log.contains("===> downloading AIG-regcodes failed?"));
    EXPECT_FALSE(fs::exists("AIG-regcodes.zip"));
}

} // namespace
