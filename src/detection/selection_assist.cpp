#include "detection/selection_assist.hpp"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <utility>

#include "core/display_text.hpp"
#include "settings/ui_language.hpp"

namespace brivanta::detection {
namespace {

// The caption buffer holds 256 UTF-16 units, the last one for the terminator.
constexpr std::size_t kCaptionUnits = 255;
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// UTF-8 lead byte → bytes in the character and UTF-16 units it takes. The text is well-formed.
std::pair<std::size_t, std::size_t> character_extent(unsigned char lead) {
    if (lead < 0x80) return {1, 1};
    if (lead < 0xE0) return {2, 1};
    if (lead < 0xF0) return {3, 1};
    return {4, 2};
}

constexpr std::int64_t kMinEdge = INT32_MIN;
constexpr std::int64_t kMaxEdge = INT32_MAX;

bool is_empty(const ScreenEdges& edges) {
    return edges.right <= edges.left || edges.bottom <= edges.top;
}

}  // namespace

ScreenEdges screen_edges(const platform::PhysicalRect& rect) {
    // 64-bit sums: a hostile property must not wrap an edge.
    const auto right = std::clamp<std::int64_t>(std::int64_t{rect.x} + rect.width, kMinEdge, kMaxEdge);
    const auto bottom = std::clamp<std::int64_t>(std::int64_t{rect.y} + rect.height, kMinEdge, kMaxEdge);
    return {rect.x, rect.y, static_cast<std::int32_t>(right), static_cast<std::int32_t>(bottom)};
}

std::string window_caption(std::string_view raw) {
    const std::string text = core::display_text(raw);
    std::string caption;
    std::size_t units = 0;
    for (std::size_t at = 0; at < text.size();) {
        const auto [bytes, width] = character_extent(static_cast<unsigned char>(text[at]));
        if (units + width > kCaptionUnits) {
            // Only the first half of a surrogate pair fits: it reads as a lone surrogate.
            if (units < kCaptionUnits) caption += kReplacement;
            break;
        }
        caption.append(text, at, bytes);
        units += width;
        at += bytes;
    }
    if (caption.empty()) return std::string(settings::pick_ui_text("窗口", "Window"));
    return caption;
}

ScreenEdges visible_frame_bounds_or(const platform::TopLevelWindow& window, ScreenEdges fallback) {
    if (!window.visible_frame) return fallback;
    const ScreenEdges frame = screen_edges(*window.visible_frame);
    return is_empty(frame) ? fallback : frame;
}

std::optional<core::Rect<std::int32_t>> window_rect_on_canvas(const core::DesktopRect& desktop,
                                                              const ScreenEdges& edges) {
    const std::int64_t desktop_right = std::int64_t{desktop.x} + desktop.width;
    const std::int64_t desktop_bottom = std::int64_t{desktop.y} + desktop.height;
    const std::int64_t left = std::max(edges.left, desktop.x);
    const std::int64_t top = std::max(edges.top, desktop.y);
    const std::int64_t right = std::min<std::int64_t>(desktop_right, edges.right);
    const std::int64_t bottom = std::min<std::int64_t>(desktop_bottom, edges.bottom);
    if (right - left <= 0 || bottom - top <= 0) return std::nullopt;
    return core::Rect<std::int32_t>{
        static_cast<std::int32_t>(left - desktop.x), static_cast<std::int32_t>(top - desktop.y),
        static_cast<std::int32_t>(right - left), static_cast<std::int32_t>(bottom - top)};
}

void read_window_target(const platform::TopLevelWindow& window, const core::DesktopRect& desktop,
                        std::uint32_t own_process, std::vector<WindowTarget>& list) {
    if (!window.visible || window.click_through || window.on_other_desktop) return;
    const auto process = static_cast<std::uint32_t>(window.pid);
    if (window.pid <= 0 || process == own_process || window.client_id == 0) return;
    const ScreenEdges raw = screen_edges(window.outer_rect);
    if (is_empty(raw)) return;
    const ScreenEdges frame = visible_frame_bounds_or(window, raw);

    const auto on_canvas = window_rect_on_canvas(desktop, frame);
    if (!on_canvas) return;
    list.push_back({window_caption(window.title), *on_canvas,
                    raw,
                    window.id,
                    process,
                    window.client_id});
}

std::vector<WindowTarget> list_window_targets(platform::WindowSystem& windows,
                                              const core::DesktopRect& desktop) {
    std::vector<WindowTarget> targets;
    auto listed = windows.top_level_windows();
    if (!listed) return targets;
    const auto own_process = static_cast<std::uint32_t>(getpid());
    for (const auto& window : *listed) read_window_target(window, desktop, own_process, targets);
    return targets;
}

const WindowTarget* window_target_at(std::span<const WindowTarget> targets,
                                     core::Point<std::int32_t> point) {
    for (const auto& target : targets) {
        if (core::contains(target.rect, point)) return &target;
    }
    return nullptr;
}

}  // namespace brivanta::detection
