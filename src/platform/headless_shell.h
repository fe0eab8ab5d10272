/*
 * Stands in for a real window by keeping its state in memory and feeding a queue that one loop
 * drains. Requests such as quit, invalidate and requestClose go through push and take effect in
 * runMessageLoop, while clickControl, typeAndEnter and pressEnter call the handlers directly on
 * the caller's thread. createMainWindow must come first, since it supplies the handlers. One mutex
 * guards the queue and control states and is released before a handler is called.
 */
#pragma once
// The headless window shell's implementation class (see window_shell.h).
#include "platform/window_shell.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>

namespace shell {

class HeadlessShellImpl final : public HeadlessShell {
public:
    bool createMainWindow(const WindowSpec& spec, WindowHandlers handlers) override;
    bool hasWindow() const override;
    int runMessageLoop() override;
    void quit(int code) override;
    void postAppMessage(unsigned message) override;
    void invalidate(const Rect& rect) override;
    void createControl(ControlKind kind, ControlId id, const Rect& rect, const std::string& label) override;
    bool hasControl(ControlId id) const override;
    void setChecked(ControlId id, bool checked) override;
    bool isChecked(ControlId id) const override;
    void enableControl(ControlId id, bool enabled) override;
    bool isEnabled(ControlId id) const override;
    std::optional<ControlId> focusedControl() const override;
    void setControlText(ControlId id, const std::string& text) override;
    std::string controlText(ControlId id) const override;
    void setControlColours(Rgb background, Rgb text) override;
    void setTopmost(bool topmost) override;
    bool isTopmost() const override;
    Rect windowRect() const override;
    void setWindowPosition(int x, int y) override;

    RecordingCanvas paintNow() override;
    std::uint64_t invalidateCount() const override;
    std::uint64_t paintCount() const;
    RecordingCanvas lastPaint() const;
    void clickControl(ControlId id) override;
    void typeAndEnter(ControlId id, const std::string& text) override;
    void pressEnter() override;
    void requestClose() override;
    void reset() override;

private:
    // The value is the exit code for Quit and the message number for App; Paint and Close leave it
    // at 0.
    struct Item {
        enum class Kind { Quit, App, Paint, Close } kind = Kind::Quit;
        int value = 0;
    };
    struct Control {
        ControlKind kind = ControlKind::CheckBox;
        Rect rect;
        std::string text;
        bool checked = false;
        bool enabled = true;
    };
    void push(Item item);

    // Not recursive: a method holding it must not call another public method that locks. Mutable
    // so that const queries can lock.
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Item> queue_;
    WindowSpec spec_;
    WindowHandlers handlers_;
    bool hasWindow_ = false;
    std::map<ControlId, Control> controls_;
    std::optional<ControlId> focused_;
    // True while a paint item waits in the queue or is being painted.
    bool paintPending_ = false;
    // Counts requests, including those merged into a pending paint, so it can run ahead of
    // paintCount_.
    std::uint64_t invalidateCount_ = 0;
    std::uint64_t paintCount_ = 0;
    RecordingCanvas lastPaint_;
    bool topmost_ = false;
    Rgb controlBackground_{255, 255, 255};
    Rgb controlTextColour_{0, 0, 0};
};

} // namespace shell
