#pragma once
// The option classes: one global object per option key (see options.h), each
// with its key, default, limits and current value, and for the options shown in
// the options panel the control that shows them.
//
// Reading and writing "parameters.xml" is in parameter.cpp / parameter_file.cpp.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <type_traits>

#include <pugixml.hpp>

namespace shell {
class WindowShell;
}

class ParameterBase {
public:
    explicit ParameterBase(std::string key) : name(std::move(key)) {}
    virtual ~ParameterBase() = default;
    ParameterBase(const ParameterBase&) = delete;
    ParameterBase& operator=(const ParameterBase&) = delete;

    std::string name;  // the key in "parameters.xml", or a push button's caption
};

// Guards the texts of string options: they are replaced by the GUI, start-up
// and exit threads while other threads read them. Use getValue()/setValue()
// where threads meet.
std::mutex& gf_stringOptionMutex();

template <typename T>
class Parameter : public ParameterBase {
    static_assert(std::is_same_v<T, int> || std::is_same_v<T, float> || std::is_same_v<T, bool> ||
                      std::is_same_v<T, std::string>,
                  "options are int, float, bool or std::string");

public:
    static constexpr bool kHasLimits = std::is_same_v<T, int> || std::is_same_v<T, float>;

    // int and float options: key, default, limits.
    Parameter(std::string key, T def, T min, T max) requires kHasLimits
        : ParameterBase(std::move(key)), defaultValue(def), minValue(min), maxValue(max), value(def)
    {
    }
    // bool and string options: the limits are the default.
    Parameter(std::string key, T def) requires(!kHasLimits)
        : ParameterBase(std::move(key)), defaultValue(def), minValue(def), maxValue(def), value(def)
    {
    }

    T defaultValue;
    T minValue;
    T maxValue;
    T value;  // the current value every reader uses

    // The value read and written as one atomic step, where another thread may
    // write or read it meanwhile (the window's paint, the loading of the file,
    // the restart): plain `value` stays for the threads that own an option.
    // (Templates of their own, so that the string options' class, made once
    // for all in parameter.cpp, does not bring them in: clang 14 would.)
    template <typename U = T>
        requires(!std::is_same_v<U, std::string>)
    T load() const
    {
        return std::atomic_ref<T>(const_cast<T&>(value)).load(std::memory_order_relaxed);
    }
    template <typename U = T>
        requires(!std::is_same_v<U, std::string>)
    void store(T v)
    {
        std::atomic_ref<T>(value).store(v, std::memory_order_relaxed);
    }

    // Reads the option's entry from the document (first entry of its key).
    // Not found: the value becomes the default and the result is false.
    // Ints are clamped into their limits. Logs "KEY=VALUE" when `log` is set.
    bool read(const pugi::xml_document& doc, bool log = true);
    // A folder option (string options only): read, logged only when not empty.
    bool readFolder(const pugi::xml_document& doc);
    // Appends the entry with the default under `node` for a new file; the value
    // becomes the default and is logged.
    void appendDefault(pugi::xml_node node);
    // Stores the current value in "parameters.xml" (whole file rewritten).
    void save();
    // Removes the entry from "parameters.xml" (string options only); true when
    // one was removed.
    bool removeFromFile();
    // Logs "KEY=VALUE".
    void logValue() const;
    // The value as it is written into "parameters.xml" and into the log.
    std::string valueText() const;

    // Thread-safe access to a string option's text. (Member templates, so that
    // the explicit instantiation of the other option types leaves them out.)
    template <typename U = T>
    std::string getValue() const requires std::is_same_v<U, std::string>
    {
        std::lock_guard lock(gf_stringOptionMutex());
        return value;
    }
    template <typename U = T>
    void setValue(std::string text) requires std::is_same_v<U, std::string>
    {
        std::lock_guard lock(gf_stringOptionMutex());
        value = std::move(text);
    }
    template <typename U = T>
    void setAndSave(std::string text) requires std::is_same_v<U, std::string>
    {
        setValue(std::move(text));
        save();
    }
    // Clamps an int or float into the option's limits.
    T clamp(T v) const requires kHasLimits { return v < minValue ? minValue : (v > maxValue ? maxValue : v); }
};

template <>
bool Parameter<std::string>::readFolder(const pugi::xml_document& doc);
template <>
bool Parameter<std::string>::removeFromFile();

extern template class Parameter<bool>;
extern template class Parameter<int>;
extern template class Parameter<float>;
extern template class Parameter<std::string>;

class ParameterControl;
// What an edit box does on Enter (and on losing the focus): given its option.
using EditBoxProc = void (*)(ParameterControl& control);

// The part of an option or button that owns a control in the options panel.
class ParameterControl {
public:
    ParameterControl(std::uint16_t id, std::int32_t row) : controlId(id), y(row) {}
    virtual ~ParameterControl() = default;
    ParameterControl(const ParameterControl&) = delete;
    ParameterControl& operator=(const ParameterControl&) = delete;

    std::uint16_t controlId;  // child id and command id; 0 for an option without control
    std::int32_t y;           // top of the option's row in the options panel
    shell::WindowShell* hwnd = nullptr;  // the shell holding the control; null until created
    // An edit box's handler of Enter and of the focus loss, given to
    // createEditBox; the window's edit-box callbacks call it for this id.
    EditBoxProc editProc = nullptr;

    // Edit box at (x, y), width x 16, empty and disabled; `proc` handles Enter.
    void createEditBox(shell::WindowShell& parent, int x, int width, EditBoxProc proc);

    // No-ops until the control exists.
    void enable(bool enabled) const;
    void enableControl() const { enable(true); }
    void setChecked(bool checked) const;
    void setText(const std::string& text) const;
};

class CheckBoxParameter : public Parameter<bool>, public ParameterControl {
public:
    CheckBoxParameter(std::string key, bool def, std::uint16_t id, std::int32_t row)
        : Parameter<bool>(std::move(key), def), ParameterControl(id, row)
    {
    }
    // Plain check box (the program sets the mark itself) at (x, y + 2), 12 x 12,
    // marked from the value, enabled.
    void createCheckBox(shell::WindowShell& parent, int x);
    // Sets the check mark from the value.
    void showValue() const { setChecked(load()); }
};

template <typename T>
class TextBoxParameter : public Parameter<T>, public ParameterControl {
public:
    TextBoxParameter(std::string key, T def, T min, T max, std::uint16_t id, std::int32_t row) requires(
        Parameter<T>::kHasLimits)
        : Parameter<T>(std::move(key), def, min, max), ParameterControl(id, row)
    {
    }
    TextBoxParameter(std::string key, T def, std::uint16_t id, std::int32_t row) requires(
        std::is_same_v<T, std::string>)
        : Parameter<T>(std::move(key), def), ParameterControl(id, row)
    {
    }
    // Writes the value into the edit box (through the status window's writer);
    // int and string options.
    void showValue();
};

template <>
void TextBoxParameter<int>::showValue();
template <>
void TextBoxParameter<std::string>::showValue();

class PushButton : public ParameterBase, public ParameterControl {
public:
    PushButton(std::string caption, std::uint16_t id, std::int32_t row)
        : ParameterBase(std::move(caption)), ParameterControl(id, row)
    {
    }
    // Default push button with the caption at (x, y), width x 20, disabled.
    void createButton(shell::WindowShell& parent, int x, int width);
};
