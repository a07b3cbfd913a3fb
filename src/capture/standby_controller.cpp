/*
 * Runs a thread beside the capture that owns a hidden window, tells the resident program when the
 * standby is ready or has started capturing, and raises the stop signals when the resident goes
 * away. The main thread spawns it, waits for its one setup answer, then queues commands under a
 * mutex and wakes the loop through an event. Requests travel over the named channel or, if that
 * cannot be made, over a socket whose accepted request is handed back through the shared state.
 * The warm-up report must precede the request, and the request must be consumed before the capture
 * start is reported. Stopping only withdraws the instance; the thread ends on the Shutdown command
 * or an error.
 */
#include "capture/standby_controller.hpp"

#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <deque>
#include <mutex>

#include <fmt/format.h>

#include "core/little_endian.hpp"
#include "platform/message_window.hpp"
#include "platform/peer_socket.hpp"
#include "platform/window_system.hpp"
#include "settings/quick_action_recipe.hpp"

namespace brivanta::capture {

// `mutex` guards the queue, the fallback request and the loop's error. `command_event` is used
// outside the lock.
struct StandbyController::Shared {
    std::mutex mutex;
    std::deque<StandbyCommand> commands;
    std::optional<StandbyRequestValues> fallback_request;
    std::optional<core::Error> loop_error;
    platform::WakeEvent command_event;
    explicit Shared(platform::WakeEvent event) : command_event(std::move(event)) {}
};

namespace {

constexpr int kStoppingPollMs = 50;

// A window handle of the design is 64 bits; an X window id is 32, so a larger value names none.
platform::NativeWindow native_window(std::uint64_t window) {
    // Without the range test a handle such as 0x100000005 would be cut down to 5 and address some
    // other window.
    return window > UINT32_MAX ? 0 : static_cast<platform::NativeWindow>(window);
}

core::Error controller_error(std::string text) { return core::Error::untranslated(core::ErrorKind::internal, std::move(text)); }

constexpr auto put_u64 = core::store_little_endian<std::uint64_t>;
constexpr auto get_u64 = core::load_little_endian<std::uint64_t>;

// The controller thread's state and steps.
class ControllerLoop {
public:
    ControllerLoop(StandbyControllerOptions options, std::shared_ptr<StandbyController::Shared> shared,
                   std::shared_ptr<std::atomic<bool>> stop_flag, std::shared_ptr<platform::WakeEvent> fallback_wake,
                   std::shared_ptr<std::atomic<std::uint64_t>> refused)
        : options_(std::move(options)),
          shared_(std::move(shared)),
          stop_flag_(std::move(stop_flag)),
          fallback_wake_(std::move(fallback_wake)),
          refused_(std::move(refused)) {}

    // Sends exactly one setup answer, either the error text or the window and transport, because
    // `wait_ready` blocks for it. On failure the stop flag is set first, so a caller that has the
    // answer also sees `stopping()` as true.
    core::Result<void> run(core::Channel<StandbyInitResult>::Sender init) {
        auto initialised = initialise();
        if (!initialised) {
            stop_flag_->store(true);
            (void)init.send(std::string(initialised.error().message().zh));
            return initialised.error();
        }
        (void)init.send(StandbyReady{window_->id(), transport_});
        auto looped = loop();
        if (!looped && consumed_) signal_stop();
        // Reached after a plain Shutdown too, so threads still waiting on the channel's events or
        // on `fallback_wake` are released.
        signal_stop();
        // Replaces whatever state was left; a later requester then fails its exchange from Ready
        // to Writing.
        if (channel_) store_state(channel_->block(), StandbyState::Closed);
        return looped;
    }

private:
    core::Result<void> initialise() {
        // The window must live on this thread, never on the main thread whose loop runs the capture.
        if (static_cast<std::uint64_t>(::gettid()) == options_.main_thread_id) {
            return controller_error("待命控制窗口不能归截图主线程");
        }
        auto& windows = platform::window_system();
        BRIVANTA_TRY(auto window, platform::MessageWindow::create({kStandbyWindowClass, kStandbyWindowClass}));
        window_.emplace(std::move(window));
        const auto id = window_->id();
        const auto& identity = options_.identity;
        const std::pair<const char*, std::uint64_t> properties[] = {
            {"Brivanta.Standby.Owner", identity.resident_pid},
            {"Brivanta.Standby.OwnerWindow", identity.resident_window},
            {"Brivanta.Standby.Token", identity.standby_token},
            {"Brivanta.Standby.ParentToken", identity.resident_instance_token},
            {"Brivanta.Standby.TransportVersion", kStandbyVersion},
            {"Brivanta.Standby.MetadataBytes", kStandbyBlockBytes},
            {"Brivanta.Standby.MainThreadId", options_.main_thread_id},
            {"Brivanta.Standby.ControllerThreadId", static_cast<std::uint64_t>(::gettid())},
        };
        for (const auto& [name, value] : properties) {
            // A zero value leaves the property absent: with `resident_window` 0 the window carries
            // no "Brivanta.Standby.OwnerWindow".
            if (value != 0) BRIVANTA_TRY_VOID(windows.set_window_property(id, name, value));
        }
        if (options_.named_channel) {
            // Needs the window's id, which goes into the block. Failure here is not fatal: it is
            // printed and the socket takes over below.
            auto channel = create_standby_channel(identity, id);
            if (channel) {
                channel_.emplace(std::move(*channel));
            } else {
                std::fprintf(stderr, "待命 IPC v2 初始化失败，使用明确 controller 窗口兼容模式：%s\n",
                             channel.error().message().zh.c_str());
            }
        }
        transport_ = channel_ ? StandbyTransport::NamedEventMapping : StandbyTransport::WindowOnlyFallback;
        if (!channel_) {
            // The last transport left, so a failure to listen fails the whole setup.
            BRIVANTA_TRY(auto listener, platform::PeerListener::listen(
                                            standby_socket_path(options_.runtime_dir, identity.standby_pid)));
            listener_.emplace(std::move(listener));
        }
        BRIVANTA_TRY_VOID(windows.set_window_property(id, "Brivanta.Standby.Transport", static_cast<std::uint64_t>(transport_)));
        // A failed open is not reported here. `resident_` stays empty, `resident_gone()` then
        // answers true, and the first pass of the loop enters stopping.
        auto resident = platform::ProcessWatch::open(static_cast<int>(identity.resident_pid));
        if (resident) resident_.emplace(std::move(*resident));
        // The resident's window tells of its closing through a property: its changes wake the
        // loop, which then looks again. A window already gone is seen by that look.
        (void)window_->watch_window(native_window(identity.resident_window));
        return core::ok();
    }

    // Doubt counts as gone: a missing process watch or a failed query gives true. The stop flag
    // comes first, so after `finish()` queued notices are no longer sent. The window check also
    // catches a resident that still runs but is closing or has another token.
    bool resident_gone() {
        if (stop_flag_->load()) return true;
        if (!resident_) return true;
        auto ended = resident_->ended();
        if (!ended || *ended) return true;
        return !verify_resident_window(options_.identity.resident_window, options_.identity.resident_instance_token);
    }

    // Reaches each kind of waiter: `stopping()` reads the flag, the named channel has its two
    // events, and the fallback transport has `fallback_wake_`. A thread woken by the last one may
    // therefore find no request and should look at `stopping()`.
    void signal_stop() {
        stop_flag_->store(true);
        if (channel_) signal_standby_stop(*channel_);
        (void)fallback_wake_->signal();
    }

    // Withdraws the ready mark but leaves the loop running, so that commands are still taken until
    // Shutdown arrives.
    void enter_stopping() {
        signal_stop();
        (void)platform::window_system().remove_window_property(window_->id(), "Brivanta.Standby.Ready");
        stopping_ = true;
    }

    // The lock is dropped before the command runs, so `send` does not wait for a handler's window
    // calls.
    std::optional<StandbyCommand> next_command() {
        std::lock_guard lock(shared_->mutex);
        if (shared_->commands.empty()) return std::nullopt;
        auto command = shared_->commands.front();
        shared_->commands.pop_front();
        return command;
    }

    // An error from any step here leaves the loop and ends the thread; `finish()` hands it to the
    // main thread.
    core::Result<void> on_warmup(const WarmupReport& report) {
        if (stopping_ || resident_gone()) {
            enter_stopping();
            return core::ok();
        }
        auto& windows = platform::window_system();
        if (report.gdi_primed) {
            BRIVANTA_TRY_VOID(windows.set_window_property(window_->id(), "Brivanta.Standby.PrimedSinglePixelAndDiscarded", 1));
        }
        // A failed prewarm is only noted as a property; the instance still becomes ready.
        if (report.prewarm_failed) {
            BRIVANTA_TRY_VOID(windows.set_window_property(window_->id(), "Brivanta.Standby.PrewarmFailed", 1));
        }
        if (channel_) {
            if (stop_set(channel_->block())) {
                enter_stopping();
                return core::ok();
            }
            // Comes before the property and the message: a resident that reacts to the notice at
            // once must already find Ready, or its publish is refused.
            store_state(channel_->block(), StandbyState::Ready);
        }
        BRIVANTA_TRY_VOID(windows.set_window_property(window_->id(), "Brivanta.Standby.Ready", 1));
        BRIVANTA_TRY_VOID(windows.post_window_message(native_window(options_.identity.resident_window), kStandbyReadyMessage,
                                                      options_.identity.standby_pid, window_->id()));
        // Set only once the notice was posted; until then the fallback socket refuses requests.
        ready_posted_ = true;
        return core::ok();
    }

    core::Result<void> on_capture_started() {
        if (stopping_ || resident_gone()) {
            enter_stopping();
            return core::ok();
        }
        // With the named channel the main thread has to send RequestConsumed before
        // CaptureStarted; the queue keeps that order. With the fallback transport, accepting the
        // request has already set `consumed_`.
        if (!consumed_) return controller_error("截图启动通知早于唯一请求消费");
        return platform::window_system().post_window_message(native_window(options_.identity.resident_window), kCaptureStartedMessage,
                                                            options_.identity.standby_pid, 0);
    }

    // A fallback request: only from a peer of our uid (the listener refused the others), only
    // while this instance is ready and free, with valid values, from a resident still valid.
    core::Result<void> on_fallback_connection() {
        BRIVANTA_TRY(auto message, listener_->accept_one());
        if (!message) {
            refused_->store(listener_->refused());
            return core::ok();
        }
        const auto request = decode_fallback_request(message->bytes);
        // Mode and stamp limits match those of `consume_standby_request`. `!consumed_` lets one
        // request through per instance, while a refused one leaves the instance free for the next
        // sender. `resident_gone()` stands last because it queries the process and the window,
        // which a request failing earlier does not need.
        const bool accepted = request && ready_posted_ && !stopping_ && !consumed_ && request->request_mode <= 2 &&
                              settings::decode_quick_action_code(request->quick_action_code).has_value() &&
                              request->request_qpc > 0 && !resident_gone();
        if (!accepted) {
            refused_->fetch_add(1);
            platform::reply_to_peer(*message, platform::kPeerRefused);
            return core::ok();
        }
        {
            // Stored before the wake, so the woken thread finds the request. The sender hears of
            // acceptance last, once the wake has succeeded.
            std::lock_guard lock(shared_->mutex);
            shared_->fallback_request = *request;
        }
        (void)platform::window_system().remove_window_property(window_->id(), "Brivanta.Standby.Ready");
        consumed_ = true;
        BRIVANTA_TRY_VOID(fallback_wake_->signal());
        platform::reply_to_peer(*message, platform::kPeerAccepted);
        return core::ok();
    }

    // Each pass runs the queued commands, looks at the resident, waits, then handles window
    // messages and a fallback sender.
    core::Result<void> loop() {
        for (;;) {
            // The queue is emptied after the wake event was taken in the previous pass. A command
            // pushed before the take is found here, and one pushed later signals the event again,
            // so none is slept through.
            while (auto command = next_command()) {
                switch (command->kind) {
                    case StandbyCommandKind::WarmupReport: BRIVANTA_TRY_VOID(on_warmup(command->report)); break;
                    case StandbyCommandKind::RequestConsumed:
                        (void)platform::window_system().remove_window_property(window_->id(), "Brivanta.Standby.Ready");
                        consumed_ = true;
                        break;
                    case StandbyCommandKind::CaptureStarted: BRIVANTA_TRY_VOID(on_capture_started()); break;
                    // Commands queued before Shutdown have been handled by now; any behind it are
                    // dropped.
                    case StandbyCommandKind::Shutdown: return core::ok();
                }
            }
            // Wake-ups do not say what changed, so the resident is examined afresh on each pass
            // until stopping begins.
            if (!stopping_ && resident_gone()) enter_stopping();
            // Two entries are always present and two are optional, so four suffice. The listener
            // must stay third, because its result is read from `fds[2]` below.
            pollfd fds[4];
            nfds_t count = 0;
            fds[count++] = {shared_->command_event.fd(), POLLIN, 0};
            fds[count++] = {window_->file_descriptor(), POLLIN, 0};
            if (listener_) fds[count++] = {listener_->fd(), POLLIN, 0};
            // Left out once stopping, when the resident's end changes nothing more; the wait then
            // has a 50 ms limit instead.
            if (resident_ && !stopping_) fds[count++] = {resident_->fd(), POLLIN, 0};
            // While waiting, only a command, a message, a change of the resident's window, a
            // fallback request or the resident's end wake the thread.
            if (::poll(fds, count, stopping_ ? kStoppingPollMs : -1) < 0 && errno != EINTR) {
                return core::Error::from_errno(errno, {"待命 controller 等待", "Standby controller wait"});
            }
            (void)shared_->command_event.take();
            // A wait of 0 returns at once, so this empties the message queue before the next poll.
            while (true) {
                BRIVANTA_TRY(auto message, window_->wait(0));
                if (!message) break;
                if (message->message == platform::kWmClose || message->message == kStandbyStopMessage) enter_stopping();
            }
            // `listener_` has to be tested first: with the named channel `fds[2]` can be the
            // resident's watch.
            if (listener_ && (fds[2].revents & POLLIN) != 0) BRIVANTA_TRY_VOID(on_fallback_connection());
        }
    }

    StandbyControllerOptions options_;
    std::shared_ptr<StandbyController::Shared> shared_;
    std::shared_ptr<std::atomic<bool>> stop_flag_;
    std::shared_ptr<platform::WakeEvent> fallback_wake_;
    std::shared_ptr<std::atomic<std::uint64_t>> refused_;
    std::optional<platform::MessageWindow> window_;
    // After a successful setup exactly one of `channel_` and `listener_` is set, in line with
    // `transport_`.
    std::optional<StandbyChannel> channel_;
    std::optional<platform::PeerListener> listener_;
    std::optional<platform::ProcessWatch> resident_;
    StandbyTransport transport_ = StandbyTransport::NamedEventMapping;
    // These three flags belong to the controller thread alone, hence no atomics, and once true
    // they stay true.
    bool stopping_ = false;
    bool consumed_ = false;
    bool ready_posted_ = false;
};

}  // namespace

std::filesystem::path standby_socket_path(const std::filesystem::path& runtime_dir, std::uint32_t standby_pid) {
    return runtime_dir / fmt::format("standby-{}.sock", standby_pid);
}

std::array<std::uint8_t, 16> encode_fallback_request(const StandbyRequestValues& request) {
    std::array<std::uint8_t, 16> bytes{};
    // Mode 2 with code 5 gives 0x0000000500000002, stored as 02 00 00 00 05 00 00 00. The code is
    // widened before the shift, since shifting a 32-bit value by 32 is undefined.
    put_u64(bytes.data(), request.request_mode | (static_cast<std::uint64_t>(request.quick_action_code) << 32));
    put_u64(bytes.data() + 8, static_cast<std::uint64_t>(request.request_qpc));
    return bytes;
}

// Checks the length only; `on_fallback_connection` judges the values.
std::optional<StandbyRequestValues> decode_fallback_request(std::span<const std::uint8_t> bytes) {
    if (bytes.size() != 16) return std::nullopt;
    const std::uint64_t wparam = get_u64(bytes.data());
    return StandbyRequestValues{static_cast<std::uint32_t>(wparam), static_cast<std::uint32_t>(wparam >> 32),
                                static_cast<std::int64_t>(get_u64(bytes.data() + 8))};
}

bool verify_resident_window(std::uint64_t window, std::uint64_t resident_instance_token) {
    // A zero token never matches, so an identity that was left unset cannot pass.
    if (resident_instance_token == 0 || window == 0 || window > UINT32_MAX) return false;
    const auto native = native_window(window);
    auto class_name = platform::window_class_name(native);
    if (!class_name || *class_name != mailbox::kResidentWindowClass) return false;
    auto& windows = platform::window_system();
    auto token = windows.get_window_property(native, kResidentTokenProperty);
    auto closing = windows.get_window_property(native, kResidentClosingProperty);
    // The closing property must exist and be 0; a window without it does not count as the
    // resident's.
    return token && *token == resident_instance_token && closing && *closing == 0;
}

// Returns as soon as the thread is started; whether its setup worked is learned from
// `wait_ready()`.
core::Result<std::unique_ptr<StandbyController>> StandbyController::spawn(StandbyControllerOptions options) {
    BRIVANTA_TRY(auto command_event, platform::WakeEvent::create());
    BRIVANTA_TRY(auto fallback_wake, platform::WakeEvent::create());
    // Read here, on the spawning thread; inside the thread function the id would be the
    // controller's own and setup would refuse it.
    if (options.main_thread_id == 0) options.main_thread_id = static_cast<std::uint64_t>(::gettid());
    std::unique_ptr<StandbyController> controller(new StandbyController());
    controller->shared_ = std::make_shared<Shared>(std::move(command_event));
    controller->stop_flag_ = std::make_shared<std::atomic<bool>>(false);
    controller->fallback_wake_ = std::make_shared<platform::WakeEvent>(std::move(fallback_wake));
    controller->refused_ = std::make_shared<std::atomic<std::uint64_t>>(0);
    // One slot is enough, as `run` sends a single answer.
    auto [init_sender, init_receiver] = core::Channel<StandbyInitResult>::make(1);
    controller->init_result_.emplace(std::move(init_receiver));
    auto loop = std::make_shared<ControllerLoop>(std::move(options), controller->shared_, controller->stop_flag_,
                                                 controller->fallback_wake_, controller->refused_);
    // The function holds its own references to the loop and the shared state, and leaves an error
    // in `loop_error` for `finish()`.
    controller->thread_ = core::NamedThread("brivanta-standby-controller",
                                            [loop, init = std::move(init_sender), shared = controller->shared_](
                                                core::CancelToken) {
                                                auto ran = loop->run(init);
                                                if (!ran) {
                                                    std::lock_guard lock(shared->mutex);
                                                    shared->loop_error = ran.error();
                                                }
                                                return ran;
                                            });
    return controller;
}

// Drops the error; call `finish()` beforehand to learn it.
StandbyController::~StandbyController() { (void)finish(); }

// Meant for one call, since only one answer is ever sent. It waits without a time limit.
core::Result<StandbyReady> StandbyController::wait_ready() {
    auto answer = init_result_->receive(std::nullopt);
    if (!answer) return controller_error("待命控制线程未发布初始化结果");
    if (auto* failed = std::get_if<std::string>(&*answer)) return controller_error("待命控制线程初始化失败：" + *failed);
    return std::get<StandbyReady>(*answer);
}

// Success means queued, not handled. `finished_` is a plain bool read without a lock, so `send`
// and `finish` belong on the same thread.
core::Result<void> StandbyController::send(StandbyCommand command) {
    if (finished_ || !thread_.joinable()) return controller_error("待命控制线程命令通道已关闭");
    {
        std::lock_guard lock(shared_->mutex);
        shared_->commands.push_back(command);
    }
    return shared_->command_event.signal();
}

// The exchange empties the slot, so a second call gets nullopt.
std::optional<StandbyRequestValues> StandbyController::take_fallback_request() {
    std::lock_guard lock(shared_->mutex);
    return std::exchange(shared_->fallback_request, std::nullopt);
}

// A second call returns ok, so the loop's error is reported only once.
core::Result<void> StandbyController::finish() {
    if (finished_ || !thread_.joinable()) return core::ok();
    finished_ = true;
    // Set before Shutdown is queued: a warm-up report still waiting then leads to stopping and not
    // to a ready notice.
    stop_flag_->store(true);
    {
        std::lock_guard lock(shared_->mutex);
        shared_->commands.push_back({StandbyCommandKind::Shutdown});
    }
    auto signalled = shared_->command_event.signal();
    // The mutex must not be held while joining, because the thread takes it to store its error on
    // the way out.
    thread_.join();
    std::lock_guard lock(shared_->mutex);
    // The loop's own error takes precedence over a failed wake signal.
    if (shared_->loop_error) return *shared_->loop_error;
    return signalled;
}

}  // namespace brivanta::capture
