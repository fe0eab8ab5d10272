// Every file the program writes goes through one writer that forces the new
// bytes to the disk before the rename and the folder after it. The system
// calls are watched through the linker (this program wraps write, fsync,
// rename and close), so the order the disk sees is what the tests check, and
// the files as they are between any two steps stand for what a kill at that
// moment would leave.
#include "foundation/durable_write.h"
#include "foundation/log.h"
#include "foundation/text_file.h"
#include "foundation/xml.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {
// Guards s_calls, s_watched and s_states, since the wrapped calls come on whatever thread does the
// writing. The mutex is not recursive: lf_record and lf_snapshot each take and release it, so
// neither may be called with it held.
std::mutex s_callsMutex;
std::vector<std::string> s_calls;

// Only fsync and rename are recorded; write and close just take snapshots, so the number of chunks
// a writer uses does not change the list.
void lf_record(std::string call) {
    std::lock_guard lock(s_callsMutex);
    s_calls.push_back(std::move(call));
}

// Linux keeps a link for each open descriptor under /proc/self/fd, so the descriptor must still be
// open here. The result is "?" when the link cannot be read.
std::string lf_pathOfDescriptor(int fd) {
    char buffer[PATH_MAX];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(link.c_str(), buffer, sizeof buffer - 1);
    // readlink adds no terminating zero, so the length has to come from n.
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string("?");
}

// The files watched while a writer runs, and every state they were seen in
// between two system calls (nullopt: the file is missing).
using FileStates = std::map<fs::path, std::optional<std::string>>;
std::vector<fs::path> s_watched;
std::vector<FileStates> s_states;
// Reading the watched files can itself end in the wrapped close. Without this flag that would
// start a snapshot inside a snapshot and lock the held mutex again. It is per thread, so one
// thread's snapshot does not suppress another's.
thread_local bool s_inSnapshot = false;

// Tells a missing file (nullopt) from an empty one (""), and the error_code form keeps a missing
// path from throwing.
std::optional<std::string> lf_contentOf(const fs::path& p) {
    std::error_code ec;
    if (!fs::is_regular_file(p, ec)) return std::nullopt;
    std::ifstream in(p, std::ios::binary);
    return std::string{std::istreambuf_iterator<char>(in), {}};
}

// What a kill at this moment would leave of the watched files.
void lf_snapshot() {
    if (s_inSnapshot) return;
    s_inSnapshot = true;
    {
        std::lock_guard lock(s_callsMutex);
        if (!s_watched.empty()) {
            FileStates states;
            for (const fs::path& p : s_watched) states[p] = lf_contentOf(p);
            s_states.push_back(std::move(states));
        }
    }
    s_inSnapshot = false;
}
}  // namespace

extern "C" {
// With the linker's wrap option, a call to fsync goes to __wrap_fsync, and __real_fsync names the
// system's own. extern "C" keeps the names unmangled, without which the linker would not match
// them. Calls made inside shared libraries are not redirected.
int __real_fsync(int fd);
int __real_rename(const char* from, const char* to);
ssize_t __real_write(int fd, const void* data, size_t size);
int __real_close(int fd);

// Records before the real call, then takes a snapshot on each side of it to show the files as this
// step found and left them.
int __wrap_fsync(int fd) {
    lf_record("fsync " + lf_pathOfDescriptor(fd));
    lf_snapshot();
    const int result = __real_fsync(fd);
    lf_snapshot();
    return result;
}

// Recorded before the call and so even if the rename fails, which lets a test prove that none was
// tried. The paths stand as the caller gave them, not resolved as for fsync.
int __wrap_rename(const char* from, const char* to) {
    lf_record(std::string("rename ") + from + " " + to);
    lf_snapshot();
    const int result = __real_rename(from, to);
    lf_snapshot();
    return result;
}

// The snapshot after the call catches a target that is only partly written, as happens when a
// writer works on the file itself instead of a temporary one.
ssize_t __wrap_write(int fd, const void* data, size_t size) {
    lf_snapshot();
    const ssize_t written = __real_write(fd, data, size);
    lf_snapshot();
    return written;
}

int __wrap_close(int fd) {
    lf_snapshot();
    const int result = __real_close(fd);
    lf_snapshot();
    return result;
}
}

namespace {

// Empties the list as it returns it; tests also call it just to drop what their set-up recorded.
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
    // The links under /proc hold resolved paths, so a temporary folder reached through a symbolic
    // link would not match without this.
    const fs::path folder = fs::canonical(dir.path());
    const fs::path file = folder / "parameters.xml";
    std::ofstream(file) << "<old/>";
    pugi::xml_document doc;
    doc.append_child("parameters").append_attribute("n") = "1";
    lf_takeCalls();

    ASSERT_TRUE(gf_writeXmlAtomically(doc, file));
    // If the rename reached the disk before the bytes, a power cut could leave the final name on
    // an empty file; syncing the folder makes the rename itself last. The whole list is compared,
    // so an extra fsync or rename fails the test too.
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

// Runs the writer with the files watched: every state they pass through, from
// before its first system call to after its last.
std::vector<FileStates> lf_statesDuring(const std::vector<fs::path>& watched, const std::function<bool()>& writer,
                                        bool& result) {
    {
        // The lock ends with this block because lf_snapshot takes the same mutex.
        std::lock_guard lock(s_callsMutex);
        s_watched = watched;
        s_states.clear();
    }
    // Together with the snapshot after the writer this gives two states even if no wrapped call is
    // made, so only a count above two shows that the steps were seen.
    lf_snapshot();
    result = writer();
    lf_snapshot();
    std::lock_guard lock(s_callsMutex);
    s_watched.clear();
    return std::exchange(s_states, {});
}

std::vector<std::string> lf_numberedLines(const std::string& word, int count) {
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i) lines.push_back(word + " line " + std::to_string(i));
    return lines;
}

// The last line gets its CR LF too, so two lines give two line ends; the line writers are held to
// the same form.
std::string lf_joined(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& line : lines) bytes += line + "\r\n";
    return bytes;
}

void lf_writeFile(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

TEST(InterruptedWrite, EveryWriterLeavesTheOldOrTheNewWholeFile) {
    // Old and new differ in every line and in length, 200 lines against 300, so a truncated or
    // mixed file equals neither.
    const std::string oldBytes = lf_joined(lf_numberedLines("old", 200));
    const std::vector<std::string> newLines = lf_numberedLines("new", 300);
    const std::string newBytes = lf_joined(newLines);
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("report");
    for (const std::string& line : newLines) root.append_child("line").text() = line.c_str();
    // The expected bytes come from pugixml's default output, which the written file must equal
    // byte for byte.
    std::ostringstream xml;
    doc.save(xml);
    TempDir dir;
    const fs::path source = dir.path() / "source.xml";
    lf_writeFile(source, newBytes);

    struct Case {
        const char* name;
        std::string fresh;  // the file after the write
        std::function<bool(const fs::path&)> write;
    };
    const std::vector<Case> cases = {
        {"a text", newBytes, [&](const fs::path& p) { return gf_writeTextFile(newBytes, p, false); }},
        {"a text and a line end", newBytes + "\r\n", [&](const fs::path& p) { return gf_writeTextFile(newBytes, p, true); }},
        {"lines", newBytes, [&](const fs::path& p) { return gf_writeLinesToFile(newLines, p); }},
        {"a list", newBytes,
         [&](const fs::path& p) { return gf_writeListToFile({newLines.begin(), newLines.end()}, p); }},
        {"an XML document", xml.str(), [&](const fs::path& p) { return gf_writeXmlAtomically(doc, p); }},
        {"a copy", newBytes, [&](const fs::path& p) { return gf_copyFileDurably(source, p); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = dir.path() / "written.txt";
        lf_writeFile(file, oldBytes);
        lf_takeCalls();
        bool written = false;
        const std::vector<FileStates> states = lf_statesDuring({file}, [&] { return c.write(file); }, written);
        EXPECT_TRUE(written);
        ASSERT_GT(states.size(), 2u) << "the writer's steps are seen";
        int seenOld = 0;
        int seenNew = 0;
        for (const FileStates& state : states) {
            const std::optional<std::string>& bytes = state.at(file);
            ASSERT_TRUE(bytes.has_value()) << "the file is never missing";
            ASSERT_TRUE(*bytes == oldBytes || *bytes == c.fresh) << "a part of a file: " << bytes->size() << " bytes";
            (*bytes == oldBytes ? seenOld : seenNew)++;
        }
        // Both must turn up: only new states would mean the watch began too late, only old ones
        // that the replacement was missed.
        EXPECT_GT(seenOld, 0);
        EXPECT_GT(seenNew, 0);
        EXPECT_EQ(lf_contentOf(file), c.fresh);
        const std::vector<std::string> calls = lf_takeCalls();
        EXPECT_NE(std::find(calls.begin(), calls.end(), "rename " + file.string() + ".tmp " + file.string()),
                  calls.end()) << "replaced in one step";
        EXPECT_FALSE(fs::exists(file.string() + ".tmp"));
    }
}

TEST(InterruptedWrite, AnAppendedLineIsThereWholeOrNotAtAll) {
    TempDir dir;
    const fs::path file = dir.path() / "record.txt";
    const std::string oldBytes = lf_joined(lf_numberedLines("old", 20));
    lf_writeFile(file, oldBytes);
    lf_takeCalls();
    bool written = false;
    // The fsync expected below is on the file itself and not on a .tmp, so the line is added in
    // place. A line split over two writes would show up as a state that is neither.
    const auto states =
        lf_statesDuring({file}, [&] { return gf_appendFileDurably(file, "airports/my_thirdparty/EDDF.xml\r\n"); },
                        written);
    EXPECT_TRUE(written);
    for (const FileStates& state : states)
        EXPECT_TRUE(state.at(file) == oldBytes || state.at(file) == oldBytes + "airports/my_thirdparty/EDDF.xml\r\n");
    EXPECT_EQ(lf_contentOf(file), oldBytes + "airports/my_thirdparty/EDDF.xml\r\n");
    const std::vector<std::string> calls = lf_takeCalls();
    // Snapshots show what running programs see, not what has reached the disk; the fsync is
    // checked for that.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "fsync " + fs::canonical(file).string()), calls.end());
}

// A kept copy of a rotated file is moved or replaced in one step: whatever
// moment a kill comes, every copy that is there is whole, and the oldest run
// kept is never lost before the newer one is safe.
TEST(InterruptedWrite, RotationNeverEmptiesAKeptCopy) {
    using Bytes = std::optional<std::string>;
    struct Case {
        const char* name;
        const char* file;
        Bytes before0, before00;  // the kept copies before
    };
    // In the third case Log0.txt holds run 2 and Log00.txt run 1; afterwards they hold run 3 and
    // run 2, and run 1 is gone.
    const std::vector<Case> cases = {
        {"the first rotation", "Log.txt", std::nullopt, std::nullopt},
        {"the second", "Log.txt", "run 2\r\n", std::nullopt},
        {"the third and later", "Log.txt", "run 2\r\n", "run 1\r\n"},
        {"the regcodes", "AIG-regcodes.xml", "<AIG-regcodes>2</AIG-regcodes>", "<AIG-regcodes>1</AIG-regcodes>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path file = dir.path() / c.file;
        const std::string stem = file.stem().string();
        const std::string extension = file.extension().string();
        const fs::path first = dir.path() / (stem + "0" + extension);
        const fs::path second = dir.path() / (stem + "00" + extension);
        const std::string current = lf_joined(lf_numberedLines("run 3", 500));
        lf_writeFile(file, current);
        if (c.before0) lf_writeFile(first, *c.before0);
        if (c.before00) lf_writeFile(second, *c.before00);
        bool done = false;
        lf_takeCalls();
        const auto states = lf_statesDuring({file, first, second}, [&] {
            gf_rotateFile(file);
            return true;
        }, done);
        // The first copy may be missing for a moment, between its move to the second name and the
        // arrival of the new one, but it may not be partly written.
        const std::set<Bytes> firstMay = {c.before0, std::nullopt, current};
        // Once there is a second copy it may not go missing: it changes straight from its old
        // content to that of the first copy, or stays as it is when there was no first.
        const std::set<Bytes> secondMay = {c.before00, c.before0 ? c.before0 : c.before00};
        for (const FileStates& state : states) {
            EXPECT_EQ(state.at(file), current) << "the file itself stays";
            EXPECT_TRUE(firstMay.contains(state.at(first))) << state.at(first).value_or("(missing)").size();
            EXPECT_TRUE(secondMay.contains(state.at(second))) << state.at(second).value_or("(missing)").size();
            // While the copies move, run 2 has to be under one of the two names in each state.
            if (c.before0) {
                EXPECT_TRUE(state.at(first) == c.before0 || state.at(second) == c.before0) << "run 2 is kept";
            }
        }
        EXPECT_EQ(lf_contentOf(first), current);
        EXPECT_EQ(lf_contentOf(second), c.before0 ? c.before0 : c.before00);
        const std::vector<std::string> calls = lf_takeCalls();
        EXPECT_NE(std::find(calls.begin(), calls.end(), "rename " + first.string() + ".tmp " + first.string()),
                  calls.end()) << "the first copy is replaced in one step";
        if (c.before0) {
            EXPECT_NE(std::find(calls.begin(), calls.end(), "rename " + first.string() + " " + second.string()),
                      calls.end()) << "the second copy is replaced in one step";
        }
        EXPECT_FALSE(fs::exists(first.string() + ".tmp"));
    }
}

TEST(InterruptedWrite, TheLeftoversOfTheWriterAndOfDownloadsAreRemovedOnly) {
    struct Case {
        const char* file;
        bool removedHere;   // from the folder's own level
        bool removedBelow;  // from a sub-folder, when sub-folders are asked for
    };
    // Both endings count: .tmp goes after .xml or .txt, .part after .zip, .xml, .json or .exe, and
    // other pairs here stay. A name must stand before them, so .xml.tmp stays, and nothing may
    // follow, so EDDF.xml.tmp.old stays.
    const std::vector<Case> cases = {
        {"parameters.xml.tmp", true, true},  {"EDDF.txt.tmp", true, true},        {"dbase.zip.part", true, true},
        {"EDDF.xml.part", true, true},       {"version.json.part", true, true},   {"setup.exe.part", true, true},
        {"notes.tmp", false, false},         {"EDDF.xml", false, false},          {"x.part", false, false},
        {".xml.tmp", false, false},          {"photo.jpg.part", false, false},    {"EDDF.txt.part", false, false},
        {"dbase.zip.tmp", false, false},     {"EDDF.xml.tmp.old", false, false},
    };
    for (const bool withSubFolders : {false, true}) {
        SCOPED_TRACE(withSubFolders ? "with sub-folders" : "the folder only");
        TempDir dir;
        // This folder is named like a leftover, to show that the name alone is not enough.
        fs::create_directories(dir.path() / "sub" / "folder.xml.tmp");
        for (const Case& c : cases) {
            lf_writeFile(dir.path() / c.file, "x");
            lf_writeFile(dir.path() / "sub" / c.file, "x");
        }
        int expected = 0;
        // Six of the names are leftovers, so 6 files go from the folder alone and 12 with its
        // sub-folder.
        for (const Case& c : cases) expected += (c.removedHere ? 1 : 0) + (withSubFolders && c.removedBelow ? 1 : 0);
        EXPECT_EQ(gf_removeInterruptedWrites(dir.path(), withSubFolders), expected);
        for (const Case& c : cases) {
            EXPECT_NE(fs::exists(dir.path() / c.file), c.removedHere) << c.file;
            EXPECT_NE(fs::exists(dir.path() / "sub" / c.file), withSubFolders && c.removedBelow) << c.file;
        }
        EXPECT_TRUE(fs::is_directory(dir.path() / "sub" / "folder.xml.tmp")) << "a folder is never a leftover";
    }
    // A missing folder counts as nothing to remove and does not throw.
    EXPECT_EQ(gf_removeInterruptedWrites("no such folder", true), 0);
}

}  // namespace
