/*
 * Runs the popup process in one of two orders. The plain run waits for the owner's show request
 * and only then creates the app and its window; the prewarmed run draws the window off-screen
 * while a second thread waits, then moves it to the requested anchor. Both borrow one PopupRun by
 * reference in their UI callbacks, so it has to outlive the app's loop. Progress goes back to the
 * owner as posted messages, and a dismissal writes its line to stderr before the app quits.
 */
#include "settings_window/tray_popup_standby.hpp"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <optional>

#include <fmt/format.h>

#include "capture/startup_records.hpp"
#include "core/channel.hpp"
#include "core/data_directory.hpp"
#include "core/named_thread.hpp"
#include "core/time.hpp"
#include "platform/message_window.hpp"
#include "platform/monitor_metrics.hpp"
#include "platform/process_watch.hpp"
#include "platform/screen_grab.hpp"
#include "settings/preferences.hpp"
#include "settings/quick_action_store.hpp"
#include "settings/ui_language.hpp"
#include "settings_window/tray_popup.hpp"
#include "settings_window/tray_popup_messages.hpp"
#include "settings_window/tray_popup_placement.hpp"
#include "settings_window/tray_popup_standby_options.hpp"
#include "toolbar/theme.hpp"
#include "ui/app.hpp"

namespace brivanta::settings_window {
namespace {

using platform::NativeWindow;

// How many frames a watcher waits for its present before it gives up.
constexpr int kWatchedFrames = 600;
// Far outside every monitor: X11 has no cloaking, so a window drawn before it is shown is drawn
// where nobody sees it.
constexpr std::int32_t kCloakedOffset = -30000;

core::Error standby_error(std::string text) { return core::Error::untranslated(core::ErrorKind::io, std::move(text)); }

// Best effort: a failed post is dropped and the popup carries on. The counter is read here, so the
// stamp tells when the stage was reached, not when the owner handles the message.
void post_popup_stage(NativeWindow owner, PopupStage stage) {
    (void)platform::window_system().post_window_message(owner, kPopupStageMessage, static_cast<std::uint64_t>(stage),
                                                        static_cast<std::uint64_t>(core::qpc_now()));
}

// The owner process and the message window the show request comes to, on the waiting thread.
struct WaitPeers {
    platform::ProcessWatch owner;
    platform::MessageWindow window;
};

// Called on the thread that will poll: run_plain uses its own, run_prewarmed the waiter's. A
// failure of either part is returned and leaves nothing open.
core::Result<WaitPeers> open_wait_peers(std::uint32_t owner_pid) {
    BRIVANTA_TRY(auto owner, platform::ProcessWatch::open(static_cast<int>(owner_pid)));
    BRIVANTA_TRY(auto window, platform::MessageWindow::create());
    return WaitPeers{std::move(owner), std::move(window)};
}

// The owner sends its show request to the window id carried here, so the message window has to
// exist before this is posted.
core::Result<void> post_ready(NativeWindow owner, const WaitPeers& peers) {
    return platform::window_system().post_window_message(owner, kPopupReadyMessage, peers.window.id(),
                                                         static_cast<std::uint64_t>(::getpid()));
}

// The show request's anchor, or none when the owner ended (or `stop`, when given, was set).
core::Result<std::optional<PopupAnchor>> wait_for_show_request(WaitPeers& peers, int stop_fd = -1) {
    for (;;) {
        // The stop descriptor is last so that the count given to poll can leave it out when there
        // is none.
        pollfd fds[3] = {{peers.window.file_descriptor(), POLLIN, 0}, {peers.owner.fd(), POLLIN, 0}, {stop_fd, POLLIN, 0}};
        if (::poll(fds, stop_fd >= 0 ? 3 : 2, -1) < 0) {
            // A signal can interrupt poll without any event; the wait simply starts again.
            if (errno == EINTR) continue;
            return standby_error("弹层待命等待失败");
        }
        // The owner's end and the stop are looked at before the messages, so a show request that
        // arrived in the same wake is left unread. Any bit in revents counts, because poll also
        // reports errors and hang-ups that were not asked for.
        if (fds[1].revents != 0 || (stop_fd >= 0 && fds[2].revents != 0)) return std::nullopt;
        // One wake can cover several messages, so the queue is read until it is empty. Messages
        // other than a show request for this window are discarded.
        for (;;) {
            BRIVANTA_TRY(const auto message, peers.window.wait(0));
            if (!message) break;
            if (message->message == kPopupShowMessage && message->target == peers.window.id()) {
                // Undoes pack_popup_anchor. The step through 32 unsigned bits brings the sign
                // back: 0x0000000AFFFFFFFB gives x = -5 and y = 10.
                return PopupAnchor{static_cast<std::int32_t>(static_cast<std::uint32_t>(message->wparam)),
                                   static_cast<std::int32_t>(static_cast<std::uint32_t>(message->wparam >> 32))};
            }
        }
    }
}

// Work area and scale are both looked up at the anchor, so the popup gets the size and the limits
// that belong to the place it opens at.
platform::PhysicalRect popup_rect_at(const PopupAnchor& anchor) {
    return place_tray_popup(anchor.x, anchor.y, platform::monitor_work_area_at(anchor.x, anchor.y),
                            platform::monitor_scale_at(anchor.x, anchor.y));
}

// Only the position changes, so the hidden frame is drawn at the real size for the prewarm anchor.
// Showing computes the rectangle anew, since the requested anchor may have another scale.
platform::PhysicalRect cloaked(platform::PhysicalRect rect) {
    rect.x = kCloakedOffset;
    rect.y = kCloakedOffset;
    return rect;
}

// One popup process's state on the UI thread.
struct PopupRun {
    TrayPopupStandbyOptions options;
    TrayPopupContent content;
    bool trace = false;
    // Gives plain defaults until run_tray_popup_standby finds a data folder and puts a reader of
    // the stored settings in its place.
    theme::ThemeSettingsReader theme_settings = [] { return theme::ThemeSettings{}; };
    // Carries an error out of the UI callback, which has no result of its own; it is read after
    // the app's loop has ended.
    std::optional<core::Error> failed;
};

// The line goes straight to the descriptor, without a buffer, so it is written before the quit is
// requested.
void dismiss_tray_popup(ui::App& app, std::string_view reason) {
    const auto line = tray_popup_exit_line(reason);
    (void)!::write(STDERR_FILENO, line.data(), line.size());
    app.quit();
}

// Stage 5 once a frame newer than `baseline` is on screen and composed.
void watch_first_present(NativeWindow owner, bool exit, std::uint64_t baseline, ui::Window& window, int remaining) {
    // Each round arms one callback and asks for one frame; a callback that finds the serial
    // unchanged arms the next round with one less remaining. Starting at 600, the callback runs at
    // most 601 times, and then the watch ends without posting the stage.
    window.on_next_frame([owner, exit, baseline, remaining](ui::Window& presented) {
        // A new window is watched with baseline 0, while a prewarmed one passes its current
        // serial, so that frames presented off-screen do not count as the popup being visible.
        if (presented.present_serial() > baseline) {
            (void)platform::flush_display();
            // Posted after the display flush, so the time the flush takes is part of the stamp.
            post_popup_stage(owner, PopupStage::presented);
            if (exit) presented.app().quit();
            return;
        }
        if (remaining > 0) watch_first_present(owner, exit, baseline, presented, remaining - 1);
    });
    // Asks for the frame the callback waits for, since an idle window may have nothing to draw by
    // itself.
    window.refresh();
}

// Ready once the hidden window has presented a frame.
void watch_prewarm_present(NativeWindow owner, NativeWindow message_window, ui::Window& window, int remaining) {
    // The ready message means more here than in run_plain: the window is already drawn, not just
    // the message window open. When the frames run out first, no ready message is sent from here.
    window.on_next_frame([owner, message_window, remaining](ui::Window& presented) {
        if (presented.present_serial() != 0) {
            (void)platform::window_system().post_window_message(owner, kPopupReadyMessage, message_window,
                                                                static_cast<std::uint64_t>(::getpid()));
            return;
        }
        if (remaining > 0) watch_prewarm_present(owner, message_window, presented, remaining - 1);
    });
    window.refresh();
}

ui::WindowOptions popup_window_options(const platform::PhysicalRect& bounds, bool activate) {
    ui::WindowOptions options;
    options.bounds = bounds;
    options.kind = ui::WindowKind::popup;
    options.title = "Lumetra";
    options.frameless = true;
    options.topmost = true;
    options.taskbar = false;
    options.focus = activate;
    return options;
}

core::Result<ui::WindowHandle> open_popup_window(ui::App& app, PopupRun& run, const platform::PhysicalRect& bounds,
                                                 bool shown) {
    // A prewarmed window opens without focus, and show_prewarmed hands it over later. A run that
    // ends after its first present never asks for the focus.
    const bool activate = shown && !run.options.exit_after_present;
    const auto started = core::qpc_now();
    auto opened = app.open_window(popup_window_options(bounds, activate), [&run, &app, shown](ui::Window& window) {
        // Copied out as a value so that the first-render hook does not depend on the run.
        const auto owner = static_cast<NativeWindow>(run.options.owner_window);
        TrayPopupHooks hooks{[owner] { post_popup_stage(owner, PopupStage::first_render); },
                             [&app](std::string_view reason) { dismiss_tray_popup(app, reason); },
                             [&app] { app.quit(); }};
        // Armed while the window is being built, before its root view exists, so that the first
        // frame is already watched. A hidden window is watched by its caller instead, with another
        // goal.
        if (shown) watch_first_present(owner, run.options.exit_after_present, 0, window, kWatchedFrames);
        return std::make_shared<TrayPopup>(window, run.content, shown, std::move(hooks));
    });
    // Measures the whole open_window call, including the building of the root view, and is reached
    // whether or not the window opened.
    capture::trace_startup_stage(run.trace, "tray_popup_initial_draw", core::qpc_elapsed_ms(started, core::qpc_now()));
    return opened;
}

// The keyboard goes to the popup: an override-redirect window is focused by nobody else.
void focus_popup(ui::Window& window) {
    (void)window.take_keyboard_focus();
    window.activate();
}

// Until the request arrives this process holds only a process watch and a message window. The app
// is created after it, so its creation falls between the received and app_created stages the owner
// sees.
core::Result<void> run_plain(PopupRun& run) {
    const auto owner = static_cast<NativeWindow>(run.options.owner_window);
    BRIVANTA_TRY(auto peers, open_wait_peers(run.options.owner_pid));
    BRIVANTA_TRY_VOID(post_ready(owner, peers));
    BRIVANTA_TRY(const auto anchor, wait_for_show_request(peers));
    // The owner ended before asking for the popup, which is a normal end: no window was opened and
    // no dismiss line is written.
    if (!anchor) return core::ok();
    post_popup_stage(owner, PopupStage::received);
    // Computed before the app exists, from the monitor data at the requested anchor.
    const auto rect = popup_rect_at(*anchor);
    BRIVANTA_TRY(auto app, ui::App::create());
    post_popup_stage(owner, PopupStage::app_created);
    // Borrows the run, which holds because the code below counts on this call coming back only
    // when the loop has ended.
    app->run([&run, owner, rect](ui::App& running) {
        post_popup_stage(owner, PopupStage::app_ready);
        theme::ensure_theme_state(running, run.theme_settings);
        auto opened = open_popup_window(running, run, rect, true);
        if (!opened) {
            // Kept for the return below, since the quit alone would look like a normal end to the
            // caller.
            run.failed = std::move(opened).error();
            return running.quit();
        }
        post_popup_stage(owner, PopupStage::window_opened);
        if (!run.options.exit_after_present) {
            if (auto* window = running.window(*opened)) focus_popup(*window);
        }
    });
    app.reset();
    if (run.failed) return std::unexpected(std::move(*run.failed));
    return core::ok();
}

// Runs on the UI thread through `deliver`. An empty anchor stands for an ended owner, a stop and a
// failed wait alike, so all three share one dismiss reason.
void show_prewarmed(ui::App& app, PopupRun& run, ui::WindowHandle handle, std::optional<PopupAnchor> anchor) {
    if (!anchor) return dismiss_tray_popup(app, kDismissedByOwner);
    post_popup_stage(static_cast<NativeWindow>(run.options.owner_window), PopupStage::received);
    (void)app.update_root<TrayPopup>(handle, [&run, &anchor](TrayPopup& popup, ui::Window& window) {
        const bool activate = !run.options.exit_after_present;
        // The window leaves its cloaked place before the popup is marked as shown and takes the
        // focus, so activation changes start to count only at the final position.
        window.set_physical_bounds(popup_rect_at(*anchor));
        popup.mark_shown(window, activate);
        if (activate) focus_popup(window);
        // The current serial is the baseline: after three hidden presents, only a serial of 4 or
        // more completes the watch.
        watch_first_present(static_cast<NativeWindow>(run.options.owner_window), run.options.exit_after_present,
                            window.present_serial(), window, kWatchedFrames);
    });
}

// Splits the work over two threads: the waiter owns the message window and the process watch and
// polls them, while this thread runs the app. The window's id crosses over the channel once, the
// anchor through the UI queue. The end has a fixed order: clear `deliver`, signal the stop, join
// the waiter, then reset the app.
core::Result<void> run_prewarmed(PopupRun& run, const PopupAnchor& prewarm) {
    const auto owner = static_cast<NativeWindow>(run.options.owner_window);
    // Wakes the waiter when the UI ends first. Without it the join would last until the owner sent
    // a request or ended. It is declared before the waiter and so destroyed after it, which keeps
    // the copied descriptor valid.
    BRIVANTA_TRY(auto stop, platform::WakeEvent::create());
    auto [handoff_end, handed] = core::Channel<NativeWindow>::make();
    // Whatever the waiting thread learns goes to the UI thread's queue, where `deliver` (set once
    // the popup window exists) takes it.
    auto deliver = std::make_shared<std::function<void(std::optional<PopupAnchor>)>>();
    core::NamedThread waiter("tray-popup-wait", [pid = run.options.owner_pid, handoff = std::move(handoff_end), deliver,
                                                  stop_fd = stop.fd()](core::CancelToken) -> core::Result<void> {
        std::optional<PopupAnchor> anchor;
        auto peers = open_wait_peers(pid);
        if (!peers) return core::ok();
        if (!handoff.send(peers->window.id())) return standby_error("弹层预热已退出");
        auto waited = wait_for_show_request(*peers, stop_fd);
        if (waited) {
            // A failed wait leaves the anchor empty, and the UI thread then treats it like an
            // ended owner.
            anchor = *waited;
        } else {
            const auto line = fmt::format("托盘弹层预热等待失败：{}\n", settings::pick_ui_text_pair(waited.error().message()));
            (void)!::write(STDERR_FILENO, line.data(), line.size());
        }
        // The function is looked up inside the posted task, not on this thread, because the UI
        // side sets and clears it; that way it needs no lock.
        ui::post_to_ui([deliver, anchor] {
            if (*deliver) (*deliver)(anchor);
        });
        return core::ok();
    });
    // Waits for the id before any UI work, because the ready message has to carry it.
    auto message_window = handed.receive(std::nullopt);
    // No id arrived, so there is no window a show request could reach. The waiter's own error is
    // not carried over.
    if (!message_window) return standby_error("弹层预热消息窗口创建失败");
    const auto rect = popup_rect_at(prewarm);
    auto app = ui::App::create();
    if (!app) {
        // The waiting thread is let go before it is joined, whatever ends the run.
        (void)stop.signal();
        return std::unexpected(std::move(app).error());
    }
    (*app)->run([&run, owner, rect, deliver, message_window = *message_window](ui::App& running) {
        theme::ensure_theme_state(running, run.theme_settings);
        auto opened = open_popup_window(running, run, cloaked(rect), false);
        if (!opened) return dismiss_tray_popup(running, kDismissedByPrewarmFailure);
        if (auto* window = running.window(*opened)) watch_prewarm_present(owner, message_window, *window, kWatchedFrames);
        *deliver = [&running, &run, handle = *opened](std::optional<PopupAnchor> anchor) {
            // The handle is captured by value, the app and the run by reference; clearing
            // `deliver` after the loop keeps a late task from using them.
            show_prewarmed(running, run, handle, anchor);
        };
    });
    *deliver = nullptr;
    (void)stop.signal();
    // The waiter can post to the UI queue until it ends, so the app is reset only after this.
    waiter.join();
    app->reset();
    if (run.failed) return std::unexpected(std::move(*run.failed));
    return core::ok();
}

}  // namespace

core::Result<void> run_tray_popup_standby(std::span<const std::string> args, const core::Environment& environment) {
    // Bad arguments end the process here, before any language, settings or window work.
    BRIVANTA_TRY(auto options, parse_tray_popup_standby_options(args));
    settings::resolve_ui_language_at_start(environment);
    PopupRun run;
    run.options = options;
    run.trace = environment.startup_trace.has_value();
    // A missing data folder or file gives the defaults.
    if (const auto data_dir = core::resolve_data_dir(core::data_directory_inputs(environment))) {
        const auto places = settings::settings_places(*data_dir, environment);
        // The content is read once, before the wait for the show request.
        run.content = tray_popup_content(settings::load_settings(places), settings::load_quick_actions(*data_dir));
        // Keeps its own copy of the places and loads the settings at each call, so the theme
        // follows the file even after a long wait.
        run.theme_settings = [places] { return theme::theme_settings_of(settings::load_settings(places)); };
    } else {
        run.content = tray_popup_content(settings::Settings{}, settings::default_quick_actions());
    }
    if (options.prewarm) return run_prewarmed(run, *options.prewarm);
    return run_plain(run);
}

}  // namespace brivanta::settings_window
