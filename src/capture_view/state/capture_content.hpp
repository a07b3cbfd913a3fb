#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "capture_view/cursor_overlay.hpp"
#include "core/geometry.hpp"
#include "image/pixel_rect.hpp"
#include "render/scene.hpp"

// What the view shows under its annotations: the frozen layers in canvas pixels (the canvas
// starts at 0, 0), the screens of the capture and the one the view works on, the captured
// pointer and whether outputs include it, and where the desktop sits in global pixels. Set when
// the view opens; a refresh swaps the frozen image and moves its stamp.
namespace brivanta::capture_view {

class CaptureContent {
public:
    const render::SceneSource& source() const { return source_; }
    // In canvas pixels, in layout order.
    const std::vector<image::PixelRect>& screens() const { return screens_; }
    std::size_t screen_index() const { return screen_index_; }
    const std::optional<CursorOverlay>& cursor_overlay() const { return cursor_overlay_; }
    bool include_cursor() const { return include_cursor_; }
    // The desktop's top-left corner in global pixels: canvas (0, 0).
    core::Point<std::int32_t> desktop_origin() const { return desktop_origin_; }
    // Moves when the frozen image is swapped.
    std::uint64_t source_stamp() const { return source_stamp_; }

    // The content a view opens with; a start screen that does not exist is the first.
    void open(render::SceneSource source, std::vector<image::PixelRect> screens, std::size_t screen_index,
              std::optional<CursorOverlay> cursor_overlay, core::Point<std::int32_t> desktop_origin) {
        source_ = std::move(source);
        source_.canvas.x = 0;
        source_.canvas.y = 0;
        screens_ = std::move(screens);
        screen_index_ = screen_index < screens_.size() ? screen_index : 0;
        cursor_overlay_ = std::move(cursor_overlay);
        desktop_origin_ = desktop_origin;
    }
    // A new freeze of the same desktop: its layers and pointer replace the old ones.
    void replace_image(render::SceneSource source, std::optional<CursorOverlay> cursor_overlay) {
        source_ = std::move(source);
        source_.canvas.x = 0;
        source_.canvas.y = 0;
        cursor_overlay_ = std::move(cursor_overlay);
        ++source_stamp_;
    }
    void set_cursor_overlay(std::optional<CursorOverlay> cursor_overlay) { cursor_overlay_ = std::move(cursor_overlay); }
    void set_include_cursor(bool include) { include_cursor_ = include; }
    void choose_screen(std::size_t index) { screen_index_ = index; }

private:
    render::SceneSource source_;
    std::vector<image::PixelRect> screens_;
    std::size_t screen_index_ = 0;
    std::optional<CursorOverlay> cursor_overlay_;
    bool include_cursor_ = false;
    core::Point<std::int32_t> desktop_origin_;
    std::uint64_t source_stamp_ = 1;
};

}  // namespace brivanta::capture_view
