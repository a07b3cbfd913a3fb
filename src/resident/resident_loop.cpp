/*
 * Starts, runs and tears down the resident around one `ResidentState`. Start-up takes the instance
 * mutex first: if it is busy, the request goes to the running instance and no loop is entered.
 * Otherwise the window, mailbox, hotkeys, tray icon and workers are set up in order of dependence.
 * Timers are turned into posted messages, while socket notifiers call the functions that take
 * input from each descriptor. Teardown runs after a failed start as well as after the loop, and
 * gives the mutex back last.
 */
#include "resident/resident_loop.hpp"

#include <unistd.h>

#include <cstdio>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QSystemTrayIcon>
#include <QTimer>
#include <fmt/format.h>

#include "capture/capture_failure.hpp"
#include "core/data_directory.hpp"
#include "core/time.hpp"
#include "mailbox/mailbox_wire.hpp"
#include "platform/autostart_entry.hpp"
#include "platform/runtime_dir.hpp"
#include "platform/window_lookup.hpp"
#include "resident/autostart_check.hpp"
#include "resident/capture_dispatch.hpp"
#include "resident/capture_health_watch.hpp"
#include "resident/clipboard_keeping.hpp"
#include "resident/hotkey_registration.hpp"
#include "resident/mailbox.hpp"
#include "resident/message_routing.hpp"
#include "resident/tray_icon.hpp"
#include "settings/ui_language.hpp"

namespace brivanta::resident {

namespace {

constexpr int kSecondStartSendMs = 2000;

core::Error resident_error(std::string zh) { return core::Error::untranslated(core::ErrorKind::bad_input, std::move(zh)); }

// A second start: hands the request to the running instance (nothing with `--tray`) and ends.
core::Result<void> hand_over(const ResidentState& state) {
    // The probe and smoke runs measure an instance of their own, so they report an error instead
    // of handing anything over.
    if (state.run.idle_probe || state.run.smoke) return resident_error("请先退出 Lumetra，再运行常驻测试");
    BRIVANTA_TRY(const auto window, platform::find_window_by_class(kResidentWindowClass));
    // Checked after the lookup but before the missing window: with `--tray` a failed lookup is
    // still an error, while a window that is not there is not.
    if (state.options.tray) return {};
    if (!window) {
        return core::Error::not_found({"Lumetra 已在运行，但找不到它的窗口", "Lumetra is running, but its window was not found"});
    }
    // The code fills the upper 32 bits and the kind bits stay 0: code 42 becomes
    // 0x0000002A00000000, and a start without `--action` sends 0.
    const std::uint64_t word = static_cast<std::uint64_t>(state.options.quick_code.value_or(0)) << 32;
    BRIVANTA_TRY(const auto accepted,
                 mailbox::send_to_resident(state.runtime_dir,
                                           encode_posted_message({kActionRequest, word, static_cast<std::uint64_t>(core::qpc_now())}),
                                           kSecondStartSendMs));
    if (!accepted) return resident_error("运行中的 Lumetra 拒绝了请求");
    return {};
}

// A timeout only posts `kTimer` with the id as wparam, so the work is done where messages are
// handled. The anchor owns the timer and `state.timers` merely points to it; `id` is also the
// index there, so it must lie within that array.
void set_timer(ResidentState& state, int id, int period_ms, bool once = false) {
    auto* timer = new QTimer(state.anchor.get());
    timer->setInterval(period_ms);
    timer->setSingleShot(once);
    QObject::connect(timer, &QTimer::timeout, [&state, id] { post_message(state, {kTimer, static_cast<std::uint64_t>(id), 0}); });
    timer->start();
    state.timers[static_cast<std::size_t>(id)] = timer;
}

// The readable descriptors of the window, the mailbox and the hotkeys feed the loop.
void watch_sources(ResidentState& state) {
    // The anchor is the parent of the notifiers, so resetting it removes them while the
    // descriptors they watch are still open.
    auto* app = state.anchor.get();
    auto* window_notifier = new QSocketNotifier(state.window->file_descriptor(), QSocketNotifier::Read, app);
    QObject::connect(window_notifier, &QSocketNotifier::activated, [&state] { take_window_messages(state); });
    auto* mailbox_notifier = new QSocketNotifier(state.mailbox->fd(), QSocketNotifier::Read, app);
    QObject::connect(mailbox_notifier, &QSocketNotifier::activated, [&state] { take_mailbox_packets(state); });
    auto* hotkey_notifier = new QSocketNotifier(state.hotkeys->file_descriptor(), QSocketNotifier::Read, app);
    QObject::connect(hotkey_notifier, &QSocketNotifier::activated, [&state] { take_hotkey_presses(state); });
}

void check_autostart(const ResidentState& state) {
    std::error_code ignored;
    const auto folder = platform::autostart_folder(state.environment);
    const auto checked = folder ? check_autostart_entry(*folder, std::filesystem::canonical("/proc/self/exe", ignored))
                                : core::Result<bool>(folder.error());
    // A failed check is only printed; the resident starts regardless of its autostart entry.
    if (!checked) std::fprintf(stderr, "开机启动项检查失败：%s\n", checked.error().message().zh.c_str());
}

// Each step may return early and leave the state half built; the caller then runs `shut_down`, so
// whatever is added here must be released there or by the state's destructor.
core::Result<void> start_up(ResidentState& state, std::span<const std::string> args) {
    BRIVANTA_TRY(state.data_dir, core::resolve_data_dir(core::data_directory_inputs(state.environment)));
    BRIVANTA_TRY(state.options, parse_resident_options(args, state.data_dir));
    BRIVANTA_TRY(state.runtime_dir, platform::ensure_runtime_dir(platform::runtime_dir_inputs(state.environment)));
    auto mutex = platform::NamedMutex::try_acquire_in(state.runtime_dir, kInstanceMutexName);
    if (!mutex) {
        // Only `busy` means that another instance holds the mutex. Any other error ends the start
        // without a handover.
        if (mutex.error().kind() != core::ErrorKind::busy) return std::unexpected(std::move(mutex).error());
        BRIVANTA_TRY_VOID(hand_over(state));
        // Tells the caller to end without entering the loop even though this start counts as a
        // success.
        state.leaving = true;
        return {};
    }
    state.instance_mutex = std::move(*mutex);
    BRIVANTA_TRY(state.studio, platform::sibling_program_path("lumetra-studio"));
    BRIVANTA_TRY(state.window, platform::MessageWindow::create({kResidentWindowClass, kResidentWindowTitle}));
    // A socket left by an instance that crashed is in the way; holding the mutex makes it ours.
    std::error_code ignored;
    std::filesystem::remove(mailbox::resident_mailbox_path(state.runtime_dir), ignored);
    BRIVANTA_TRY(state.mailbox, platform::PeerListener::listen(mailbox::resident_mailbox_path(state.runtime_dir)));
    BRIVANTA_TRY(state.hotkeys, settings::DisplayHotkeys::open());
    state.places = settings::settings_places(state.data_dir, state.environment);
    state.settings = settings::load_settings(state.places);
    state.instance_token = static_cast<std::uint64_t>(core::qpc_now());
    auto& windows = platform::window_system();
    const auto own = state.window->id();
    BRIVANTA_TRY_VOID(windows.set_window_property(own, "Brivanta.Resident.Token", state.instance_token));
    BRIVANTA_TRY_VOID(windows.set_window_property(own, "Brivanta.Resident.IMEAttempted", 1));
    // An unmapped X window has no input context: there is no input method to switch off.
    BRIVANTA_TRY_VOID(windows.set_window_property(own, "Brivanta.Resident.IMEDisabled", 0));
    BRIVANTA_TRY_VOID(windows.set_window_property(own, "Brivanta.Resident.IMEThreadId", static_cast<std::uint64_t>(::gettid())));
    for (std::size_t i = 0; i < settings::kCommandCount; ++i) state.command_slots[i] = settings::command_hotkey_slot(i);
    // Standby is on unless the variable is exactly "0", so an unset one leaves it on. The probe
    // and smoke runs go without it.
    state.standby_enabled = !state.run.idle_probe && !state.run.smoke &&
                            state.environment.capture_standby.value_or("") != "0";
    // The default is the other way round here: only "1" switches this on.
    state.triggers.xtest_is_physical = state.environment.trigger_xtest.value_or("") == "1";
    state.trace_enabled = state.environment.tray_dispatch_trace.has_value() || state.environment.startup_trace.has_value();
    start_tray_icon(state);
    register_startup_bindings(state);
    // Must follow the creation of the window, mailbox and hotkeys, whose descriptors it reads
    // without a check.
    watch_sources(state);
    ensure_standby_worker(state);
    if (state.standby_enabled) {
        // The capture-health check runs when something it looks at changed, not on a clock.
        // Without its watch a used standby worker is not replaced: later requests start the GUI
        // program themselves.
        if (auto health = CaptureHealthWatch::open(state)) {
            state.health = std::move(*health);
            state.health->follow(state);
        } else {
            std::fprintf(stderr, "截图进程状态监视失败：%s\n", health.error().message().zh.c_str());
        }
    }
    const bool normal = !state.run.idle_probe && !state.run.smoke;
    // A first start posts its own request as a message, with the current time as lparam, just as a
    // second start sends it through the mailbox.
    if (state.options.request_at_start() && normal) {
        post_message(state, {kActionRequest, action_word(state, state.options.quick_code.value_or(0)),
                             static_cast<std::uint64_t>(core::qpc_now())});
    }
    if (normal && state.environment.no_resident_notify.value_or("") != "1") {
        // A single shot, so the pin session is checked once, a second after this point, and not
        // repeatedly.
        set_timer(state, kTimerPinSessionCheck, 1000, true);
        state.pin_check_state = 1;
    }
    if (normal) check_autostart(state);
    if (state.run.idle_probe) set_timer(state, kTimerIdleProbe, 400);
    state.trace.loop_started = core::qpc_now();
    if (state.run.smoke) {
        set_timer(state, kTimerSmoke, 100);
        // Printed before the first request is posted, so that the figure comes from before any
        // smoke capture.
        print_memory_line("resident_before", std::nullopt);
        post_message(state, {kActionRequest, 0, 0});
    }
    return {};
}

void shut_down(ResidentState& state) {
    // Without a window the start ended early, through a handover or an error, and nothing below
    // has been set up. A mutex already taken is then released with the state.
    if (!state.window) return;
    auto& windows = platform::window_system();
    (void)windows.set_window_property(state.window->id(), "Brivanta.Resident.Closing", 1);
    give_up_clipboard(state);
    // Waits for the check to finish, so that its thread cannot outlive the window, the mailbox and
    // the state released below.
    if (state.pin_check_thread.joinable()) state.pin_check_thread.join();
    state.health.reset();
    stop_trigger_listener(state.triggers);
    // Clears the plain pointers before the anchor deletes the timers they point to.
    state.timers = {};
    // Deletes the timers and socket notifiers together. This has to precede the resets of the
    // hotkeys, mailbox and window below, since a notifier must not go on watching a closed
    // descriptor.
    state.anchor.reset();
    if (state.standby) {
        // A worker that does not stop properly is only reported; its process windows are closed
        // all the same.
        if (auto stopped = stop_standby_worker(*state.standby); !stopped) {
            std::fprintf(stderr, "托盘退出时待命 IPC 停止失败：%s\n", stopped.error().message().zh.c_str());
        }
        close_process_windows(state.standby->child);
        state.standby.reset();
    }
    for (auto& process : state.started) close_process_windows(process);
    state.started.clear();
    if (state.watched) {
        close_process_windows(state.watched->process);
        state.watched.reset();
    }
    // Needs `state.hotkeys`, so it runs before that is reset.
    release_all_hotkeys(state);
    remove_tray_icon(state);
    state.tray_watch.reset();
    state.hotkeys.reset();
    state.mailbox.reset();
    state.window.reset();
    // Comes last: a new instance that got the mutex sooner would set up its window and mailbox
    // while the old ones still existed.
    state.instance_mutex.reset();
}

}  // namespace

// The anchor exists from construction, so timers and notifiers made during start-up have a parent.
ResidentState::ResidentState() : anchor(std::make_unique<QObject>()) {}
ResidentState::~ResidentState() = default;

core::Result<void> run_resident_loop(std::span<const std::string> args, const core::Environment& environment,
                                     const ResidentRun& run) {
    ResidentState state;
    state.environment = environment;
    state.run = run;
    auto started = start_up(state, args);
    // A handover arrives here with a successful `started`, so it returns success, and a failed
    // start returns its error after the teardown.
    if (!started || state.leaving) {
        shut_down(state);
        return started;
    }
    if (!state.leaving) QCoreApplication::exec();
    shut_down(state);
    // An error recorded while the loop ran is returned only after everything has been torn down.
    if (state.loop_error) return *std::move(state.loop_error);
    return {};
}

}  // namespace brivanta::resident
