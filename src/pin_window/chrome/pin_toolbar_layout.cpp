/*
 * Turns a pin's rectangle and its monitor's work area into rectangles for the chrome around it, by
 * plain arithmetic with no stored state. The toolbar's logical size and the popup reserve go into
 * place_pin_toolbar; the rectangle it returns then positions the tool picker and, together with
 * its above flag, the property bar. Lengths become physical through pin_chrome_physical, while
 * positions are worked out in 64 bits and narrowed at the end.
 */
#include "pin_window/chrome/pin_toolbar_layout.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "toolbar/pin_property_bar.hpp"

namespace brivanta::pin_window {
namespace {

// Widened before the addition, since a 32-bit origin plus an unsigned 32-bit width can pass the
// range of either type.
std::int64_t right_of(const DesktopRect& r) { return static_cast<std::int64_t>(r.x) + r.width; }
std::int64_t bottom_of(const DesktopRect& r) { return static_cast<std::int64_t>(r.y) + r.height; }

std::int32_t to_i32(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

// Right edges aligned with `right`, kept inside the work area; the left edge wins on a narrow one.
std::int32_t right_aligned_x(std::int64_t right, std::uint32_t width, const DesktopRect& work) {
    const std::int64_t x0 = right - width;
    if (x0 < work.x) return work.x;
    const std::int64_t room = std::max<std::int64_t>(static_cast<std::int64_t>(work.width) - width, 0);
    // With a work area from 0 to 1920, a 546 px bar and a right edge at 2100, x0 is 1554 and room
    // is 1374, so the bar starts at 1374.
    return to_i32(std::min(x0, work.x + room));
}

std::int64_t clamp_lower_wins(std::int64_t v, std::int64_t lower, std::int64_t upper) {
    // std::clamp is undefined when its lower bound exceeds its upper one, so the upper is raised
    // first: bounds 0 and -50 give 0.
    return std::clamp(v, lower, std::max(lower, upper));
}

}  // namespace

float pin_chrome_scale(float scale) { return std::isfinite(scale) && scale > 0.000001f ? scale : 1.0f; }

std::uint32_t pin_chrome_physical(float scale, float logical) {
    if (!std::isnormal(logical) || logical < 0) return 0;
    const double value = std::ceil(static_cast<double>(scale) * logical);
    // The negated test also catches a NaN, which a raw scale can bring in.
    if (!(value > 0)) return 0;
    // The range check precedes the cast because converting a double too large for the target type
    // is undefined.
    return value >= 4294967295.0 ? std::numeric_limits<std::uint32_t>::max() : static_cast<std::uint32_t>(value);
}

core::SizeF pin_toolbar_logical_size(std::uint64_t tool_count, std::uint32_t work_width, float scale) {
    const float s = pin_chrome_scale(scale);
    const std::uint64_t n = std::min(tool_count, kPinToolbarMaxTools);
    // Drag, edit, the tools and "more", then separator, undo, redo, separator, copy, save, finish.
    std::vector<float> widths(n + 3, 32.0f);
    for (const float w : {7.0f, 32.0f, 32.0f, 7.0f, 32.0f, 32.0f, 32.0f}) widths.push_back(w);
    // Seven tools make 494 px of items, plus 32 for the 16 gaps and the fixed 20: exactly the 546
    // cap. At scale 1 an eighth tool therefore wraps to a second row.
    float content = 20.0f + 2.0f * static_cast<float>(widths.size() - 1);
    for (const float w : widths) content += w;
    const float width = std::min(content, kPinToolbarMaxWidth);

    // One row's room is the physical window width, limited by the work area, turned back to
    // logical units less 16 for padding and border. The floor of 32 leaves space for one button.
    const double row_limit = std::max(
        static_cast<double>(std::min<std::uint64_t>(work_width, pin_chrome_physical(s, width))) / s - 16.0, 32.0);
    std::uint32_t rows = 1;
    double running = 0;
    for (const float w : widths) {
        // A row's first item has no gap before it and is never wrapped, so no row stays empty.
        const double candidate = running == 0 ? w : running + 2 + w;
        if (running > 0 && candidate > row_limit) {
            ++rows;
            running = w;
        } else {
            running = candidate;
        }
    }
    // One row is 48 high, two rows are 82.
    return {width, 32.0f * static_cast<float>(rows) + 2.0f * static_cast<float>(rows - 1) + 16.0f};
}

// The maximum over tools makes the reserve independent of the current tool, so changing tools does
// not by itself move the toolbar.
std::uint32_t pin_toolbar_popup_reserve(const DesktopRect& work, float scale) {
    const float s = pin_chrome_scale(scale);
    const core::RectF frame{static_cast<float>(work.x), static_cast<float>(work.y), static_cast<float>(work.width),
                            static_cast<float>(work.height)};
    std::uint32_t tallest = 0;
    for (std::uint8_t code = 0; code <= 23; ++code) {
        for (const std::uint64_t selected : {1u, 2u}) {
            const auto extent = pin_property_bar::toolbar_popup_extent(frame, s, static_cast<annotation::Tool>(code), selected, false);
            tallest = std::max(tallest, pin_chrome_physical(s, extent.height));
        }
    }
    return tallest;
}

PinToolbarPlacement place_pin_toolbar(const DesktopRect& pin, const DesktopRect& work, float scale,
                                      core::SizeF logical, std::uint32_t popup_reserve_height) {
    const float s = pin_chrome_scale(scale);
    const std::uint32_t w = std::min(pin_chrome_physical(s, logical.width), work.width);
    // From a work area of two pixels or more, one pixel is left over for the property bar.
    const std::uint32_t h = std::min(pin_chrome_physical(s, logical.height),
                                     work.height >= 2 ? work.height - 1 : work.height);
    const std::int64_t avail = std::max<std::int64_t>(static_cast<std::int64_t>(work.height) - h, 0);
    const std::int64_t gap = std::min<std::int64_t>(std::max<std::int64_t>(avail - 1, 0), pin_chrome_physical(s, 8));
    // Capped by what the toolbar leaves, so need never exceeds the work area's height. A 1040 px
    // area with a 48 px bar and a 200 px popup gives reserve 208 and need 256.
    std::int64_t reserve = gap + std::min<std::int64_t>(popup_reserve_height, std::max<std::int64_t>(avail - gap, 0));
    std::int64_t need = reserve + h;

    const std::int64_t margin = pin_chrome_physical(s, 8);
    // The sign is kept for the choice of side: a pin filling the work area has -8 below at scale 1
    // and 0 above, so the toolbar goes above.
    const std::int64_t below_signed = bottom_of(work) - std::max<std::int64_t>(bottom_of(pin) + margin, work.y);
    const std::int64_t room_below = std::max<std::int64_t>(0, below_signed);
    const std::int64_t room_above =
        std::max<std::int64_t>(0, std::min<std::int64_t>(bottom_of(work), pin.y - margin) - work.y);
    const std::int64_t one = h < work.height ? 1 : 0;

    bool above = false;
    if (room_below >= need) {
        above = false;
    } else if (room_above >= need) {
        above = true;
    } else {
        // Only the bar itself may fit: the side with more room, without the popup reserve.
        above = room_above >= below_signed;
        // Without these reductions the clamps below would still enforce the full reserve and push
        // the bar onto the pin, though it fits beside it.
        if (room_above >= h + one) reserve = one;
        if (room_below >= h + one) need = h + one;
    }

    std::int64_t y = 0;
    if (above) {
        // The reserve lies on the far side from the pin: above the bar here, below it in the other
        // branch, where need already includes it.
        y = clamp_lower_wins(pin.y - margin - h, work.y + reserve, bottom_of(work) - h);
    } else {
        y = clamp_lower_wins(bottom_of(pin) + margin, work.y, bottom_of(work) - need);
    }
    return {{right_aligned_x(right_of(pin), w, work), to_i32(y), w, h}, above};
}

DesktopRect place_pin_property_bar(const DesktopRect& toolbar, const DesktopRect& work, float scale,
                                   core::SizeF logical, bool toolbar_above) {
    const float s = pin_chrome_scale(scale);
    const std::uint32_t w = std::min(work.width, pin_chrome_physical(s, logical.width));
    // The property bar goes on the toolbar's far side, so only the space between the toolbar and
    // that edge counts.
    const std::int64_t space =
        std::max<std::int64_t>(toolbar_above ? toolbar.y - work.y : bottom_of(work) - bottom_of(toolbar), 0);
    const std::int64_t room = std::min<std::int64_t>(work.height, space);
    const std::int64_t gap = std::min<std::int64_t>(std::max<std::int64_t>(room - 1, 0), pin_chrome_physical(s, 8));
    // With 30 px of room at scale 1, the gap takes 8 and a 44 px bar shrinks to 22.
    std::int64_t h = std::min<std::int64_t>(std::max<std::int64_t>(room - gap, 0), pin_chrome_physical(s, logical.height));
    // Even without room the bar keeps one pixel; the clamp then holds it inside the work area,
    // over the toolbar if need be.
    if (h == 0 && work.height > 0) h = 1;
    const std::int64_t y0 = toolbar_above ? toolbar.y - gap - h : bottom_of(toolbar) + gap;
    const std::int64_t y = clamp_lower_wins(y0, work.y, bottom_of(work) - h);
    return {right_aligned_x(right_of(toolbar), w, work), to_i32(y), w, static_cast<std::uint32_t>(h)};
}

DesktopRect place_pin_tool_picker(const DesktopRect& toolbar, const DesktopRect& work, float scale,
                                  std::optional<float> button_centre_x) {
    const float s = pin_chrome_scale(scale);
    const std::uint32_t w = std::min(work.width, pin_chrome_physical(s, kPinToolPickerWidth));
    const std::uint32_t h = std::min(work.height, pin_chrome_physical(s, kPinToolPickerHeight));
    std::int64_t x = toolbar.x;
    if (button_centre_x && std::isfinite(*button_centre_x)) {
        // 178 is half the picker's width, so it is centred under the button: a centre of 300 at
        // scale 1.5 shifts it 183 px from the toolbar's left edge.
        x += static_cast<std::int64_t>(std::round((static_cast<double>(*button_centre_x) - 178.0) * s));
    }
    const std::int64_t gap = pin_chrome_physical(s, 6);
    std::int64_t y = bottom_of(toolbar) + gap;
    if (y + h > bottom_of(work)) y = toolbar.y - gap - h;
    x = clamp_lower_wins(x, work.x, right_of(work) - w);
    // When the picker fits neither below nor above, this moves it back inside the work area, where
    // it may cover the toolbar.
    y = clamp_lower_wins(y, work.y, bottom_of(work) - h);
    return {to_i32(x), to_i32(y), w, h};
}

}  // namespace brivanta::pin_window
