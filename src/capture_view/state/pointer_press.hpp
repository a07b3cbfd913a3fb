#pragma once

#include <cstdint>
#include <optional>
#include <variant>

#include "core/geometry.hpp"
#include "image/pixel_rect.hpp"

// The view's own primary press on the canvas, from its press to its release: the press pixel and
// what the press is, a press inside the highlighted window target or any other press.
namespace brivanta::capture_view {

// A press inside the highlighted window target. Its release selects the target, unless the drag
// left the target or went further than 5 × the window scale from the press: then the press was
// handed to the editor, which draws a new area from the press point.
class HoverPress {
public:
    explicit HoverPress(image::PixelRect rect) : rect_(rect) {}
    const image::PixelRect& rect() const { return rect_; }
    bool left_target() const { return left_target_; }
    bool handed_to_editor() const { return handed_to_editor_; }
    void leave_target() { left_target_ = true; }
    void hand_to_editor() { handed_to_editor_ = true; }

private:
    image::PixelRect rect_;
    bool left_target_ = false;
    bool handed_to_editor_ = false;
};

class PointerPress {
public:
    using Pixel = core::Point<std::int32_t>;

    bool active() const { return press_.has_value(); }
    std::optional<Pixel> pixel() const { return press_ ? std::optional{press_->pixel_} : std::nullopt; }

    void begin(Pixel pixel, std::optional<image::PixelRect> probed_target = std::nullopt) {
        press_ = Press{pixel, CanvasPress{probed_target, std::nullopt}};
    }
    void begin_on_target(Pixel pixel, image::PixelRect target) { press_ = Press{pixel, HoverPress{target}}; }
    void end() { press_.reset(); }

    // The press inside the highlighted target, while it holds the target.
    const HoverPress* target_hold() const { return press_ ? std::get_if<HoverPress>(&press_->kind_) : nullptr; }
    HoverPress* target_hold() { return press_ ? std::get_if<HoverPress>(&press_->kind_) : nullptr; }
    // The target lets go of the press, which goes on as a press on the canvas.
    std::optional<HoverPress> take_target_hold() {
        const auto* hold = target_hold();
        if (!hold) return std::nullopt;
        auto taken = *hold;
        press_->kind_ = CanvasPress{};
        return taken;
    }
    void drop_target_hold() { take_target_hold(); }

    std::optional<image::PixelRect> probed_target() const {
        const auto* canvas = canvas_press();
        return canvas ? canvas->probed_target_ : std::nullopt;
    }
    void drop_probed_target() {
        if (auto* canvas = canvas_press()) canvas->probed_target_.reset();
    }

    std::optional<Pixel> new_area_origin() const {
        const auto* canvas = canvas_press();
        return canvas ? canvas->new_area_origin_ : std::nullopt;
    }
    // The press began drawing a new area from its pixel.
    void mark_new_area() {
        if (auto* canvas = canvas_press()) canvas->new_area_origin_ = press_->pixel_;
    }
    void drop_new_area_origin() {
        if (auto* canvas = canvas_press()) canvas->new_area_origin_.reset();
    }

private:
    // Any other press: the window or control under it when no target was highlighted (a click on
    // it, moved at most 2 pixels, selects it) and, once the press began drawing a new area (not
    // moving or resizing one), its press pixel for the selection bar.
    struct CanvasPress {
        std::optional<image::PixelRect> probed_target_;
        std::optional<Pixel> new_area_origin_;
    };
    struct Press {
        Pixel pixel_;
        std::variant<CanvasPress, HoverPress> kind_;
    };
    const CanvasPress* canvas_press() const { return press_ ? std::get_if<CanvasPress>(&press_->kind_) : nullptr; }
    CanvasPress* canvas_press() { return press_ ? std::get_if<CanvasPress>(&press_->kind_) : nullptr; }

    std::optional<Press> press_;
};

}  // namespace brivanta::capture_view
