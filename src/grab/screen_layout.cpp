/*
 * Does the geometry between monitors, the frozen desktop and selections, and pairs screen pixels
 * with their places. Two coordinate systems meet here: screen coordinates, and positions relative
 * to the desktop's origin; offset_rects goes from the first to the second and absolute_screen_rect
 * goes back. Rectangles are half-open, and their far edges are summed in 64 bits because position
 * plus width can pass the 32-bit range. The functions share no state, but the pixel lists borrow
 * their bytes through spans, so the screens must outlive them.
 */
#include "grab/screen_layout.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace brivanta::grab {

using core::Error;

// An empty list returns `start` unchanged, so a caller can chain several lists or seed it with
// limits that any rectangle replaces.
RectExtremes rect_extremes(std::span<const core::DesktopRect> rects, RectExtremes start) {
    for (const auto& r : rects) {
        start.left = std::min<std::int64_t>(start.left, r.x);
        start.top = std::min<std::int64_t>(start.top, r.y);
        start.right = std::max(start.right, std::int64_t{r.x} + r.width);
        start.bottom = std::max(start.bottom, std::int64_t{r.y} + r.height);
    }
    return start;
}

std::vector<core::DesktopRect> offset_rects(std::span<const core::DesktopRect> rects, std::int32_t origin_x, std::int32_t origin_y) {
    std::vector<core::DesktopRect> moved;
    moved.reserve(rects.size());
    for (const auto& r : rects) {
        // Wrapping subtraction, as the layout code of the other platforms does.
        moved.push_back({static_cast<std::int32_t>(static_cast<std::uint32_t>(r.x) - static_cast<std::uint32_t>(origin_x)),
                         static_cast<std::int32_t>(static_cast<std::uint32_t>(r.y) - static_cast<std::uint32_t>(origin_y)),
                         r.width, r.height});
    }
    return moved;
}

std::optional<core::DesktopRect> absolute_screen_rect(const ScreenLayout& layout, std::size_t index) {
    if (index >= layout.screens.size()) return std::nullopt;
    const auto& r = layout.screens[index];
    const std::int64_t x = std::int64_t{r.x} + layout.origin_x;
    const std::int64_t y = std::int64_t{r.y} + layout.origin_y;
    constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min(), kMax = std::numeric_limits<std::int32_t>::max();
    // The sums are tested while still 64-bit, so the casts below cannot change their value.
    if (r.x < 0 || r.y < 0 || x < kMin || x > kMax || y < kMin || y > kMax) return std::nullopt;
    return core::DesktopRect{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), r.width, r.height};
}

// All inputs must use the layout's relative coordinates. With screens at x 0 to 1920 and 1920 to
// 3840, a candidate covering both and a pointer at x = 2000 give the second screen. The candidate
// comes back unchanged if it covers fewer than two, or if the pointer is on no covered screen.
core::DesktopRect snap_to_covered_monitor(const core::DesktopRect& candidate, const ScreenLayout& layout, std::int32_t pointer_x,
                                   std::int32_t pointer_y) {
    std::size_t covered = 0;
    std::optional<core::DesktopRect> under_pointer;
    for (const auto& s : layout.screens) {
        // An empty screen inside the candidate would otherwise count as covered and could bring
        // the count to two.
        if (s.width == 0 || s.height == 0) continue;
        const bool whole = candidate.x <= s.x && candidate.y <= s.y &&
                           std::int64_t{s.x} + s.width <= std::int64_t{candidate.x} + candidate.width &&
                           std::int64_t{s.y} + s.height <= std::int64_t{candidate.y} + candidate.height;
        if (!whole) continue;
        ++covered;
        // The first match wins where screens overlap, but the loop goes on because `covered` still
        // needs the full count.
        if (!under_pointer && s.x <= pointer_x && pointer_x < std::int64_t{s.x} + s.width && s.y <= pointer_y &&
            pointer_y < std::int64_t{s.y} + s.height) {
            under_pointer = s;
        }
    }
    return under_pointer && covered >= 2 ? *under_pointer : candidate;
}

std::optional<LogicalRect> physical_to_logical_rect(const image::PixelRect& physical, float logical_width, float logical_height,
                                                    float scale) {
    // The finite test turns away infinity as well as NaN, so the divisions below start from usable
    // numbers.
    const auto positive = [](float v) { return std::isfinite(v) && v > 0; };
    if (!positive(logical_width) || !positive(logical_height) || !positive(scale)) return std::nullopt;
    if (physical.width == 0 || physical.height == 0) return std::nullopt;
    const std::uint64_t right_edge = std::uint64_t{physical.x} + physical.width;
    const std::uint64_t bottom_edge = std::uint64_t{physical.y} + physical.height;
    if (right_edge > std::numeric_limits<std::uint32_t>::max() || bottom_edge > std::numeric_limits<std::uint32_t>::max()) {
        return std::nullopt;
    }
    const float left = static_cast<float>(physical.x) / scale;
    const float top = static_cast<float>(physical.y) / scale;
    // Dividing by a very small scale can still overflow to infinity, although the scale itself
    // passed.
    if (!std::isfinite(left) || !std::isfinite(top)) return std::nullopt;
    // Only the far edges are clamped. With x = 100, width 300, scale 2 and a logical width of 150,
    // left is 50 and right is min(150, 200) = 150, so the width is 100. A rectangle starting past
    // the logical edge ends with left >= right and gives none.
    const float right = std::fmin(logical_width, static_cast<float>(right_edge) / scale);
    const float bottom = std::fmin(logical_height, static_cast<float>(bottom_edge) / scale);
    if (!std::isfinite(right) || !std::isfinite(bottom) || !(left < right) || !(top < bottom)) return std::nullopt;
    return LogicalRect{left, top, right - left, bottom - top};
}

std::vector<ScreenPixels> frozen_screen_pixels(const FrozenScreens& frozen) {
    std::vector<ScreenPixels> result;
    for (std::size_t i = 0; i < frozen.screens.size(); ++i) {
        result.push_back({frozen.screens[i].image().pixels, screen_rect_in_desktop(frozen, i)});
    }
    return result;
}

Result<std::vector<ScreenPixels>> refreshed_screen_pixels(const std::vector<FrozenDesktop>& screens,
                                                          const ScreenLayout& layout) {
    std::vector<ScreenPixels> result;
    for (std::size_t i = 0; i < screens.size(); ++i) {
        const auto& image = screens[i].image();
        if (image.pixels.empty()) {
            return Error::bad_input({"刷新截图没有有效像素", "Refreshed capture has no valid pixels"});
        }
        // A screen without a layout entry gets an empty rectangle. It then fails the byte count
        // below, as its pixels are not empty while 0 * 0 * 4 is 0.
        const core::DesktopRect rect = i < layout.screens.size() ? layout.screens[i] : core::DesktopRect{};
        // The sign tests must come first: a negative position cast to unsigned would become a huge
        // one.
        const bool inside = rect.x >= 0 && rect.y >= 0 &&
                            core::fits_within({static_cast<std::uint32_t>(rect.x), static_cast<std::uint32_t>(rect.y),
                                                rect.width, rect.height},
                                               layout.width, layout.height);
        if (!inside || image.width != rect.width || image.height != rect.height ||
            image.pixels.size() != std::size_t{rect.width} * rect.height * 4) {
            return Error::bad_input({"刷新截图的像素尺寸不一致", "Refreshed capture pixel sizes do not match"});
        }
        result.push_back({image.pixels, rect});
    }
    return result;
}

std::vector<FixtureScreenImage> fixture_screen_images(const ScreenLayout& layout, std::int32_t origin_x,
                                                      std::int32_t origin_y, FixtureFill fill) {
    std::vector<FixtureScreenImage> images;
    for (const auto& s : layout.screens) {
        image::BgraImage image{std::vector<std::uint8_t>(std::size_t{s.width} * s.height * 4), 0, s.width, s.height};
        for (std::uint32_t r = 0; r < s.height; ++r) {
            for (std::uint32_t c = 0; c < s.width; ++c) {
                // White stays as the value for FixtureFill::White and for any fill not handled
                // below.
                std::uint32_t value = 0xFFFFFFFFu;
                if (fill == FixtureFill::Coloured) {
                    value = 0xFFB87438u;
                } else if (fill == FixtureFill::Diagonal) {
                    // Seamless across neighbouring screens: the pattern runs on screen coordinates.
                    const std::int64_t d = (std::int64_t{r} + s.y) * 3 + (std::int64_t{c} + s.x);
                    // The remainder takes the sign of `d`, which is negative left of or above the
                    // origin, so 7 is added before the second modulo: d = -1 gives -1, then 6,
                    // hence white. Remainders 0 to 2 are black, making 3 of every 7 pixels in a
                    // row black.
                    value = ((d % 7) + 7) % 7 < 3 ? 0xFF000000u : 0xFFFFFFFFu;
                }
                std::memcpy(&image.pixels[(std::size_t{r} * s.width + c) * 4], &value, 4);
            }
        }
        images.push_back({std::make_shared<const image::BgraImage>(std::move(image)), s.x + origin_x, s.y + origin_y});
    }
    return images;
}

std::size_t frozen_screen_index_at(const FrozenScreens& frozen, std::int32_t x, std::int32_t y) {
    for (std::size_t i = 0; i < frozen.screens.size(); ++i) {
        const auto r = screen_rect_in_desktop(frozen, i);
        if (r.x <= x && x < std::int64_t{r.x} + r.width && r.y <= y && y < std::int64_t{r.y} + r.height) return i;
    }
    // Returned as stored, without a check against the number of screens.
    return frozen.cursor_screen;
}

std::optional<PickedArea> pick_screen_area(std::uint8_t mode, const image::PixelRect& canvas, std::span<const core::DesktopRect> screens,
                                           std::optional<std::pair<std::int32_t, std::int32_t>> pointer,
                                           std::size_t index) {
    constexpr std::uint32_t kSideLimit = 0x80000000u;
    // Positions are compared with the canvas directly, so it must start at 0,0. Sides below 2^31
    // also keep its far edges within signed 32 bits.
    if (canvas.x != 0 || canvas.y != 0 || !core::fits_within(canvas, canvas.width, canvas.height) ||
        canvas.width >= kSideLimit || canvas.height >= kSideLimit) {
        return std::nullopt;
    }
    const auto fits = [&](const core::DesktopRect& s) {
        return s.x >= 0 && s.y >= 0 &&
               core::fits_within({static_cast<std::uint32_t>(s.x), static_cast<std::uint32_t>(s.y), s.width, s.height},
                                  canvas.width, canvas.height);
    };
    if (mode == static_cast<std::uint8_t>(ScreenAreaMode::WholeCanvas)) {
        // The pointer plays no part in this mode; `index` is checked and passed through as the
        // screen, while the area is the full canvas.
        if (index < screens.size() && fits(screens[index])) return PickedArea{canvas, index};
        return std::nullopt;
    }
    // `index` is not used in this mode. Without a pointer the result is none, with no fallback to
    // another screen.
    if (mode == static_cast<std::uint8_t>(ScreenAreaMode::UnderPointer) && pointer) {
        const auto [px, py] = *pointer;
        for (std::size_t i = 0; i < screens.size(); ++i) {
            const auto& s = screens[i];
            if (fits(s) && s.x <= px && px < std::int64_t{s.x} + s.width && s.y <= py && py < std::int64_t{s.y} + s.height) {
                return PickedArea{{static_cast<std::uint32_t>(s.x), static_cast<std::uint32_t>(s.y), s.width, s.height}, i};
            }
        }
    }
    return std::nullopt;
}

std::optional<core::DesktopRect> monitor_union_bounds(std::span<const core::DesktopRect> rects) {
    if (rects.empty()) return std::nullopt;
    // The seeds are the opposite extremes, so the first rectangle replaces all four. They must not
    // reach the subtraction below unreplaced, which the empty-list return ensures.
    std::int64_t left = std::numeric_limits<std::int64_t>::max(), top = left;
    std::int64_t right = std::numeric_limits<std::int64_t>::min(), bottom = right;
    for (const auto& rect : rects) {
        left = std::min<std::int64_t>(left, rect.x);
        top = std::min<std::int64_t>(top, rect.y);
        right = std::max(right, std::int64_t{rect.x} + rect.width);
        bottom = std::max(bottom, std::int64_t{rect.y} + rect.height);
    }
    const std::int64_t width = right - left;
    const std::int64_t height = bottom - top;
    constexpr std::int64_t kLargest = std::numeric_limits<std::int32_t>::max();
    // Screens at x = -1920 (width 1920) and x = 0 (width 2560) give a width of 2560 - (-1920) =
    // 4480. If all rectangles are empty and share one point, the width is 0 and the result is
    // none.
    if (width < 1 || height < 1 || width > kLargest || height > kLargest) return std::nullopt;
    return core::DesktopRect{static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
                      static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)};
}

std::size_t pick_screen_for_rect(const image::PixelRect& rect, std::size_t preferred, std::span<const image::PixelRect> screens) {
    if (preferred < screens.size()) {
        if (const auto meet = core::intersect(rect, screens[preferred])) {
            // Whole-number form of the 15 % test, in 64 bits so the products do not wrap. For a
            // rectangle 200 wide and 100 high, an overlap 30 wide (3000 >= 3000) and 15 high is
            // just enough. Both sides must pass, so a full-width strip 14 high does not hold the
            // preferred screen.
            if (std::uint64_t{meet->width} * 100 >= std::uint64_t{rect.width} * 15 &&
                std::uint64_t{meet->height} * 100 >= std::uint64_t{rect.height} * 15)
                return preferred;
        }
    }
    std::optional<std::size_t> best;
    std::uint64_t best_area = 0;
    for (std::size_t i = 0; i < screens.size(); ++i) {
        const auto meet = core::intersect(rect, screens[i]);
        // The strict comparison keeps the first screen on equal areas and never picks an overlap
        // of zero area.
        if (meet && meet->area() > best_area) {
            best = i;
            best_area = meet->area();
        }
    }
    // With no overlap at all `preferred` comes back even if it is out of range, so check it before
    // using it as an index.
    return best.value_or(preferred);
}

}  // namespace brivanta::grab
