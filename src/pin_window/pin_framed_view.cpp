/*
 * Renders a framed pin as three layers: shadow tiles, picture tiles and border. A render builds a
 * key from the window's rectangle, shapes the window, brings the shown look (the body) up to that
 * key, retires images no longer used and then builds the canvases. A look for a coming rectangle
 * can be rendered ahead as the prestage, which the following update adopts or lets go. A repeating
 * timer asks for a render when the window's surroundings change. These steps share one
 * PinFramedPresentation, created on first use.
 */
#include "pin_window/pin_framed_view.hpp"

#include <algorithm>
#include <cmath>

#include "pin_window/chrome/appearance_paint.hpp"
#include "pin_window/chrome/pin_menu_window.hpp"
#include "pin_window/pin_bounds.hpp"
#include "pin_window/pin_finish_frame.hpp"
#include "pin_window/pin_view.hpp"
#include "platform/layered_window.hpp"
#include "platform/window_attributes.hpp"
#include "ui/app.hpp"
#include "ui/painter.hpp"

namespace brivanta::pin_window {

namespace {

constexpr int kGeometryPollMs = 1000;

PinFramedPresentation& presentation_of(PinView& view) {
    PinPresentation& presentation = view.presentation();
    if (!presentation.framed()) {
        auto framed = std::make_unique<PinFramedPresentation>();
        framed->compositor = platform::compositing_manager_running().value_or(false);
        presentation.set_framed(std::move(framed));
    }
    return *presentation.framed();
}

// Images are not destroyed here, only moved to the releasing list, from which the callback in
// retire_images() erases them. Clearing then drops the emptied tiles.
void let_go(PinFramedPresentation& presentation, FramedLook& look) {
    for (auto* tiles : {&look.content, &look.shadow}) {
        for (auto& tile : *tiles) presentation.releasing.push_back(std::move(tile.image));
        tiles->clear();
    }
}

core::Result<FramedLook> render_look(const PinView& view, const FramedLookKey& key) {
    FramedLook look;
    look.key = key;
    // The key holds only the frame's address, so the look keeps the frame itself: while the look
    // lives, no new frame can turn up at that address and pass for the old one.
    look.frame = view.shown_frame();
    const pin::PlaneSource source = frame_plane_source(*look.frame);
    BRIVANTA_TRY(look.content, render_preview_tile_images(key.geometry, source, key.visible));
    if (key.shadow) look.shadow = render_appearance_shadow(key.geometry, key.clip);
    return look;
}

// The body of this frame: the look rendered ahead when it is this frame's, else the one shown
// before when it still is, else a new one.
core::Result<void> update_body(PinView& view, PinFramedPresentation& presentation, const FramedLookKey& key) {
    auto& body = presentation.body;
    auto& prestage = presentation.prestage;
    const bool body_current = body && body->key == key;
    // A body that already matches wins, so its images are kept and the prestage is let go;
    // otherwise a matching prestage replaces the body without rendering.
    if (prestage && prestage->key == key && !body_current) {
        if (body) let_go(presentation, *body);
        body = std::move(prestage);
    } else if (prestage) {
        let_go(presentation, *prestage);
    }
    // Moving out of an optional leaves it engaged, so it is emptied here. A prestage therefore
    // lasts until the next update at most.
    prestage.reset();
    if (body && body->key == key) return core::ok();
    // The new look is rendered before the old one is let go: if rendering fails, the old body
    // stays and can still be painted.
    BRIVANTA_TRY(auto look, render_look(view, key));
    if (body) let_go(presentation, *body);
    body = std::move(look);
    return core::ok();
}

// Every frame: the images of this frame are the body's; what left it is released from here.
void retire_images(PinView& view, PinFramedPresentation& presentation) {
    std::vector<std::uint64_t> shown;
    if (const auto& body = presentation.body) {
        for (const auto* tiles : {&body->content, &body->shadow}) {
            for (const auto& tile : *tiles) shown.push_back(tile.image.id());
        }
    }
    std::vector<std::uint64_t> dropped;
    // The ids are copied first because the callback below erases from the releasing list itself.
    for (const auto& image : presentation.releasing) dropped.push_back(image.id());
    auto& releasing = presentation.releasing;
    const auto failure = presentation.lifecycle.retire(shown, dropped, [&releasing](std::uint64_t id) {
        std::erase_if(releasing, [id](const ui::RenderImage& image) { return image.id() == id; });
        return core::ok();
    });
    if (failure) view.status().set(core::BilingualText::untranslated(*failure));
}

// Without a compositor the window's alpha shows black: the window takes the framed outline as its
// shape (the desktop shows around it, the shadow is left out). With one the whole window shows.
void shape_window(PinFramedPresentation& presentation, ui::Window& window, const AppearanceGeometry& geometry) {
    std::optional<std::vector<platform::PhysicalRect>> shape;
    if (!presentation.compositor) {
        const RoundedDeviceRect outer = appearance_outer_shape(geometry);
        // Rounds outwards so the shape covers the whole outline: x 10.4 and width 99.3 end at
        // 109.7, giving left 10, right edge 110 and width 100.
        const auto left = static_cast<std::int32_t>(std::floor(outer.x));
        const auto top = static_cast<std::int32_t>(std::floor(outer.y));
        const PinMenuPhysicalRect rect{left, top, static_cast<std::int32_t>(std::ceil(outer.x + outer.width)) - left,
                                       static_cast<std::int32_t>(std::ceil(outer.y + outer.height)) - top};
        shape.emplace();
        for (const auto& row : rounded_region_rects(rect, static_cast<std::int32_t>(std::lround(2 * outer.radius_x)))) {
            shape->push_back({row.x, row.y, row.width, row.height});
        }
    }
    if (shape == presentation.shape) return;
    const std::vector<platform::PhysicalRect> none;
    // An empty list stands for no shape. The shape is recorded only when the platform took it, so
    // a refused one is tried again on the next render.
    if (platform::set_window_region(window.native_window(), shape ? *shape : none)) presentation.shape = std::move(shape);
}

ui::Bounds logical(const DesktopRect& rect, float scale) {
    const auto at = [scale](double v) { return static_cast<float>(v / scale); };
    return {{at(rect.x), at(rect.y)}, {at(rect.width), at(rect.height)}};
}

ui::Element tiles_canvas(std::vector<PreviewTile> tiles, float scale) {
    return ui::canvas([tiles = std::move(tiles), scale](const ui::Bounds&, ui::Painter& painter) {
               // One image pixel on one device pixel: nearest sampling keeps it exact.
               for (const auto& tile : tiles) painter.paint_image(tile.image, logical(tile.rect, scale), 1, 1);
           })
        .absolute()
        .left(0)
        .top(0)
        .w(ui::Length::full())
        .h(ui::Length::full());
}

ui::Element border_canvas(const AppearanceGeometry& geometry, float scale) {
    return ui::canvas([paint = appearance_border_paint(geometry), scale](const ui::Bounds&, ui::Painter& painter) {
               if (!paint) return;
               ui::Path path;
               for (const auto& polygon : paint->polygons) {
                   for (std::size_t k = 0; k < polygon.size(); ++k) {
                       const ui::Point p{polygon[k].x / scale, polygon[k].y / scale};
                       if (k == 0) {
                           path.move_to(p);
                       } else {
                           path.line_to(p);
                       }
                   }
                   path.close();
               }
               painter.fill_path(path, ui::rgba(paint->rgba));
           })
        .absolute()
        .left(0)
        .top(0)
        .w(ui::Length::full())
        .h(ui::Length::full());
}

} // namespace

// Gathers what a look is rendered from, so equal keys mean an existing look can be reused. The
// rectangle is an argument because the zoom preview asks about one the window does not have yet.
core::Result<FramedLookKey> framed_look_key(const PinView& view, const platform::PhysicalRect& window_rect,
                                            bool shadow) {
    const auto width = static_cast<std::uint32_t>(std::max(window_rect.width, 1));
    const auto height = static_cast<std::uint32_t>(std::max(window_rect.height, 1));
    BRIVANTA_TRY(const AppearanceGeometry geometry, pin_appearance_geometry(view, width, height));
    const DesktopRect client{window_rect.x, window_rect.y, width, height};
    const DesktopRect desktop = pin_visible_desktop();
    BRIVANTA_TRY(const PixelRect visible,
                 visible_preview_source_rect({0, 0, geometry.content_width, geometry.content_height}, geometry.origin_x,
                                             geometry.origin_y, geometry.scale_x, client, desktop));
    // The window's part on the desktop, in its own pixels; the whole window when they miss.
    const std::int64_t left = std::max<std::int64_t>(0, std::int64_t{desktop.x} - client.x);
    const std::int64_t top = std::max<std::int64_t>(0, std::int64_t{desktop.y} - client.y);
    // For a window 500 wide at x -100 on a desktop from 0 to 1920, left is 100 and right is
    // min(500, 2020) = 500, so the clip is 400 wide. The sums are 64-bit because position plus
    // size may exceed 32 bits.
    const std::int64_t right = std::min<std::int64_t>(width, std::int64_t{desktop.x} + desktop.width - client.x);
    const std::int64_t bottom = std::min<std::int64_t>(height, std::int64_t{desktop.y} + desktop.height - client.y);
    DesktopRect clip{0, 0, width, height};
    if (right > left && bottom > top) {
        clip = {static_cast<std::int32_t>(left), static_cast<std::int32_t>(top), static_cast<std::uint32_t>(right - left),
                static_cast<std::uint32_t>(bottom - top)};
    }
    return FramedLookKey{geometry, view.shown_frame().get(), visible, clip, shadow};
}

std::vector<ui::Element> render_pin_framed_content(PinView& view, ui::Window& window) {
    std::vector<ui::Element> layers;
    if (!view.presentation().finish()) return layers;
    auto& presentation = presentation_of(view);
    auto key = framed_look_key(view, window.physical_bounds(), presentation.compositor);
    if (!key) {
        view.status().set(key.error().message());
        return layers;
    }
    shape_window(presentation, window, key->geometry);
    // A failure is reported but does not end the render: the body from before, if there is one, is
    // still painted.
    if (auto updated = update_body(view, presentation, *key); !updated) view.status().set(updated.error().message());
    // Must follow update_body(), which decides both which images are shown and which wait for
    // release.
    retire_images(view, presentation);
    if (!presentation.body) return layers;
    const float scale = window.scale_factor();
    layers.push_back(tiles_canvas(presentation.body->shadow, scale));
    layers.push_back(tiles_canvas(presentation.body->content, scale));
    layers.push_back(border_canvas(key->geometry, scale));
    return layers;
}

// Renders the look for a rectangle the window is about to take, so the next render finds it ready.
// Failures are silent here, since a render at that rectangle builds the same key and look itself
// and reports them.
void stage_pin_zoom_preview(PinView& view, const platform::PhysicalRect& target) {
    if (!view.presentation().finish()) return;
    auto& presentation = presentation_of(view);
    auto key = framed_look_key(view, target, presentation.compositor);
    if (!key) return;
    if (presentation.body && presentation.body->key == *key) {
        if (presentation.prestage) let_go(presentation, *presentation.prestage);
        presentation.prestage.reset();
        return;
    }
    if (presentation.prestage && presentation.prestage->key == *key) return;
    auto look = render_look(view, *key);
    if (!look) return;
    if (presentation.prestage) let_go(presentation, *presentation.prestage);
    presentation.prestage = std::move(*look);
}

std::optional<ShadowOutline> pin_framed_outline(const PinView& view, const ui::Window& window) {
    if (!view.presentation().finish()) return std::nullopt;
    const auto bounds = window.physical_bounds();
    auto geometry = pin_appearance_geometry(view, static_cast<std::uint32_t>(std::max(bounds.width, 1)),
                                            static_cast<std::uint32_t>(std::max(bounds.height, 1)));
    if (!geometry) return std::nullopt;
    // The outline is the content's, in the window's device pixels: a 400 × 300 picture at scale
    // 0.5 gives 200 × 150, and a radius of 12 becomes 6. With unequal scales the smaller one sets
    // the radius.
    return ShadowOutline{geometry->origin_x, geometry->origin_y, geometry->content_width * geometry->scale_x,
                         geometry->content_height * geometry->scale_y,
                         geometry->radius * std::min(geometry->scale_x, geometry->scale_y)};
}

void start_pin_geometry_poll(PinView& view, ui::Window& window) {
    if (!view.presentation().finish()) return;
    auto& presentation = presentation_of(view);
    // The callback captures the window's handle rather than the view or the window, and reaches
    // the live pin through the app on each tick.
    presentation.poll = ui::timer_repeat(kGeometryPollMs, [&app = view.app(), handle = window.handle()] {
        (void)app.update_root<PinView>(handle, [](PinView& live, ui::Window& w) {
            auto& p = presentation_of(live);
            const auto rect = w.physical_bounds();
            const std::pair seen{rect, work_area_at(rect.x, rect.y)};
            // A failed query keeps the last known answer, so the look does not flip to the shaped
            // window and back.
            const bool compositor = platform::compositing_manager_running().value_or(p.compositor);
            if (p.polled == seen && p.compositor == compositor) return;
            p.polled = seen;
            // The next render reads this value for both shadow and shape, so it is stored before
            // the refresh is asked for.
            p.compositor = compositor;
            w.refresh();
        });
    });
}

} // namespace brivanta::pin_window
