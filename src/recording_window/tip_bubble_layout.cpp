/*
 * Computes sizes, colours and positions of the bubbles in whole pixels; text is measured by the
 * caller. bubble_metrics turns a scale into the metrics that the layout functions combine with
 * those measured widths and heights, and the resulting size goes to one of three placement
 * functions, which return the bubble's top-left corner. A notice takes two steps: wrap the text to
 * notice_wrap_width, then pass the wrapped size to layout_notice with the same arguments. No state
 * is kept between calls.
 */
#include "recording_window/tip_bubble_layout.hpp"

#include <algorithm>
#include <cmath>

namespace brivanta::recording_window {
namespace {

std::int32_t scaled(double value, double s) { return static_cast<std::int32_t>(std::lround(value * s)); }

bool fits(std::int32_t top, std::int32_t height, const WorkArea& work) {
    return top >= work.top && top + height <= work.top + work.height;
}

std::int32_t clamp_x(std::int32_t x, const WorkArea& work, std::int32_t width) {
    // The max keeps the upper bound from dropping below the lower one, which std::clamp requires.
    // A bubble wider than the work area is pinned to its left edge.
    return std::clamp(x, work.left, work.left + std::max(0, work.width - width));
}

}  // namespace

BubblePalette bubble_palette(bool light) {
    if (light) return {0xFAFCFE, 0x374351, 0x667482, 0xDCE3E9};
    return {0x1D222A, 0xD9E2E9, 0x8997A6, 0x3D4651};
}

BubbleMetrics bubble_metrics(float scale) {
    const double s = std::max(static_cast<double>(scale), 0.5);
    // The list is positional and must follow the field order of BubbleMetrics. Values round
    // separately: at 1.25 the gap becomes 7.5 and then 8, the vertical margin 6.25 and then 6.
    return {scaled(12, s), scaled(8, s),   scaled(5, s), scaled(6, s), scaled(14, s),
            scaled(420, s), scaled(80, s), scaled(6, s), scaled(1, s), std::max(scaled(1, s), 1)};
}

// Both parts are views into the caller's text, which must outlive them. Later separators stay in
// the second part, and a text ending in the separator yields a second part that is present but
// empty.
TipParts split_tip_text(std::string_view text) {
    constexpr std::string_view separator = " · ";
    const auto at = text.find(separator);
    if (at == std::string_view::npos) return {text, std::nullopt};
    return {text.substr(0, at), text.substr(at + separator.size())};
}

TipLayout layout_one_line_tip(const BubbleMetrics& m, std::int32_t first_measured,
                              std::optional<std::int32_t> second_measured, std::int32_t line_height) {
    TipLayout out;
    const std::int32_t room = m.tip_width_limit - 2 * m.margin_x;
    out.first_width = std::min(first_measured, room);
    std::int32_t width = 2 * m.margin_x + out.first_width;
    if (second_measured) {
        // The first part has priority. At scale 1 the room is 420 - 16 = 404, so a first part of
        // 390 leaves 404 - 390 - 6 = 8 for a second part measured at 50.
        out.second_width = std::max(0, std::min(room - out.first_width - m.gap, *second_measured));
        width += m.gap + out.second_width;
    }
    out.width = std::max(width, 1);
    out.height = std::max(line_height + 2 * m.margin_y, 1);
    return out;
}

TwoLineLayout layout_two_line_tip(const BubbleMetrics& m, std::int32_t first_measured, std::int32_t second_measured,
                                  std::int32_t line_height) {
    TwoLineLayout out;
    out.text_width = std::min(std::max(first_measured, second_measured), m.tip_width_limit - 2 * m.margin_x);
    out.width = std::max(out.text_width + 2 * m.margin_x, 1);
    out.height = std::max(2 * line_height + m.line_spacing + 2 * m.margin_y, 1);
    return out;
}

std::optional<std::uint32_t> notice_accent(BubbleKind kind, bool light) {
    if (kind == BubbleKind::persistent) return light ? 0xC62828u : 0xFF737Fu;
    if (kind == BubbleKind::warning) return light ? 0x9A6200u : 0xF2B441u;
    return std::nullopt;
}

std::uint32_t notice_background(BubbleKind kind, bool light) {
    const std::uint32_t background = bubble_palette(light).background;
    const auto accent = notice_accent(kind, light);
    if (!accent) return background;
    std::uint32_t out = 0;
    for (const int shift : {16, 8, 0}) {
        const double from = (background >> shift) & 0xFF, to = (*accent >> shift) & 0xFF;
        // Each blended channel lies between its two inputs, so it cannot spill into its neighbour.
        // For a dark warning the top channel is 29 + (242 - 29) * 0.12 = 54.56, rounded to 55, and
        // the whole colour is 0x37342D.
        out |= static_cast<std::uint32_t>(std::lround(from + (to - from) * 0.12)) << shift;
    }
    return out;
}

namespace {

// Only the presence of an accent counts here, and that depends on the kind alone, so the fixed
// theme argument has no effect.
std::int32_t marker_room(const BubbleMetrics& m, BubbleKind kind) { return notice_accent(kind, false) ? m.marker + m.gap : 0; }
std::int32_t close_room(const BubbleMetrics& m, BubbleKind kind, std::int32_t close_width) {
    return kind == BubbleKind::persistent ? close_width + m.gap : 0;
}

}  // namespace

std::int32_t notice_wrap_width(const BubbleMetrics& m, BubbleKind kind, std::int32_t max_width, std::int32_t close_width) {
    // At scale 1 a persistent notice with max_width 300 and close_width 10 wraps to 300 - 16 - 20
    // - 16 = 248. Where the minimum takes over, the bubble can end up wider than max_width.
    return std::max(max_width - 2 * m.margin_x - marker_room(m, kind) - close_room(m, kind, close_width), m.min_notice_width);
}

NoticeLayout layout_notice(const BubbleMetrics& m, BubbleKind kind, std::int32_t max_width, std::int32_t close_width,
                           std::int32_t wrapped_width, std::int32_t wrapped_height, std::int32_t line_height) {
    NoticeLayout out;
    out.marker_room = marker_room(m, kind);
    out.close_room = close_room(m, kind, close_width);
    out.wrap_width = notice_wrap_width(m, kind, max_width, close_width);
    out.text_width = std::min(out.wrap_width, wrapped_width);
    out.width = std::max(2 * m.margin_x + out.marker_room + out.text_width + out.close_room, 1);
    // An empty text still gets the height of one line.
    out.height = std::max(std::max(wrapped_height, line_height) + 2 * m.margin_y, 1);
    return out;
}

core::Point<std::int32_t> bubble_at_point(core::Point<std::int32_t> point, std::int32_t gap, const WorkArea& work,
                                          std::int32_t width, std::int32_t height) {
    std::int32_t x = point.x;
    std::int32_t y = point.y - gap - height;
    // With the work area's top at 0, a point at y 30, gap 8 and height 24 give -2, so the bubble
    // moves to y 46 and 16 to the right.
    if (y < work.top) {
        y = point.y + 2 * gap;
        x = point.x + 2 * gap;
    }
    return {clamp_x(x, work, width), y};
}

core::Point<std::int32_t> bubble_beside_toolbar(const BesideToolbar& at, std::int32_t width, std::int32_t height) {
    const auto x = static_cast<std::int32_t>(std::lround(at.anchor_x - static_cast<float>(width) / 2));
    std::int32_t row_side, far_side, fallback;
    if (!at.popups_above) {
        row_side = at.row_top - at.gap - height;
        // Only the far side adds the clearance; the row side and the fallback ignore it.
        far_side = at.window_bottom + at.gap + at.clearance;
        fallback = at.window_top - at.gap - height;
    } else {
        row_side = at.row_bottom + at.gap;
        far_side = at.window_top - at.gap - at.clearance - height;
        fallback = at.window_bottom + at.gap;
    }
    // The fallback is taken without a fit test, so it may reach past the work area vertically.
    std::int32_t y = fallback;
    if (at.prefer_row_side && fits(row_side, height, at.work))
        y = row_side;
    else if (fits(far_side, height, at.work))
        y = far_side;
    return {clamp_x(x, at.work, width), y};
}

core::Point<std::int32_t> bubble_below_toolbar(std::int32_t toolbar_x, std::int32_t toolbar_top,
                                               std::int32_t toolbar_height, const WorkArea& work, bool popups_above,
                                               std::int32_t gap, std::int32_t width, std::int32_t height) {
    const std::int32_t below = toolbar_top + toolbar_height + gap;
    const std::int32_t above = toolbar_top - gap - height;
    const std::int32_t preferred = popups_above ? above : below;
    const std::int32_t other = popups_above ? below : above;
    // When neither side fits, the preferred one stays.
    const std::int32_t y = !fits(preferred, height, work) && fits(other, height, work) ? other : preferred;
    return {clamp_x(toolbar_x, work, width), y};
}

}  // namespace brivanta::recording_window
