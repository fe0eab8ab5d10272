// Every user file is written through one writer that forces the new bytes to
// the disk before the rename and the folder after it. The system calls are
// watched through the linker (this program wraps fsync and rename), so the
// order the disk sees is what the test checks.
#include "foundation/xml.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {
std::mutex s_callsMutex;
std::vector<std::string> s_calls;

void lf_record(std::string call) {
    std::lock_guard lock(s_callsMutex);
    s_calls.push_back(std::move(call));
}

std::string lf_pathOfDescriptor(int fd) {
    char buffer[PATH_MAX];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(link.c_str(), buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string("?");
}
}  // namespace

extern "C" {
int __real_fsync(int fd);
int __real_rename(const char* from, const char* to);

int __wrap_fsync(int fd) {
    lf_record("fsync " + lf_pathOfDescriptor(fd));
    return __real_fsync(fd);
}

int __wrap_rename(const char* from, const char* to) {
    lf_record(std::string("rename ") + from + " " + to);
    return __real_rename(from, to);
}
}

namespace {

std::vector<std::string> lf_takeCalls() {
    std::lock_guard lock(s_callsMutex);
    return std::exchange(s_calls, {});
}

std::string lf_text(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(DurableWrite, FileReachesTheDiskBeforeTheRenameAndTheFolderAfterIt) {
    TempDir dir;
    const fs::path folder = fs::canonical(dir.path());
    const fs::path file = folder / "parameters.xml";
    std::ofstream(file) << "<old/>";
    pugi::xml_document doc;
    doc.append_child("parameters").append_attribute("n") = "1";
    lf_takeCalls();

    ASSERT_TRUE(gf_writeXmlAtomically(doc, file));
    const std::vector<std::string> expected = {
        "fsync " + (folder / "parameters.xml.tmp").string(),
        "rename " + (folder / "parameters.xml.tmp").string() + " " + file.string(),
        "fsync " + folder.string(),
    };
    EXPECT_EQ(lf_takeCalls(), expected);
    EXPECT_NE(lf_text(file).find("<parameters n=\"1\""), std::string::npos);
    EXPECT_FALSE(fs::exists(folder / "parameters.xml.tmp"));
}

// A file that cannot be written leaves the old one as it was and no
// temporary file behind.
TEST(DurableWrite, FailedWriteKeepsTheOldFile) {
    TempDir dir;
    const fs::path file = dir.path() / "parameters.xml";
    std::ofstream(file) << "<old/>";
    fs::create_directory(dir.path() / "parameters.xml.tmp");  // the temporary file cannot be made
    pugi::xml_document doc;
    doc.append_child("parameters");
    lf_takeCalls();
    EXPECT_FALSE(gf_writeXmlAtomically(doc, file));
    EXPECT_EQ(lf_text(file), "<old/>");
    for (const std::string& call : lf_takeCalls()) EXPECT_NE(call.rfind("rename", 0), 0u) << call;
}

}  // namespace
