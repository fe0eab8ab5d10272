/*
 * Answers key, value and drive-letter lookups from a text file parsed into nested maps. A lookup
 * gets a shared, read-only snapshot from lf_data, which checks the file's path, time stamp and
 * size and parses again only when one of them differs. Names are brought to one canonical
 * upper-case form both while parsing and while looking up, so plain map searches ignore case. One
 * mutex guards the path override and the cache; the searches themselves run on the snapshot
 * without it.
 */
#include "platform/registry.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "base/ascii.h"
#include "base/utf.h"
#include "platform/folders.h"

namespace fs = std::filesystem;

namespace {

// Canonical section name: upper case, root abbreviated to its full name,
// backslashes single, no trailing backslash.
std::string lf_sectionName(std::string_view raw)
{
    // Upper-casing comes first so that the root tests below also match "hklm\". Example:
    // "hklm/Software/Foo/" becomes "HKEY_LOCAL_MACHINE\SOFTWARE\FOO".
    std::string s = gf_toUpper(gf_trimView(raw));
    std::replace(s.begin(), s.end(), '/', '\\');
    while (!s.empty() && s.back() == '\\') {
        s.pop_back();
    }
    if (s.rfind("HKLM\\", 0) == 0) {
        s = "HKEY_LOCAL_MACHINE\\" + s.substr(5);
    } else if (s.rfind("HKCU\\", 0) == 0) {
        s = "HKEY_CURRENT_USER\\" + s.substr(5);
    }
    return s;
}

// Passes the joined name through lf_sectionName, as the parser does with headers, so both sides
// compare equal. An empty key yields the bare root name, since the trailing backslash is stripped.
std::string lf_keyName(RegistryRoot root, std::string_view key)
{
    const char* rootName = root == RegistryRoot::LocalMachine ? "HKEY_LOCAL_MACHINE\\" : "HKEY_CURRENT_USER\\";
    return lf_sectionName(std::string(rootName) + std::string(key));
}

// Reads a quoted text at pos (pointing at the opening quote); false when malformed.
bool lf_quoted(const std::string& line, std::size_t& pos, std::string& out)
{
    if (pos >= line.size() || line[pos] != '"') {
        return false;
    }
    ++pos;
    out.clear();
    while (pos < line.size()) {
        const char c = line[pos++];
        if (c == '"') {
            return true;
        }
        // The character after a backslash is taken literally, so \" does not end the text and
        // D:\\Sim gives D:\Sim. On success pos stands just behind the closing quote.
        if (c == '\\' && pos < line.size()) {
            out.push_back(line[pos++]);
        } else {
            out.push_back(c);
        }
    }
    return false;
}

using Section = std::map<std::string, std::string>;  // upper-case value name -> value
struct RegistryData {
    std::map<std::string, Section> sections;
};

// An unreadable file gives an empty text, which parses to no sections.
std::string lf_fileText(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return {};
    }
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The byte order mark selects the decoding: FE FF passes true as the second argument, FF FE
    // false.
    if (bytes.size() >= 2 && ((bytes[0] == '\xFF' && bytes[1] == '\xFE') || (bytes[0] == '\xFE' && bytes[1] == '\xFF'))) {
        std::string text;
        if (gf_utf16ToUtf8(gf_utf16FromBytes(bytes, bytes[0] == '\xFE'), text)) {
            return text;
        }
        return {};
    }
    // Left in place, the mark would precede a "[" on the first line and hide that header.
    if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) {
        bytes.erase(0, 3);
    }
    return bytes;
}

RegistryData lf_parse(const std::string& text)
{
    RegistryData data;
    // Points into a std::map, whose elements stay put when further sections are inserted.
    Section* current = nullptr;
    std::size_t start = 0;
    // With <= a last line without a newline is still handled; start then becomes size + 1 and ends
    // the loop.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::string line = gf_trim(std::string_view(text).substr(start, end - start));
        start = end + 1;
        if (line.empty() || line[0] == ';' || line[0] == '#') {
            continue;
        }
        if (line.front() == '[') {
            const std::size_t close = line.rfind(']');
            // A repeated header continues the same section, and a header without values still
            // creates one, so the key exists. Without a closing bracket current becomes null,
            // which keeps the following values out of the previous section.
            current = close == std::string::npos ? nullptr : &data.sections[lf_sectionName(line.substr(1, close - 1))];
            continue;
        }
        if (current == nullptr || line.front() != '"') {
            continue;  // header line or a value form we do not read
        }
        std::size_t pos = 0;
        std::string name;
        std::string value;
        if (!lf_quoted(line, pos, name)) {
            continue;
        }
        while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) {
            ++pos;
        }
        if (pos >= line.size() || line[pos] != '=') {
            continue;
        }
        ++pos;
        while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) {
            ++pos;
        }
        // Unquoted data such as dword:00000001 is skipped here. When a name occurs twice in a
        // section, the later value replaces the earlier one.
        if (!lf_quoted(line, pos, value)) {
            continue;
        }
        (*current)[gf_toUpper(name)] = value;
    }
    return data;
}

std::mutex& lf_mutex()
{
    static std::mutex mutex;
    return mutex;
}

// Empty means no override. Access it only with lf_mutex held.
fs::path& lf_overrideFile()
{
    static fs::path file;
    return file;
}

// The parsed file, read again when the file or its time stamp changes.
std::shared_ptr<const RegistryData> lf_data()
{
    // Must come before the lock below: gf_registryFile takes the same mutex, which is not
    // recursive.
    const fs::path file = gf_registryFile();
    std::error_code ec;
    const auto stamp = fs::last_write_time(file, ec);
    const std::uintmax_t size = ec ? 0 : fs::file_size(file, ec);
    std::lock_guard lock(lf_mutex());
    static fs::path cachedFile;
    static fs::file_time_type cachedStamp;
    static std::uintmax_t cachedSize = 0;
    static bool cachedValid = false;
    static std::shared_ptr<const RegistryData> cached;
    // A missing file yields empty data and leaves the cache as it was.
    if (ec) {
        return std::make_shared<const RegistryData>();
    }
    // The size catches a rewrite that leaves the time stamp unchanged. Both were taken before
    // reading, so a change made in between normally shows as a difference on the next call.
    if (!cachedValid || cachedFile != file || cachedStamp != stamp || cachedSize != size) {
        // Replaces the pointer, not the data behind it; callers still holding the old snapshot can
        // finish with it.
        cached = std::make_shared<const RegistryData>(lf_parse(lf_fileText(file)));
        cachedFile = file;
        cachedStamp = stamp;
        cachedSize = size;
        cachedValid = true;
    }
    return cached;
}

}  // namespace

// Precedence is override, then environment variable, then default. The override is copied out
// while the lock is held.
fs::path gf_registryFile()
{
    {
        std::lock_guard lock(lf_mutex());
        if (!lf_overrideFile().empty()) {
            return lf_overrideFile();
        }
    }
    if (const char* env = std::getenv("VNTR_REGISTRY"); env != nullptr && *env != '\0') {
        return fs::path(env);
    }
    return gf_appDataFolder() / "Vantrell_P3D" / "registry.reg";
}

void gf_setRegistryFile(const fs::path& file)
{
    std::lock_guard lock(lf_mutex());
    lf_overrideFile() = file;
}

bool gf_registryKeyExists(RegistryRoot root, std::string_view key)
{
    // The named pointer keeps the snapshot alive while the reference is used, even if another
    // thread reloads the file.
    const std::shared_ptr<const RegistryData> registry = lf_data();
    const RegistryData& data = *registry;
    return data.sections.count(lf_keyName(root, key)) != 0;
}

std::optional<std::string> gf_registryString(RegistryRoot root, std::string_view key, std::string_view valueName)
{
    const std::shared_ptr<const RegistryData> registry = lf_data();
    const RegistryData& data = *registry;
    const auto section = data.sections.find(lf_keyName(root, key));
    if (section == data.sections.end()) {
        return std::nullopt;
    }
    const auto value = section->second.find(gf_toUpper(valueName));
    if (value == section->second.end()) {
        return std::nullopt;
    }
    // A value present but empty comes back as an empty string, distinct from nullopt.
    return value->second;
}

fs::path gf_driveFolder(char letter)
{
    const char upper = gf_asciiUpper(letter);
    const std::shared_ptr<const RegistryData> registry = lf_data();
    const RegistryData& data = *registry;
    // Spelled in upper case because the parser stores "[Drives]" that way; it has no root prefix,
    // so lf_keyName is not used.
    const auto drives = data.sections.find("DRIVES");
    if (drives != data.sections.end()) {
        const auto entry = drives->second.find(std::string(1, upper));
        // An empty entry counts as none: "D"="" leads to drive_d beside the registry file.
        if (entry != drives->second.end() && !entry->second.empty()) {
            return fs::path(entry->second);
        }
    }
    const char lower = gf_asciiLower(upper);
    return gf_registryFile().parent_path() / (std::string("drive_") + lower);
}
