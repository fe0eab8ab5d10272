/*
 * Moves option values between memory, the parameters file and the log, and creates the controls
 * that show them. read() takes a value from a document the caller has loaded, while save() and
 * removeFromFile() load the file themselves, change one entry and write the whole document back
 * under the file mutex. The parse helpers return no value for unusable text, and read() then falls
 * back to the default. Control methods do nothing until a create method has set the window
 * pointer.
 */
#include "foundation/parameter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#include <fmt/format.h>

#include "foundation/log.h"
#include "foundation/strings.h"
#include "foundation/parameter_file.h"
#include "platform/window_shell.h"

// Built on first use, so it can be locked even by code that runs during static initialisation.
std::mutex& gf_stringOptionMutex()
{
    static std::mutex mutex;
    return mutex;
}

namespace {

// The text serves both the log and the file, so the parse helpers below must accept what it
// yields. A float gets the shortest form that reads back to the same value.
template <typename T>
std::string lf_text(const T& v)
{
    if constexpr (std::is_same_v<T, bool>) {
        return v ? "true" : "false";
    } else if constexpr (std::is_same_v<T, std::string>) {
        return v;
    } else {
        return fmt::format("{}", v);
    }
}

template <typename T>
bool lf_appendParameter(pugi::xml_node node, const std::string& key, const T& v)
{
    if constexpr (std::is_same_v<T, bool>) {
        return lf_appendBoolParameter(node, key, v);
    } else if constexpr (std::is_same_v<T, int>) {
        return lf_appendIntParameter(node, key, v);
    } else {
        return lf_appendStringParameter(node, key, lf_text(v));
    }
}

// A stored bool: 1/0, true/false, yes/no, t/f, y/n in any case; nothing else.
std::optional<bool> lf_parseBool(std::string_view text)
{
    const std::string word = gf_trim(text);
    for (const char* upper : {"1", "TRUE", "YES", "T", "Y"}) {
        if (gf_upperEquals(upper, word)) {
            return true;
        }
    }
    for (const char* upper : {"0", "FALSE", "NO", "F", "N"}) {
        if (gf_upperEquals(upper, word)) {
            return false;
        }
    }
    return std::nullopt;
}

// A stored int: blanks around, an optional sign, decimal digits or "0x" and hex
// digits, saturated to the int range. Anything else does not parse.
std::optional<int> lf_parseInt(std::string_view text)
{
    // The trimmed copy must outlive digits, which only views it.
    const std::string t = gf_trim(text);
    std::string_view digits = t;
    bool negative = false;
    if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    int base = 10;
    // More than two characters are required, so a bare "0x" stays decimal and fails at the x. The
    // sign is already gone, so "-0x10" gives -16.
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        base = 16;
        digits.remove_prefix(2);
    }
    // Refuses a second sign, as in "--5" or "0x-5", and text with no digits at all.
    if (digits.empty() || digits.front() == '-' || digits.front() == '+') {
        return std::nullopt;
    }
    unsigned long long magnitude = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude, base);
    // On overflow from_chars still moves end past all the digits, so a number that is too long
    // counts as complete while trailing letters are refused.
    if (end != digits.data() + digits.size() || (ec != std::errc{} && ec != std::errc::result_out_of_range)) {
        return std::nullopt;
    }
    constexpr long long kMax = std::numeric_limits<int>::max();
    constexpr long long kMin = std::numeric_limits<int>::min();
    // One more than the int maximum is let through, because 2147483648 is the magnitude of the int
    // minimum. With a minus sign it comes out exact; without one the clamp below makes it
    // 2147483647.
    if (ec == std::errc::result_out_of_range || magnitude > static_cast<unsigned long long>(kMax) + 1) {
        return negative ? static_cast<int>(kMin) : static_cast<int>(kMax);
    }
    const long long v = negative ? -static_cast<long long>(magnitude) : static_cast<long long>(magnitude);
    return static_cast<int>(std::clamp(v, kMin, kMax));
}

// A stored float: a finite decimal number with blanks around.
std::optional<float> lf_parseFloat(std::string_view text)
{
    const std::string t = gf_trim(text);
    std::string_view number = t;
    // from_chars does not accept a leading plus sign.
    if (!number.empty() && number.front() == '+') {
        number.remove_prefix(1);
    }
    float v = 0;
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), v);
    // from_chars also reads "inf" and "nan", hence the test for a finite value.
    if (number.empty() || ec != std::errc{} || end != number.data() + number.size() || !std::isfinite(v)) {
        return std::nullopt;
    }
    return v;
}

// Loads "parameters.xml" for a save or a removal. A file that exists but does
// not parse is moved aside first, so it is never replaced unseen.
bool lf_loadForChange(pugi::xml_document& doc, const std::filesystem::path& path)
{
    const pugi::xml_parse_result result = doc.load_file(path.c_str());
    if (result) {
        return true;
    }
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) {
        gf_keepUnreadableFileAside(path, result.description());
    }
    // Leaves the caller an empty document, whatever the failed load put there. A missing file also
    // ends here, with nothing to move aside.
    doc.reset();
    return false;
}

}  // namespace

template <typename T>
std::string Parameter<T>::valueText() const
{
    if constexpr (std::is_same_v<T, std::string>) {
        return getValue();
    } else {
        return lf_text(load());
    }
}

template <typename T>
void Parameter<T>::logValue() const
{
    gf_log(fmt::format("{}={}", name, valueText()));
}

// Returns whether the entry exists, not whether its text was usable: an unusable value still
// returns true, with the default stored.
template <typename T>
bool Parameter<T>::read(const pugi::xml_document& doc, bool log)
{
    const pugi::xpath_node found = doc.select_node(lf_parameterXPath(name).c_str());
    const pugi::xml_node entry = found.node();
    if (!entry) {
        // Storing the default replaces an earlier value, so a repeated read does not keep a
        // setting whose entry has gone.
        if constexpr (std::is_same_v<T, std::string>) {
            setValue(defaultValue);
        } else {
            store(defaultValue);
        }
        if (log) {
            logValue();
        }
        return false;
    }
    const pugi::xml_attribute attr = entry.attribute("value");
    if constexpr (std::is_same_v<T, std::string>) {
        // An entry without the attribute gives an empty string; the default is for a missing
        // entry.
        setValue(attr.as_string(""));
    } else {
        // A text that is no value of the option's kind takes the default; a
        // number outside the limits is clamped. Both are said in the log.
        std::optional<T> parsed;
        if (attr) {
            if constexpr (std::is_same_v<T, bool>) {
                parsed = lf_parseBool(attr.value());
            } else if constexpr (std::is_same_v<T, int>) {
                parsed = lf_parseInt(attr.value());
            } else {
                parsed = lf_parseFloat(attr.value());
            }
        }
        if (!parsed) {
            store(defaultValue);
            if (log) {
                gf_log(fmt::format("{}=\"{}\" is not {}: the default {} is taken", name, attr.value(),
                                   std::is_same_v<T, bool> ? "true or false" : "a number", lf_text(defaultValue)));
            }
        } else if constexpr (kHasLimits) {
            // Comparing the stored value with the parsed one shows whether clamping changed it:
            // HOLDING_THRESHOLD_METERS stored as 5 becomes 10 and is logged.
            store(clamp(*parsed));
            if (log && value != *parsed) {
                gf_log(fmt::format("{}={} is outside {}..{}: {} is taken", name, lf_text(*parsed), lf_text(minValue),
                                   lf_text(maxValue), lf_text(value)));
            }
        } else {
            store(*parsed);
        }
    }
    if (log) {
        logValue();
    }
    return true;
}

// Reads silently and logs afterwards, so empty folder slots add no lines to the log.
template <>
bool Parameter<std::string>::readFolder(const pugi::xml_document& doc)
{
    const bool found = read(doc, false);
    if (!getValue().empty()) {
        logValue();
    }
    return found;
}

// Changes the caller's document and the value in memory; writing the file is left to the caller.
template <typename T>
void Parameter<T>::appendDefault(pugi::xml_node node)
{
    if (!lf_appendParameter(node, name, defaultValue)) {
        gf_log(fmt::format("{}adding init xml parameter {} with {} failed!", "===> ", name, valueText()));
    }
    if constexpr (std::is_same_v<T, std::string>) {
        setValue(defaultValue);
    } else {
        store(defaultValue);
    }
    logValue();
}

// Reloads the file and replaces one entry, so the other entries survive. The mutex is held from
// load to write; otherwise two saves at once could each write back a document without the other's
// change.
template <typename T>
void Parameter<T>::save()
{
    std::lock_guard fileLock(gf_parametersFileMutex());
    const std::filesystem::path path = g_parametersPath.path();
    const std::string text = valueText();
    pugi::xml_document doc;
    pugi::xml_node root;
    if (lf_loadForChange(doc, path)) {
        root = doc.child("parameters");
    }
    if (root) {
        const pugi::xml_node entry = doc.select_node(lf_parameterXPath(name).c_str()).node();
        if (entry) {
            pugi::xml_attribute attr = entry.attribute("value");
            if (attr) {
                attr.set_value(text.c_str());
            }
        } else {
            lf_appendStringParameter(root, name, text);
        }
    } else {
        // After a failed load the document is empty, so the new file starts with this option
        // alone.
        lf_appendStringParameter(doc.append_child("parameters"), name, text);
    }
    logValue();
    if (!gf_writeXmlAtomically(doc, path)) {
        gf_log("saving xml did not work?");
    }
}

// Removes the file entry and leaves the value in memory as it is. A file that cannot be loaded is
// not written.
template <>
bool Parameter<std::string>::removeFromFile()
{
    std::lock_guard fileLock(gf_parametersFileMutex());
    const std::filesystem::path path = g_parametersPath.path();
    pugi::xml_document doc;
    if (!lf_loadForChange(doc, path)) {
        return false;
    }
    bool removed = false;
    pugi::xml_node root = doc.child("parameters");
    if (root) {
        const pugi::xml_node entry = doc.select_node(lf_parameterXPath(name).c_str()).node();
        // remove_child() takes direct children only, so a match deeper in the tree is left alone.
        if (entry && entry.parent() == root) {
            removed = root.remove_child(entry);
            gf_log("Parameter " + name + " removed");
        }
    }
    if (!gf_writeXmlAtomically(doc, path)) {
        gf_log("saving xml did not work?");
    }
    return removed;
}

// The member bodies are in this file, so other units link to these instantiations; a further value
// type needs its own line here. readFolder() and removeFromFile() have bodies for strings only.
template class Parameter<bool>;
template class Parameter<int>;
template class Parameter<float>;
template class Parameter<std::string>;

// ---- controls ----

void ParameterControl::createEditBox(shell::WindowShell& parent, int x, int width, EditBoxProc proc)
{
    // The box starts empty and disabled; setText() and enable() work once hwnd is set. The window
    // is borrowed and must outlive the use of this control.
    parent.createControl(shell::ControlKind::EditBox, controlId, shell::Rect{x, y, x + width, y + 16}, "");
    hwnd = &parent;
    editProc = proc;
    parent.enableControl(controlId, false);
}

void ParameterControl::enable(bool enabled) const
{
    if (hwnd != nullptr) {
        hwnd->enableControl(controlId, enabled);
    }
}

void ParameterControl::setChecked(bool checked) const
{
    if (hwnd != nullptr) {
        hwnd->setChecked(controlId, checked);
    }
}

void ParameterControl::setText(const std::string& text) const
{
    if (hwnd != nullptr) {
        hwnd->setControlText(controlId, text);
    }
}

void CheckBoxParameter::createCheckBox(shell::WindowShell& parent, int x)
{
    // The 12-pixel square sits 2 pixels down, which centres it against a 16-pixel edit box with
    // the same y.
    parent.createControl(shell::ControlKind::CheckBox, controlId, shell::Rect{x, y + 2, x + 12, y + 14}, "");
    hwnd = &parent;
    // Shows the value held at creation; setChecked() later changes the display, not the value.
    parent.setChecked(controlId, value);
    parent.enableControl(controlId, true);
}

void PushButton::createButton(shell::WindowShell& parent, int x, int width)
{
    parent.createControl(shell::ControlKind::PushButton, controlId, shell::Rect{x, y, x + width, y + 20}, name);
    hwnd = &parent;
    // Starts disabled until enable(true) is called.
    parent.enableControl(controlId, false);
}
