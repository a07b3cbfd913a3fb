#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "canvas/canvas_units.hpp"
#include "image/pixel_rect.hpp"
#include "render/magnifier.hpp"
#include "ui/element.hpp"

// The magnifier beside the pointer before an area is chosen: the pixel grid round the pointer, the
// colour under it and its coordinates.
namespace brivanta::canvas {

enum class ColourFormat : std::uint8_t { hex, rgb };
enum class CoordinateMode : std::uint8_t { desktop, relative };

struct ReadoutInput {
    std::int64_t pointer_x = 0;  // image pixels
    std::int64_t pointer_y = 0;
    std::uint32_t canvas_width = 0;
    std::uint32_t canvas_height = 0;
    std::int32_t canvas_origin_x = 0;  // the canvas's top-left on the desktop
    std::int32_t canvas_origin_y = 0;
    std::uint32_t colour = 0;  // 0x??RRGGBB; the alpha byte is ignored
    ColourFormat format = ColourFormat::hex;
    CoordinateMode mode = CoordinateMode::desktop;
    std::optional<image::PixelRect> selection{};
};

struct Readout {
    std::string colour;       // "#RRGGBB" or "rgb(r, g, b)"
    std::string coordinates;  // "( X , Y )"
    friend bool operator==(const Readout&, const Readout&) = default;
};

// None when the pointer is off the canvas or the selection does not fit in it.
std::optional<Readout> magnifier_readout(const ReadoutInput& input);

// The panel's size and place beside the pointer, logical pixels, kept on the screen under it.
inline constexpr float kMagnifierWidth = 198;
float magnifier_panel_height(std::string_view hint);
ui::Point magnifier_panel_origin(ui::Point pointer, const ui::Bounds& screen, float panel_height);

struct MagnifierInput {
    std::shared_ptr<const render::MagnifierPatch> patch;
    Readout readout;
    ui::Point pointer;      // logical, relative to the element the panel is placed in
    ui::Bounds screen;      // the screen under the pointer, same space
    std::optional<std::string> hover_label{};  // the hover target's label
    CanvasPalette palette;
};

// The shortcut line at the panel's foot: "Shift 切换格式 · P 切换坐标" in the interface language.
std::string_view magnifier_shortcut_hint();

ui::Element magnifier_panel(const MagnifierInput& input);

// A full-size canvas showing 15 × 11 pixels round the patch's sampled pixel at 12 px each, with a
// grid and the sampled pixel outlined.
ui::Element magnifier_zoom_canvas(std::shared_ptr<const render::MagnifierPatch> patch);

}  // namespace brivanta::canvas
