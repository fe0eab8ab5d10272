#include "foundation/parameter.h"

#include <fmt/format.h>

#include "foundation/log.h"
#include "foundation/parameter_file.h"
#include "platform/window_shell.h"

std::mutex& gf_stringOptionMutex()
{
    static std::mutex mutex;
    return mutex;
}

namespace {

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
        return lf_text(value);
    }
}

template <typename T>
void Parameter<T>::logValue() const
{
    gf_log(fmt::format("{}={}", name, valueText()));
}

template <typename T>
bool Parameter<T>::read(const pugi::xml_document& doc, bool log)
{
    const pugi::xpath_node found = doc.select_node(lf_parameterXPath(name).c_str());
    const pugi::xml_node entry = found.node();
    if (!entry) {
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
    if constexpr (std::is_same_v<T, bool>) {
        store(attr.as_bool(false));
    } else if constexpr (std::is_same_v<T, int>) {
        store(clamp(attr.as_int(0)));
    } else if constexpr (std::is_same_v<T, float>) {
        const float f = attr.as_float(defaultValue);
        store((f == f) ? clamp(f) : defaultValue);
    } else {
        setValue(attr.as_string(""));
    }
    if (log) {
        logValue();
    }
    return true;
}

template <>
bool Parameter<std::string>::readFolder(const pugi::xml_document& doc)
{
    const bool found = read(doc, false);
    if (!getValue().empty()) {
        logValue();
    }
    return found;
}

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
        lf_appendStringParameter(doc.append_child("parameters"), name, text);
    }
    logValue();
    if (!gf_writeXmlAtomically(doc, path)) {
        gf_log("saving xml did not work?");
    }
}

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

template class Parameter<bool>;
template class Parameter<int>;
template class Parameter<float>;
template class Parameter<std::string>;

// ---- controls ----

void ParameterControl::createEditBox(shell::WindowShell& parent, int x, int width, EditBoxProc proc)
{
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
    parent.createControl(shell::ControlKind::CheckBox, controlId, shell::Rect{x, y + 2, x + 12, y + 14}, "");
    hwnd = &parent;
    parent.setChecked(controlId, value);
    parent.enableControl(controlId, true);
}

void PushButton::createButton(shell::WindowShell& parent, int x, int width)
{
    parent.createControl(shell::ControlKind::PushButton, controlId, shell::Rect{x, y, x + width, y + 20}, name);
    hwnd = &parent;
    parent.enableControl(controlId, false);
}
