// The window shell on FLTK 1.3 (X11). Other threads reach the widgets under
// FLTK's global lock and wake the GUI thread with Fl::awake.
#include "platform/window_shell.h"
#include "platform/headless_shell.h"

#include <FL/Enumerations.H>
#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Input.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace shell {
namespace {

// FLTK frees a double-buffered window's back buffer after the window itself,
// which the X server answers with a harmless BadBuffer error at every close.
void lf_fltkWarning(const char* format, ...) {
    // A message longer than 1023 characters is cut at the end of the buffer, never written past
    // it.
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // The test runs on the finished text, not on the format: lf_xError passes the error name as an
    // argument, so the format alone would never contain it.
    if (std::strstr(text, "DBEBadBuffer")) return;
    std::fprintf(stderr, "%s\n", text);
}

// X protocol errors are reported and the program goes on, as FLTK does on the
// connections it opens itself.
int lf_xError(Display* display, XErrorEvent* error) {
    // The request number becomes a database key, such as "XRequest.12" for request 12. The same
    // key is passed as the default, so a request without an entry is printed by its key.
    char request[64];
    char requestName[128];
    char text[256];
    std::snprintf(request, sizeof request, "XRequest.%d", error->request_code);
    XGetErrorDatabaseText(display, "", request, request, requestName, sizeof requestName);
    XGetErrorText(display, error->error_code, text, sizeof text);
    // This reaches lf_fltkWarning once createMainWindow has installed it, so the back buffer
    // filter works on X errors too. Xlib ignores the value returned below; what keeps the program
    // running is that the handler returns, where Xlib's default one ends the process.
    Fl::warning("%s: %s 0x%lx", requestName, text, error->resourceid);
    return 0;
}

// The options band is laid out for a narrow dialog face; DejaVu Sans is wider,
// so its condensed cut is used where it is installed (Xft falls back to the
// default sans face otherwise). The first character names the style.
void lf_useCondensedFace() {
    // These four slots are the ones flFont can reach from FL_HELVETICA by adding bold and italic;
    // the fixed pitch face stays as FLTK has it.
    Fl::set_font(FL_HELVETICA, " DejaVu Sans Condensed");
    Fl::set_font(FL_HELVETICA + FL_BOLD, "BDejaVu Sans Condensed");
    Fl::set_font(FL_HELVETICA + FL_ITALIC, "IDejaVu Sans Condensed");
    Fl::set_font(FL_HELVETICA + FL_BOLD + FL_ITALIC, "PDejaVu Sans Condensed");
}

Fl_Color flColour(Rgb c) { return fl_rgb_color(c.r, c.g, c.b); }

Fl_Font flFont(const Font& f) {
    Fl_Font base = f.fixedPitch ? FL_COURIER : FL_HELVETICA;
    return base + (f.bold ? FL_BOLD : 0) + (f.italic ? FL_ITALIC : 0);
}

// FLTK's size is the em height; our font height is the cell height.
int flSize(const Font& f) { return f.height > 2 ? f.height - 2 : 1; }

// Holds no state: it draws with FLTK's current colour, font, line style and clip into the window
// being drawn. It is therefore of use only inside a draw, where paint() makes one for each pass.
class FltkCanvas final : public Canvas {
public:
    void fillRect(const Rect& r, Rgb c) override {
        if (r.width() <= 0 || r.height() <= 0) return;
        fl_color(flColour(c));
        fl_rectf(r.left, r.top, r.width(), r.height());
    }
    void frameRect(const Rect& r, Rgb c, int penWidth) override {
        if (r.width() <= 0 || r.height() <= 0) return;
        fl_color(flColour(c));
        // The line style is global in FLTK. It is set back to 0 after the frame, or the controls
        // drawn later would inherit the pen width.
        fl_line_style(FL_SOLID, penWidth);
        fl_rect(r.left, r.top, r.width(), r.height());
        fl_line_style(0);
    }
    void drawLine(int x1, int y1, int x2, int y2, Rgb c, int penWidth) override {
        fl_color(flColour(c));
        fl_line_style(FL_SOLID, penWidth);
        fl_line(x1, y1, x2, y2);
        fl_line_style(0);
    }
    void drawText(int x, int y, std::string_view text, const Font& font, Rgb colour, std::optional<Rgb> background,
                  std::optional<Rect> clip) override {
        std::string s(text);
        // The font comes first because fl_width, fl_height and fl_descent below all measure the
        // current font.
        fl_font(flFont(font), flSize(font));
        if (clip) fl_push_clip(clip->left, clip->top, clip->width(), clip->height());
        if (background) {
            fl_color(flColour(*background));
            // The background is as wide as the text but as high as the whole cell (font.height),
            // which is more than the em size that flSize gives for the glyphs.
            fl_rectf(x, y, static_cast<int>(fl_width(s.c_str(), static_cast<int>(s.size()))), font.height);
        }
        fl_color(flColour(colour));
        // The caller's y is the top of the text, while FLTK draws from the baseline. With y 100, a
        // line height of 15 and a descent of 3, the baseline is 112.
        fl_draw(s.c_str(), static_cast<int>(s.size()), x, y + fl_height() - fl_descent());
        if (clip) fl_pop_clip();
    }
    int textWidth(std::string_view text, const Font& font) override {
        std::string s(text);
        // Uses the same font and size as drawText, so the width found here is the width drawn
        // there. It leaves this font as the current one.
        fl_font(flFont(font), flSize(font));
        return static_cast<int>(fl_width(s.c_str(), static_cast<int>(s.size())));
    }
};

// Connects to the X server. A busy server refuses a connection now and then, so
// it is asked again for a few seconds before the window is given up.
Display* lf_openDisplay() {
    using clock = std::chrono::steady_clock;
    // The deadline is tested after a failed try, so at least one try is made. The steady clock
    // keeps the wait unaffected by changes of the system time.
    const auto end = clock::now() + std::chrono::seconds(10);
    for (;;) {
        if (Display* display = XOpenDisplay(nullptr)) return display;
        if (clock::now() >= end) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::fprintf(stderr, "cannot open the display %s\n", XDisplayName(nullptr));
    return nullptr;
}

// The two widget classes below hold a reference to the shell, and the shell creates them. Their
// methods that call into it are therefore defined after its class.
class FltkShell;

class MainWin final : public Fl_Double_Window {
public:
    MainWin(int x, int y, int w, int h, const char* title, FltkShell& owner)
        : Fl_Double_Window(x, y, w, h, title), owner_(owner) {}
    void draw() override;
    int handle(int event) override {
        // Escape must not close the window: only the close button does.
        if (event == FL_SHORTCUT && Fl::event_key() == FL_Escape) return 1;
        return Fl_Double_Window::handle(event);
    }

private:
    FltkShell& owner_;
};

// A text field that reports Enter and the loss of focus to the shell under its control id.
class EditBox final : public Fl_Input {
public:
    EditBox(int x, int y, int w, int h, ControlId id, FltkShell& owner) : Fl_Input(x, y, w, h), id_(id), owner_(owner) {}
    int handle(int event) override;

private:
    ControlId id_;
    FltkShell& owner_;
};

// Scoped FLTK lock for calls from any thread; wakes the GUI thread afterwards.
class GuiLock {
public:
    // FLTK's lock is recursive, so a handler running on the GUI thread, which holds the lock
    // already, can call the shell's methods without blocking itself.
    GuiLock() { Fl::lock(); }
    ~GuiLock() {
        // The lock is given up before the wake-up, so that the GUI thread finds it free.
        Fl::unlock();
        Fl::awake();
    }
};

// The thread that calls createMainWindow keeps FLTK's lock and must also run runMessageLoop, since
// waiting there is what lets other threads in. Those threads use GuiLock, or, for quit and
// postAppMessage, atomics and Fl::awake alone.
class FltkShell final : public WindowShell {
public:
    bool createMainWindow(const WindowSpec& spec, WindowHandlers handlers) override {
        // The connection is opened here and not by FLTK, which would end the program on failure.
        // Here a failure returns false with nothing set up.
        Display* display = lf_openDisplay();
        if (!display) return false;
        Fl::warning = lf_fltkWarning;
        fl_open_display(display);  // FLTK works on this connection from now on
        XSetErrorHandler(lf_xError);
        lf_useCondensedFace();
        Fl::lock();  // switches FLTK into its multi-threaded mode; held by the GUI thread
        // The handlers are in place before the window is shown, because drawing it calls onPaint.
        handlers_ = std::move(handlers);
        // FLTK keeps only the pointer to a window title, so the text must live in this member as
        // long as the window does.
        title_ = spec.title;
        background_ = spec.background;
        window_ = new MainWin(spec.x, spec.y, spec.width, spec.height, title_.c_str(), *this);
        window_->color(flColour(spec.background));
        // Smallest and largest size are equal, so the user cannot resize the window.
        window_->size_range(spec.width, spec.height, spec.width, spec.height);
        // This replaces FLTK's default of hiding the window. A click on the close button only
        // tells the program, and the window stays until quit ends the loop.
        window_->callback(
            [](Fl_Widget*, void* self) {
                auto* shell = static_cast<FltkShell*>(self);
                if (shell->handlers_.onClose) shell->handlers_.onClose();
            },
            this);
        window_->end();
        window_->show();
        Fl::flush();
        if (handlers_.onCreate) {
            window_->begin();
            handlers_.onCreate();
            window_->end();
        }
        window_->redraw();
        return true;
    }

    bool hasWindow() const override { return window_ != nullptr; }

    int runMessageLoop() override {
        while (!quitRequested_.load()) {
            // Fl::wait releases the lock while it sleeps. The timeout bounds the delay: a quit
            // request is seen after about a quarter of a second even without a wake-up.
            Fl::wait(0.25);
        }
        if (window_) {
            window_->hide();
            Fl::flush();
            delete window_;  // with its back buffer, while the display is still open
            window_ = nullptr;
            // The window has deleted its child widgets, so the pointers in the map are dead. With
            // the map empty and window_ null, later calls from other threads find nothing and do
            // nothing.
            controls_.clear();
        }
        return quitCode_.load();
    }

    void quit(int code) override {
        // The code is stored before the flag, so a loop that sees the flag returns this code.
        quitCode_ = code;
        quitRequested_ = true;
        Fl::awake();
    }

    void postAppMessage(unsigned message) override {
        // The message number itself travels as the pointer, so nothing has to be allocated or
        // freed. The call returns at once, and the handler runs later on the GUI thread.
        Fl::awake(
            [](void* p) {
                auto* self = s_instance;
                auto msg = static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(p));
                if (self && self->handlers_.onAppMessage) self->handlers_.onAppMessage(msg);
            },
            reinterpret_cast<void*>(static_cast<std::uintptr_t>(message)));
    }

    void invalidate(const Rect& r) override {
        GuiLock lock;
        // This only marks the area; the drawing happens later on the GUI thread in MainWin::draw.
        if (window_) window_->damage(FL_DAMAGE_ALL, r.left, r.top, r.width(), r.height());
    }

    void createControl(ControlKind kind, ControlId id, const Rect& r, const std::string& label) override {
        GuiLock lock;
        if (!window_) return;
        // An id in use is replaced. The old widget leaves the window now but is deleted later by
        // the event loop, since this call may come from that widget's own callback.
        if (auto it = controls_.find(id); it != controls_.end()) {
            window_->remove(it->second.widget);
            Fl::delete_widget(it->second.widget);
            controls_.erase(it);
        }
        window_->begin();
        Fl_Widget* w = nullptr;
        // A reference into a map stays valid when other entries are added. The widget pointer is
        // null until the end of this method, which the lock hides from other threads.
        auto& entry = controls_[id];
        entry.kind = kind;
        entry.label = label;
        switch (kind) {
        case ControlKind::CheckBox: {
            auto* box = new Fl_Check_Button(r.left, r.top, r.width(), r.height());
            box->down_box(FL_DOWN_BOX);
            box->callback(
                [](Fl_Widget* wd, void* data) {
                    // A plain check box: the program sets the mark itself, so undo FLTK's toggle.
                    auto* b = static_cast<Fl_Check_Button*>(wd);
                    b->value(b->value() ? 0 : 1);
                    auto id = static_cast<ControlId>(reinterpret_cast<std::intptr_t>(data));
                    if (s_instance && s_instance->handlers_.onCommand) s_instance->handlers_.onCommand(id);
                },
                reinterpret_cast<void*>(static_cast<std::intptr_t>(id)));
            w = box;
            break;
        }
        case ControlKind::EditBox: {
            auto* edit = new EditBox(r.left, r.top, r.width(), r.height(), id, *this);
            // A box created after setControlColours takes the colours from these members; one
            // created before it is recoloured there.
            edit->color(flColour(editBackground_));
            edit->textcolor(flColour(editText_));
            edit->textsize(13);
            edit->box(FL_BORDER_BOX);
            w = edit;
            break;
        }
        case ControlKind::PushButton: {
            auto* button = new Fl_Button(r.left, r.top, r.width(), r.height());
            button->copy_label(label.c_str());
            button->labelsize(12);
            button->callback(
                [](Fl_Widget*, void* data) {
                    // The callback's one data pointer carries the control id, so the shell itself
                    // is found through s_instance.
                    auto id = static_cast<ControlId>(reinterpret_cast<std::intptr_t>(data));
                    if (s_instance && s_instance->handlers_.onCommand) s_instance->handlers_.onCommand(id);
                },
                reinterpret_cast<void*>(static_cast<std::intptr_t>(id)));
            w = button;
            break;
        }
        }
        window_->end();
        entry.widget = w;
        w->redraw();
    }

    bool hasControl(ControlId id) const override {
        GuiLock lock;
        return controls_.contains(id);
    }
    void setChecked(ControlId id, bool checked) override {
        GuiLock lock;
        // Setting the value does not run the widget's callback, so a mark set by the program does
        // not come back as a command.
        if (auto* b = checkBox(id)) b->value(checked ? 1 : 0);
    }
    bool isChecked(ControlId id) const override {
        GuiLock lock;
        auto* b = checkBox(id);
        return b && b->value() != 0;
    }
    void enableControl(ControlId id, bool enabled) override {
        GuiLock lock;
        auto it = controls_.find(id);
        if (it == controls_.end()) return;
        Fl_Widget* widget = it->second.widget;
        if (enabled) {
            widget->activate();
            return;
        }
        // FLTK hands the focus of a deactivated widget to the window's first
        // control that takes it (the install path box); the window keeps it
        // instead, so that a stray Enter reaches no edit box.
        if (window_ && widget->contains(Fl::focus())) Fl::focus(window_);
        widget->deactivate();
    }
    std::optional<ControlId> focusedControl() const override {
        GuiLock lock;
        for (const auto& [id, c] : controls_)
            if (c.widget->contains(Fl::focus())) return id;
        // Also the answer when the window itself has the focus, as after enableControl has
        // disabled the focused control.
        return std::nullopt;
    }
    bool isEnabled(ControlId id) const override {
        GuiLock lock;
        auto it = controls_.find(id);
        return it != controls_.end() && it->second.widget->active();
    }
    void setControlText(ControlId id, const std::string& text) override {
        GuiLock lock;
        auto it = controls_.find(id);
        if (it == controls_.end()) return;
        // The text of an edit box is its content; for the other kinds it is the label. FLTK copies
        // the text in both cases.
        if (it->second.kind == ControlKind::EditBox)
            static_cast<Fl_Input*>(it->second.widget)->value(text.c_str());
        else
            it->second.widget->copy_label(text.c_str());
        it->second.widget->redraw();
    }
    std::string controlText(ControlId id) const override {
        GuiLock lock;
        auto it = controls_.find(id);
        if (it == controls_.end()) return {};
        if (it->second.kind == ControlKind::EditBox) {
            const char* v = static_cast<Fl_Input*>(it->second.widget)->value();
            return v ? v : "";
        }
        const char* l = it->second.widget->label();
        return l ? l : "";
    }
    void setControlColours(Rgb background, Rgb text) override {
        GuiLock lock;
        editBackground_ = background;
        editText_ = text;
        for (auto& [id, c] : controls_)
            if (c.kind == ControlKind::EditBox) {
                c.widget->color(flColour(background));
                static_cast<Fl_Input*>(c.widget)->textcolor(flColour(text));
            }
    }

    void setTopmost(bool topmost) override {
        GuiLock lock;
        topmost_ = topmost;
        if (!window_ || !window_->shown()) return;
        // Ask the window manager through the extended window-manager state.
        Atom state = XInternAtom(fl_display, "_NET_WM_STATE", False);
        Atom above = XInternAtom(fl_display, "_NET_WM_STATE_ABOVE", False);
        XEvent ev{};
        ev.xclient.type = ClientMessage;
        ev.xclient.window = fl_xid(window_);
        ev.xclient.message_type = state;
        ev.xclient.format = 32;
        // 1 asks the window manager to add the state and 0 to remove it. The zero in the third
        // field means no second state, and the 1 in the fourth names a normal application as the
        // sender.
        ev.xclient.data.l[0] = topmost ? 1 : 0;
        ev.xclient.data.l[1] = static_cast<long>(above);
        ev.xclient.data.l[2] = 0;
        ev.xclient.data.l[3] = 1;
        // The request goes to the root window, where the window manager listens, and not to the
        // window it is about. isTopmost therefore tells what was asked for, not what the window
        // manager did.
        XSendEvent(fl_display, DefaultRootWindow(fl_display), False, SubstructureRedirectMask | SubstructureNotifyMask,
                   &ev);
        XFlush(fl_display);
    }
    bool isTopmost() const override {
        GuiLock lock;
        return topmost_;
    }
    Rect windowRect() const override {
        GuiLock lock;
        if (!window_) return {};
        // Right and bottom lie just past the window: x 100 with a width of 640 gives a right edge
        // of 740.
        return Rect{window_->x(), window_->y(), window_->x() + window_->w(), window_->y() + window_->h()};
    }
    void setWindowPosition(int x, int y) override {
        GuiLock lock;
        if (window_) window_->position(x, y);
    }

    // Called from MainWin::draw on the GUI thread, which holds FLTK's lock already, so none is
    // taken here.
    void paint() {
        FltkCanvas canvas;
        if (handlers_.onPaint) handlers_.onPaint(canvas);
    }
    void editEvent(ControlId id, bool enter) {
        auto& handler = enter ? handlers_.onEditEnter : handlers_.onEditFocusLost;
        if (handler) handler(id);
    }

    // Set by gf_shell before it hands the shell out, and read by the FLTK callbacks whose data
    // pointer is taken by an id or a message.
    static inline FltkShell* s_instance = nullptr;

private:
    struct Control {
        ControlKind kind = ControlKind::CheckBox;
        std::string label;
        // Owned by the FLTK window, not by this entry.
        Fl_Widget* widget = nullptr;
    };
    // The caller holds the lock. An unknown id or another kind gives null, so the cast below only
    // ever meets a check box.
    Fl_Check_Button* checkBox(ControlId id) const {
        auto it = controls_.find(id);
        if (it == controls_.end() || it->second.kind != ControlKind::CheckBox) return nullptr;
        return static_cast<Fl_Check_Button*>(it->second.widget);
    }

    WindowHandlers handlers_;
    std::string title_;
    Rgb background_;
    MainWin* window_ = nullptr;
    std::map<ControlId, Control> controls_;
    Rgb editBackground_{255, 255, 255};
    Rgb editText_{0, 0, 0};
    bool topmost_ = false;
    std::atomic<bool> quitRequested_{false};
    std::atomic<int> quitCode_{0};
};

void MainWin::draw() {
    // Background and the program's own painting first, then the controls on top.
    fl_color(color());
    fl_rectf(0, 0, w(), h());
    owner_.paint();
    // The background has just been painted over everything, so each child is drawn in full,
    // whether or not it asked for it.
    for (int i = 0; i < children(); ++i) draw_child(*child(i));
}

int EditBox::handle(int event) {
    // Enter is consumed here and never reaches Fl_Input.
    if (event == FL_KEYBOARD && (Fl::event_key() == FL_Enter || Fl::event_key() == FL_KP_Enter)) {
        owner_.editEvent(id_, true);
        return 1;
    }
    // Fl_Input handles the loss of focus first; the program is told afterwards.
    int result = Fl_Input::handle(event);
    if (event == FL_UNFOCUS) owner_.editEvent(id_, false);
    return result;
}

// Guards the choice of the shell and the list of kept shells; the calls made on a shell do not
// take it.
std::mutex g_shellMutex;
// The shell lives as long as the process: threads that end after the message
// loop (the simulator link, the exit thread) may still ask it for a repaint.
WindowShell* g_shellInstance = nullptr;
std::vector<std::unique_ptr<WindowShell>>& lf_shells() {
    // The list is never deleted, so no destructor at process exit takes a shell away from a thread
    // still running.
    static auto* shells = new std::vector<std::unique_ptr<WindowShell>>();
    return *shells;
}
// The caller holds g_shellMutex. Growing the list moves the owning pointers but not the shells, so
// the pointer returned stays valid.
WindowShell* lf_keep(std::unique_ptr<WindowShell> shell) {
    lf_shells().push_back(std::move(shell));
    return lf_shells().back().get();
}

} // namespace

WindowShell& gf_shell() {
    std::lock_guard lock(g_shellMutex);
    if (!g_shellInstance) {
        // The environment is read at the first call only, unless gf_useHeadlessShell has already
        // chosen; later calls return the same shell.
        const char* mode = std::getenv("VNTR_WINDOW");
        if (mode && std::string_view(mode) == "headless") {
            g_shellInstance = lf_keep(std::make_unique<HeadlessShellImpl>());
        } else {
            auto fltk = std::make_unique<FltkShell>();
            FltkShell::s_instance = fltk.get();
            g_shellInstance = lf_keep(std::move(fltk));
        }
    }
    return *g_shellInstance;
}

HeadlessShell& gf_useHeadlessShell() {
    std::lock_guard lock(g_shellMutex);
    auto* headless = static_cast<HeadlessShellImpl*>(lf_keep(std::make_unique<HeadlessShellImpl>()));
    // From now on gf_shell returns this shell. One handed out earlier stays in the list, so
    // references to it remain valid, but they still lead to the old shell.
    g_shellInstance = headless;
    return *headless;
}

} // namespace shell
