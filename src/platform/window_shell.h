#pragma once
// The window shell: the one fixed-size main window of the program, its child
// controls (check boxes, edit boxes, push buttons) addressed by a numeric id,
// painting through a small canvas, and the two application messages.
//
// Two implementations: an FLTK one for the real program and a headless one that
// keeps every control's state and records every paint call (for tests and for
// running without a display). `VNTR_WINDOW=headless` in the environment selects
// the headless one at the first call of gf_shell().
//
// Threads: the message loop, the window callbacks and painting run on the GUI
// thread (the one that calls runMessageLoop). Every other operation may be called
// from any thread; it is carried out safely with respect to the GUI thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// Window-style rectangle: left/top inclusive, right/bottom exclusive.
struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

struct Font {
    int height = 16;            // character cell height in pixels
    bool bold = false;
    bool italic = false;
    bool fixedPitch = false;    // a monospace face instead of the proportional one
    friend bool operator==(const Font&, const Font&) = default;
};

// What the paint callback draws with. Coordinates are client coordinates of the
// main window; text is UTF-8 and drawn with its top-left corner at (x, y).
class Canvas {
public:
    virtual ~Canvas() = default;
    virtual void fillRect(const Rect& rect, Rgb colour) = 0;
    virtual void frameRect(const Rect& rect, Rgb colour, int penWidth) = 0;
    virtual void drawLine(int x1, int y1, int x2, int y2, Rgb colour, int penWidth) = 0;
    // Draws the text; when `background` is set the text cell is filled first
    // (opaque text), and when `clip` is set nothing is drawn outside it.
    virtual void drawText(int x, int y, std::string_view text, const Font& font, Rgb colour,
                          std::optional<Rgb> background = std::nullopt,
                          std::optional<Rect> clip = std::nullopt) = 0;
    // Width in pixels of the text in the font (for right-aligned or centred texts).
    virtual int textWidth(std::string_view text, const Font& font) = 0;
};

using ControlId = int;

enum class ControlKind { CheckBox, EditBox, PushButton };

// Application messages posted to the GUI thread.
inline constexpr unsigned WM_APP_START = 0x8001;
inline constexpr unsigned WM_APP_EXIT = 0x8002;

// The callbacks of the main window; all run on the GUI thread.
struct WindowHandlers {
    std::function<void()> onCreate;                           // window exists: build the controls
    std::function<void(Canvas&)> onPaint;                     // paint the whole client area
    std::function<void()> onClose;                            // the window's close button
    std::function<void(ControlId)> onCommand;                 // a button pressed or a check box clicked
    std::function<void(ControlId)> onEditEnter;               // Enter pressed in an edit box
    std::function<void(ControlId)> onEditFocusLost;           // an edit box lost the keyboard focus
    std::function<void(unsigned message)> onAppMessage;       // WM_APP_START, WM_APP_EXIT
};

struct WindowSpec {
    std::string title;
    int x = 0, y = 0;           // screen position of the window's top-left corner
    int width = 0, height = 0;  // outer size; fixed (the user cannot resize it)
    Rgb background;
};

class WindowShell {
public:
    virtual ~WindowShell() = default;

    // Creates and shows the main window; calls handlers.onCreate before returning.
    // False when the window cannot be created (no display, for instance).
    virtual bool createMainWindow(const WindowSpec& spec, WindowHandlers handlers) = 0;
    virtual bool hasWindow() const = 0;

    // Runs the message loop on the calling thread until quit(); returns the quit code.
    virtual int runMessageLoop() = 0;
    // Ends the message loop with the code (from any thread).
    virtual void quit(int code) = 0;
    // Posts an application message to the GUI thread (from any thread).
    virtual void postAppMessage(unsigned message) = 0;
    // Asks for the rectangle to be repainted (the whole window is repainted; the
    // rectangle says what changed).
    virtual void invalidate(const Rect& rect) = 0;

    // Controls by id. Creating an id twice replaces the control.
    virtual void createControl(ControlKind kind, ControlId id, const Rect& rect, const std::string& label) = 0;
    virtual bool hasControl(ControlId id) const = 0;
    virtual void setChecked(ControlId id, bool checked) = 0;
    virtual bool isChecked(ControlId id) const = 0;
    // Disabling the control that has the keyboard focus leaves the focus with the
    // window itself, so that a key pressed next reaches no control.
    virtual void enableControl(ControlId id, bool enabled) = 0;
    virtual bool isEnabled(ControlId id) const = 0;
    // The control with the keyboard focus; nullopt when no control has it.
    virtual std::optional<ControlId> focusedControl() const = 0;
    virtual void setControlText(ControlId id, const std::string& text) = 0;
    virtual std::string controlText(ControlId id) const = 0;
    // Colours of the edit boxes and static texts of the options panel.
    virtual void setControlColours(Rgb background, Rgb text) = 0;

    virtual void setTopmost(bool topmost) = 0;
    virtual bool isTopmost() const = 0;
    // The window's outer rectangle in screen coordinates.
    virtual Rect windowRect() const = 0;
    virtual void setWindowPosition(int x, int y) = 0;
};

// The process-wide shell (FLTK, or headless when VNTR_WINDOW=headless).
WindowShell& gf_shell();

// Window classes: a name bound to the handlers of the windows created with it.
void registerWindowClass(const std::string& name, WindowHandlers handlers);
std::optional<WindowHandlers> findWindowClass(const std::string& name);

// ---- headless shell, for tests ----

struct PaintCall {
    enum class Kind { FillRect, FrameRect, Line, Text } kind = Kind::FillRect;
    Rect rect;            // FillRect/FrameRect: the rectangle; Line: (x1,y1)-(x2,y2); Text: x,y at left/top
    Rgb colour;
    int penWidth = 0;
    std::string text;
    Font font;
    std::optional<Rgb> background;
    std::optional<Rect> clip;
};

// A canvas that records every call; text width is 8 pixels per byte at height 16
// (scaled by height) so layouts are deterministic.
class RecordingCanvas : public Canvas {
public:
    void fillRect(const Rect& rect, Rgb colour) override;
    void frameRect(const Rect& rect, Rgb colour, int penWidth) override;
    void drawLine(int x1, int y1, int x2, int y2, Rgb colour, int penWidth) override;
    void drawText(int x, int y, std::string_view text, const Font& font, Rgb colour,
                  std::optional<Rgb> background, std::optional<Rect> clip) override;
    int textWidth(std::string_view text, const Font& font) override;

    std::vector<PaintCall> calls;
    // The first text call whose text contains the part, or nullptr.
    const PaintCall* findText(std::string_view part) const;
};

// The headless shell's own view for tests.
class HeadlessShell : public WindowShell {
public:
    // Paints the window now into a fresh recording canvas and returns it.
    virtual RecordingCanvas paintNow() = 0;
    // Number of invalidate() calls so far.
    virtual std::uint64_t invalidateCount() const = 0;
    // Simulates the user: click a control, type text and press Enter (neither reaches
    // a disabled control; both give the control the keyboard focus), press Enter
    // wherever the focus is, close the window.
    virtual void clickControl(ControlId id) = 0;
    virtual void typeAndEnter(ControlId id, const std::string& text) = 0;
    virtual void pressEnter() = 0;
    virtual void requestClose() = 0;
    // Forgets the window and all controls (a test's fresh start).
    virtual void reset() = 0;
};

// Replaces the process-wide shell by a new headless one and returns it.
HeadlessShell& gf_useHeadlessShell();

} // namespace shell
