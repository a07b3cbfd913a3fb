#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/geometry.hpp"
#include "toolbar/popup_kind.hpp"

// The custom-colour dialog: hue strip, saturation/value field, presets and a hexadecimal entry; the
// picked colour goes to one of five targets.
namespace brivanta::toolbar {

enum class ColorTarget : std::uint8_t { Annotation = 0, TextOutline = 1, TextBackground = 2, FinishBorder = 3, FinishShadow = 4 };

inline constexpr std::array<std::uint32_t, 10> kColorPresets{0xFF4B5C, 0xFF934F, 0xFFD34D, 0x39C996, 0x2BB8C8,
                                                             0x5796FF, 0xBC8BFF, 0xFFFFFF, 0x8A94A0, 0x161B22};

std::string_view color_target_anchor_id(ColorTarget target);
// The popup shown instead when the picker of this target is toggled closed.
PopupKind color_target_return_popup(ColorTarget target);

struct Hsv {
    float h = 0, s = 0, v = 0;
};
Hsv rgb_to_hsv(std::uint32_t rgb);
std::uint32_t hsv_to_rgb(float h, float s, float v);
// "#" and six upper-case digits.
std::string hex_color_text(std::uint32_t rgb);
std::optional<std::uint32_t> parse_hex_color(std::string_view text);

enum class ColorDrag : std::uint8_t { None, HueStrip, Field };

// The picker's state without its widgets.
class ColorPickerModel {
public:
    ColorPickerModel(ColorTarget target, std::uint32_t initial);

    ColorTarget target() const { return target_; }
    std::uint32_t initial() const { return initial_; }
    const Hsv& hsv() const { return hsv_; }
    std::uint32_t current() const { return hsv_to_rgb(hsv_.h, hsv_.s, hsv_.v); }
    const std::string& hex_text() const { return hex_; }
    bool closed() const { return closed_; }
    ColorDrag drag() const { return drag_; }

    void set_hue_strip_bounds(const core::RectF& bounds) { hue_bounds_ = bounds; }
    void set_field_bounds(const core::RectF& bounds) { field_bounds_ = bounds; }
    // A press in an area starts its drag and applies the point at once.
    void press(ColorDrag area, float x, float y);
    void drag_to(float x, float y);
    void release() { drag_ = ColorDrag::None; }
    // The hex field's text changed (typed): a valid colour moves the marker, keeping the hue for greys.
    void edit_hex(std::string text);
    void pick_preset(std::uint32_t rgb);
    // The colour to hand over on OK or Enter; none while closed or for an invalid text.
    std::optional<std::uint32_t> apply() const;
    void cancel();

private:
    void take_colour(std::uint32_t rgb);

    ColorTarget target_;
    std::uint32_t initial_;
    Hsv hsv_;
    std::string hex_;
    ColorDrag drag_ = ColorDrag::None;
    std::optional<core::RectF> hue_bounds_, field_bounds_;
    bool closed_ = false;
};

}  // namespace brivanta::toolbar
