#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/colour_text.hpp"
#include "tools/measure_geometry.hpp"

// What the colour and measure tool keeps: the mode as one value, the pixel under the pointer, up
// to eight kept colours, the two measuring points and the converter's colour. The window changes it only through these
// operations.
namespace brivanta::tools {

// Stored values: append only.
enum class MeasureMode : std::uint8_t { pick_color = 0, measure_start = 1, measure_end = 2 };

struct KeptColor {
    PixelPoint at;
    Colour colour;
    friend bool operator==(const KeptColor&, const KeptColor&) = default;
};

inline constexpr std::size_t kKeptColorLimit = 8;

Colour colour_of(const PixelSample& sample);

class MeasureState {
public:
    MeasureMode mode() const { return mode_; }
    const std::optional<PixelSample>& hover() const { return hover_; }
    const std::vector<KeptColor>& kept() const { return kept_; }
    const std::optional<PixelPoint>& point_a() const { return a_; }
    const std::optional<PixelPoint>& point_b() const { return b_; }
    ColorNotation notation() const { return notation_; }
    bool rulers() const { return rulers_; }
    bool measuring() const { return mode_ != MeasureMode::pick_color; }

    // Measuring keeps its step when already measuring; picking leaves the points as they are.
    void set_measuring(bool measuring);
    void set_notation(ColorNotation notation) { notation_ = notation; }
    // The pixel under the pointer; true when it changed (a sample against none, another pixel or
    // another value).
    bool set_hover(std::optional<PixelSample> sample);
    // A press on a source pixel: picking keeps its colour (the oldest goes past eight); measuring
    // sets A (clearing B), then B, then a new A.
    void press(const PixelSample& sample);
    void clear_points();
    void clear_colors() { kept_.clear(); }
    // Turning the rulers moves the picture: the hover pixel is forgotten until the next move.
    void toggle_rulers();

    // The converter's colour, and the text it was last converted from or set to.
    const Colour& current() const { return current_; }
    const std::string& applied_text() const { return applied_text_; }
    // The colour a text names becomes the current one; a text that names none leaves it.
    core::Result<void> convert(std::string_view text);
    // The hovered or a kept colour becomes the current one; its hexadecimal text (for the field)
    // or none when there is no such colour.
    std::optional<std::string> use_hover();
    std::optional<std::string> use_kept(std::size_t index);

    // Clipboard texts in the current notation; none when there is nothing to copy.
    std::optional<std::string> hover_text() const;
    std::optional<std::string> kept_text(std::size_t index) const;
    std::optional<std::string> all_kept_text() const;
    std::optional<std::string> measurement_text() const;
    std::string current_text() const { return format_color_notation(current_, notation_); }

private:
    MeasureMode mode_ = MeasureMode::pick_color;
    std::optional<PixelSample> hover_;
    std::vector<KeptColor> kept_;
    std::optional<PixelPoint> a_;
    std::optional<PixelPoint> b_;
    ColorNotation notation_ = ColorNotation::Hex;
    bool rulers_ = true;
    Colour current_{0x4A, 0x90, 0xD9, 0xFF};
    std::string applied_text_ = "#4A90D9";

    std::string use(const Colour& colour);
};

}  // namespace brivanta::tools
