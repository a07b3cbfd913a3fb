/*
 * Holds the small calculations behind the capture window: the magnifier's pixel patch, the choice
 * of a screen for a rectangle, the state of the editor's area and the next wake time. They keep no
 * state of their own; the area functions change flags that the caller passes in. One of these
 * tests the area against its canvas, the other reacts to a changed area, and both rely on the same
 * test of usability.
 */
#include "capture_window/window_helpers.hpp"

#include <algorithm>

namespace brivanta::capture_window {

namespace {

constexpr std::uint32_t kPatchSide = 24;
constexpr auto kWakeDelay = std::chrono::milliseconds(220);

}  // namespace

std::optional<MagnifierPatch> sample_magnifier_patch(const render::TileSet& source, std::uint32_t width,
                                                     std::uint32_t height, std::int32_t x, std::int32_t y) {
    if (x < 0 || y < 0 || static_cast<std::uint32_t>(x) >= width || static_cast<std::uint32_t>(y) >= height)
        return std::nullopt;
    const auto ux = static_cast<std::uint32_t>(x), uy = static_cast<std::uint32_t>(y);
    const std::uint32_t pw = std::min(width, kPatchSide), ph = std::min(height, kPatchSide);
    // Puts the pointer 12 pixels into the patch, then clamps at both ends without unsigned
    // wrap-around. In a 1920 wide source, x = 100 starts at 88, x = 5 at 0, and x = 1915 at 1896,
    // where the sampled pixel is column 19.
    const std::uint32_t px = std::min(ux > 12 ? ux - 12 : 0, width - pw);
    const std::uint32_t py = std::min(uy > 12 ? uy - 12 : 0, height - ph);
    MagnifierPatch patch;
    patch.image = render::compose_tile_canvas(source, {px, py, pw, ph});
    // The size has to be confirmed before the pixel below is addressed directly in the buffer.
    if (patch.image.width != pw || patch.image.height != ph || !patch.image.has_consistent_size())
        return std::nullopt;
    patch.pixel_x = ux - px;
    patch.pixel_y = uy - py;
    // Four bytes per pixel, in the order blue, green, red: bytes 10, 20, 30 in hexadecimal become
    // 0x302010.
    const std::uint8_t* p = patch.image.pixels.data() + (static_cast<std::size_t>(patch.pixel_y) * pw + patch.pixel_x) * 4;
    patch.colour = (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
    return patch;
}

std::size_t pick_screen_for_rect(const PixelRect& rect, std::size_t preferred, std::span<const PixelRect> screens) {
    if (preferred < screens.size()) {
        if (const auto meet = core::intersect(rect, screens[preferred])) {
            // Whole-number form of "at least 15 %", widened to 64 bits so the products cannot
            // overflow. A rectangle 400 wide needs 60 pixels on the screen, as 60 * 100 = 400 *
            // 15; the height must pass as well.
            if (std::uint64_t{meet->width} * 100 >= std::uint64_t{rect.width} * 15 &&
                std::uint64_t{meet->height} * 100 >= std::uint64_t{rect.height} * 15)
                return preferred;
        }
    }
    std::optional<std::size_t> best;
    std::uint64_t best_area = 0;
    for (std::size_t i = 0; i < screens.size(); ++i) {
        const auto meet = core::intersect(rect, screens[i]);
        if (meet && meet->area() > best_area) {
            best = i;
            best_area = meet->area();
        }
    }
    // If nothing overlaps, the preferred index comes back as given, even when it is not a valid
    // one.
    return best.value_or(preferred);
}

namespace {

bool usable(const EditorArea& editor) {
    return editor.present && editor.area &&
           core::fits_within(*editor.area, editor.canvas_width, editor.canvas_height);
}

}  // namespace

bool editor_area_within_canvas(AreaFlags& flags, const EditorArea& editor) {
    if (!editor.present) return false;
    if (usable(editor)) {
        // A refresh is requested just on the change from unusable to usable; otherwise a pending
        // refresh request is left alone.
        if (flags.unusable) flags = {true, false};
        return true;
    }
    flags.unusable = true;
    return false;
}

void note_editor_area_change(AreaFlags& flags, const EditorArea& editor,
                             const std::optional<std::optional<PixelRect>>& new_area) {
    // The outer optional says whether a change was given at all, the inner one whether there is an
    // area. Changes are ignored while the editor's own area is unusable.
    if (!new_area || !usable(editor)) return;
    if (!*new_area || !(**new_area == *editor.area)) flags = {true, false};
}

std::optional<Instant> earliest_wake_deadline(std::optional<Instant> start,
                                              std::span<const std::optional<Instant>> pending, Instant now) {
    std::optional<Instant> earliest = start;
    for (const auto& instant : pending) {
        if (!instant) continue;
        // An instant 100 ms old yields a wake 120 ms ahead; one 300 ms old is past its delay, so
        // it is used unchanged and is due at once. The start value gets no delay.
        const Instant candidate = *instant + kWakeDelay > now ? *instant + kWakeDelay : *instant;
        if (!earliest || candidate < *earliest) earliest = candidate;
    }
    return earliest;
}

}  // namespace brivanta::capture_window
