#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "capture/standby_channel.hpp"
#include "core/channel.hpp"
#include "core/named_thread.hpp"
#include "mailbox/resident_window.hpp"
#include "platform/process_watch.hpp"

namespace brivanta::capture {

inline constexpr char kStandbyWindowClass[] = "Brivanta.Capture.Standby";
inline constexpr std::uint32_t kStandbyReadyMessage = mailbox::kStandbyReady;
inline constexpr std::uint32_t kCaptureStartedMessage = mailbox::kCaptureStarted;
inline constexpr std::uint32_t kStandbyStopMessage = 0x8063;        // WM_APP+99
inline constexpr char kResidentTokenProperty[] = "Brivanta.Resident.Token";
inline constexpr char kResidentClosingProperty[] = "Brivanta.Resident.Closing";

// The fallback request's socket: `<runtime dir>/standby-<standby pid>.sock`. It stands in for the
// window message WM_APP+98, which any client of the display could send; the socket takes it only
// from processes of this user.
std::filesystem::path standby_socket_path(const std::filesystem::path& runtime_dir, std::uint32_t standby_pid);

// The 16 bytes of a fallback request: wParam (mode | code << 32) and lParam (request stamp),
// little-endian.
std::array<std::uint8_t, 16> encode_fallback_request(const StandbyRequestValues& request);
std::optional<StandbyRequestValues> decode_fallback_request(std::span<const std::uint8_t> bytes);

// The resident program's window is still the one that started us: its class, its token, and not
// closing.
bool verify_resident_window(std::uint64_t window, std::uint64_t resident_instance_token);

// What the main thread tells the controller.
struct WarmupReport {
    bool gdi_primed = false;
    bool prewarm_failed = false;
};
enum class StandbyCommandKind : std::uint8_t { WarmupReport, RequestConsumed, CaptureStarted, Shutdown };
struct StandbyCommand {
    StandbyCommandKind kind;
    WarmupReport report{};
};

// The controller's one answer after it set up its window and channel.
struct StandbyReady {
    std::uint64_t standby_window = 0;
    StandbyTransport transport = StandbyTransport::NamedEventMapping;
};
using StandbyInitResult = std::variant<StandbyReady, std::string>;

struct StandbyControllerOptions {
    StandbyIdentity identity;
    std::filesystem::path runtime_dir;
    // False forces the fallback transport (the named objects are not even tried).
    bool named_channel = true;
    // The thread that runs the capture (0: the thread that spawns the controller).
    std::uint64_t main_thread_id = 0;
};

// The shared state of one standby instance, between the main thread, the capture's threads and
// the controller thread "brivanta-standby-controller", which owns the hidden window, the named
// channel (or the fallback socket), the ready and capture-started notices, and turns any stop
// (WM_CLOSE, the resident ending or changing) into the channel's stop signal.
class StandbyController {
public:
    static core::Result<std::unique_ptr<StandbyController>> spawn(StandbyControllerOptions options);
    ~StandbyController();

    // Blocks for the controller's answer.
    core::Result<StandbyReady> wait_ready();
    core::Result<void> send(StandbyCommand command);
    // Stops and joins the controller; its error, if it ended with one.
    core::Result<void> finish();

    bool stopping() const { return stop_flag_->load(); }
    // Wakes when a fallback request was accepted (fallback transport).
    const platform::WakeEvent& fallback_wake() const { return *fallback_wake_; }
    // The one accepted fallback request, taken once.
    std::optional<StandbyRequestValues> take_fallback_request();
    // How many fallback senders were refused (another uid, or a request that failed a check).
    std::uint64_t refused_requests() const { return refused_->load(); }

    struct Shared;

private:
    StandbyController() = default;
    std::shared_ptr<Shared> shared_;
    std::shared_ptr<std::atomic<bool>> stop_flag_;
    std::shared_ptr<platform::WakeEvent> fallback_wake_;
    std::shared_ptr<std::atomic<std::uint64_t>> refused_;
    std::optional<core::Channel<StandbyInitResult>::Receiver> init_result_;
    core::NamedThread thread_;
    bool finished_ = false;
};

}  // namespace brivanta::capture
