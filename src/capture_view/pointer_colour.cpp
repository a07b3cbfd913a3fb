/*
 * Samples the frozen scene under a canvas pixel, formats the colour as text and copies it. The
 * sampling goes through the magnifier's own patch function.
 */
#include "capture_view/pointer_colour.hpp"

#include <fmt/format.h>

#include "capture_view/capture_output.hpp"
#include "render/magnifier.hpp"

namespace brivanta::capture_view {

std::optional<std::uint32_t> colour_at(const CaptureView& view, core::Point<std::int32_t> pixel) {
    const auto source = capture_scene_source(view);
    const auto patch =
        render::sample_magnifier_patch(source.tile_set(), canvas_width(view), canvas_height(view), pixel.x, pixel.y);
    if (!patch) return std::nullopt;
    // Drops the top byte: 0xFF0A0B0C becomes 0x0A0B0C.
    return patch->colour & 0x00FFFFFFu;
}

std::string colour_text(std::uint32_t colour, bool rgb) {
    if (rgb) return fmt::format("rgb({}, {}, {})", (colour >> 16) & 0xFFu, (colour >> 8) & 0xFFu, colour & 0xFFu);
    // Padding keeps leading zeros, so 0x0A0B0C gives #0A0B0C here and rgb(10, 11, 12) above.
    return fmt::format("#{:06X}", colour & 0x00FFFFFFu);
}

bool copy_pointer_colour(CaptureView& view, CaptureHost& host) {
    // A failed sample (off the canvas) does nothing; the magnifier's own copy reports its refusals.
    const auto colour = colour_at(view, view.pointer.position());
    if (!colour) return false;
    const auto text = colour_text(*colour);
    if (auto copied = host.copy_text(text); !copied) {
        set_status(view, copied.error().message());
        // True means a colour was found and the status line was set, even though the clipboard
        // refused it.
        return true;
    }
    set_status(view, {"已复制颜色 " + text, "Color copied " + text});
    return true;
}

}  // namespace brivanta::capture_view
