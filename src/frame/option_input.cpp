// The Enter procedures of the option edit boxes and what they apply.
// Threads: GUI thread (see option_input.h).
#include "frame/option_input.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <system_error>

#include <fmt/format.h>

#include "foundation/log.h"
#include "foundation/options.h"
#include "frame/exit.h"
#include "frame/main_loop.h"
#include "frame/services.h"
#include "frame/start_up.h"
#include "platform/window_shell.h"
#include "records/traffic_filter.h"
#include "status/messages.h"

namespace {

constexpr const char* kProductName = "Vantrell_P3D";

bool lf_is(const ParameterControl& control, const ParameterControl& option) { return &control == &option; }

std::string lf_upper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
    return text;
}

}  // namespace

void lf_intBoxProc(ParameterControl& control)
{
    gf_clearMessage();
    auto* option = dynamic_cast<TextBoxParameter<int>*>(&control);
    if (option == nullptr) return;
    if (lf_is(control, CUSTOM_MAX_PARK) || lf_is(control, parking_percentage)) {
        if (procesTbInt(*option)) gf_requestParkingAdjustment();
    } else if (lf_is(control, LATERAL_RANGE)) {
        if (procesTbInt(*option)) {
            g_parkingSettingsChanged = true;
            gf_setRange(option->value);
        }
    } else if (lf_is(control, MAX_LIVE)) {
        if (procesTbInt(*option)) {
            if (g_staticParkingActive)
                g_parkingSettingsChanged = true;
            else
                g_userMaxLive = option->value;
            // The removals it may need belong to the main loop.
            g_applyMaxLiveRequest = true;
        }
    } else if (lf_is(control, MATCHING_DEPTH)) {
        const int old = option->value;
        if (procesTbInt(*option) && option->value > old) g_flushMatchingCache.exchange(true);
    } else {
        procesTbInt(*option);
    }
}

void lf_textBoxProc(ParameterControl& control)
{
    gf_clearMessage();
    if (lf_is(control, BLOCK_CALLSIGN))
        gf_processBlockCallsign();
    else if (lf_is(control, DESTINATION))
        gf_processDestination();
    else if (lf_is(control, ALL_INSTALL_PATH))
        gf_setInstallPath(gf_readEditBox(ALL_INSTALL_PATH.controlId));
}

void lf_maxFitBoxProc(ParameterControl& control)
{
    gf_clearMessage();
    auto* option = dynamic_cast<TextBoxParameter<float>*>(&control);
    if (option == nullptr || !g_staticParkingActive) return;
    if (procesTbFloat(*option)) gf_requestParkingAdjustment();
}

EditBoxProcs gf_editBoxProcs() { return {lf_intBoxProc, lf_textBoxProc, lf_maxFitBoxProc}; }

void gf_editBoxEnter(int controlId)
{
    ParameterControl* control = gf_findControl(controlId);
    if (control == nullptr || control->editProc == nullptr || control->hwnd == nullptr) return;
    if (!control->hwnd->isEnabled(controlId)) return;
    control->editProc(*control);
}

namespace {

// What the number boxes differ in; the rest of reading a box is the same.
template <typename T>
struct NumberBox {
    const char* procName;  // names the procedure in the exception's log line
    void (*logException)(std::string_view line);
    // The box's number; nullopt for a text that is no number (the message line
    // says so). Throws for a number the type cannot hold.
    std::optional<T> (*parse)(const std::string& text);
    void (*applyEmpty)(TextBoxParameter<T>& option);
    void (*applyNew)(TextBoxParameter<T>& option, T value);
    const char* newValueText;  // "The new NAME is VALUE"
    void (*show)(TextBoxParameter<T>& option);
};

// Reads the box: an empty box applies the default, a new number is applied, an
// unchanged one or a text that is no number only says so; the box then shows
// the option's value again. True when the value was set.
template <typename T>
bool lf_processNumberBox(TextBoxParameter<T>& option, const NumberBox<T>& box)
{
    bool result = false;
    std::string text;
    try {
        const EditBoxText read = gf_editBoxText(option.controlId, kNumberBoxChars);
        text = read.text;
        if (!read.valid) {
            box.show(option);
            return false;
        }
        if (text.empty()) {
            box.applyEmpty(option);
            result = true;
        } else if (const std::optional<T> v = box.parse(text); !v) {
            gf_showMessage(fmt::format("invalid input: {}", text), true);
        } else if (*v == option.load()) {
            gf_showMessage(fmt::format("Same {} value {}, no changes made", option.name, *v), true);
        } else {
            box.applyNew(option, *v);
            result = true;
        }
        if (result) gf_showMessage(fmt::format(fmt::runtime(box.newValueText), option.name, option.load()), false);
    } catch (const std::exception& e) {
        box.logException(fmt::format("{} exception {}, h={} ", box.procName, e.what(), text));
        result = false;
    }
    box.show(option);
    return result;
}

// parking_percentage lives in the park airport's file, not in "parameters.xml".
bool lf_storedInParameters(const TextBoxParameter<int>& option) { return &option != &parking_percentage; }

const NumberBox<int> kIntBox{
    "procesTbInt",
    [](std::string_view line) { gf_logError(line); },
    [](const std::string& text) -> std::optional<int> {
        try {
            return std::stoi(text);
        } catch (const std::invalid_argument&) {
            return std::nullopt;
        }
    },
    [](TextBoxParameter<int>& option) {
        const bool stored = lf_storedInParameters(option);
        option.store(stored ? option.clamp(option.defaultValue) : 0);
        if (stored) option.save();
    },
    [](TextBoxParameter<int>& option, int v) {
        option.store(option.clamp(v));
        if (lf_storedInParameters(option)) option.save();
    },
    "The new {} is {}",
    [](TextBoxParameter<int>& option) { setTbInt(option); },
};

// MAX_FIT_FL is shown in hours; MAX_FIT (half hours) is what is stored.
const NumberBox<float> kFloatBox{
    "procesTbFloat",
    [](std::string_view line) { gf_log(line); },
    [](const std::string& text) -> std::optional<float> {
        const float f = std::stof(text);
        // "nan" reads as a number but has no place in the hours.
        if (std::isnan(f)) throw std::invalid_argument("stof");
        return f;
    },
    [](TextBoxParameter<float>& option) {
        option.store(option.clamp(option.defaultValue));
        MAX_FIT.store(MAX_FIT.clamp(MAX_FIT.defaultValue));
        MAX_FIT.save();
    },
    [](TextBoxParameter<float>& option, float f) {
        option.store(option.clamp(f));
        MAX_FIT.store(MAX_FIT.clamp(static_cast<int>(std::lround(2.0F * option.load())) - 1));
        MAX_FIT.save();
        option.store(option.clamp(static_cast<float>(MAX_FIT.load()) * 0.5F + 0.5F));
    },
    "The new {} is {:.1F}",
    [](TextBoxParameter<float>& option) { setTbFloat(option); },
};

}  // namespace

bool procesTbInt(TextBoxParameter<int>& option) { return lf_processNumberBox(option, kIntBox); }

bool procesTbFloat(TextBoxParameter<float>& option) { return lf_processNumberBox(option, kFloatBox); }

namespace {

// The path is the install path the program already runs with (as typed, or
// the same folder written differently).
bool lf_isInstallPathInUse(const std::string& text)
{
    const std::string inUse = SIM_INSTALL_PATH.getValue();
    if (inUse.empty() || text.empty()) return false;
    if (text == inUse) return true;
    std::error_code ec;
    return std::filesystem::equivalent(text, inUse, ec) && !ec;
}

}  // namespace

void gf_setInstallPath(const std::string& text)
{
    namespace fs = std::filesystem;
    // Enter on the path already in use changes nothing: no restart for it.
    if (lf_isInstallPathInUse(text)) return;
    gf_clearError();
    if (text.empty()) {
        if (!SIM_INSTALL_PATH.getValue().empty()) SIM_INSTALL_PATH.setAndSave("");
        return;
    }
    std::error_code ec;
    const fs::file_status status = fs::status(fs::path(text), ec);
    if (ec && status.type() != fs::file_type::not_found) {
        // Neither there nor missing (too long a name, no access): nothing is stored.
        gf_showMessage(fmt::format("This install path cannot be checked: {} ({})", text, ec.message()), true);
        return;
    }
    if (!fs::exists(status)) {
        gf_showMessage(fmt::format("This install path does not exist: {}", text), true);
        return;
    }
    SIM_INSTALL_PATH.setAndSave(text);
    ALL_INSTALL_PATH.setValue(text);
    gf_showMessage(fmt::format("Install path exists, {} will restart", kProductName), true);
    gf_requestExit(EXIT_RESTART_IPP, 3);
}

void gf_processBlockCallsign()
{
    gf_clearMessage();
    const std::string typed = gf_readEditBox(BLOCK_CALLSIGN.controlId);
    if (typed.empty()) {
        if (!BLOCK_CALLSIGN.getValue().empty()) gf_unblockCallsign();
        return;
    }
    if (typed.size() < 4 || typed.size() > 8) {
        gf_showMessage(fmt::format("callsign \"{}\" is not valid", typed), true);
        setTbString(BLOCK_CALLSIGN);
        return;
    }
    const std::string callsign = lf_upper(typed);
    if (callsign == BLOCK_CALLSIGN.getValue()) {
        gf_showMessage(fmt::format("callsign \"{}\" was already set ...", callsign), true);
        setTbString(BLOCK_CALLSIGN);
        return;
    }
    BLOCK_CALLSIGN.setAndSave(callsign);
    setTbString(BLOCK_CALLSIGN);
    g_unblockButton.enable(true);
    gf_showMessage(fmt::format("live aircraft with callsign \"{}\" will be blocked", callsign), true);
    g_blockRequest = true;
}

void gf_unblockCallsign()
{
    const std::string old = BLOCK_CALLSIGN.getValue();
    if (old.empty()) return;
    BLOCK_CALLSIGN.setAndSave("");
    setTbString(BLOCK_CALLSIGN);
    g_unblockButton.enable(false);
    gf_showMessage(fmt::format("no more blocking of live aircraft \"{}\"", old), true);
    g_blockRequest = true;
}

void gf_processDestination()
{
    gf_clearMessage();
    const std::string typed = gf_readEditBox(DESTINATION.controlId);
    if (typed.empty()) {
        DESTINATION.setValue("");  // in memory only
        g_reReadButton.enable(true);
        gf_showMessage("destination set to empty", true);
        return;
    }
    if (typed.size() != 4) {
        gf_showMessage(fmt::format("destination \"{}\" is not valid", typed), true);
        setTbString(DESTINATION);
        return;
    }
    const std::string code = lf_upper(typed);
    if (code == DESTINATION.getValue()) {
        gf_showMessage(fmt::format("destination \"{}\" was already set ...", code), true);
        setTbString(DESTINATION);
        return;
    }
    if (const auto position = gf_frameServices().findAirport(code)) {
        gf_setDestination(code, *position);
    } else {
        gf_showMessage(fmt::format("destination \"{}\" is unknown ...", code), true);
        setTbString(DESTINATION);
    }
}

void gf_setDestination(const std::string& code, LatLon position)
{
    DESTINATION.setAndSave(code);
    setTbString(DESTINATION);
    gf_showMessage(fmt::format("New destination: {}", code), true);
    // The list belongs to the main loop once it runs.
    if (g_mainLoopRunning)
        gf_requestDestinationFirst(code, position);
    else
        gf_frameServices().putParkAirportFirst(code, position);
    g_reReadButton.enable(false);
}

void gf_requestParkingAdjustment()
{
    if (!g_staticParkingActive) return;
    g_parkingSettingsChanged = true;
    if (INITIAL_LOAD_ONLY.load()) {
        gf_clearMessage();
        return;
    }
    const int n = g_secondCounter;
    const int s = 15 * (n / 15 + 1) - n;
    if (s > 0)
        gf_showMessage(fmt::format("{} will respond in {} second{} ...", kProductName, s, s == 1 ? "" : "s"), false);
    g_staticRenewalRequest.exchange(true);
}
