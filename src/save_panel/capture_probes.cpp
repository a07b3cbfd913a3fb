/*
 * Checks the state around a capture handoff: whether the window matches the physical canvas, and
 * whether a document still carries editing. The geometry is compared before the optional flush
 * runs, so a mismatch is reported without flushing.
 */
#include "save_panel/capture_probes.hpp"

#include <cmath>

#include <fmt/format.h>

namespace brivanta::save_panel {

// The cast to unsigned prints a negative code as its bit pattern: -2147467259 becomes 0x80004005.
core::Error handoff_flush_failure(std::int32_t code) {
    return core::Error::untranslated(core::ErrorKind::unavailable,
                                     fmt::format("快速框选交接 DwmFlush 失败：0x{:08x}", static_cast<std::uint32_t>(code)));
}

core::Result<void> check_handoff_viewport(const HandoffCanvas& canvas, const HandoffWindow& window,
                                          const std::function<std::int32_t()>& flush) {
    const bool placed = window.window_rect.x == canvas.left && window.window_rect.y == canvas.top;
    const bool sized = static_cast<std::int64_t>(window.client_rect.width) == canvas.width &&
                       static_cast<std::int64_t>(window.client_rect.height) == canvas.height;
    // The viewport is in logical units, so 1280 at scale 1.5 must match 1920. One pixel of slack
    // absorbs fractional scales that do not land on whole pixels.
    const bool viewport = std::fabs(window.viewport.width * window.scale_factor - static_cast<float>(canvas.width)) <= 1.0f &&
                          std::fabs(window.viewport.height * window.scale_factor - static_cast<float>(canvas.height)) <= 1.0f;
    // 96 DPI is scale 1, so 144 DPI must come with 1.5.
    const bool scaled = std::fabs(static_cast<float>(window.dpi) / 96.0f - window.scale_factor) <= 0.001f;
    if (!placed || !sized || !viewport || !scaled) {
        return core::Error::untranslated(
            core::ErrorKind::internal,
            fmt::format("快速框选交接时界面视口与物理屏幕不一致：画布 {},{} {}×{}，窗口 {},{} 客户区 {}×{}，"
                        "视口 {}×{} 缩放 {} DPI {}",
                        canvas.left, canvas.top, canvas.width, canvas.height, window.window_rect.x, window.window_rect.y,
                        window.client_rect.width, window.client_rect.height, window.viewport.width,
                        window.viewport.height, window.scale_factor, window.dpi));
    }
    // An empty `flush` skips this step; any nonzero code, positive ones included, is a failure.
    if (flush) {
        if (const auto code = flush(); code != 0) return handoff_flush_failure(code);
    }
    return {};
}

// Undo steps count by themselves, even when no entry or crop mask remains.
bool capture_editing_left_over(const annotation::AnnotationDocument& document) {
    return !document.entries.empty() || document.crop_mask.has_value() || !document.undo_stack.empty();
}

}  // namespace brivanta::save_panel
