#include "ui/app.hpp"

#include <QFont>
#include <QGuiApplication>
#include <QSurfaceFormat>

#include <algorithm>
#include <thread>
#include <utility>

#include "platform/window_system.hpp"
#include "text/font_aliases.hpp"
#include "ui/appearance.hpp"
#include "ui/window_impl.hpp"

namespace brivanta::ui {

namespace {

App* g_app = nullptr;
constexpr int kAppearancePollMs = 2'000;

// Qt keeps references to argc and argv for the application's lifetime. The platform is named
// here rather than through QT_QPA_PLATFORM so that no environment is changed after threads start.
int g_argc = 3;
char g_arg0[] = "lumetra";
char g_arg1[] = "-platform";
char g_arg2[] = "xcb";
char* g_argv[] = {g_arg0, g_arg1, g_arg2, nullptr};

Qt::WindowFlags flags_for(const WindowOptions& o) {
    Qt::WindowFlags flags;
    switch (o.kind) {
    case WindowKind::normal:
        flags = Qt::Window;
        break;
    case WindowKind::tool:
        flags = Qt::Tool;
        break;
    // Popups and overlays bypass the window manager (override-redirect): they place and stack
    // themselves, like menus and full-screen capture surfaces.
    case WindowKind::popup:
        flags = Qt::Window | Qt::BypassWindowManagerHint | Qt::FramelessWindowHint;
        break;
    case WindowKind::overlay:
        flags = Qt::Window | Qt::BypassWindowManagerHint | Qt::FramelessWindowHint |
                Qt::WindowStaysOnTopHint;
        break;
    }
    if (o.frameless) flags |= Qt::FramelessWindowHint;
    if (o.topmost) flags |= Qt::WindowStaysOnTopHint;
    if (!o.focusable) flags |= Qt::WindowDoesNotAcceptFocus;
    if (o.click_through) flags |= Qt::WindowTransparentForInput;
    return flags;
}

} // namespace

core::Error window_closed_error() {
    return core::Error::not_found({"窗口已关闭", "The window is closed"});
}

core::Result<std::unique_ptr<App>> App::create() {
    if (g_app) return core::Error::internal("界面应用已存在");
    // Qt aborts the process when it cannot reach the display; ask the platform layer first.
    auto probe = platform::window_system().monitors();
    if (!probe) return std::unexpected(std::move(probe).error());
    std::unique_ptr<App> app(new App());
    app->qt_ = std::make_unique<QGuiApplication>(g_argc, g_argv);
    QGuiApplication::setQuitOnLastWindowClosed(false);
    for (const auto& alias : text::font_aliases())
        QFont::insertSubstitution(
            QString::fromUtf8(alias.windows_name.data(),
                              static_cast<qsizetype>(alias.windows_name.size())),
            QString::fromUtf8(alias.installed_face.data(),
                              static_cast<qsizetype>(alias.installed_face.size())));
    const unsigned cores = std::max(2u, std::thread::hardware_concurrency());
    app->pool_ = std::make_unique<BackgroundPool>(std::min(8u, cores / 2 + 1));
    g_app = app.get();
    // The desktop may switch between light and dark while we run.
    app->appearance_poll_ = timer_repeat(kAppearancePollMs, [] { poll_system_appearance(); });
    return app;
}

App::~App() {
    appearance_poll_.cancel();
    // Out of the list before they are destroyed: a view's teardown may look windows up.
    std::exchange(windows_, {}).clear();
    pool_.reset();
    g_app = nullptr;
}

App& App::current() { return *g_app; }
bool App::exists() { return g_app != nullptr; }

int App::run(std::function<void(App&)> start) {
    post_to_ui([this, start = std::move(start)] { start(*this); });
    return QGuiApplication::exec();
}

// Ends the event loop outright: QGuiApplication::quit() first asks every window to close, and
// windows that are still being torn down refuse, which would keep the process running.
void App::quit() { QCoreApplication::exit(0); }

void App::activate() {
    for (auto& w : windows_)
        if (!w->is_closing() && w->is_visible()) {
            w->activate();
            return;
        }
}

std::optional<WindowHandle> App::focus_window() const {
    const QWindow* focused = QGuiApplication::focusWindow();
    if (focused == nullptr) return std::nullopt;
    for (const auto& w : windows_)
        if (w->qwindow() == focused) return w->handle();
    return std::nullopt;
}

core::Result<WindowHandle>
App::open_window(const WindowOptions& options,
                 std::function<std::shared_ptr<View>(Window&)> build_root) {
    const WindowHandle handle{next_window_id_++};
    std::unique_ptr<Window> window(new Window(*this, handle));
    QWindow* q = window->qwindow();
    q->setFlags(flags_for(options));
    if (options.transparent) {
        QSurfaceFormat format = q->format();
        format.setAlphaBufferSize(8);
        q->setFormat(format);
    }
    window->set_title(options.title);
    q->create();
    if (!q->handle() || q->winId() == 0)
        return core::Error::unavailable({"无法创建窗口", "The window could not be created"});
    window->taskbar_ = options.taskbar;
    window->set_physical_bounds(options.bounds);
    window->root_ = build_root(*window);
    if (!window->root_) return core::Error::internal("窗口没有根视图");
    Window& ref = *window;
    windows_.push_back(std::move(window));
    if (options.show) ref.show(options.focus && options.focusable);
    return handle;
}

std::vector<WindowHandle> App::windows() const {
    std::vector<WindowHandle> handles;
    for (const auto& w : windows_)
        if (!w->is_closing()) handles.push_back(w->handle());
    return handles;
}

Window* App::window(WindowHandle handle) {
    for (auto& w : windows_)
        if (w->handle() == handle) return w.get();
    return nullptr;
}

core::Result<void> App::close_window(WindowHandle handle) {
    Window* w = window(handle);
    if (!w || w->is_closing()) return window_closed_error();
    w->close();
    return core::ok();
}

void App::refresh_windows() {
    for (auto& w : windows_)
        if (!w->is_closing()) w->refresh();
}

void App::forget_window(WindowHandle handle) {
    const auto it = std::find_if(windows_.begin(), windows_.end(),
                                 [handle](const auto& w) { return w->handle() == handle; });
    if (it == windows_.end()) return;
    // Destroyed only once the list is whole again: a view's teardown may look windows up.
    const std::unique_ptr<Window> gone = std::move(*it);
    windows_.erase(it);
}

} // namespace brivanta::ui
