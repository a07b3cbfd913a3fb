/*
 * Ties one pin window to its workspace record. Registration links a record, writes the identity as
 * window properties and hands a PinControlRuntime to the view's link; only then can the repeating
 * timer start, because its step reads that runtime. A request from the socket is checked against
 * the identity and the current flags, goes into the record through WindowControlTarget, and
 * reaches the view's flags only after that succeeded. Changes made elsewhere arrive as a new value
 * of the refresh property, which makes the step load the workspace again.
 */
#include "pin_window/pin_control.hpp"

#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "core/product.hpp"
#include "core/time.hpp"
#include "pin/workspace/group_edits.hpp"
#include "pin/workspace/ids.hpp"
#include "pin/workspace/pin_control_requests.hpp"
#include "pin/workspace/pin_control_wire.hpp"
#include "pin/workspace/workspace_queries.hpp"
#include "pin/workspace/workspace_store.hpp"
#include "pin_window/pin_control_actions.hpp"
#include "pin_window/pin_popups.hpp"
#include "pin_window/pin_record_sync.hpp"
#include "pin_window/pin_shadow.hpp"
#include "pin_window/pin_startup.hpp"
#include "pin_window/pin_window_attributes.hpp"
#include "platform/peer_socket.hpp"
#include "platform/window_attributes.hpp"
#include "platform/window_system.hpp"
#include "settings/preferences.hpp"

namespace brivanta::pin_window {

namespace {

constexpr int kControlTickMs = 250;
// Requests taken from the socket in one step at most.
constexpr int kRequestsPerTick = 8;
// The settings file is looked at every eighth step (about every 2 s).
constexpr unsigned kSettingsWatchTicks = 8;
// A reopened click-through pin that cannot turn it on within this time stays interactive.
constexpr auto kClickThroughRestoreLimit = std::chrono::milliseconds(4999);
constexpr std::uint8_t kClickThroughRestoreAttempts = 3;
constexpr auto kHereBadgeShown = std::chrono::milliseconds(1500);

// The newline is joined on first so that text and line end go out in one write; the result is
// dropped because nothing depends on it.
void write_stderr_line(const std::string& line) {
    const std::string text = line + "\n";
    (void)!::write(STDERR_FILENO, text.data(), text.size());
}

} // namespace

// What the runtime step remembers between two runs. The view's link holds it, and once the link
// has none, the timer's callback does nothing.
struct PinControlRuntime {
    std::optional<platform::PeerListener> listener;
    // Scope is a hash of the data folder, record a hash of the record id and owner the lease's
    // generation. Both incoming requests and the window's own properties are compared with it.
    pin::PinControlIdentity identity;
    // The highest request id seen so far, counting refused requests too.
    std::uint64_t last_request = 0;
    // The refresh property's value whose workspace state the window already shows; a different
    // value means there is something to load.
    std::uint64_t last_refresh = 0;
    // Wrapping around does no harm, since only the remainder by kSettingsWatchTicks is used and 8
    // divides the range of unsigned.
    unsigned ticks = 0;
    // The settings file's modification time at the last look (none while unreadable), once looked at.
    std::optional<std::optional<std::filesystem::file_time_type>> settings_stamp;
    ui::Task tick;
    ui::Task badge_timer;
};

namespace {

using pin::PinControlAction;
using pin::PinControlResult;

platform::WindowSystem& windows() { return platform::window_system(); }

bool starting(platform::NativeWindow native) {
    return pin_property_is_set(windows().get_window_property(native, kPinStartingProperty).value_or(0));
}

// The window still carries the identity it registered with.
bool identity_intact(platform::NativeWindow native, const pin::PinControlIdentity& identity) {
    // The mark must hold the window's own handle, so a value belonging to another window does not
    // match. A property that cannot be read counts as 0.
    auto& system = windows();
    return system.get_window_property(native, kPinMarkProperty).value_or(0) == native &&
           system.get_window_property(native, pin::kPinScopeProperty).value_or(0) == identity.scope &&
           system.get_window_property(native, pin::kPinRecordProperty).value_or(0) == identity.record &&
           system.get_window_property(native, pin::kPinOwnerProperty).value_or(0) == identity.owner;
}

// The state used both for the heartbeat and for judging a request, so other processes see the same
// picture that decides their request. Click-through is asked of the window itself, not taken from
// the view's flags, and a pending click-through restore counts as busy.
pin::PinControlFlags own_flags(const PinView& view, platform::NativeWindow native) {
    const PinRecordLink* record = view.link().record();
    const bool busy = pin_workspace_save_in_flight(view) || (record && record->click_through_restore) ||
                      view.mode().is<PinClosing>() || view.jobs().any() || pin_interaction_in_progress(view) ||
                      starting(native);
    return {view.flags().locked(), is_pin_window_click_through(native), busy, pin_closing_record(view)};
}

void publish_heartbeat(const PinView& view, platform::NativeWindow native) {
    auto& system = windows();
    // The time goes first and comes back last, so a reader sees a state that changed meanwhile.
    (void)system.remove_window_property(native, pin::kPinTimeProperty);
    (void)system.set_window_property(native, pin::kPinStateProperty, pin::pack_pin_control_state(own_flags(view, native)));
    // A clock value of 0 is written as 1, because 0 is also what this code reads for a missing
    // property.
    const std::uint64_t now = core::tick_ms();
    (void)system.set_window_property(native, pin::kPinTimeProperty, now == 0 ? 1 : now);
}

void notify_workspace_changed(const PinView& view) {
    const auto& context = view.context();
    pin::notify_pin_windows_workspace_refresh({context.data_dir, context.runtime_dir});
}

// What a request changes on this window and in its record.
class WindowControlTarget final : public PinControlTarget {
public:
    WindowControlTarget(const pin::PinLease& lease, platform::NativeWindow native) : lease_(lease), native_(native) {}
    core::Result<void> store_flags(const PinInteractiveFlags& flags) override {
        return pin::save_pin_interactive_state(lease_, flags.locked, flags.click_through);
    }
    std::uint64_t now_ms() override { return core::tick_ms(); }
    core::Result<void> set_click_through(bool on) override { return set_pin_window_click_through(native_, on); }
    bool click_through_applied() override { return is_pin_window_click_through(native_); }

private:
    // Borrowed from the view's record link; the target lives only for one call inside execute and
    // must not outlast that record.
    const pin::PinLease& lease_;
    platform::NativeWindow native_;
};

// On top of the others without being shown, moved or focused: a hidden pin stays hidden. A pin
// that is not kept on top is raised among the normal windows; locating never changes that choice.
void locate(PinView& view, ui::Window& window, PinControlRuntime& runtime) {
    const auto native = window.native_window();
    if (view.flags().always_on_top()) (void)platform::set_window_topmost(native, true);
    (void)platform::raise_window(native);
    sync_pin_shadow(native);
    view.status().show_here_badge_until(std::chrono::steady_clock::now() + kHereBadgeShown);
    // Fires at 1500 + 10 = 1510 ms, just after the badge's time has run out, so this redraw is the
    // one that removes it. The weak pointer covers a pin that closed in between.
    runtime.badge_timer = ui::timer_once(static_cast<int>(kHereBadgeShown.count()) + 10,
                                         [weak = view.weak_from_this()] {
                                             if (auto live = weak.lock(); live && live->window()) live->window()->refresh();
                                         });
}

// Carries out one decoded request and returns the result for the sender. A refused request changes
// nothing but last_request; a failed one is also shown on the pin.
PinControlResult execute(PinView& view, ui::Window& window, PinControlRuntime& runtime,
                         const pin::PinControlRequest& request) {
    const auto native = window.native_window();
    // The flags are read afresh for each request, so a second request in the same step is judged
    // by what the first one left. last_request is raised only afterwards, otherwise the request
    // would be compared with its own id.
    const auto checked = pin::check_pin_control_request(request, runtime.identity, own_flags(view, native),
                                                        core::tick_ms(), runtime.last_request);
    runtime.last_request = std::max(runtime.last_request, request.request_id);
    if (checked) return *checked;
    auto applied = [&]() -> core::Result<PinInteractiveFlags> {
        // The lease is needed to store flags, so a pin without a record fails here before anything
        // is touched.
        if (!view.link().record()) return core::Error::internal("贴图控制租约缺失");
        WindowControlTarget target(*view.link().record()->lease, native);
        return store_and_apply_pin_control(target, request.action,
                                           {view.flags().locked(), is_pin_window_click_through(native)},
                                           request.deadline);
    }();
    // Done after a failure as well: the attempt may have stored the new flags and then the old
    // ones, so what was remembered as saved can no longer be relied on.
    if (view.link().record()) forget_saved_interactive_state(view);
    if (!applied) {
        const auto& message = applied.error().message();
        view.show_status({"贴图控制失败：" + message.zh, "Pin control failed: " + message.en});
        return PinControlResult::failed;
    }
    view.flags().set_interactive(applied->locked, applied->click_through);
    // A drag that was running when the lock arrived is cut off here; otherwise it would keep the
    // pointer and go on in a locked pin.
    if (applied->locked) {
        view.mode().end_gesture();
        window.release_pointer();
    }
    // Tells the link what the record now holds, replacing the state forgotten above.
    view.link().stored_interactive_state(applied->locked, applied->click_through);
    if (request.action == PinControlAction::locate) locate(view, window, runtime);
    if (view.chrome()) view.chrome()->pin_changed();
    window.refresh();
    return PinControlResult::done;
}

void take_requests(PinView& view, ui::Window& window, PinControlRuntime& runtime) {
    // With a changed identity the requests are left in the socket unanswered, rather than carried
    // out on a window that is no longer the registered one.
    if (!runtime.listener || !identity_intact(window.native_window(), runtime.identity)) return;
    // The cap keeps a flood of requests from holding up the rest of the step; at 8 per 250 ms
    // about 32 a second get through, and the others wait for later steps.
    for (int taken = 0; taken < kRequestsPerTick; ++taken) {
        auto message = runtime.listener->accept_one();
        // Both a failed accept and an empty queue end the loop.
        if (!message || !*message) break;
        const auto request = pin::decode_pin_control_request((*message)->bytes);
        // Bytes that do not decode still get an answer, so the sender is not left waiting.
        const auto result = request ? execute(view, window, runtime, *request) : PinControlResult::window_changed;
        platform::reply_to_peer(**message, pin::kPinControlResultNumbers.number(result));
    }
}

// A reopened click-through pin turns click-through on once it has started and is idle; it
// gives up after 5 s or three refusals and stays interactive.
void restore_click_through(PinView& view, ui::Window& window) {
    // The caller has checked that the record exists and that click_through_restore is set; both
    // are dereferenced here without another look.
    auto& link = *view.link().record();
    const auto native = window.native_window();
    const auto elapsed = std::chrono::steady_clock::now() - *link.click_through_restore;
    // Differs from the busy flag in own_flags: the pending restore itself is left out, since it
    // would otherwise wait for itself, and of the jobs only image processing counts.
    const bool busy = view.mode().is<PinClosing>() || view.jobs().image_processing() ||
                      pin_interaction_in_progress(view) || pin_workspace_save_in_flight(view);
    // Waiting is allowed only within the limit. A pin busy at 4999 ms returns here, while one
    // still pending at 5200 ms falls through to the timeout below, even if it has just become
    // idle.
    if (elapsed <= kClickThroughRestoreLimit && (busy || starting(native))) return;
    // A closing pin neither turns click-through on nor reports a timeout.
    if (pin_closing_record(view)) return;
    if (elapsed > kClickThroughRestoreLimit) {
        link.click_through_restore.reset();
        view.show_status({"恢复穿透超时；贴图保留可交互状态", "Click-through restore timed out; the pin stays interactive"});
        return;
    }
    ++link.click_through_attempts;
    auto turned = set_pin_window_click_through(native, true);
    // A successful call is not enough; the window must also report the style. Only then do the
    // view's flags follow and the popups close, which could no longer be clicked.
    if (turned && is_pin_window_click_through(native)) {
        link.click_through_restore.reset();
        view.flags().set_click_through(true);
        dismiss_pin_popups(view);
        window.refresh();
        return;
    }
    const core::BilingualText error =
        turned ? core::BilingualText::untranslated("穿透样式未生效") : turned.error().message();
    (void)set_pin_window_click_through(native, false);
    // The first two refusals leave click_through_restore set, so the next step tries again; the
    // third clears it, which also ends the busy state it caused.
    if (link.click_through_attempts >= kClickThroughRestoreAttempts) {
        link.click_through_restore.reset();
        view.show_status({"恢复穿透失败：" + error.zh, "Click-through restore failed: " + error.en});
    }
}

void follow_workspace(PinView& view, ui::Window& window, PinControlRuntime& runtime) {
    // Read before the workspace is loaded, so a refresh announced during the load gives a
    // different value and is picked up by the next step.
    const std::uint64_t refresh = windows().get_window_property(window.native_window(), pin::kPinRefreshProperty).value_or(0);
    if (refresh == runtime.last_refresh) return;
    if (auto done = apply_workspace_refresh(view, window); !done) {
        // Not remembered: the next step tries again.
        const auto& message = done.error().message();
        view.show_status({"工作区刷新失败：" + message.zh, "Workspace refresh failed: " + message.en});
        return;
    }
    runtime.last_refresh = refresh;
}

// The settings changed on disk: the pin's copy of what it reads from them is read again.
void watch_settings(PinView& view, ui::Window& window, PinControlRuntime& runtime) {
    auto& context = view.context();
    std::error_code error;
    const auto written = std::filesystem::last_write_time(context.places.data_dir / "settings.json", error);
    const std::optional<std::filesystem::file_time_type> stamp =
        error ? std::nullopt : std::optional<std::filesystem::file_time_type>(written);
    // The outer optional is empty on the first look, which therefore only records the stamp. Later
    // a file that appears or disappears counts as a change too, because a time and none compare
    // unequal.
    const bool changed = runtime.settings_stamp && *runtime.settings_stamp != stamp;
    runtime.settings_stamp = stamp;
    if (!changed) return;
    const auto settings = settings::load_settings(context.places);
    context.restore_closed_pins = settings.restore_closed_pins;
    context.zoom_anchor = settings.pin_zoom_anchor;
    view.title().forget_position();
    window.refresh();
}

// One runtime step. The heartbeat follows the click-through restore and the requests so that it
// publishes their outcome, and the save step comes last, after everything that may have changed
// the flags or the record copy. Without a record nothing runs.
void tick(PinView& view, ui::Window& window, PinControlRuntime& runtime) {
    const PinRecordLink* record = view.link().record();
    if (!record) return;
    if (record->click_through_restore) restore_click_through(view, window);
    take_requests(view, window, runtime);
    if (identity_intact(window.native_window(), runtime.identity)) publish_heartbeat(view, window.native_window());
    follow_workspace(view, window, runtime);
    // The counter is compared before it goes up, so the settings are looked at on steps 0, 8, 16
    // and so on, the very first included.
    if (runtime.ticks++ % kSettingsWatchTicks == 0) watch_settings(view, window, runtime);
    run_pin_save_step(view, window);
}

// A failed registration leaves no record and no workspace identity on the window.
void drop_registration(PinView& view, ui::Window& window) {
    view.link().unlink();
    const auto native = window.native_window();
    // The owner property is not listed because register_record writes it last, and nothing after
    // that write can fail.
    for (const auto property : {pin::kPinScopeProperty, pin::kPinRecordProperty, pin::kPinRefreshProperty}) {
        (void)windows().remove_window_property(native, property);
    }
}

// Links the record, publishes the identity and leaves a ready runtime in the link. An error can
// return midway with some of this done; the caller then undoes it with drop_registration.
core::Result<void> register_record(PinView& view, ui::Window& window, std::optional<pin::ClaimedPin>& reopened) {
    bool content_stored = reopened.has_value();
    PinWorkspaceLink& link = view.link();
    if (reopened) {
        // Only the lease is moved out; the optional itself stays set, and the later check for a
        // reopened pin depends on that.
        link.link(std::make_shared<pin::PinLease>(std::move(reopened->lease)), reopened->record);
        // Starts the clock for the restore limit; the attempt itself waits for the runtime step.
        if (reopened->record.click_through) link.record()->click_through_restore = std::chrono::steady_clock::now();
    } else {
        BRIVANTA_TRY(content_stored, create_pin_record(view, window));
    }
    const auto& context = view.context();
    const pin::PinLease& lease = *link.record()->lease;
    auto runtime = std::make_shared<PinControlRuntime>();
    runtime->identity = {pin::pin_workspace_scope_hash(context.data_dir), pin::fnv1a_hash_nonzero(lease.record_id),
                         lease.generation};
    const auto native = window.native_window();
    auto& system = windows();
    BRIVANTA_TRY_VOID(system.set_window_property(native, pin::kPinScopeProperty, runtime->identity.scope));
    BRIVANTA_TRY_VOID(system.set_window_property(native, pin::kPinRecordProperty, runtime->identity.record));
    reset_pin_autosave(view, content_stored);
    BRIVANTA_TRY_VOID(apply_workspace_refresh(view, window));
    if (reopened) {
        // Looked up again, since the refresh above worked on the same link.
        PinRecordLink* record = link.record();
        if (!record) return core::Error::internal("恢复贴图登记缺失");
        // The stored record becomes active only now that the window follows it, and the local copy
        // is given the same status without loading the workspace again.
        if (record->copy.closed()) {
            BRIVANTA_TRY_VOID(pin::reopen_leased_pin_record(*record->lease));
            record->copy.status = std::string(pin::kPinStatusActive);
        }
    }
    if (!link.record()) return core::Error::internal("贴图控制缺少工作区租约");
    // Comes after every other step that can fail, so a window whose registration broke off earlier
    // does not carry an owner.
    BRIVANTA_TRY_VOID(system.set_window_property(native, pin::kPinOwnerProperty, runtime->identity.owner));
    // A refresh asked for before the window registered is already in effect.
    runtime->last_refresh = system.get_window_property(native, pin::kPinRefreshProperty).value_or(0);
    publish_heartbeat(view, native);
    link.set_control(std::move(runtime));
    return core::ok();
}

void start_runtime(PinView& view, ui::Window& window) {
    auto& runtime = *view.link().control();
    const auto& context = view.context();
    // The path is built from the process id and the window, which gives each pin window of a
    // process its own socket.
    auto listener = platform::PeerListener::listen(
        pin::pin_control_socket_path(context.runtime_dir, static_cast<std::int32_t>(::getpid()), window.native_window()));
    if (!listener) {
        // The pin still keeps its record; only commands from other programs cannot reach it.
        view.show_status(listener.error().message());
    } else {
        runtime.listener = std::move(*listener);
    }
    // The timer sits in the runtime that the view's link holds; a strong pointer here would make
    // the view keep itself alive.
    std::weak_ptr<PinView> weak = view.weak_from_this();
    runtime.tick = ui::timer_repeat(kControlTickMs, [weak] {
        auto live = weak.lock();
        if (!live || !live->link().control()) return;
        if (auto* w = live->window()) tick(*live, *w, *live->link().control());
    });
}

} // namespace

core::Result<void> register_pin_window(PinView& view, ui::Window& window, std::optional<pin::ClaimedPin> reopened) {
    // Kept separately because it decides below whether a failure is returned or only reported.
    const bool reopening = reopened.has_value();
    if (auto registered = register_record(view, window, reopened); !registered) {
        drop_registration(view, window);
        view.link().stop_control();
        if (reopening) return registered;
        const auto& error = registered.error().message();
        const core::BilingualText text{"工作区登记失败：" + error.zh + "；本窗口仍可使用。",
                                       "Failed to register with the workspace: " + error.en + "; this window still works."};
        write_stderr_line(text.zh);
        view.show_status(text);
        return core::ok();
    }
    // Other pins are told only once the record is linked and the identity is in place.
    notify_workspace_changed(view);
    start_runtime(view, window);
    return core::ok();
}

void stop_pin_control(PinView& view) { view.link().stop_control(); }

core::Result<void> apply_workspace_refresh(PinView& view, ui::Window& window) {
    if (!view.link().record()) return core::ok();
    BRIVANTA_TRY(const auto workspace, pin::open_and_load_pin_workspace(view.link().record()->lease->root));
    PinRecordLink* link = view.link().record();
    if (!link) return core::ok();
    // If the workspace no longer has the record, the last copy stays and the title and visibility
    // below come from it.
    if (const auto* record = pin::find_pin_record(workspace, link->lease->record_id)) link->copy = *record;
    const auto& copy = link->copy;
    // Both conditions must hold: a record that is not hidden but belongs to group 2 is still not
    // shown while group 1 is current.
    const bool visible = !copy.hidden && copy.group_id == workspace.current_group;
    view.title().set_title(copy.title);
    window.set_title(std::string(core::kProductName) + " · " + pin::pin_display_title(copy.title));
    const auto native = window.native_window();
    if (!visible) {
        hide_pin_shadow(native);
        window.focus(view.focus_handle());
        dismiss_pin_popups(view);
    }
    // While the pin is starting, its first show is still to come, so only the wanted visibility is
    // noted and the window is neither shown nor hidden here.
    if (starting(native)) {
        BRIVANTA_TRY(const bool wrote, set_pin_initial_visibility(native, visible));
        (void)wrote;
        return core::ok();
    }
    // Show and hide are called only when the state differs, so a refresh that changes nothing
    // leaves the window alone.
    if (visible && !window.is_visible()) window.show(false);
    if (!visible && window.is_visible()) window.hide();
    return core::ok();
}

core::Result<void> hide_pin_in_workspace(PinView& view, ui::Window& window) {
    if (const PinRecordLink* record = view.link().record()) {
        const auto& lease = *record->lease;
        // The record is changed first; if that fails, the error returns and the window stays as it
        // was.
        BRIVANTA_TRY(const auto edited, pin::apply_pin_group_edit(lease.root, pin::SetPinHidden{lease.record_id, true}));
        (void)edited;
        notify_workspace_changed(view);
        // The window follows at once rather than on its next step.
        BRIVANTA_TRY_VOID(apply_workspace_refresh(view, window));
        if (PinControlRuntime* control = view.link().control()) {
            // Marks the refresh this hide set off as already applied, so the next step does not
            // load the workspace again for it.
            control->last_refresh =
                windows().get_window_property(window.native_window(), pin::kPinRefreshProperty).value_or(0);
        }
    } else {
        window.hide();
    }
    dismiss_pin_popups(view);
    return core::ok();
}

} // namespace brivanta::pin_window
