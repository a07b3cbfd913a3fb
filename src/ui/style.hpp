#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ui/box_model.hpp"

namespace brivanta::ui {

// A length in logical pixels, a fraction of the containing block, or automatic.
struct Length {
    enum class Kind : std::uint8_t { automatic, pixels, fraction };
    Kind kind = Kind::automatic;
    float value = 0;

    static Length px(float v) { return {Kind::pixels, v}; }
    static Length frac(float f) { return {Kind::fraction, f}; }
    static Length full() { return frac(1); }
    bool is_auto() const { return kind == Kind::automatic; }
    // The resolved value, or nullopt when automatic or a fraction of an unknown size.
    std::optional<float> resolve(std::optional<float> containing) const {
        switch (kind) {
        case Kind::automatic:
            return std::nullopt;
        case Kind::pixels:
            return value;
        case Kind::fraction:
            if (!containing) return std::nullopt;
            return *containing * value;
        }
        return std::nullopt;
    }
    friend bool operator==(const Length&, const Length&) = default;
};

enum class Display : std::uint8_t { flex, grid, none };
enum class FlexDirection : std::uint8_t { row, column };
enum class Align : std::uint8_t { start, end, center, stretch };
enum class Justify : std::uint8_t { start, end, center, space_between, space_around, space_evenly };
enum class Position : std::uint8_t { relative, absolute };
enum class Overflow : std::uint8_t { visible, hidden, scroll };

enum class CursorKind : std::uint8_t {
    arrow,
    ibeam,
    crosshair,
    pointing_hand,
    open_hand,
    closed_hand,
    resize_left_right,
    resize_up_down,
    resize_nwse,
    resize_nesw,
    resize_all,
    not_allowed,
    wait,
    custom,
};

struct BoxShadow {
    Rgba color;
    Point offset;
    float blur = 0;
    float spread = 0;
    friend bool operator==(const BoxShadow&, const BoxShadow&) = default;
};

enum class FontWeight : std::uint16_t {
    thin = 100,
    light = 300,
    normal = 400,
    medium = 500,
    semibold = 600,
    bold = 700,
    black = 900,
};

// Text properties inherit from parent to child unless a child sets its own.
struct TextStyle {
    std::optional<std::string> family; // stored name; resolved through the font alias table
    std::optional<float> size;         // logical pixels
    std::optional<FontWeight> weight;
    std::optional<bool> italic;
    std::optional<float> line_height; // logical pixels; nullopt = the font's own
    std::optional<Rgba> color;
    std::optional<bool> no_wrap;
    std::optional<bool> ellipsis; // with no_wrap: cut with "…" when too long
    friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

struct Style {
    Display display = Display::flex;
    FlexDirection direction = FlexDirection::row;
    bool wrap = false;
    Align align_items = Align::stretch;
    std::optional<Align> align_self;
    Justify justify = Justify::start;
    float column_gap = 0; // between items along a row
    float row_gap = 0;    // between rows (wrapped lines, grid rows, column items)
    Edges padding;
    Edges margin;
    float grow = 0;
    float shrink = 1;
    Length basis;
    Length width, height;
    Length min_width, min_height; // automatic = content-based minimum for flex items
    Length max_width, max_height;
    Position position = Position::relative;
    std::optional<float> inset_top, inset_right, inset_bottom, inset_left;
    Overflow overflow_x = Overflow::visible;
    Overflow overflow_y = Overflow::visible;
    int grid_columns = 0; // with Display::grid: equal columns
    int grid_column_span = 1;

    std::optional<Rgba> background;
    Edges border_widths;
    Rgba border_color;
    Corners radii;
    float opacity = 1;
    std::vector<BoxShadow> shadows; // at most two are drawn
    std::optional<CursorKind> cursor;
    // False: the element itself is never the pointer's target (its children still may be), as a
    // layer that only draws over what lies under it.
    bool hit_target = true;
    TextStyle text;
    friend bool operator==(const Style&, const Style&) = default;
};

} // namespace brivanta::ui
