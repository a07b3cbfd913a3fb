/*
 * Holds the stateless calculations behind a live pin, together with its status and menu texts.
 * Three coordinate systems meet here: screen pixels, offsets from the source's client origin and
 * offsets inside a source image. A selection is cut to the client area and kept relative to it,
 * then mapped into the source image for reading, while a separate display rectangle is zoomed and
 * dragged on the screen. Coordinate sums are formed in 64-bit integers or doubles and then refused
 * or saturated, so they do not wrap.
 */
#include "pin_window/live/live_pin_geometry.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "settings/ui_language.hpp"

namespace brivanta::pin_window {
namespace {

constexpr std::int64_t kI32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kI32Max = std::numeric_limits<std::int32_t>::max();

bool fits_i32(std::int64_t v) { return v >= kI32Min && v <= kI32Max; }

// Converting a NaN or an out-of-range double to an integer is undefined in C++, so NaN becomes 0
// and the rest is clamped first. A double holds both 32-bit limits exactly.
std::int32_t saturate_i32(double v) {
    if (std::isnan(v)) return 0;
    return static_cast<std::int32_t>(std::clamp(v, static_cast<double>(kI32Min), static_cast<double>(kI32Max)));
}

std::uint32_t round_side(std::uint32_t side, double zoom) {
    const double value = std::round(static_cast<double>(side) * zoom);
    // Written as a negated comparison so that NaN also ends up at 1. A side of 3 at zoom 0.1 gives
    // 0.3, rounds to 0 and becomes 1.
    if (!(value >= 1)) return 1;
    return value >= 4294967295.0 ? std::numeric_limits<std::uint32_t>::max() : static_cast<std::uint32_t>(value);
}

}  // namespace

std::string live_pin_status_label(LiveSourceStatus status) {
    switch (status) {
    case LiveSourceStatus::visible: return std::string(settings::pick_ui_text("实时窗口", "Live window"));
    case LiveSourceStatus::minimized:
        return std::string(settings::pick_ui_text("源窗口已最小化 · 冻结画面", "Minimized · frozen"));
    case LiveSourceStatus::hidden:
        return std::string(settings::pick_ui_text("源窗口不可见 · 冻结画面", "Hidden · frozen"));
    case LiveSourceStatus::closed:
        return std::string(settings::pick_ui_text("源窗口已关闭 · 冻结画面", "Closed · frozen"));
    case LiveSourceStatus::unavailable: break;
    }
    return std::string(settings::pick_ui_text("实时画面不可用 · 冻结画面", "Unavailable · frozen"));
}

// The first matching test wins: a window that is both cloaked and minimized counts as hidden, and
// a minimized one without a readable client area counts as unavailable. A window that exists under
// another owner counts as closed, so the pin does not go on to mirror it.
LiveSourceStatus live_source_status(const LiveSourceFacts& facts) {
    if (!facts.exists || !facts.same_owner) return LiveSourceStatus::closed;
    if (!facts.rects_readable || facts.client_width <= 0 || facts.client_height <= 0) {
        return LiveSourceStatus::unavailable;
    }
    if (facts.cloaked) return LiveSourceStatus::hidden;
    if (facts.minimized) return LiveSourceStatus::minimized;
    return LiveSourceStatus::visible;
}

std::optional<DesktopRect> live_thumbnail_source_rect(const DesktopRect& content_rect, const LiveSourceState& source,
                                                      std::uint32_t source_width, std::uint32_t source_height) {
    // The image's size tells which rectangle it covers, and so which origin to subtract below.
    // When both rectangles have that size, the window rectangle is used.
    const auto same_size = [&](const DesktopRect& r) { return r.width == source_width && r.height == source_height; };
    const DesktopRect* reference = nullptr;
    if (same_size(source.window_rect)) {
        reference = &source.window_rect;
    } else if (same_size(source.frame_rect)) {
        reference = &source.frame_rect;
    } else {
        return std::nullopt;
    }
    // From client offset to screen position: a client origin at x 108 and content at 10 give 118.
    const std::int64_t x = static_cast<std::int64_t>(source.client_origin.x) + content_rect.x;
    const std::int64_t y = static_cast<std::int64_t>(source.client_origin.y) + content_rect.y;
    if (!fits_i32(x) || !fits_i32(y)) return std::nullopt;
    const std::int64_t client_right = static_cast<std::int64_t>(source.client_origin.x) + source.client_size.width;
    const std::int64_t client_bottom = static_cast<std::int64_t>(source.client_origin.y) + source.client_size.height;
    // The whole content must lie in the current client area; a part that sticks out after the
    // source shrank is refused, not cut.
    if (x < source.client_origin.x || y < source.client_origin.y || x + content_rect.width > client_right ||
        y + content_rect.height > client_bottom) {
        return std::nullopt;
    }
    // From screen position to image offset: 118 in a window that starts at x 100 gives 18.
    const std::int64_t rx = x - reference->x;
    const std::int64_t ry = y - reference->y;
    if (!fits_i32(rx) || !fits_i32(ry)) return std::nullopt;
    return DesktopRect{static_cast<std::int32_t>(rx), static_cast<std::int32_t>(ry), content_rect.width,
                       content_rect.height};
}

float clamp_live_pin_zoom(std::uint32_t width, std::uint32_t height, float zoom) {
    if (width == 0 || height == 0 || !std::isfinite(zoom)) return 1.0f;
    const double w = width;
    const double h = height;
    // The smallest limit wins. For 4000 × 2000 the area allows 1.0, the longer side 2.048 and the
    // fixed cap 5, so the upper limit is 1.0; for 100 × 100 it is the cap of 5.
    const double upper = std::min({std::sqrt(8'000'000.0 / (w * h)), 8192.0 / std::max(w, h), 5.0});
    // Keeps the range from inverting: a content 100000 px wide has an upper limit of about 0.08,
    // which then becomes the lower one too.
    const double lower = std::min(upper, 0.1);
    return static_cast<float>(std::min(upper, std::max(lower, static_cast<double>(zoom))));
}

core::Size<std::uint32_t> live_pin_display_size(std::uint32_t width, std::uint32_t height, float zoom) {
    return {round_side(width, zoom), round_side(height, zoom)};
}

// Keeps the anchor at the same fraction of the picture. With a 200 × 100 picture at (100, 100),
// anchor (150, 120) and zoom 2 from a content of equal size, the anchor lies a quarter in from the
// left; the new 400 × 200 picture starts at x = 150 - 400 × 50 / 200 = 50 and y = 120 - 20 / 100 ×
// 200 = 80.
LivePinZoomed zoom_live_pin_rect(const DesktopRect& display_rect, std::uint32_t content_width,
                                 std::uint32_t content_height, float zoom, core::Point<std::int32_t> anchor) {
    // The size comes from the content and the limited zoom, not from the old display size, so
    // rounding does not build up over repeated zooms.
    const float clamped = clamp_live_pin_zoom(content_width, content_height, zoom);
    const core::Size<std::uint32_t> size = live_pin_display_size(content_width, content_height, clamped);
    // An empty old rectangle counts as one pixel, which avoids a division by zero.
    const double old_width = display_rect.width == 0 ? 1.0 : display_rect.width;
    const double old_height = display_rect.height == 0 ? 1.0 : display_rect.height;
    const double ax = anchor.x;
    const double ay = anchor.y;
    const std::int32_t x = saturate_i32(std::round(ax - size.width * (ax - display_rect.x) / old_width));
    const std::int32_t y = saturate_i32(std::round(ay - (ay - display_rect.y) / old_height * size.height));
    return {{x, y, size.width, size.height}, clamped};
}

DesktopRect live_pin_window_rect(const DesktopRect& display_rect) {
    // Compared before adding, because the unsigned sum would wrap for a height within 26 of the
    // maximum.
    const std::uint32_t height = display_rect.height > std::numeric_limits<std::uint32_t>::max() - kLivePinHeader
                                     ? std::numeric_limits<std::uint32_t>::max()
                                     : display_rect.height + kLivePinHeader;
    return {display_rect.x, saturate_i32(static_cast<double>(display_rect.y) - kLivePinHeader), display_rect.width,
            height};
}

core::Result<DesktopRect> live_pin_content_rect(const DesktopRect& selection, core::Point<std::int32_t> client_origin,
                                                core::Size<std::int32_t> client_size) {
    // Intersects the two rectangles in screen pixels. A selection from x 50 to 250 over a client
    // area from 100 to 400 leaves 100 to 250, returned as x 0 and width 150.
    const std::int64_t left = std::max<std::int64_t>(selection.x, client_origin.x);
    const std::int64_t top = std::max<std::int64_t>(selection.y, client_origin.y);
    const std::int64_t right = std::min<std::int64_t>(static_cast<std::int64_t>(selection.x) + selection.width,
                                                      static_cast<std::int64_t>(client_origin.x) + client_size.width);
    const std::int64_t bottom = std::min<std::int64_t>(static_cast<std::int64_t>(selection.y) + selection.height,
                                                       static_cast<std::int64_t>(client_origin.y) + client_size.height);
    const std::int64_t x = left - client_origin.x;
    const std::int64_t y = top - client_origin.y;
    // A shared edge alone is no overlap. A client size that is zero or negative is refused here as
    // well.
    if (right <= left || bottom <= top || !fits_i32(x) || !fits_i32(y)) {
        return core::Error::bad_input({"选区未覆盖源窗口客户区", "Selection misses the window content"});
    }
    return DesktopRect{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y),
                       static_cast<std::uint32_t>(right - left), static_cast<std::uint32_t>(bottom - top)};
}

core::Result<image::BgraImage> crop_live_frozen_image(const image::BgraImage& frozen, const DesktopRect& selection,
                                                      const DesktopRect& effective) {
    const std::int64_t dx = static_cast<std::int64_t>(effective.x) - selection.x;
    const std::int64_t dy = static_cast<std::int64_t>(effective.y) - selection.y;
    // These checks keep the row copies below inside both buffers; the effective rectangle must lie
    // wholly within the selection.
    if (frozen.width != selection.width || frozen.height != selection.height || !frozen.has_consistent_size() ||
        dx < 0 || dy < 0 || dx + effective.width > selection.width || dy + effective.height > selection.height) {
        return core::Error::internal("窗口贴图冻结图尺寸与选区不一致");
    }
    if (effective == selection) return frozen;
    image::BgraImage cropped;
    cropped.width = effective.width;
    cropped.height = effective.height;
    cropped.pixels.resize(static_cast<std::size_t>(effective.width) * effective.height * 4);
    const std::size_t row_bytes = static_cast<std::size_t>(effective.width) * 4;
    for (std::uint32_t row = 0; row < effective.height; ++row) {
        // Rows are packed at 4 bytes a pixel. With dx 5, dy 10 and a frozen width of 100, the
        // first row starts at byte (10 × 100 + 5) × 4 = 4020.
        const std::size_t from = ((static_cast<std::size_t>(dy) + row) * frozen.width + static_cast<std::size_t>(dx)) * 4;
        std::memcpy(cropped.pixels.data() + row * row_bytes, frozen.pixels.data() + from, row_bytes);
    }
    return cropped;
}

bool live_pin_close_hit(std::int32_t x, std::int32_t y, std::uint32_t display_width) {
    // Takes window pixels, where the header is on top: at a width of 200 the hit starts at x 176
    // and covers y below 26.
    return y < kLivePinHeader && static_cast<std::int64_t>(x) >= static_cast<std::int64_t>(display_width) - kLivePinCloseWidth;
}

// Adds the whole pointer travel to the starting rectangle: a start at x 100 with the pointer going
// from 40 to 55 gives 115. The size never changes.
DesktopRect live_pin_dragged_rect(const DesktopRect& start, core::Point<std::int32_t> start_pointer,
                                  core::Point<std::int32_t> pointer) {
    const auto moved = [](std::int32_t from, std::int32_t a, std::int32_t b) {
        const std::int64_t delta = std::clamp<std::int64_t>(static_cast<std::int64_t>(b) - a, kI32Min, kI32Max);
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(from + delta, kI32Min, kI32Max));
    };
    return {moved(start.x, start_pointer.x, pointer.x), moved(start.y, start_pointer.y, pointer.y), start.width,
            start.height};
}

// Moves the menu back inside near the right and bottom edges: in a 1920 × 1080 area at (0, 0), a
// pointer at (1900, 1000) gives (1682, 930). A narrower area shrinks the width; in a lower one the
// menu starts at the top and keeps its full height.
DesktopRect live_pin_menu_rect(core::Point<std::int32_t> pointer, const DesktopRect& work) {
    const std::uint32_t width = std::min(kLivePinMenuWidth, work.width);
    const std::int64_t x_max = static_cast<std::int64_t>(work.x) + work.width - width;
    const std::int64_t y_max = std::max<std::int64_t>(work.y, static_cast<std::int64_t>(work.y) + work.height -
                                                                  static_cast<std::int64_t>(kLivePinMenuHeight));
    const std::int64_t x = std::clamp<std::int64_t>(pointer.x, work.x, std::max<std::int64_t>(work.x, x_max));
    const std::int64_t y = std::clamp<std::int64_t>(pointer.y, work.y, y_max);
    return {static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), width, kLivePinMenuHeight};
}

std::optional<LivePinMenuRow> live_pin_menu_row_at(std::int32_t y) {
    // Negative values must go before the division, which would round -5 / 30 to row 0. Otherwise y
    // 95 gives row 3, so the enum values must follow the order of the rows.
    if (y < 0 || y >= 5 * kLivePinMenuRowHeight) return std::nullopt;
    return static_cast<LivePinMenuRow>(y / kLivePinMenuRowHeight);
}

std::string live_pin_menu_label(LivePinMenuRow row, bool click_through) {
    switch (row) {
    case LivePinMenuRow::make_static: return std::string(settings::pick_ui_text("转为静态贴图", "Make static"));
    case LivePinMenuRow::bring_forward:
        return std::string(settings::pick_ui_text("前置源窗口", "Bring source forward"));
    case LivePinMenuRow::restore_source: return std::string(settings::pick_ui_text("恢复源窗口", "Restore source"));
    case LivePinMenuRow::click_through:
        return std::string(click_through ? settings::pick_ui_text("取消鼠标穿透", "Disable click-through")
                                         : settings::pick_ui_text("鼠标穿透", "Click-through"));
    case LivePinMenuRow::close: break;
    }
    return std::string(settings::pick_ui_text("关闭", "Close"));
}

std::uint8_t live_pin_wheel_opacity(std::uint8_t opacity, float notches) {
    // One notch down from 255 gives 239, and from 40 it stops at 32, so the wheel cannot make the
    // pin invisible. A NaN step keeps the old opacity.
    const double value = std::round(static_cast<double>(notches) * 16.0 + opacity);
    if (std::isnan(value)) return opacity;
    return static_cast<std::uint8_t>(std::clamp(value, 32.0, 255.0));
}

}  // namespace brivanta::pin_window
