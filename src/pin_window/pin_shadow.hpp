#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "core/error.hpp"
#include "grab/remote_display.hpp"
#include "pin_window/pin_shadow_geometry.hpp"
#include "platform/types.hpp"

// A pin's drop shadow: four small ARGB windows around the pin (top, bottom, left, right) that
// carry a soft premultiplied glow computed here. They let clicks through, never take focus and
// follow the pin's place, size, outline, opacity, visibility and stacking. The glow is blue while
// the pin's window is active and amber while the pin is locked.
//
// Every window is addressed by id and proven before any use: the pin must still be this thread's
// own pin carrying this shadow's identity token, and an edge must still be our own window of the
// shadow class carrying the same token and owned by the pin. An id that no longer proves itself is
// never shown, hidden, moved or destroyed.
namespace brivanta::pin_window {

inline constexpr std::string_view kPinShadowClass = "Brivanta.Pin.Shadow.v1";
inline constexpr std::string_view kPinShadowOwnerProperty = "Brivanta.Pin.Shadow.Owner.v1";
inline constexpr std::string_view kPinShadowInstanceProperty = "Brivanta.Pin.Shadow.Instance.v1";

// For diagnostics and the self-tests; kept behind a mutex because they read it from elsewhere.
struct PinShadowStats {
    std::vector<std::string> errors;  // at most 16, later ones dropped
    std::uint64_t live_bitmap_bytes = 0;
    std::uint64_t peak_bitmap_bytes = 0;
    std::uint32_t live_contexts = 0;
    std::uint32_t live_bitmaps = 0;
    std::uint64_t uploads = 0;
    std::uint64_t upload_sequence = 0;
    std::int64_t first_upload_unix_ms = 0;
    std::int64_t last_upload_unix_ms = 0;
    bool visible_at_first_upload = false;
    std::uint64_t planned_bytes = 0;
    std::uint32_t edges_created = 0;
    std::uint32_t edges_destroyed = 0;
    bool clean_release = false;
};

// One upload, as the observer of the self-tests sees it.
struct PinShadowUpload {
    ShadowEdge edge = ShadowEdge::top;
    platform::NativeWindow edge_window = 0;
    platform::NativeWindow pin_window = 0;
    std::uint64_t token = 0;
    PhysicalRect edge_rect;
    PhysicalRect content_rect;
    std::uint32_t dpi = 0;
    std::int32_t extent = 0;
    std::uint64_t sequence = 0;
    std::uint8_t owner_alpha = 0;
    bool visible = false;
    std::span<const std::uint8_t> pixels;
};
using PinShadowUploadObserver = std::function<core::Result<void>(const PinShadowUpload&)>;

struct PinShadowEdgeState {
    platform::NativeWindow window = 0;
    std::optional<PhysicalRect> planned;
    std::optional<ShadowPartKey> key;
    // Whether the pin was kept above others when the edge was last stacked beside it.
    std::optional<bool> stacked_topmost;
};

struct PinShadowSetup {
    platform::NativeWindow pin = 0;
    bool enabled = true;
    std::uint32_t colour = 0;  // the theme's shadow colour, 0xRRGGBB
    std::uint32_t dpi = 96;    // of the pin window
    grab::RemoteDisplayState capture_state = 0;
};

class PinShadow {
public:
    PinShadow() = default;
    PinShadow(const PinShadow&) = delete;
    PinShadow& operator=(const PinShadow&) = delete;

    platform::NativeWindow owner = 0;
    std::string owner_class;
    std::int32_t owner_pid = 0;
    std::thread::id owner_thread;
    std::int32_t owner_tid = 0;  // the kernel's id of that thread, for reports
    std::uint64_t token = 0;
    std::array<PinShadowEdgeState, 4> edges;
    std::optional<ShadowOutline> outline;
    std::uint32_t colour = 0;
    std::uint32_t dpi = 96;
    grab::RemoteDisplayState capture_state = 0;
    bool active = false;
    bool locked = false;
    bool enabled = true;
    bool busy = false;
    bool released = false;
    std::shared_ptr<std::mutex> stats_lock = std::make_shared<std::mutex>();
    std::shared_ptr<PinShadowStats> stats = std::make_shared<PinShadowStats>();
};

// A shadow for one of this thread's own pins (it carries `Brivanta.Pin.v1` equal to itself and no
// shadow yet); the edges are rendered and shown at once.
core::Result<std::shared_ptr<PinShadow>> create_pin_shadow(const PinShadowSetup& setup);

// The content outline in the pin window's coordinates (none: the whole window).
void set_pin_shadow_outline(PinShadow& shadow, std::optional<ShadowOutline> outline);
// Stores the state and updates; edges are drawn again only where their key or place changed.
struct PinShadowState {
    bool enabled = true;
    bool active = false;
    bool locked = false;
    std::uint32_t colour = 0;
    std::uint32_t dpi = 96;
};
core::Result<void> set_pin_shadow_state(PinShadow& shadow, const PinShadowState& state);
// Draws every edge again.
core::Result<void> refresh_pin_shadow(PinShadow& shadow);
core::Result<void> update_pin_shadow(PinShadow& shadow, bool force);

// By the pin window, for the code that changed one of its native attributes (place, size,
// opacity, click-through, stacking, visibility); errors land in the stats only.
void sync_pin_shadow(platform::NativeWindow pin);
void hide_pin_shadow(platform::NativeWindow pin);
// Releases the edges and the pin's owner mark.
void destroy_pin_shadow(PinShadow& shadow);

// The self-tests' upload observer: one per thread. The guard removes it again.
class PinShadowObserverGuard {
public:
    explicit PinShadowObserverGuard(std::shared_ptr<PinShadowUploadObserver> observer) : observer_(std::move(observer)) {}
    PinShadowObserverGuard(PinShadowObserverGuard&&) = default;
    PinShadowObserverGuard& operator=(PinShadowObserverGuard&&) = delete;
    ~PinShadowObserverGuard();

private:
    std::shared_ptr<PinShadowUploadObserver> observer_;
};
core::Result<PinShadowObserverGuard> install_pin_shadow_upload_observer(std::shared_ptr<PinShadowUploadObserver> observer);
void remove_pin_shadow_upload_observer(const std::shared_ptr<PinShadowUploadObserver>& observer);

PinShadowStats pin_shadow_stats_snapshot(const PinShadow& shadow);

// The diagnostics record: the owner's state, the stats, every edge as the server shows it.
struct PinShadowEdgeDiagnostics {
    ShadowEdge edge = ShadowEdge::top;
    platform::NativeWindow window = 0;
    std::string class_name;
    std::uint64_t token = 0;
    PhysicalRect rect;
    std::optional<PhysicalRect> planned;
    bool visible = false;
    std::uint32_t affinity = 0;
    bool click_through = false;
};
struct PinShadowDiagnostics {
    platform::NativeWindow owner = 0;
    std::int32_t owner_pid = 0;
    std::string owner_class;
    PhysicalRect content_rect;
    std::uint32_t dpi = 0;
    std::int32_t extent = 0;
    bool active = false;
    bool locked = false;
    std::uint8_t owner_alpha = 0;
    bool owner_visible = false;
    bool topmost = false;
    PinShadowStats stats;
    std::vector<PinShadowEdgeDiagnostics> edges;
    std::uint64_t byte_budget = kPinShadowByteBudget;
};
core::Result<PinShadowDiagnostics> pin_shadow_diagnostics(const PinShadow& shadow);

}  // namespace brivanta::pin_window
