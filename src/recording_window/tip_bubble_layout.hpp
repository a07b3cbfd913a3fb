#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/geometry.hpp"

// The arithmetic of the recording bar's tip bubbles: what one shows, its scaled metrics, its
// colours, how a tip's text is split and sized, and where a bubble goes.
namespace brivanta::recording_window {

// 0: a tip (the hovered control's tooltip, the region size); 1–3: notices (information, warning,
// persistent).
enum class BubbleKind : std::uint8_t { tip = 0, information = 1, warning = 2, persistent = 3 };

struct BubbleContent {
    std::string text;
    std::int32_t max_width = 0;  // the width a notice may take; tips ignore it
    float scale = 1;
    bool monospace = false;
    bool light = false;
    BubbleKind kind = BubbleKind::tip;
    friend bool operator==(const BubbleContent&, const BubbleContent&) = default;
};

struct BubblePalette {
    std::uint32_t background;
    std::uint32_t text;
    std::uint32_t secondary;
    std::uint32_t border;
};
BubblePalette bubble_palette(bool light);

// Each metric rounded to whole pixels at the scale (taken as at least 0.5).
struct BubbleMetrics {
    std::int32_t font_px, margin_x, margin_y, gap, marker, tip_width_limit, min_notice_width, radius, line_spacing,
        border;
};
BubbleMetrics bubble_metrics(float scale);

// A one-line tip: the text before the first " · " and, when present, the rest (the key).
struct TipParts {
    std::string_view first;
    std::optional<std::string_view> second;
};
TipParts split_tip_text(std::string_view text);

// The widths the two parts are drawn in and the bubble's size, from the parts' measured widths.
struct TipLayout {
    std::int32_t first_width = 0;
    std::int32_t second_width = 0;  // 0 without a second part
    std::int32_t width = 1;
    std::int32_t height = 1;
};
TipLayout layout_one_line_tip(const BubbleMetrics& m, std::int32_t first_measured,
                              std::optional<std::int32_t> second_measured, std::int32_t line_height);

// A tip of two lines (split at its first line feed): both share one width within the limit.
struct TwoLineLayout {
    std::int32_t text_width = 0;
    std::int32_t width = 1;
    std::int32_t height = 1;
};
TwoLineLayout layout_two_line_tip(const BubbleMetrics& m, std::int32_t first_measured, std::int32_t second_measured,
                                  std::int32_t line_height);

// The marker colour of a warning or persistent notice; none for tips and information.
std::optional<std::uint32_t> notice_accent(BubbleKind kind, bool light);
// A warning's or persistent notice's background moved 12 % of the way towards its accent.
std::uint32_t notice_background(BubbleKind kind, bool light);

// A notice: its text wrapped to what `max_width` leaves (never below the minimum), after the
// marker of a warning or persistent notice and, for a persistent one, before its "×"
// (`close_width`: the measured width of "×").
struct NoticeLayout {
    std::int32_t marker_room = 0;
    std::int32_t close_room = 0;
    std::int32_t wrap_width = 0;  // what the text is wrapped to
    std::int32_t text_width = 0;
    std::int32_t width = 1;
    std::int32_t height = 1;
};
std::int32_t notice_wrap_width(const BubbleMetrics& m, BubbleKind kind, std::int32_t max_width, std::int32_t close_width);
NoticeLayout layout_notice(const BubbleMetrics& m, BubbleKind kind, std::int32_t max_width, std::int32_t close_width,
                           std::int32_t wrapped_width, std::int32_t wrapped_height, std::int32_t line_height);

struct WorkArea {
    std::int32_t left, top, width, height;
};

// The region-size hint: above the point, or below and to its right when there is no room above.
core::Point<std::int32_t> bubble_at_point(core::Point<std::int32_t> point, std::int32_t gap, const WorkArea& work,
                                          std::int32_t width, std::int32_t height);

// Tooltips beside the bar: on the row's side when preferred and it fits, else the far side when
// it fits, else the fallback. `clearance` keeps a visible notice bubble free.
struct BesideToolbar {
    float anchor_x = 0;  // the hovered control's centre on the screen
    WorkArea work{};
    std::int32_t window_top = 0, window_bottom = 0;
    std::int32_t gap = 0, clearance = 0;
    std::int32_t row_top = 0, row_bottom = 0;
    bool popups_above = false;
    bool prefer_row_side = false;
};
core::Point<std::int32_t> bubble_beside_toolbar(const BesideToolbar& at, std::int32_t width, std::int32_t height);

// Notices below the bar (above it when its popups open above), on the other side only when the
// preferred one does not fit and the other does.
core::Point<std::int32_t> bubble_below_toolbar(std::int32_t toolbar_x, std::int32_t toolbar_top,
                                               std::int32_t toolbar_height, const WorkArea& work, bool popups_above,
                                               std::int32_t gap, std::int32_t width, std::int32_t height);

}  // namespace brivanta::recording_window
