/*
 * Converts colours between packed 0xRRGGBB, HSV and hexadecimal text, and keeps the colour
 * dialog's state on top of those conversions. HSV is the working colour: drags change it directly,
 * while typed text and presets go through take_colour. Drags and presets then rewrite the hex text
 * from HSV; typed text is kept as entered, so it may disagree with HSV while it is incomplete. The
 * area bounds must be set before a press can move the colour. Once cancelled, the model ignores
 * further edits and yields no colour.
 */
#include "toolbar/color_picker.hpp"

#include <algorithm>
#include <cmath>

#include "settings/text_rules.hpp"

namespace brivanta::toolbar {
namespace {

// Channels differ in steps of 1/255, about 0.0039, so only equal channels fall under this limit.
constexpr float kTiny = 1.0f / 8388608.0f;  // 2^-23

float channel(std::uint32_t rgb, int shift) { return static_cast<float>((rgb >> shift) & 0xFF) / 255.0f; }

std::optional<std::uint32_t> hex_digit(char c) {
    if (c >= '0' && c <= '9') return static_cast<std::uint32_t>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<std::uint32_t>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<std::uint32_t>(c - 'A' + 10);
    return std::nullopt;
}

}  // namespace

std::string_view color_target_anchor_id(ColorTarget target) {
    return *popup_anchor_id(PopupKind::CustomColor, static_cast<std::uint8_t>(target));
}

PopupKind color_target_return_popup(ColorTarget target) {
    switch (target) {
        case ColorTarget::TextOutline: return PopupKind::TextOutlineStyle;
        case ColorTarget::TextBackground: return PopupKind::TextBackgroundStyle;
        case ColorTarget::FinishBorder: case ColorTarget::FinishShadow: return PopupKind::Finish;
        case ColorTarget::Annotation: break;
    }
    return PopupKind::None;
}

// Hue is in degrees from 0 up to 360, saturation and value in 0 to 1. 0xFF934F has delta 176/255
// and sector 68/176 = 0.386, giving hue 23.2, saturation 0.69 and value 1.
Hsv rgb_to_hsv(std::uint32_t rgb) {
    const float r = channel(rgb, 16), g = channel(rgb, 8), b = channel(rgb, 0);
    const float max = std::max({r, g, b});
    const float delta = max - std::min({r, g, b});
    float h = 0;
    // Greys keep hue 0, which also avoids dividing by a zero delta.
    if (delta > kTiny) {
        if (max == r) {
            float sector = std::fmod((g - b) / delta, 6.0f);
            // Reds with more blue than green come out negative: 0xFF4B5C gives -17/180, moved up
            // to 5.906, which is hue 354.3.
            if (sector < 0) sector += 6;
            h = 60 * sector;
        } else if (max == g) {
            h = 60 * ((b - r) / delta + 2);
        } else {
            h = 60 * ((r - g) / delta + 4);
        }
    }
    return {h, max <= kTiny ? 0 : delta / max, max};
}

std::uint32_t hsv_to_rgb(float h, float s, float v) {
    float hue = std::fmod(h, 360.0f);
    if (hue < 0) hue += 360;
    const float sector = hue / 60;
    s = std::clamp(s, 0.0f, 1.0f);
    v = std::clamp(v, 0.0f, 1.0f);
    const float c = s * v;
    const float x = c * (1 - std::abs(std::fmod(sector, 2.0f) - 1));
    const float m = v - c;
    float r = 0, g = 0, b = 0;
    switch (static_cast<int>(sector)) {
        case 0: r = c, g = x; break;
        case 1: r = x, g = c; break;
        case 2: g = c, b = x; break;
        case 3: g = x, b = c; break;
        case 4: r = x, b = c; break;
        // A tiny negative hue can round to exactly 360 above, giving sector 6; x is 0 there, so
        // this branch still yields the red end.
        default: r = c, b = x; break;
    }
    const auto pack = [m](float value) {
        return static_cast<std::uint32_t>(std::clamp(std::round((value + m) * 255), 0.0f, 255.0f));
    };
    return (pack(r) << 16) | (pack(g) << 8) | pack(b);
}

std::string hex_color_text(std::uint32_t rgb) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text = "#";
    for (int shift = 20; shift >= 0; shift -= 4) text.push_back(kDigits[(rgb >> shift) & 0xF]);
    return text;
}

std::optional<std::uint32_t> parse_hex_color(std::string_view text) {
    text = settings::trim_unicode(text);
    if (text.starts_with('#')) text.remove_prefix(1);
    if (text.size() != 3 && text.size() != 6) return std::nullopt;
    std::uint32_t rgb = 0;
    for (const char c : text) {
        const auto digit = hex_digit(c);
        if (!digit) return std::nullopt;
        // In the short form each digit is doubled, since 17 * d is the byte dd: "F80" becomes
        // 0xFF8800.
        rgb = text.size() == 3 ? (rgb << 8) | (*digit * 17) : (rgb << 4) | *digit;
    }
    return rgb;
}

// hsv_ and hex_ are built from initial_, so it must stay declared before them.
ColorPickerModel::ColorPickerModel(ColorTarget target, std::uint32_t initial)
    : target_(target), initial_(initial & 0xFFFFFF), hsv_(rgb_to_hsv(initial_)), hex_(hex_color_text(initial_)) {}

void ColorPickerModel::press(ColorDrag area, float x, float y) {
    if (closed_) return;
    drag_ = area;
    drag_to(x, y);
}

void ColorPickerModel::drag_to(float x, float y) {
    if (closed_ || drag_ == ColorDrag::None) return;
    const auto fraction = [](float at, float start, float length) {
        // Points outside the area clamp to its edge, and the minimum length of 1 avoids dividing
        // by zero.
        return std::clamp((at - start) / std::max(length, 1.0f), 0.0f, 1.0f);
    };
    if (drag_ == ColorDrag::HueStrip && hue_bounds_) {
        // Stopping at 359.9 keeps the right end from reaching 360, which hsv_to_rgb wraps to 0.
        hsv_.h = fraction(x, hue_bounds_->x, hue_bounds_->width) * 359.9f;
    } else if (drag_ == ColorDrag::Field && field_bounds_) {
        hsv_.s = fraction(x, field_bounds_->x, field_bounds_->width);
        hsv_.v = 1 - fraction(y, field_bounds_->y, field_bounds_->height);
    }
    hex_ = hex_color_text(current());
}

void ColorPickerModel::take_colour(std::uint32_t rgb) {
    const auto picked = rgb_to_hsv(rgb);
    hsv_.s = picked.s;
    hsv_.v = picked.v;
    // A grey or black has no hue of its own; taking its 0 would throw the strip back to red.
    if (picked.s > 0 && picked.v > 0) hsv_.h = picked.h;
}

void ColorPickerModel::edit_hex(std::string text) {
    if (closed_) return;
    hex_ = std::move(text);
    if (const auto rgb = parse_hex_color(hex_)) take_colour(*rgb);
}

void ColorPickerModel::pick_preset(std::uint32_t rgb) {
    if (closed_) return;
    take_colour(rgb);
    hex_ = hex_color_text(current());
}

std::optional<std::uint32_t> ColorPickerModel::apply() const {
    if (closed_) return std::nullopt;
    // Reads the text and not HSV, so a half-typed entry yields nothing although HSV still holds
    // the last valid colour.
    return parse_hex_color(hex_);
}

void ColorPickerModel::cancel() {
    drag_ = ColorDrag::None;
    closed_ = true;
}

}  // namespace brivanta::toolbar
