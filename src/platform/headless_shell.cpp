// The headless window shell: keeps the controls' states, records paint calls
// and runs a message loop over a queue, with no display.
#include "platform/headless_shell.h"

#include <algorithm>

namespace shell {

namespace {
// Estimates the space a text takes without real font metrics: half the font height for each byte,
// so 10 bytes at height 16 give 10 * 16 / 2 = 80 wide and 16 high. Bytes are counted, not
// characters, so a multi-byte UTF-8 character widens the result. Empty text has zero width.
Rect textRect(int x, int y, std::string_view text, const Font& font) {
    int w = static_cast<int>(text.size()) * font.height / 2;
    return Rect{x, y, x + w, y + font.height};
}
} // namespace

void RecordingCanvas::fillRect(const Rect& rect, Rgb colour) {
    calls.push_back(PaintCall{PaintCall::Kind::FillRect, rect, colour, 0, {}, {}, std::nullopt, std::nullopt});
}
void RecordingCanvas::frameRect(const Rect& rect, Rgb colour, int penWidth) {
    calls.push_back(PaintCall{PaintCall::Kind::FrameRect, rect, colour, penWidth, {}, {}, std::nullopt, std::nullopt});
}
void RecordingCanvas::drawLine(int x1, int y1, int x2, int y2, Rgb colour, int penWidth) {
    // The Rect carries the two end points as written and is not normalised: a line drawn leftwards
    // has its right below its left.
    calls.push_back(PaintCall{PaintCall::Kind::Line, Rect{x1, y1, x2, y2}, colour, penWidth, {}, {}, std::nullopt,
                              std::nullopt});
}
void RecordingCanvas::drawText(int x, int y, std::string_view text, const Font& font, Rgb colour,
                               std::optional<Rgb> background, std::optional<Rect> clip) {
    // The text is copied because the caller's view may end before the recording is read. The
    // rectangle is the estimated extent and is not cut to the clip, which is kept beside it.
    calls.push_back(PaintCall{PaintCall::Kind::Text, textRect(x, y, text, font), colour, 0, std::string(text), font,
                              background, clip});
}
int RecordingCanvas::textWidth(std::string_view text, const Font& font) {
    return textRect(0, 0, text, font).right;
}
// Gives the first match in paint order, compared with regard to case; an empty part matches the
// first text call. The pointer leads into calls, so it is valid only until that vector changes or
// the canvas goes.
const PaintCall* RecordingCanvas::findText(std::string_view part) const {
    for (const auto& c : calls)
        if (c.kind == PaintCall::Kind::Text && c.text.find(part) != std::string::npos) return &c;
    return nullptr;
}

bool HeadlessShellImpl::createMainWindow(const WindowSpec& spec, WindowHandlers handlers) {
    {
        std::lock_guard lock(mutex_);
        spec_ = spec;
        handlers_ = std::move(handlers);
        hasWindow_ = true;
    }
    // Runs on the caller's thread before this method returns, and with mutex_ released: the mutex
    // is not recursive, so a handler that creates controls would otherwise deadlock.
    if (handlers_.onCreate) handlers_.onCreate();
    return true;
}

bool HeadlessShellImpl::hasWindow() const {
    std::lock_guard lock(mutex_);
    return hasWindow_;
}

// Takes items in the order they were pushed and runs the handlers on the calling thread. With App
// 5, Paint and Quit 3 queued, it calls onAppMessage(5), paints once and returns 3. Items behind a
// Quit stay in the queue.
int HeadlessShellImpl::runMessageLoop() {
    for (;;) {
        Item item;
        {
            std::unique_lock lock(mutex_);
            // The predicate covers items pushed before the loop began as well as spurious
            // wake-ups.
            wake_.wait(lock, [&] { return !queue_.empty(); });
            item = queue_.front();
            queue_.pop_front();
        }
        switch (item.kind) {
        case Item::Kind::Quit:
            return item.value;
        case Item::Kind::App:
            // The cast undoes the one in postAppMessage, so message numbers above the int range
            // come back unchanged.
            if (handlers_.onAppMessage) handlers_.onAppMessage(static_cast<unsigned>(item.value));
            break;
        case Item::Kind::Paint: {
            // Painted before the lock is taken, since paintNow locks mutex_ itself.
            RecordingCanvas canvas = paintNow();
            std::lock_guard lock(mutex_);
            lastPaint_ = std::move(canvas);
            paintPending_ = false;
            ++paintCount_;
            break;
        }
        case Item::Kind::Close:
            // A close request does not end the loop; that takes a Quit item, so the handler
            // decides whether the program goes on.
            if (handlers_.onClose) handlers_.onClose();
            break;
        }
    }
}

void HeadlessShellImpl::push(Item item) {
    {
        std::lock_guard lock(mutex_);
        // Paint requests are merged while one is pending. Three calls of invalidate before the
        // loop gets to the item raise invalidateCount_ by 3 but queue one item, so paintCount_
        // rises by 1.
        if (item.kind == Item::Kind::Paint) {
            ++invalidateCount_;
            if (paintPending_) return;
            paintPending_ = true;
        }
        queue_.push_back(item);
    }
    wake_.notify_one();
}

// The code waits its turn in the queue, so items pushed earlier are still handled.
void HeadlessShellImpl::quit(int code) { push(Item{Item::Kind::Quit, code}); }
void HeadlessShellImpl::postAppMessage(unsigned message) { push(Item{Item::Kind::App, static_cast<int>(message)}); }
// The rectangle is ignored: a paint item redraws the whole window.
void HeadlessShellImpl::invalidate(const Rect&) { push(Item{Item::Kind::Paint, 0}); }
void HeadlessShellImpl::requestClose() { push(Item{Item::Kind::Close, 0}); }

void HeadlessShellImpl::createControl(ControlKind kind, ControlId id, const Rect& rect, const std::string& label) {
    std::lock_guard lock(mutex_);
    // An id already in use is replaced: its checked state is lost and it becomes enabled again.
    controls_[id] = Control{kind, rect, label, false, true};
}
bool HeadlessShellImpl::hasControl(ControlId id) const {
    std::lock_guard lock(mutex_);
    return controls_.contains(id);
}
void HeadlessShellImpl::setChecked(ControlId id, bool checked) {
    std::lock_guard lock(mutex_);
    if (auto it = controls_.find(id); it != controls_.end()) it->second.checked = checked;
}
bool HeadlessShellImpl::isChecked(ControlId id) const {
    std::lock_guard lock(mutex_);
    auto it = controls_.find(id);
    // The kind is tested too, so a control that is not a check box reads as unchecked even after
    // setChecked(id, true).
    return it != controls_.end() && it->second.kind == ControlKind::CheckBox && it->second.checked;
}
void HeadlessShellImpl::enableControl(ControlId id, bool enabled) {
    std::lock_guard lock(mutex_);
    if (auto it = controls_.find(id); it != controls_.end()) it->second.enabled = enabled;
    // Disabling the focused control drops the focus, and enabling it again does not bring the
    // focus back.
    if (!enabled && focused_ == id) focused_.reset();
}
bool HeadlessShellImpl::isEnabled(ControlId id) const {
    std::lock_guard lock(mutex_);
    auto it = controls_.find(id);
    return it != controls_.end() && it->second.enabled;
}
void HeadlessShellImpl::setControlText(ControlId id, const std::string& text) {
    std::lock_guard lock(mutex_);
    if (auto it = controls_.find(id); it != controls_.end()) it->second.text = text;
}
std::optional<ControlId> HeadlessShellImpl::focusedControl() const {
    std::lock_guard lock(mutex_);
    return focused_;
}
std::string HeadlessShellImpl::controlText(ControlId id) const {
    std::lock_guard lock(mutex_);
    auto it = controls_.find(id);
    // An unknown id and a control without text give the same empty string; hasControl tells them
    // apart.
    return it == controls_.end() ? std::string{} : it->second.text;
}
void HeadlessShellImpl::setControlColours(Rgb background, Rgb text) {
    std::lock_guard lock(mutex_);
    controlBackground_ = background;
    controlTextColour_ = text;
}
void HeadlessShellImpl::setTopmost(bool topmost) {
    std::lock_guard lock(mutex_);
    topmost_ = topmost;
}
bool HeadlessShellImpl::isTopmost() const {
    std::lock_guard lock(mutex_);
    return topmost_;
}
Rect HeadlessShellImpl::windowRect() const {
    std::lock_guard lock(mutex_);
    // The far edges are derived from the position and size: x = 100 and width = 300 give right =
    // 400. Moving the window therefore keeps its size.
    return Rect{spec_.x, spec_.y, spec_.x + spec_.width, spec_.y + spec_.height};
}
void HeadlessShellImpl::setWindowPosition(int x, int y) {
    std::lock_guard lock(mutex_);
    spec_.x = x;
    spec_.y = y;
}

// Paints at once on the caller's thread, outside the queue. It leaves lastPaint_ and paintCount_
// alone, which only the message loop updates. Without a paint handler the canvas comes back empty.
RecordingCanvas HeadlessShellImpl::paintNow() {
    RecordingCanvas canvas;
    std::function<void(Canvas&)> paint;
    {
        std::lock_guard lock(mutex_);
        // The handler is copied under the lock and called after it, so it can query the shell
        // while painting.
        paint = handlers_.onPaint;
    }
    if (paint) paint(canvas);
    return canvas;
}

std::uint64_t HeadlessShellImpl::invalidateCount() const {
    std::lock_guard lock(mutex_);
    return invalidateCount_;
}

std::uint64_t HeadlessShellImpl::paintCount() const {
    std::lock_guard lock(mutex_);
    return paintCount_;
}

RecordingCanvas HeadlessShellImpl::lastPaint() const {
    std::lock_guard lock(mutex_);
    // Returned as a copy, because the loop may replace the recording at any moment.
    return lastPaint_;
}

// A disabled control takes no input, as on the display.
void HeadlessShellImpl::clickControl(ControlId id) {
    // An unknown id counts as not enabled and ends here too. A click does not toggle a check box;
    // that is left to the command handler.
    if (!isEnabled(id)) return;
    {
        std::lock_guard lock(mutex_);
        focused_ = id;
    }
    if (handlers_.onCommand) handlers_.onCommand(id);
}

void HeadlessShellImpl::typeAndEnter(ControlId id, const std::string& text) {
    if (!isEnabled(id)) return;
    {
        std::lock_guard lock(mutex_);
        focused_ = id;
    }
    // Replaces the whole text before the handler runs, so that controlText already gives the new
    // value there. The lock above must have ended, as setControlText takes it again.
    setControlText(id, text);
    if (handlers_.onEditEnter) handlers_.onEditEnter(id);
}

// Enter reaches the focused edit box only; on the window itself it does nothing.
void HeadlessShellImpl::pressEnter() {
    // The target is chosen under the lock and used after it, so the handler can call the shell.
    std::optional<ControlId> target;
    {
        std::lock_guard lock(mutex_);
        if (focused_) {
            auto it = controls_.find(*focused_);
            if (it != controls_.end() && it->second.kind == ControlKind::EditBox && it->second.enabled)
                target = focused_;
        }
    }
    if (target && handlers_.onEditEnter) handlers_.onEditEnter(*target);
}

void HeadlessShellImpl::reset() {
    std::lock_guard lock(mutex_);
    spec_ = {};
    handlers_ = {};
    hasWindow_ = false;
    controls_.clear();
    focused_.reset();
    // The queue and paintPending_ must be cleared together: a flag left set with no paint item
    // behind it would keep later invalidations from being queued. The two counters and the last
    // recording are kept, so counts run on across a reset.
    queue_.clear();
    paintPending_ = false;
    topmost_ = false;
}

} // namespace shell
