// The public surface of a window and its lifecycle: geometry, visibility, the root view, closing,
// frame and read-back requests, observers, element state and tasks bound to the window. Painting
// lives in window_paint.cpp, input in window_input.cpp.

#include "ui/window.hpp"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <qguiapplication_platform.h>
#include <QImage>
#include <QPixmap>
#include <QVariant>

#include <algorithm>
#include <cmath>

#include "platform/window_placement.hpp"
#include "ui/app.hpp"
#include "ui/window_impl.hpp"

namespace brivanta::ui {

namespace {

// Returned by calls that must not run from inside a paint, because they draw themselves or change
// what the current frame reads.
core::Error drawing_error() { return core::Error::busy({"窗口正在绘制", "The window is drawing"}); }

// Qt places windows in device-independent pixels; physical ones are those times the ratio.
platform::PhysicalRect to_physical(const QRect& g, qreal ratio) {
    // Each value is rounded on its own: at ratio 1.5, 101 gives 151.5 and so 152.
    const auto scale = [ratio](int v) { return static_cast<std::int32_t>(std::lround(v * ratio)); };
    return {scale(g.x()), scale(g.y()), scale(g.width()), scale(g.height())};
}

QRect to_device_independent(const platform::PhysicalRect& b, qreal ratio) {
    // The way back divides and rounds again: 152 / 1.5 is 101.33, which gives 101.
    const auto scale = [ratio](std::int32_t v) { return static_cast<int>(std::lround(v / ratio)); };
    return {scale(b.x), scale(b.y), scale(b.width), scale(b.height)};
}

} // namespace

// ---------------------------------------------------------------- WindowImpl

WindowImpl::WindowImpl(ui::Window& owner) : owner_(owner), backing_(this) {
    // Raster surfaces are the kind QPainter draws on through a backing store. Qt uses the type
    // when it creates the native window, so it is set before anything can cause that.
    setSurfaceType(QSurface::RasterSurface);
}

WindowImpl::~WindowImpl() = default;

bool WindowImpl::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::UpdateRequest:
        // Qt sends this event in answer to requestUpdate(), so several requests made before it
        // arrives end in one draw.
        draw();
        return true;
    case QEvent::FocusIn:
    case QEvent::FocusOut: {
        const bool active = event->type() == QEvent::FocusIn;
        // Observers hear of the change before Qt's own handling of the event.
        activation_observers_.notify([&](const auto& observer) { observer(active, owner_); });
        return QWindow::event(event);
    }
    case QEvent::Close:
        // The app closes the window itself, after the current event, unless asked to keep it.
        event->ignore();
        // Without a callback the window closes; a callback that returns false keeps it open.
        if (!should_close_ || should_close_(owner_)) owner_.close();
        return true;
    default:
        // Input routing comes first; Qt's default handling sees only the events it does not take.
        return route_input(event) || QWindow::event(event);
    }
}

// ---------------------------------------------------------------- Window

Window::Window(App& app, WindowHandle handle)
    : app_(app), handle_(handle), impl_(std::make_unique<WindowImpl>(*this)) {}

// Defined here because destroying impl_ needs the full definition of WindowImpl.
Window::~Window() = default;

QWindow* Window::qwindow() const { return impl_.get(); }

platform::NativeWindow Window::native_window() const {
    // winId() creates the native window if there is none yet, so this works before the first show
    // but is not a mere getter.
    return static_cast<platform::NativeWindow>(impl_->winId());
}

float Window::scale_factor() const { return static_cast<float>(impl_->devicePixelRatio()); }

Size Window::viewport_size() const {
    return {static_cast<float>(impl_->width()), static_cast<float>(impl_->height())};
}

platform::PhysicalRect Window::physical_bounds() const {
    // geometry() leaves out the window manager's frame, so this is the client area, which
    // request_readback checks its rectangle against.
    return to_physical(impl_->geometry(), impl_->devicePixelRatio());
}

void Window::set_physical_bounds(const platform::PhysicalRect& bounds) {
    impl_->setGeometry(to_device_independent(bounds, impl_->devicePixelRatio()));
    refresh();
}

namespace {

// Qt's own connection, so that a request follows the window's creation and map on the wire.
core::Result<void*> qt_x11_connection() {
    // The interface is null when Qt runs on another platform, such as Wayland; a missing
    // application object leads to the same error.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11) return core::Error::unavailable({"窗口系统不是 X11", "The window system is not X11"});
    return static_cast<void*>(x11->connection());
}

}  // namespace

core::Result<void> Window::stack_below(platform::NativeWindow sibling) {
    BRIVANTA_TRY(auto* connection, qt_x11_connection());
    return platform::stack_window_below(connection, native_window(), sibling);
}

core::Result<void> Window::take_keyboard_focus() {
    BRIVANTA_TRY(auto* connection, qt_x11_connection());
    return platform::focus_window_now(connection, native_window());
}

bool Window::is_active() const { return impl_->isActive(); }
bool Window::is_visible() const { return impl_->isVisible(); }

void Window::set_title(std::string title) {
    title_ = std::move(title);
    impl_->setTitle(QString::fromStdString(title_));
}

void Window::show(bool take_focus) {
    // A hidden window is withdrawn, and the window manager drops its states then: asked afresh
    // before every map.
    if (!taskbar_ && !impl_->isVisible()) {
        // Best effort: without X11, or if the request fails, the window is shown all the same.
        // native_window() makes sure that there is a window to set the state on before it is
        // mapped.
        if (auto connection = qt_x11_connection()) (void)platform::keep_window_off_taskbar(*connection, native_window());
    }
    // Qt reads this property while showing, so it has to be set before show(). It is written in
    // both cases, so that a value from an earlier call does not linger.
    impl_->setProperty("_q_showWithoutActivating", !take_focus);
    impl_->show();
    if (take_focus) impl_->requestActivate();
}

void Window::hide() { impl_->hide(); }
void Window::set_full_screen(bool full_screen) {
    if (full_screen) impl_->showFullScreen();
    else impl_->showNormal();
}
bool Window::is_full_screen() const { return impl_->windowStates().testFlag(Qt::WindowFullScreen); }
void Window::activate() {
    impl_->raise();
    impl_->requestActivate();
}

void Window::replace_root(std::shared_ptr<View> view) {
    root_ = std::move(view);
    refresh();
}

void Window::refresh() { impl_->schedule_frame(); }
Bounds Window::repainted_bounds() const {
    // One box around everything repainted, so it can also cover untouched pixels between separate
    // areas.
    const QRect box = impl_->repainted_.boundingRect();
    return {{static_cast<float>(box.x()), static_cast<float>(box.y())},
            {static_cast<float>(box.width()), static_cast<float>(box.height())}};
}

void Window::refresh_whole() {
    // Set before the frame is scheduled, so that the frame finds it.
    impl_->whole_frame_ = true;
    impl_->schedule_frame();
}

void Window::close() {
    if (closing_) return;
    // Set before hiding, so that a handler which hide() sets off and which calls close() again
    // returns at once, and the removal is posted only once.
    closing_ = true;
    impl_->hide();
    App& app = app_;
    const WindowHandle handle = handle_;
    // close() may be called from one of this window's own handlers, so the window is not destroyed
    // on the spot. The posted call carries the app and the handle rather than `this`, and does not
    // depend on the window still existing.
    post_to_ui([&app, handle] { app.forget_window(handle); });
}

void Window::on_next_frame(std::function<void(Window&)> callback) {
    impl_->next_frame_.push_back(std::move(callback));
    // Asks for a frame, since otherwise the callback would wait until something else caused one.
    refresh();
}

// Resizes the window, then alternates between trying to draw and turning the event loop until a
// frame has been presented at the target size, the time is up or the window is closed. It blocks
// its caller meanwhile.
core::Result<void> Window::present_first(const platform::PhysicalRect& target, int timeout_ms) {
    if (closing_) return window_closed_error();
    if (impl_->drawing_) return drawing_error();
    set_physical_bounds(target);
    // draw() may return without presenting; only a change from this number counts as success.
    const std::uint64_t before = present_serial_;
    // Turning the event loop below may run the posted removal of this window (closed by a
    // handler meanwhile): look it up again through the app before touching it.
    App& app = app_;
    const WindowHandle handle = handle_;
    const auto at_target_size = [&] {
        const auto bounds = physical_bounds();
        // The position is left out of the test, because a window manager may put the window
        // somewhere else.
        return bounds.width == target.width && bounds.height == target.height;
    };
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        // An unexposed window has nothing on screen to present to, and a frame drawn before the
        // resize arrives would have the old size.
        if (impl_->isExposed() && at_target_size()) {
            impl_->draw();
            if (present_serial_ != before) return core::ok();
        }
        // Checked after the attempt, so even a timeout of 0 gets one try.
        if (clock.elapsed() >= timeout_ms)
            return core::Error::timeout(
                {"等待窗口呈现新尺寸的画面超时",
                 "Timed out waiting for the window to present at its new size"});
        // Waits for at most about 5 ms per turn. User input stays queued, so clicks and keys are
        // not handled in the middle of this call.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 5);
        // Checked after each turn and before the loop touches a member again: once the lookup
        // fails, `this` is gone.
        if (Window* still = app.window(handle); !still || still->is_closing())
            return window_closed_error();
    }
}

core::Result<void> Window::request_readback(const platform::PhysicalRect& rect) {
    if (rect.width <= 0 || rect.height <= 0)
        return core::Error::bad_input({"读回区域为空", "The read-back area is empty"});
    const auto bounds = physical_bounds();
    // The rectangle counts from the client area's corner, so only the size of `bounds` matters: in
    // a width of 800, x 700 with width 100 fits and 101 does not.
    if (rect.x < 0 || rect.y < 0 || rect.x + rect.width > bounds.width ||
        rect.y + rect.height > bounds.height)
        return core::Error::bad_input(
            {"读回区域超出窗口客户区", "The read-back area leaves the client area"});
    if (impl_->drawing_) return drawing_error();
    impl_->readback_rect_ = rect;
    // A new request replaces the earlier one, and a result not yet taken is lost.
    impl_->readback_ = ReadbackPending{};
    refresh();
    return core::ok();
}

ReadbackState Window::take_readback() {
    if (std::holds_alternative<ReadbackPending>(impl_->readback_)) return ReadbackPending{};
    // A finished result is handed out once; the state then goes back to pending, so later calls
    // report pending until another result arrives.
    return std::exchange(impl_->readback_, ReadbackPending{});
}

Subscription Window::observe_activation(std::function<void(bool, Window&)> observer) {
    return impl_->activation_observers_.add(std::move(observer));
}

void Window::on_should_close(std::function<bool(Window&)> callback) {
    impl_->should_close_ = std::move(callback);
}

void Window::post_input(InputEvent event, InputMarker marker) {
    impl_->post(std::move(event), marker);
}

void Window::dispatch_input(const InputEvent& event, InputMarker marker) {
    impl_->dispatch(event, marker);
}

void Window::set_input_filter(std::function<bool(const InputEvent&, InputMarker)> filter) {
    impl_->filter_ = std::move(filter);
}

void Window::focus(const FocusHandle& handle) { impl_->set_focus(handle); }
void Window::blur() { impl_->set_focus(std::nullopt); }

Subscription Window::on_focus_change(const FocusHandle& handle,
                                     std::function<void(bool, Window&)> observer) {
    return impl_->focus_observers_.add({handle, std::move(observer)});
}

// There is one capture per window: a second call replaces the first.
void Window::capture_pointer(ElementId id) { impl_->pointer_capture_ = std::move(id); }
void Window::release_pointer() { impl_->pointer_capture_.reset(); }
bool Window::pointer_captured() const { return impl_->pointer_capture_.has_value(); }

void Window::on_pointer_event(std::function<void(const InputEvent&, EventContext&)> listener) {
    impl_->pointer_listeners_.push_back(std::move(listener));
}

float Window::scroll_offset(const ElementId& id) { return element_state<float>(id); }

void Window::set_scroll_offset(const ElementId& id, float offset) {
    // Negative offsets become 0, so a result of line_reveal_offset, which is 0 or negative, has to
    // be negated first. No upper limit is applied here.
    element_state<float>(id) = std::max(0.0f, offset);
    refresh();
}

void Window::set_custom_cursor(const image::BgraImage& image, Point hot_spot) {
    if (!image.has_consistent_size() || image.width == 0) return;
    // Wraps the caller's pixels without copying, in rows of width * 4 bytes. Format_ARGB32 is a
    // native 32-bit value, which lies in memory as B, G, R, A on little-endian machines.
    const QImage view(image.pixels.data(), static_cast<int>(image.width),
                      static_cast<int>(image.height), static_cast<qsizetype>(image.width) * 4,
                      QImage::Format_ARGB32);
    // copy() gives the pixels storage of their own, so the cursor does not depend on the caller's
    // buffer. The hot spot loses its fraction: 7.9 becomes 7.
    impl_->custom_cursor_ = QCursor(QPixmap::fromImage(view.copy()), static_cast<int>(hot_spot.x),
                                    static_cast<int>(hot_spot.y));
    // Applied at once only when the custom cursor is the current one; otherwise it is just stored.
    if (impl_->cursor_ == CursorKind::custom) impl_->setCursor(*impl_->custom_cursor_);
}

Task Window::spawn(std::function<void(Window&)> fn) {
    App& app = app_;
    const WindowHandle handle = handle_;
    return ui::spawn([&app, handle, fn = std::move(fn)] {
        // The window is looked up when the task runs, not when it is made; if it has closed by
        // then, `fn` is skipped silently.
        if (Window* w = app.window(handle); w && !w->is_closing()) fn(*w);
    });
}

} // namespace brivanta::ui
