/*
 * Loads the options from "parameters.xml", creates or completes that file, and shows the loaded
 * values in their controls. gf_loadParameters sorts the option objects into six groups;
 * lf_readParameterFile reads them under the file's mutex and updates the controls after releasing
 * it. The port check, the after-load step and the range clamp then follow in that order. The box
 * writers and the after-load step are function pointers handed in from outside, so they must be
 * set before a load to take part in it. The data folder is worked out at each call, so a new
 * override applies to every path asked for later.
 */
#include "foundation/parameter_file.h"

#include <atomic>
#include <charconv>
#include <fstream>
#include <sstream>

#include <fmt/format.h>

#include "foundation/log.h"
#include "foundation/options.h"
#include "foundation/sim_detect.h"
#include "foundation/xml.h"

// Neither object stores a path. Their constexpr constructors make them ready before any dynamic
// initialisation, and each use asks path() again, so they follow gf_setDataFolder.
const DataFolderPath g_dataFolder;
const ParametersFilePath g_parametersPath;

namespace {

// A static inside a function is made on the first call, so the mutex also exists for initialisers
// of globals in other files, and C++ makes that first call safe between threads.
std::mutex& lf_dataFolderMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::filesystem::path& lf_dataFolderOverride()
{
    static std::filesystem::path folder;
    return folder;
}

// Atomic because the setters and the loader may run on different threads. Null means not set, and
// the step is then skipped.
std::atomic<IntBoxWriter> s_intBoxWriter{nullptr};
std::atomic<StringBoxWriter> s_stringBoxWriter{nullptr};
std::atomic<void (*)()> s_afterLoadStep{nullptr};

void lf_showInt(TextBoxParameter<int>& option)
{
    // The pointer is loaded once into a local, so the null test and the call use the same writer
    // even if another thread replaces it in between. An option with control id 0 has no box to
    // write to.
    if (const IntBoxWriter writer = s_intBoxWriter.load(); writer != nullptr && option.controlId != 0) {
        writer(option);
    }
}

void lf_showString(TextBoxParameter<std::string>& option)
{
    if (const StringBoxWriter writer = s_stringBoxWriter.load(); writer != nullptr && option.controlId != 0) {
        writer(option);
    }
}

// PORT_NUMBER is a text option; one that is no port (1..65535) would only fail
// later, when the feed's server starts: it takes its default now.
void lf_checkPortNumber()
{
    // A copy taken under the string mutex: from_chars works on pointers into the text, which must
    // not be replaced meanwhile.
    const std::string text = PORT_NUMBER.getValue();
    unsigned port = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), port);
    // The whole text must be digits. "80a" stops before the end, "-1" and " 80" do not parse, "0"
    // and "70000" parse but fall outside the range.
    if (!text.empty() && ec == std::errc{} && end == text.data() + text.size() && port > 0 && port <= 65535) {
        return;
    }
    // Changes the value in memory only. The rejected text stays in the file, so the same message
    // comes at the next load unless the option is saved before.
    PORT_NUMBER.setValue(PORT_NUMBER.defaultValue);
    gf_log(fmt::format("{}=\"{}\" is not a port number: the default {} is taken", PORT_NUMBER.name, text,
                       PORT_NUMBER.defaultValue));
}

}  // namespace

std::filesystem::path DataFolderPath::path() const
{
    {
        // The inner block frees the mutex before the application-data folder is looked up; only
        // the override needs it.
        std::lock_guard lock(lf_dataFolderMutex());
        if (!lf_dataFolderOverride().empty()) {
            return lf_dataFolderOverride();
        }
    }
    return gf_appDataFolder() / "Vantrell_P3D";
}

// Paths already handed out are copies and keep pointing at the former folder.
void gf_setDataFolder(const std::filesystem::path& folder)
{
    std::lock_guard lock(lf_dataFolderMutex());
    lf_dataFolderOverride() = folder;
}

// std::mutex is not recursive: code that holds it must not call anything that locks it again, or
// the thread blocks itself.
std::mutex& gf_parametersFileMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Passing null for a writer turns the showing of that kind of option off again.
void gf_setOptionBoxWriters(IntBoxWriter intWriter, StringBoxWriter stringWriter)
{
    s_intBoxWriter = intWriter;
    s_stringBoxWriter = stringWriter;
}

void gf_writeOptionBox(TextBoxParameter<int>& option) { lf_showInt(option); }
void gf_writeOptionBox(TextBoxParameter<std::string>& option) { lf_showString(option); }

template <>
void TextBoxParameter<int>::showValue()
{
    lf_showInt(*this);
}

template <>
void TextBoxParameter<std::string>::showValue()
{
    lf_showString(*this);
}

void gf_setAfterLoadStep(void (*step)()) { s_afterLoadStep = step; }

// The key goes unescaped between single quotes, so option keys must not contain a single quote.
std::string lf_parameterXPath(const std::string& key) { return "/parameters/parameter[@name='" + key + "']"; }

// Matches the words anywhere in the key. A new option whose key happens to contain one is handled
// as a folder: it gets no default entry in a new file, and its entry is removed when its value is
// empty.
bool lf_isFolderParameter(const std::string& key)
{
    return key.find("lfolder") != std::string::npos || key.find("afolder") != std::string::npos;
}

// The node is passed by value but is only a handle, so the append changes the caller's document.
bool lf_appendStringParameter(pugi::xml_node parent, const std::string& key, const std::string& value)
{
    if (parent.type() != pugi::node_element && parent.type() != pugi::node_document) {
        return false;
    }
    pugi::xml_node entry = parent.append_child("parameter");
    if (!entry) {
        return false;
    }
    pugi::xml_attribute name = entry.append_attribute("name");
    pugi::xml_attribute val = entry.append_attribute("value");
    return name && val && name.set_value(key.c_str()) && val.set_value(value.c_str());
}

bool lf_appendBoolParameter(pugi::xml_node parent, const std::string& key, bool value)
{
    return lf_appendStringParameter(parent, key, value ? "true" : "false");
}

bool lf_appendIntParameter(pugi::xml_node parent, const std::string& key, int value)
{
    return lf_appendStringParameter(parent, key, fmt::format("{}", value));
}

bool gf_keepUnreadableFileAside(const std::filesystem::path& path, const std::string& reason)
{
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        return true;
    }
    std::filesystem::path aside;
    for (int n = 1; n < 1000; ++n) {
        aside = path;
        // Operator += extends the file name itself, where /= would add a folder level. For n = 1
        // the name ends in ".xml.bad", for n = 2 in ".xml.bad2".
        aside += n == 1 ? std::string(".bad") : fmt::format(".bad{}", n);
        if (!std::filesystem::exists(aside, ec)) {
            break;
        }
    }
    std::filesystem::rename(path, aside, ec);
    if (ec) {
        gf_logError(fmt::format("\"{}\" could not be read ({}) and could not be kept aside: {}", path.string(), reason,
                                ec.message()));
        // The unreadable file is still in its place, so the caller must not write to that path.
        return false;
    }
    gf_logError(fmt::format("\"{}\" could not be read ({}), kept as \"{}\"", path.string(), reason, aside.string()));
    return true;
}

namespace {

// Reads (or makes) the file under its mutex; the controls are not touched here.
void lf_readParameterFileLocked(const std::vector<Parameter<bool>*>& group1,
                                const std::vector<CheckBoxParameter*>& group2,
                                const std::vector<Parameter<int>*>& group3,
                                const std::vector<TextBoxParameter<int>*>& group4,
                                const std::vector<Parameter<std::string>*>& group5,
                                const std::vector<TextBoxParameter<std::string>*>& group6)
{
    // Held from the load to the save. Otherwise an option saved by another thread in between would
    // be overwritten by the older document written here.
    std::lock_guard fileLock(gf_parametersFileMutex());
    gf_log(gf_bannerLine(70, 0, true, false, "parameters"));
    const std::filesystem::path path = g_parametersPath.path();
    pugi::xml_document doc;
    // The load fails for a missing file as well as for a broken one; the exists test below tells
    // the two apart.
    const pugi::xml_parse_result result = doc.load_file(path.c_str());
    bool mayWrite = true;
    if (!result) {
        std::error_code ec;
        const bool exists = std::filesystem::exists(path, ec);
        if (exists) {
            // Never replace the user's file unseen: keep it for repair.
            mayWrite = gf_keepUnreadableFileAside(path, result.description());
        }
        gf_log(path.string() + (exists ? " could not be read" : " not found") + ", default values taken:");
        // A failed parse can leave part of a tree behind; it is dropped so that the new root is
        // the only content.
        doc.reset();
        const pugi::xml_node root = doc.append_child("parameters");
        if (root) {
            for (auto* p : group1) {
                p->appendDefault(root);
            }
            for (auto* p : group2) {
                p->appendDefault(root);
            }
            for (auto* p : group3) {
                p->appendDefault(root);
            }
            for (auto* p : group4) {
                p->appendDefault(root);
            }
            for (auto* p : group5) {
                // Folder options get no entry in a new file. They are not reset either, and keep
                // the value they had in memory.
                if (!lf_isFolderParameter(p->name)) {
                    p->appendDefault(root);
                }
            }
            for (auto* p : group6) {
                p->appendDefault(root);
            }
            // If the broken file could not be moved aside, the defaults hold in memory only and
            // the user's file stays as it is.
            if (mayWrite) {
                gf_saveXml(doc, path);
            }
        }
    } else {
        gf_log(fmt::format("from \"{}\"", path.string()));
        pugi::xml_node root = doc.child("parameters");
        // The argument p->read(doc) runs before this body, and on a missing entry it has already
        // set the default, so valueText() gives the default to append. Without a "parameters" root
        // nothing is added and the options just keep their defaults.
        auto appendIfMissing = [&root](bool found, const auto& p) {
            if (!found && root) {
                lf_appendStringParameter(root, p.name, p.valueText());
            }
        };
        for (auto* p : group1) {
            appendIfMissing(p->read(doc), *p);
        }
        for (auto* p : group2) {
            appendIfMissing(p->read(doc), *p);
        }
        for (auto* p : group3) {
            appendIfMissing(p->read(doc, true), *p);
        }
        for (auto* p : group4) {
            appendIfMissing(p->read(doc, true), *p);
        }
        for (auto* p : group5) {
            if (lf_isFolderParameter(p->name)) {
                // The result is ignored because a folder option without an entry is a normal state
                // and must not be appended.
                p->readFolder(doc);
                if (p->getValue().empty() && root) {
                    const pugi::xml_node entry = doc.select_node(lf_parameterXPath(p->name).c_str()).node();
                    // remove_child works only on a direct child of root. The XPath search covers
                    // the whole document and could find an entry under a second "parameters"
                    // element.
                    if (entry && entry.parent() == root) {
                        root.remove_child(entry);
                        gf_log("Parameter " + p->name + " removed");
                    }
                }
            } else {
                appendIfMissing(p->read(doc), *p);
            }
        }
        for (auto* p : group6) {
            appendIfMissing(p->read(doc), *p);
        }
        // Written even when no entry was added or removed, still under the mutex.
        gf_saveXml(doc, path);
    }
    gf_log(gf_bannerLine(70, 10, false, true, ""));
}

}  // namespace

void lf_readParameterFile(const std::vector<Parameter<bool>*>& group1, const std::vector<CheckBoxParameter*>& group2,
                          const std::vector<Parameter<int>*>& group3, const std::vector<TextBoxParameter<int>*>& group4,
                          const std::vector<Parameter<std::string>*>& group5,
                          const std::vector<TextBoxParameter<std::string>*>& group6)
{
    lf_readParameterFileLocked(group1, group2, group3, group4, group5, group6);
    // The values go to their controls only once the file's mutex is free: the
    // window's thread takes the window lock first and the file's mutex second
    // when it saves an option.
    for (auto* p : group2) {
        p->showValue();
    }
    for (auto* p : group4) {
        lf_showInt(*p);
    }
    for (auto* p : group6) {
        lf_showString(*p);
    }
}

void gf_loadParameters()
{
    // The order of the groups, and of the options within each, is the order of the entries in a
    // new file and of the entries appended to an old one.
    std::vector<Parameter<bool>*> group1{&RANDOM};
    std::vector<CheckBoxParameter*> group2{&AEROWINX,
                                           &AFG_AUTOMATIC,
                                           &COLLISION_USER_AIR,
                                           &COLLISION_USER_GND,
                                           &COLLISION_LIVE_PARKED_GND,
                                           &SUPPRESS_STUB,
                                           &LOG,
                                           &ALWAYS_ON_TOP,
                                           &SCAN_LIVERIES,
                                           &LIG_AUTOMATIC,
                                           &LIG_PRIORITIZE,
                                           &SCAN_AIRPORTS,
                                           &LIGHT_AIRCRAFT,
                                           &HELICOPTERS,
                                           &HIGH_PERF_AIRCRAFT,
                                           &NAV_LIGHTS_WHILE_PARKED,
                                           &AUTO_RANGE,
                                           &LEARN_SOFT,
                                           &STRAIGHT_PBS_ONLY,
                                           &PARK_SOFT,
                                           &PARK_FAKE,
                                           &WEEK,
                                           &INITIAL_LOAD_ONLY,
                                           &GUID_CHANGES};
    std::vector<Parameter<int>*> group3{&CUSTOM_PARKING_PERCENTAGE};
    // The window position options are reached through functions that may return null; such an
    // option is left out of the load.
    if (Parameter<int>* x = gf_mainWindowXOption()) {
        group3.push_back(x);
    }
    if (Parameter<int>* y = gf_mainWindowYOption()) {
        group3.push_back(y);
    }
    group3.insert(group3.end(), {&LAST_EPOCH_TIME, &HOLDING_THRESHOLD_METERS, &MAX_HOLDING_MINUTES, &P3D_VERSION});
    std::vector<TextBoxParameter<int>*> group4{&MATCHING_DEPTH,   &LATERAL_RANGE, &MAX_FIT,        &AUTO_RANGE_ABOVE_HEIGHT,
                                               &MAX_LIVE,         &AIRPORT_RANGE, &AIRPORT_HEIGHT, &CUSTOM_MAX_PARK};
    std::vector<Parameter<std::string>*> group5{&PROGRAM_VERSION, &SIM_INSTALL_PATH, &PORT_NUMBER};
    group5.insert(group5.end(), gf_liveryFolderOptions().begin(), gf_liveryFolderOptions().end());
    group5.insert(group5.end(), gf_airportFolderOptions().begin(), gf_airportFolderOptions().end());
    group5.insert(group5.end(), {&PROGRAM_INSTALL_PATH, &DESTINATION});
    std::vector<TextBoxParameter<std::string>*> group6{&BLOCK_CALLSIGN};

    lf_readParameterFile(group1, group2, group3, group4, group5, group6);
    // Must come after the loader, which fills PORT_NUMBER, and before the step below, which then
    // sees a usable port.
    lf_checkPortNumber();

    if (auto* step = s_afterLoadStep.load()) {
        step();
    }

    // The loader has clamped this option already; clamping again covers a change made by the step
    // above. The range is set last so that it is derived from the final value.
    LATERAL_RANGE.value = LATERAL_RANGE.clamp(LATERAL_RANGE.value);
    gf_setRange(static_cast<double>(LATERAL_RANGE.value));
}
