#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "core/error.hpp"

// Follows an installed recognition result frame by frame until it has been painted and a later
// frame presented, and tells the click trace each step: how long a result took to reach the
// screen, or why it never did. It changes nothing in the view.
namespace brivanta::capture_view {

enum class WatchStatus : std::uint8_t {
    result_installed,
    result_view_dropped,
    result_invalidated,
    result_inactive,
    result_paint_observed,
    result_present_upper_bound,
    result_dwm_failed,
    result_present_timeout,
};

std::string_view watch_status_text(WatchStatus status);

struct PresentationWatch {
    const void* result = nullptr;  // the watched result's shared handle, by identity
    bool observed = false;
    std::uint64_t observed_serial = 0;
    std::uint16_t frames_left = 180;
    std::chrono::steady_clock::time_point started;
};

// What one frame shows of the watched result.
struct PresentationFrame {
    bool view_alive = true;
    const void* shown_result = nullptr;  // the result the view shows now (null: none)
    bool active = false;                 // the window is active and the view holds the focus
    bool painted = false;                // this frame's paint showed the watched result
    std::uint64_t present_serial = 0;
    std::chrono::steady_clock::time_point now;
};

// Writes one trace status, with the present serial where the status carries one.
using WatchTrace = std::function<void(WatchStatus, std::optional<std::uint64_t> serial)>;
// The compositor's flush before a present is counted as on screen.
using CompositorFlush = std::function<core::Result<void>()>;

// The watch of a result installed at `now`; writes "result_installed".
PresentationWatch start_result_presentation_watch(const void* result, std::chrono::steady_clock::time_point now,
                                                  const WatchTrace& trace);

// One frame: true when the watch goes on to the next frame, false once it wrote its final status.
bool check_result_presentation(PresentationWatch& watch, const PresentationFrame& frame, const WatchTrace& trace,
                               const CompositorFlush& flush);

}  // namespace brivanta::capture_view
