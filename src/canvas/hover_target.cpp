/*
 * Decides hover probing, its next wake-up and QR scans from the arguments alone; no clock is read,
 * so a returned deadline may already have passed.
 */
#include "canvas/hover_target.hpp"

namespace brivanta::canvas {

std::optional<std::chrono::steady_clock::time_point> control_probe_next_deadline(
    std::optional<std::chrono::steady_clock::time_point> probe, const std::optional<ControlHoverTimes>& hover) {
    using std::chrono::milliseconds;
    std::optional<std::chrono::steady_clock::time_point> deadline;
    if (probe) deadline = *probe + std::chrono::seconds(1);
    if (hover) {
        // With the first timestamp at 0 ms and the second at 90 ms, the result is min(100, 122) =
        // 100 ms, unless the probe's deadline is earlier.
        const auto first = hover->first + milliseconds(100), second = hover->second + milliseconds(32);
        const auto earlier = second < first ? second : first;
        if (!deadline || earlier < *deadline) deadline = earlier;
    }
    return deadline;
}

QrScanStep qr_auto_scan_step(const image::PixelRect& selection, const std::optional<image::PixelRect>& scanned,
                             bool state_exists) {
    // Widened to 64 bits before multiplying, since 70,000 × 70,000 would wrap in 32 bits and could
    // pass the limit.
    const bool scannable = selection.width > 20 && selection.height > 20 &&
                           std::uint64_t{selection.width} * selection.height <= 9'000'000;
    if (!scannable) return state_exists ? QrScanStep::clear : QrScanStep::keep;
    // An empty scanned area equals no selection, so the first suitable one starts a scan.
    return scanned == selection ? QrScanStep::keep : QrScanStep::start;
}

bool hover_target_usable(const HoverUsableFacts& f) {
    return !f.busy && !f.text_result && !f.menu_open && !f.has_selection && !f.objects_selected && f.pending_idle &&
           !f.pin_editing && !f.view_transform && f.probing && f.candidates > 0;
}

}  // namespace brivanta::canvas
