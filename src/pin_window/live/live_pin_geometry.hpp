#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/error.hpp"
#include "core/geometry.hpp"
#include "image/bgra_image.hpp"

// The arithmetic of a live pin: the source's status, the mirrored part of its client area, the
// zoom limits, the window around the picture with its 26 px header, the action menu's place and
// rows and the wheel's opacity step.
namespace brivanta::pin_window {

using core::DesktopRect;

inline constexpr std::int32_t kLivePinHeader = 26;
inline constexpr std::int32_t kLivePinCloseWidth = 24;
inline constexpr std::uint32_t kLivePinMenuWidth = 238;
inline constexpr std::uint32_t kLivePinMenuHeight = 150;
inline constexpr std::int32_t kLivePinMenuRowHeight = 30;

enum class LiveSourceStatus : std::uint8_t { visible = 0, minimized = 1, hidden = 2, closed = 3, unavailable = 4 };

// The header text of a status in the interface language.
std::string live_pin_status_label(LiveSourceStatus status);

// What the display says about the source window now.
struct LiveSourceFacts {
    bool exists = false;
    bool same_owner = false;      // the recorded process and client still own it
    bool cloaked = false;         // on another virtual desktop or withdrawn
    bool minimized = false;       // WM_STATE Iconic
    bool rects_readable = false;
    std::int32_t client_width = 0;
    std::int32_t client_height = 0;
};

// Closed before anything else, then unreadable or empty client areas, then cloaked, then minimised.
LiveSourceStatus live_source_status(const LiveSourceFacts& facts);

// The source's rectangles; all zero when it is closed or a query failed.
struct LiveSourceState {
    DesktopRect window_rect;
    DesktopRect frame_rect;
    core::Point<std::int32_t> client_origin;
    core::Size<std::int32_t> client_size;
    LiveSourceStatus status = LiveSourceStatus::unavailable;
};

// The mirrored part in the coordinates of a source image of `source_width` × `source_height`,
// which must be the size of the window rectangle or of the frame bounds; none when the content
// left the client area or a sum overflows.
std::optional<DesktopRect> live_thumbnail_source_rect(const DesktopRect& content_rect, const LiveSourceState& source,
                                                      std::uint32_t source_width, std::uint32_t source_height);

// The zoom a content of w × h may take: at most 8,000,000 pixels, 8192 px a side and 5 times the
// content, at least 0.1 (or the upper limit when that is smaller); 1 for an empty content or a
// zoom that is not finite.
float clamp_live_pin_zoom(std::uint32_t width, std::uint32_t height, float zoom);

// round(side × zoom), at least 1, saturated.
core::Size<std::uint32_t> live_pin_display_size(std::uint32_t width, std::uint32_t height, float zoom);

struct LivePinZoomed {
    DesktopRect display_rect;
    float zoom = 1;
};
// Zooms the picture about `anchor` (screen pixels): the point under the pointer stays there.
LivePinZoomed zoom_live_pin_rect(const DesktopRect& display_rect, std::uint32_t content_width,
                                 std::uint32_t content_height, float zoom, core::Point<std::int32_t> anchor);

// The live window around the picture: 26 px taller, its top edge 26 px above the picture.
DesktopRect live_pin_window_rect(const DesktopRect& display_rect);

// The part of the selection (screen pixels) inside the client area, relative to the client origin;
// refused when they do not meet.
core::Result<DesktopRect> live_pin_content_rect(const DesktopRect& selection, core::Point<std::int32_t> client_origin,
                                                core::Size<std::int32_t> client_size);

// The frozen image of the selection cut to `effective` (screen pixels, inside the selection).
core::Result<image::BgraImage> crop_live_frozen_image(const image::BgraImage& frozen, const DesktopRect& selection,
                                                      const DesktopRect& effective);

// A left press in the header's "×" (top 26 px, the last 24 px) closes the pin, even a locked one.
bool live_pin_close_hit(std::int32_t x, std::int32_t y, std::uint32_t display_width);

// The picture moved by a drag from `start_pointer` to `pointer`, saturated.
DesktopRect live_pin_dragged_rect(const DesktopRect& start, core::Point<std::int32_t> start_pointer,
                                  core::Point<std::int32_t> pointer);

// The action menu at the pointer inside the work area.
DesktopRect live_pin_menu_rect(core::Point<std::int32_t> pointer, const DesktopRect& work);

enum class LivePinMenuRow : std::uint8_t { make_static = 0, bring_forward = 1, restore_source = 2, click_through = 3,
                                           close = 4 };
std::optional<LivePinMenuRow> live_pin_menu_row_at(std::int32_t y);
std::string live_pin_menu_label(LivePinMenuRow row, bool click_through);

// Ctrl + wheel: 16 per notch, kept within 32..255.
std::uint8_t live_pin_wheel_opacity(std::uint8_t opacity, float notches);

}  // namespace brivanta::pin_window
