// The controls of the options band: the control table, their creation, the
// edit-box writers and reader, and the parking controls' greying out.
// Threads: creation on the GUI thread; the rest from any thread.
#include "ui/option_controls.h"

#include <array>
#include <variant>

#include <fmt/format.h>

#include "base/utf.h"
#include "foundation/log.h"
#include "foundation/options.h"
#include "foundation/parameter_file.h"
#include "foundation/strings.h"
#include "platform/window_shell.h"
#include "status/main_window.h"
#include "status/messages.h"
#include "ui/paint_internal.h"
#include "status/status_texts.h"
#include "status/window_layout.h"

namespace {

// Names the Enter handler of an edit box. The table can then be built before the handlers are
// known; lf_procOf picks the real function when the controls are created.
enum class Proc { Int, Text, MaxFit };

// The install path box ends, border included, 5 pixels inside the window's right
// edge, as the labels start 5 pixels inside its left one.
constexpr int kInstallPathWidth = kWindowWidth - 5 - 111;

// A check box: its x comes from here, its y from the option, and its size is the fixed 12 by 12
// pixels of gf_controlRect.
struct CheckRow {
    CheckBoxParameter* option;
    int x;
};
// An edit box: unlike a check box it carries its own width and the kind of handler that Enter
// calls.
struct EditRow {
    ParameterControl* option;
    int x;
    int width;
    Proc proc;
};
// A push button bound to a command instead of an option; lf_controlOf lets the lookups treat it
// like the other two.
struct ButtonRow {
    PushButton* button;
    int x;
    int width;
};
using ControlRow = std::variant<CheckRow, EditRow, ButtonRow>;

// Every control in creation order, with its x and width (rows come from the options).
const std::array<ControlRow, 39>& lf_controlTable()
{
    // Built on the first call and shared by creation and lookups, so both use the same positions.
    // The rows only point to the options and buttons. Keep the array size equal to the number of
    // rows: with a larger size, the surplus entries would be check rows with a null option, which
    // the lookups dereference.
    static const std::array<ControlRow, 39> table = {
        EditRow{&ALL_INSTALL_PATH, 111, kInstallPathWidth, Proc::Text},
        CheckRow{&SCAN_LIVERIES, 5},
        CheckRow{&LIG_AUTOMATIC, 217},
        CheckRow{&LIG_PRIORITIZE, 430},
        CheckRow{&SUPPRESS_STUB, 536},
        CheckRow{&LOG, 652},
        CheckRow{&ALWAYS_ON_TOP, 748},
        CheckRow{&SCAN_AIRPORTS, 5},
        CheckRow{&AFG_AUTOMATIC, 217},
        CheckRow{&NAV_LIGHTS_WHILE_PARKED, 652},
        CheckRow{&LEARN_SOFT, 748},
        EditRow{&MATCHING_DEPTH, 217, 24, Proc::Int},
        CheckRow{&LIGHT_AIRCRAFT, 323},
        CheckRow{&HELICOPTERS, 430},
        CheckRow{&HIGH_PERF_AIRCRAFT, 536},
        CheckRow{&AEROWINX, 652},
        CheckRow{&GUID_CHANGES, 748},
        EditRow{&LATERAL_RANGE, 217, 34, Proc::Int},
        CheckRow{&AUTO_RANGE, 323},
        EditRow{&AUTO_RANGE_ABOVE_HEIGHT, 455, 50, Proc::Int},
        CheckRow{&COLLISION_USER_GND, 217},
        CheckRow{&COLLISION_USER_AIR, 323},
        CheckRow{&COLLISION_LIVE_PARKED_GND, 430},
        EditRow{&BLOCK_CALLSIGN, 217, 100, Proc::Text},
        ButtonRow{&g_unblockButton, 323, 70},
        EditRow{&CUSTOM_MAX_PARK, 353, 34, Proc::Int},
        EditRow{&MAX_LIVE, 601, 34, Proc::Int},
        EditRow{&DESTINATION, 217, 50, Proc::Text},
        EditRow{&AIRPORT_RANGE, 353, 34, Proc::Int},
        EditRow{&AIRPORT_HEIGHT, 566, 50, Proc::Int},
        CheckRow{&STRAIGHT_PBS_ONLY, 652},
        CheckRow{&PARK_FAKE, 5},
        CheckRow{&WEEK, 71},
        CheckRow{&PARK_SOFT, 151},
        EditRow{&parking_percentage, 323, 34, Proc::Int},
        CheckRow{&INITIAL_LOAD_ONLY, 430},
        EditRow{&MAX_FIT_FL, 566, 24, Proc::MaxFit},
        ButtonRow{&g_reReadButton, 758, 90},
        ButtonRow{&g_flushStaticButton, 758, 90},
    };
    return table;
}

ParameterControl* lf_controlOf(const ControlRow& row)
{
    // The row types share no base, so the visitor is compiled once per type and converts the
    // button or option pointer to the common ParameterControl.
    return std::visit(
        [](const auto& r) -> ParameterControl* {
            if constexpr (std::is_same_v<std::decay_t<decltype(r)>, ButtonRow>) {
                return r.button;
            } else {
                return r.option;
            }
        },
        row);
}

EditBoxProc lf_procOf(Proc proc, const EditBoxProcs& procs)
{
    switch (proc) {
    case Proc::Int:
        return procs.intBox;
    case Proc::Text:
        return procs.textBox;
    case Proc::MaxFit:
        return procs.maxFitBox;
    }
    return nullptr;
}

void lf_intBoxWriter(TextBoxParameter<int>& option) { setTbInt(option); }
void lf_stringBoxWriter(TextBoxParameter<std::string>& option) { setTbString(option); }

// Window-system characters of a UTF-8 lead byte's sequence: 2 beyond U+FFFF.
std::size_t lf_unitsOf(unsigned char lead) { return lead >= 0xF0 ? 2 : 1; }

// Cuts the valid UTF-8 text after `maxChars` characters.
std::string lf_cut(const std::string& text, std::size_t maxChars)
{
    // Steps from lead byte to lead byte, so a character is never split; this relies on the text
    // being valid UTF-8. Example: a one-byte, a three-byte and a four-byte character with maxChars
    // 3 bring units to 1, 2 and 4, so the cut falls at byte 4 and keeps the first two.
    std::size_t units = 0;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        units += lf_unitsOf(lead);
        if (units > maxChars) return text.substr(0, i);
        i += length;
    }
    return text;
}

void lf_showInBox(const ParameterControl& control, const std::string& text)
{
    // Text that is not valid UTF-8 is logged and the box keeps what it showed before, without a
    // repaint.
    if (!gf_isUtf8(text)) {
        gf_log(fmt::format("{} conversion exception {}, error code: {}", control.controlId, "invalid UTF-8", 1));
        return;
    }
    control.setText(text);
    gf_repaint(kOptionsBand);
}

}  // namespace

void gf_createControls(shell::WindowShell& parent, const EditBoxProcs& procs)
{
    for (const ControlRow& row : lf_controlTable()) {
        if (const auto* check = std::get_if<CheckRow>(&row)) {
            check->option->createCheckBox(parent, check->x);
        } else if (const auto* edit = std::get_if<EditRow>(&row)) {
            edit->option->createEditBox(parent, edit->x, edit->width, lf_procOf(edit->proc, procs));
        } else {
            const auto& button = std::get<ButtonRow>(row);
            button.button->createButton(parent, button.x, button.width);
        }
    }
    // The writers are installed after the loop, so by the time the foundation can call them
    // through these pointers every edit box has been created.
    gf_setOptionBoxWriters(lf_intBoxWriter, lf_stringBoxWriter);
    parent.invalidate(kOptionsBand);
}

ParameterControl* gf_findControl(int id)
{
    // A linear search in table order; if two rows had the same id, the first would win.
    for (const ControlRow& row : lf_controlTable()) {
        ParameterControl* control = lf_controlOf(row);
        if (control->controlId == id) return control;
    }
    return nullptr;
}

std::optional<shell::Rect> gf_controlRect(int id)
{
    for (const ControlRow& row : lf_controlTable()) {
        const ParameterControl* control = lf_controlOf(row);
        if (control->controlId != id) continue;
        const int y = control->y;
        // A check box is drawn 2 pixels below its row's y: with x 5 and y 100 the result is 5,
        // 102, 17, 114. Edit boxes and buttons start at y itself and are 16 and 20 pixels high.
        if (const auto* check = std::get_if<CheckRow>(&row)) return shell::Rect{check->x, y + 2, check->x + 12, y + 14};
        if (const auto* edit = std::get_if<EditRow>(&row)) return shell::Rect{edit->x, y, edit->x + edit->width, y + 16};
        const auto& button = std::get<ButtonRow>(row);
        return shell::Rect{button.x, y, button.x + button.width, y + 20};
    }
    return std::nullopt;
}

void setTbInt(TextBoxParameter<int>& option) { lf_showInBox(option, fmt::format("{}", option.value)); }

void setTbFloat(TextBoxParameter<float>& option) { lf_showInBox(option, gf_floatText(option.value)); }

void setTbString(TextBoxParameter<std::string>& option) { lf_showInBox(option, option.getValue()); }

void gf_clearTb(std::uint16_t controlId)
{
    // An unknown id is ignored. Unlike the setTb writers, this requests no repaint of the options
    // band itself.
    if (const ParameterControl* control = gf_findControl(controlId)) control->setText("");
}

EditBoxText gf_editBoxText(std::uint16_t controlId, std::size_t maxChars)
{
    const ParameterControl* control = gf_findControl(controlId);
    // An unknown id or a control without a window gives empty text with valid still true, just
    // like an empty box; only unreadable text sets valid to false.
    if (control == nullptr || control->hwnd == nullptr) return {};
    const std::string text = control->hwnd->controlText(controlId);
    if (!gf_isUtf8(text)) {
        gf_log("Invalid UTF-8 sequence found in input string.");
        return {{}, false};
    }
    // Cutting comes after the UTF-8 check because lf_cut trusts the lead bytes.
    return {lf_cut(text, maxChars), true};
}

// The valid flag is dropped here, so a caller that must tell an empty box from invalid text needs
// gf_editBoxText. Trimming follows the cut, so leading blanks count towards the limit.
std::string gf_readEditBox(std::uint16_t controlId) { return gf_trim(gf_editBoxText(controlId, kTextBoxChars).text); }
