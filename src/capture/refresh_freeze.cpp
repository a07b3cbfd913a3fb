/*
 * Takes the desktop again for a running capture, or reports that the attempt was cancelled, failed
 * or met a different layout. refreeze_desktop_for_refresh runs the steps in order and asks
 * is_refresh_cancelled between them, handing the same check to the live freeze. The cancel flag,
 * the Escape memory and the session are reached through pointers in the request, so a change made
 * elsewhere is seen at the next check. Callables set in the request replace the built-in steps.
 */
#include "capture/refresh_freeze.hpp"

#include "capture/capture_mode.hpp"
#include "capture/freeze.hpp"
#include "capture/session_lock.hpp"
#include "grab/gdi_freeze.hpp"
#include "platform/screen_grab.hpp"

namespace brivanta::capture {

namespace {

bool session_held(const RefreshRequest& request) {
    // A session whose last owner has gone cannot be locked and counts as no longer held.
    const auto session = request.session.lock();
    return session && session->still_held();
}

core::Result<grab::FrozenScreens> freeze_live(const RefreshRequest& request, const grab::CancelCheck& cancel) {
    if (request.freeze_live) return request.freeze_live(cancel);
    return freeze_desktop_live(cancel, false);
}

core::Result<grab::FrozenScreens> freeze_copy(const RefreshRequest& request) {
    if (request.freeze_copy) return request.freeze_copy();
    return grab::freeze_desktop_bgra(request.switches);
}

// Stopped by a cancel inside the live path: the path's own cancellation words.
bool stopped_by_cancel(const core::Error& error) {
    return error.kind() == core::ErrorKind::cancelled || is_standby_cancelled(error);
}

// The pointer copy: started before the freeze, joined (or dropped with the request) after it.
class CursorCopy {
public:
    // Without a substitute, constructing the object already starts the copy, so it has to be built
    // before the freeze.
    explicit CursorCopy(const RefreshRequest& request) : join_(request.copy_cursor) {
        if (!join_) request_.emplace(grab::request_cursor_snapshot(request.switches));
    }
    std::optional<grab::CursorSnapshot> join() {
        if (join_) return join_();
        if (!request_) return std::nullopt;
        auto joined = grab::join_cursor_request(std::move(*request_));
        // Emptied after the move, so a second join returns nothing instead of joining a moved-from
        // request.
        request_.reset();
        return joined;
    }

private:
    std::function<std::optional<grab::CursorSnapshot>()> join_;
    std::optional<grab::CursorRequest> request_;
};

}  // namespace

RefreshLayout layout_of(const grab::FrozenScreens& frozen) {
    RefreshLayout layout{frozen.bounds, {}};
    for (const auto& screen : frozen.screens) layout.screens.push_back(screen.bounds());
    return layout;
}

bool refresh_matches_source(const RefreshLayout& layout, const grab::FrozenScreens& frozen) {
    if (!(frozen.bounds == layout.desktop) || frozen.screens.size() != layout.screens.size()) return false;
    for (std::size_t i = 0; i < layout.screens.size(); ++i) {
        if (!(frozen.screens[i].bounds() == layout.screens[i])) return false;
    }
    return true;
}

bool new_escape_press(std::atomic<bool>& was_down, const platform::EscapeKeyState& keys) {
    // The memory is updated even when a modifier blocks the press: Escape pressed with a modifier
    // and still down once that is let go does not count as new.
    const bool before = was_down.exchange(keys.escape);
    return keys.escape && !before && !keys.modifier;
}

bool is_refresh_cancelled(const RefreshRequest& request) {
    const auto keys = request.read_keys ? request.read_keys() : platform::read_escape_key_state();
    // An unreadable keyboard only means no press is seen.
    if (keys && request.escape_was_down && new_escape_press(*request.escape_was_down, *keys)) {
        // Stored before the load below, so this same look already answers true; later looks stay
        // cancelled after the key is up.
        request.cancelled->store(true);
    }
    return request.cancelled->load() || !session_held(request);
}

core::Result<RefreshedCapture> refreeze_desktop_for_refresh(const RefreshRequest& request) {
    const auto cancelled = [&request] { return is_refresh_cancelled(request); };
    if (cancelled()) return grab::capture_cancelled();
    BRIVANTA_TRY_VOID(request.flush ? request.flush() : platform::flush_display());
    if (cancelled()) return grab::capture_cancelled();

    CursorCopy cursor(request);
    auto frozen = freeze_live(request, cancelled);
    if (!frozen) {
        // Asked first for the current state, then by the error itself, so a cancel is not reported
        // as a failed freeze.
        if (cancelled() || stopped_by_cancel(frozen.error())) return grab::capture_cancelled();
        // Only a live path that is not there falls back, and only for a capture still going on.
        if (frozen.error().kind() != core::ErrorKind::unavailable || !session_held(request)) return frozen.error();
        frozen = freeze_copy(request);
        if (!frozen) return frozen.error();
        // The screen copy takes no cancel check, so a cancel during it is noticed only here.
        if (cancelled()) return grab::capture_cancelled();
    }
    if (!refresh_matches_source(request.layout, *frozen)) {
        return core::Error::unavailable({"屏幕布局已改变，当前截图已保留；请重新开始截图",
                                         "Display layout changed; capture kept. Start a new capture"});
    }
    if (cancelled()) return grab::capture_cancelled();
    RefreshedCapture refreshed{std::move(*frozen), list_window_targets(request.windows), std::nullopt};
    refreshed.cursor = cursor.join();
    if (cancelled()) return grab::capture_cancelled();
    return refreshed;
}

}  // namespace brivanta::capture
