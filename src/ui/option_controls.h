#pragma once
// The option controls of the options band: 24 check boxes, 12 edit boxes and 3
// push buttons, each bound to one option or command; their creation with the
// window, the writers that show an option's value in its edit box, the reading
// of an edit box. The greying out of the parking controls while a static
// parking renewal runs is the window model's (status/parking_controls.h).
//
// Threads: the controls are created on the GUI thread. The writers, the reader
// and the parking operations may be called from any thread (the window shell
// serialises them with the GUI thread); none of them is called while a lock is
// held that the main loop or a save also takes.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "foundation/parameter.h"
#include "platform/window_shell.h"
#include "status/parking_controls.h"

// What each kind of edit box does on Enter, handed down by the window's owner.
struct EditBoxProcs {
    EditBoxProc intBox = nullptr;     // the eight int boxes
    EditBoxProc textBox = nullptr;    // install path, block callsign, destination
    EditBoxProc maxFitBox = nullptr;  // MAX_FIT_FL
};

// Creates every control of the options band in its table order (check boxes
// marked from their options and enabled; edit boxes and buttons disabled until
// the start-up enables them), fills the foundation's edit-box writers and asks
// for the options band to be repainted.
void gf_createControls(shell::WindowShell& parent, const EditBoxProcs& procs);

// The option or button whose control has this id; nullptr for an unknown id.
ParameterControl* gf_findControl(int id);
// Where the control with this id lies in the window (as gf_createControls
// places it); nullopt for an unknown id.
std::optional<shell::Rect> gf_controlRect(int id);

// Write the option's current value into its edit box and repaint the options band.
void setTbInt(TextBoxParameter<int>& option);
void setTbFloat(TextBoxParameter<float>& option);
void setTbString(TextBoxParameter<std::string>& option);
// Empties the edit box.
void gf_clearTb(std::uint16_t controlId);

// At most this many characters are read from an edit box: numbers and texts.
inline constexpr std::size_t kNumberBoxChars = 510;
inline constexpr std::size_t kTextBoxChars = 2046;

// The text of the edit box, cut after `maxChars` characters (counted as the
// window system counts them: a character beyond U+FFFF counts two). Text that is
// not valid UTF-8 logs the conversion error and comes back empty with `valid`
// false.
struct EditBoxText {
    std::string text;
    bool valid = true;
};
EditBoxText gf_editBoxText(std::uint16_t controlId, std::size_t maxChars);
// The trimmed text of the edit box (at most 2046 characters); empty when the
// text is not valid UTF-8.
std::string gf_readEditBox(std::uint16_t controlId);
