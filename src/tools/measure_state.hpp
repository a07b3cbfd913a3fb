#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/colour_text.hpp"
#include "tools/measure_geometry.hpp"

// What the colour and measure tool keeps: the mode as one value, the pixel under the pointer, up
// to eight kept colours and the two measuring points. The window changes it only through these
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

    // Clipboard texts in the current notation; none when there is nothing to copy.
    std::optional<std::string> hover_text() const;
    std::optional<std::string> kept_text(std::size_t index) const;
    std::optional<std::string> all_kept_text() const;
    std::optional<std::string> measurement_text() const;

private:
    MeasureMode mode_ = MeasureMode::pick_color;
    std::optional<PixelSample> hover_;
    std::vector<KeptColor> kept_;
    std::optional<PixelPoint> a_;
    std::optional<PixelPoint> b_;
    ColorNotation notation_ = ColorNotation::Hex;
    bool rulers_ = true;
};

}  // namespace brivanta::tools
