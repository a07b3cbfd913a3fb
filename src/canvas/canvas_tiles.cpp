/*
 * Sorts a canvas source into what is drawn of it. A solid source yields its colour and no tiles;
 * any other source pairs preview i with the rectangle of part i, so the previews must keep the
 * parts' order.
 */
#include "canvas/canvas_tiles.hpp"

#include "canvas/source/source_screens.hpp"

namespace brivanta::canvas {

SourceDisplay canvas_source_display(const CanvasSource& source, const std::vector<RenderImage>& previews) {
    SourceDisplay display;
    display.desktop = std::holds_alternative<DesktopFramesVariant>(source.variant) ||
                      std::holds_alternative<FrozenScreensVariant>(source.variant);
    if (const auto* solid = std::get_if<SolidVariant>(&source.variant)) {
        display.solid_colour = solid->colour;
        return display;
    }
    for (std::size_t i = 0; i < previews.size(); ++i)
        display.tiles.push_back({previews[i], capture_screen_rect_f32(source, i)});
    return display;
}

}  // namespace brivanta::canvas
