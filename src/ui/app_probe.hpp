#pragma once

#include <type_traits>
#include <utility>

#include "ui/app.hpp"

// Window probes: closures that read facts from one of our windows, or make a small change to it,
// on the UI thread inside an update of the application. The self-tests and the production paths
// that look into another window (hand-overs, popups, the refresh) use them instead of reaching into
// a view directly, so a probe never runs in the middle of another window's drawing, and whatever it
// sets off (observers, redraws) has run by the time the caller continues.
namespace brivanta::ui {

namespace probe_detail {

template <class T> struct Flatten {
    using type = core::Result<T>;
};
template <class T> struct Flatten<core::Result<T>> {
    using type = core::Result<T>;
};

} // namespace probe_detail

// Runs `fn(view, window, app)` inside an update, with the window's root view leased as a `V`. A
// closed window or a root view of another type is an error; a closure that answers with a result
// of its own has that result passed on as it is (not wrapped twice). The queued effects run when
// the outermost update ends, before this returns.
template <class V, class Fn>
auto probe_window(App& app, WindowHandle handle, Fn&& fn)
    -> typename probe_detail::Flatten<std::invoke_result_t<Fn&, V&, Window&, App&>>::type {
    using R = std::invoke_result_t<Fn&, V&, Window&, App&>;
    UpdateScope update(app.effects());
    auto leased = app.update_root<V>(handle, [&](V& view, Window& window) -> R { return fn(view, window, app); });
    if constexpr (std::is_same_v<R, typename probe_detail::Flatten<R>::type>) {
        if (!leased) return leased.error();
        return std::move(*leased);
    } else {
        return leased;
    }
}

// The same for the application as a whole (window counts, last-window listeners): `fn(app)` inside
// an update, its effects flushed before this returns.
template <class Fn> auto probe_application(App& app, Fn&& fn) -> std::invoke_result_t<Fn&, App&> {
    UpdateScope update(app.effects());
    return fn(app);
}

} // namespace brivanta::ui
