#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "image/bgra_image.hpp"
#include "pin_window/chrome/pin_presentation.hpp"
#include "pin_window/chrome/pin_presentation_preview.hpp"
#include "pin_window/chrome/preview_image_lifecycle.hpp"
#include "pin_window/pin_shadow_geometry.hpp"
#include "platform/types.hpp"
#include "ui/element.hpp"
#include "ui/executor.hpp"

namespace brivanta::ui {
class Window;
}  // namespace brivanta::ui

// How a pin with a finish frame draws in its transparent window: the shadow band behind the
// content, the content as tiles of its part on the desktop with the corners cut, and the border
// ring over it; the tiles are kept from frame to frame and rendered ahead of a resize. Without a
// compositor the window's alpha would show black, so the window is shaped to the framed outline
// instead and the shadow is left out.
namespace brivanta::pin_window {

class PinView;

// What one look was rendered for: the geometry, the shown picture (by identity), its part on the
// desktop, the window's part on the desktop and whether the shadow is drawn.
struct FramedLookKey {
    AppearanceGeometry geometry;
    const image::BgraImage* frame = nullptr;
    PixelRect visible;
    DesktopRect clip;
    bool shadow = true;
    friend bool operator==(const FramedLookKey&, const FramedLookKey&) = default;
};

struct FramedLook {
    FramedLookKey key;
    // Holds the picture the key names, so that its address is not reused meanwhile.
    std::shared_ptr<const image::BgraImage> frame;
    std::vector<PreviewTile> content;
    std::vector<PreviewTile> shadow;
};

struct PinFramedPresentation {
    // What the last frame showed, and what a coming resize rendered ahead.
    std::optional<FramedLook> body;
    std::optional<FramedLook> prestage;
    PreviewImageLifecycle lifecycle;
    // Images the looks let go of, held until no frame shows them any more.
    std::vector<ui::RenderImage> releasing;
    // The shape applied to the window: none while the whole window shows (a compositor runs).
    std::optional<std::vector<platform::PhysicalRect>> shape;
    bool compositor = true;
    // The once-a-second look at the window and its work area, and what it saw last.
    ui::Task poll;
    std::optional<std::pair<platform::PhysicalRect, platform::PhysicalRect>> polled;
};

// The framed content of a client of that size on the desktop: what the key of its look is.
core::Result<FramedLookKey> framed_look_key(const PinView& view, const platform::PhysicalRect& window_rect,
                                            bool shadow);

// The backdrop (shadow), the content and the frame (border) of a framed pin, in this order; the
// look is rendered again only when its key changed, and images no frame shows are let go. A
// failure becomes the pin's status and the pin shows what it can.
std::vector<ui::Element> render_pin_framed_content(PinView& view, ui::Window& window);

// Just before the window is resized to `target`: the look for that size is rendered ahead, so the
// first frame at the new size takes it as it is. Its failure is dropped: that frame renders.
void stage_pin_zoom_preview(PinView& view, const platform::PhysicalRect& target);

// The content's rounded outline in the window, for the glow around the pin; none without a style.
std::optional<ShadowOutline> pin_framed_outline(const PinView& view, const ui::Window& window);

// A framed pin looks at its window rectangle, its monitor's work area and whether a compositor
// runs once a second, and draws again when one of them changed.
void start_pin_geometry_poll(PinView& view, ui::Window& window);

}  // namespace brivanta::pin_window
