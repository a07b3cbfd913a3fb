#include "capture_view/recognition/presentation_watch.hpp"

#include <array>

namespace brivanta::capture_view {

namespace {

constexpr auto kWatchLimit = std::chrono::seconds(10);

}  // namespace

std::string_view watch_status_text(WatchStatus status) {
    static constexpr std::array<std::string_view, 8> kTexts{
        "result_installed",      "result_view_dropped",        "result_invalidated", "result_inactive",
        "result_paint_observed", "result_present_upper_bound", "result_dwm_failed",  "result_present_timeout"};
    return kTexts.at(static_cast<std::size_t>(status));
}

PresentationWatch start_result_presentation_watch(const void* result, std::chrono::steady_clock::time_point now,
                                                  const WatchTrace& trace) {
    trace(WatchStatus::result_installed, std::nullopt);
    return PresentationWatch{result, false, 0, 180, now};
}

bool check_result_presentation(PresentationWatch& watch, const PresentationFrame& frame, const WatchTrace& trace,
                               const CompositorFlush& flush) {
    if (!frame.view_alive) {
        trace(WatchStatus::result_view_dropped, std::nullopt);
        return false;
    }
    if (frame.shown_result == nullptr || frame.shown_result != watch.result) {
        trace(WatchStatus::result_invalidated, std::nullopt);
        return false;
    }
    if (!frame.active) {
        trace(WatchStatus::result_inactive, std::nullopt);
        return false;
    }
    if (!frame.painted) {
        watch.observed = false;
    } else if (!watch.observed) {
        watch.observed = true;
        watch.observed_serial = frame.present_serial;
        trace(WatchStatus::result_paint_observed, frame.present_serial);
    } else if (frame.present_serial > watch.observed_serial) {
        // A frame after the paint's frame was presented: the result is on screen by now.
        const bool flushed = flush().has_value();
        trace(flushed ? WatchStatus::result_present_upper_bound : WatchStatus::result_dwm_failed, frame.present_serial);
        return false;
    }
    if (watch.frames_left != 0 && frame.now - watch.started <= kWatchLimit) {
        --watch.frames_left;
        return true;
    }
    trace(WatchStatus::result_present_timeout, std::nullopt);
    return false;
}

}  // namespace brivanta::capture_view
