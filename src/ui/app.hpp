#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include "core/error.hpp"
#include "ui/app_updates.hpp"
#include "ui/executor.hpp"
#include "ui/keymap.hpp"
#include "ui/window.hpp"

class QGuiApplication;

namespace brivanta::ui {

// The one application of a GUI process, on the thread that creates it (the UI thread): owns Qt,
// the windows, process-wide globals, the key bindings and the background pool.
class App {
public:
    // Fails with a bilingual message when the X display cannot be reached (Qt would abort).
    static core::Result<std::unique_ptr<App>> create();
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // The running app; precondition: one exists and the caller is on the UI thread.
    static App& current();
    static bool exists();

    // Runs `start` once the event loop runs, then the loop until `quit`.
    int run(std::function<void(App&)> start);
    void quit();
    // Brings the app's first visible window to the front.
    void activate();
    // The window of this app that holds the keyboard focus now (the system's focus window); none
    // while the focus is in another program or nowhere.
    std::optional<WindowHandle> focus_window() const;

    core::Result<WindowHandle>
    open_window(const WindowOptions& options,
                std::function<std::shared_ptr<View>(Window&)> build_root);
    // Open windows in the order they were opened.
    std::vector<WindowHandle> windows() const;
    Window* window(WindowHandle handle);
    // Runs `fn` against an open window; an error when the window is closed.
    template <class Fn>
    auto update_window(WindowHandle handle, Fn&& fn)
        -> core::Result<decltype(fn(std::declval<Window&>()))>;
    // Runs `fn(view, window)` with the window's root view as a `V`; an error when the window is
    // closed or its root view is of another type.
    template <class V, class Fn>
    auto update_root(WindowHandle handle, Fn&& fn)
        -> core::Result<decltype(fn(std::declval<V&>(), std::declval<Window&>()))>;
    // Closes by handle; an error when it is already closed.
    core::Result<void> close_window(WindowHandle handle);
    // Redraws every window (after a change of a global such as the theme).
    void refresh_windows();

    template <class G> void set_global(G value) {
        globals_[typeid(G)] = std::make_shared<G>(std::move(value));
        refresh_windows();
    }
    template <class G> bool has_global() const { return globals_.contains(typeid(G)); }
    // Precondition: set before.
    template <class G> G& global() { return *std::static_pointer_cast<G>(globals_.at(typeid(G))); }

    Keymap& keymap() { return keymap_; }
    BackgroundPool& background() { return *pool_; }
    // The update count and the effects waiting for the outermost update to end (see app_probe).
    EffectQueue& effects() { return effects_; }

    // Called by windows.
    void forget_window(WindowHandle handle);

private:
    App() = default;

    std::unique_ptr<QGuiApplication> qt_;
    std::vector<std::unique_ptr<Window>> windows_;
    std::uint64_t next_window_id_ = 1;
    std::map<std::type_index, std::shared_ptr<void>> globals_;
    Keymap keymap_;
    EffectQueue effects_;
    std::unique_ptr<BackgroundPool> pool_;
    Task appearance_poll_;
};

core::Error window_closed_error();

template <class Fn>
auto App::update_window(WindowHandle handle, Fn&& fn)
    -> core::Result<decltype(fn(std::declval<Window&>()))> {
    using R = decltype(fn(std::declval<Window&>()));
    Window* w = window(handle);
    if (!w || w->is_closing()) return window_closed_error();
    if constexpr (std::is_void_v<R>) {
        fn(*w);
        return {};
    } else {
        return fn(*w);
    }
}

template <class V, class Fn>
auto App::update_root(WindowHandle handle, Fn&& fn)
    -> core::Result<decltype(fn(std::declval<V&>(), std::declval<Window&>()))> {
    using R = decltype(fn(std::declval<V&>(), std::declval<Window&>()));
    Window* w = window(handle);
    if (!w || w->is_closing()) return window_closed_error();
    auto* view = dynamic_cast<V*>(&w->root());
    if (!view) return core::Error::internal("窗口的根视图类型不符");
    if constexpr (std::is_void_v<R>) {
        fn(*view, *w);
        return {};
    } else {
        return fn(*view, *w);
    }
}

template <class T>
Task Window::spawn_background(std::function<T()> work,
                              std::function<void(T, Window&)> continuation) {
    App& app = app_;
    const WindowHandle handle = handle_;
    return app.background().spawn<T>(
        std::move(work), [&app, handle, continuation = std::move(continuation)](T value) {
            if (Window* w = app.window(handle); w && !w->is_closing())
                continuation(std::move(value), *w);
        });
}

// Posts input to a window: see `Window::post_input`.
inline void post_input(Window& window, InputEvent event, InputMarker marker) {
    window.post_input(std::move(event), marker);
}

} // namespace brivanta::ui
