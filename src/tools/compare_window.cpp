/*
 * Shows two images in one tool window and keeps their views in step. Both ways in, from two file
 * paths or from a ready pair, end in two named images handed to the window's view. Painting
 * records where each pane lies; the wheel, drag and key handlers lay out an image in that recorded
 * pane, change the single zoom and pan, and repaint the whole window when something changed.
 * Painting a pane then samples its image afresh from the shared state.
 */
#include "tools/compare_window.hpp"

#include <array>
#include <memory>
#include <optional>

#include <fmt/format.h>

#include "settings/ui_language.hpp"
#include "toolbar/theme.hpp"
#include "tools/compare_pair.hpp"
#include "tools/compare_view.hpp"
#include "tools/tool_host.hpp"
#include "ui/element.hpp"
#include "ui/painter.hpp"
#include "ui/window.hpp"

namespace brivanta::tools {

namespace {

namespace fs = std::filesystem;

// The zoom strip under each pane's image area.
constexpr float kStripHeight = 22;

// The image must not be null: rendering and layout read its size without a check.
struct Side {
    std::string name;
    std::shared_ptr<const image::BgraImage> image;
};

class CompareWindowView final : public ToolView {
public:
    CompareWindowView(ui::App& app, std::array<Side, 2> sides) : app_(app), sides_(std::move(sides)) {}

    // The panes are sampled on the UI thread: nothing runs that a new content would cut short.
    bool tool_idle() const override { return true; }
    bool tool_close_requested(ui::Window&) override { return true; }
    ui::FocusHandle tool_focus() const override { return focus_; }

    ui::Element render(ui::Window& window) override {
        const theme::ThemePalette& palette = theme::theme_palette(app_);
        std::vector<ui::Element> panes;
        // A slot is a place on screen, a side an index into `sides_`. When swapped, slot 0 renders
        // side 1, and its name, number, recorded pane and handlers go with it.
        for (int slot = 0; slot < 2; ++slot) panes.push_back(render_pane(window, swapped_ ? 1 - slot : slot, palette));
        const std::string hint{settings::pick_ui_text("滚轮缩放、拖动平移，两侧同步 · F 适应 · 0 原始大小 · X 交换",
                                                      "Wheel to zoom, drag to pan; both sides follow · F fit · 0 actual size · X swap")};
        return ui::div()
            .flex_col()
            .gap(8)
            .p(12)
            .w(ui::Length::full())
            .h(ui::Length::full())
            .bg(ui::rgb(palette.surface))
            .track_focus(focus_)
            .on(ui::EventType::key_down, [this](const ui::InputEvent& event, ui::EventContext& cx) { key(event, cx.window()); })
            .child(ui::div().flex_row().gap(8).grow(1).children_from(std::move(panes)))
            .child(ui::text(hint).text_color(ui::rgb(palette.text_muted)));
    }

private:
    ui::Element render_pane(ui::Window& window, int side, const theme::ThemePalette& palette) {
        const Side& s = sides_[static_cast<std::size_t>(side)];
        const std::string header = fmt::format("{}  {}  {} × {}", side + 1, s.name, s.image->width, s.image->height);
        const float scale = window.scale_factor();
        ui::Element area = ui::canvas([this, side, scale](const ui::Bounds& bounds, ui::Painter& painter) {
                               paint_pane(side, bounds, scale, painter);
                           })
                               .id_as(ui::ElementId(side == 0 ? "compare-image-before" : "compare-image-after"))
                               .grow(1)
                               .on_paint([this, side](const ui::Bounds& bounds, ui::Window&) {
                                   // Kept for the input handlers, which get a pointer position but
                                   // no pane bounds.
                                   panes_[static_cast<std::size_t>(side)] = {bounds.left(), bounds.top(),
                                                                            bounds.size.width, bounds.size.height};
                               })
                               .on(ui::EventType::scroll_wheel,
                                   [this, side](const ui::InputEvent& event, ui::EventContext& cx) {
                                       wheel(side, std::get<ui::ScrollWheelEvent>(event), cx.window());
                                   })
                               .on(ui::EventType::mouse_down,
                                   [this, side](const ui::InputEvent& event, ui::EventContext&) {
                                       const auto& down = std::get<ui::MouseDownEvent>(event);
                                       drag_ = {side, down.position.x, down.position.y};
                                   })
                               .on(ui::EventType::mouse_move, [this](const ui::InputEvent& event, ui::EventContext& cx) {
                                   drag(std::get<ui::MouseMoveEvent>(event), cx.window());
                               });
        const double percent = zoom_percent(side, scale);
        return ui::div()
            .flex_col()
            .grow(1)
            .basis(ui::Length::px(0))
            .border(ui::Edges::all(1))
            .border_color(ui::rgb(palette.border))
            .child(ui::text(header).p(4).text_color(ui::rgb(palette.text_primary)))
            .child(std::move(area))
            .child(ui::text(fmt::format("{:.0f}%", percent)).h(ui::Length::px(kStripHeight)).p(2)
                       .text_color(ui::rgb(palette.text_muted)));
    }

    // Gives nothing while the side's recorded pane is still empty, so before the first paint wheel
    // and drag have no effect and the strip shows 100%.
    std::optional<CompareImageRect> layout(int side) const {
        const Side& s = sides_[static_cast<std::size_t>(side)];
        return compare_viewport_layout(view_, s.image->width, s.image->height, panes_[static_cast<std::size_t>(side)]);
    }

    double zoom_percent(int side, float scale) const {
        const auto shown = layout(side);
        if (!shown) return 100.0;
        // Device pixels per image pixel. An image 4000 wide shown 1000 units wide at scale 2 gives
        // 50%. The other side may differ, as the zoom is relative to each image's own fit.
        return shown->width * scale / sides_[static_cast<std::size_t>(side)].image->width * 100.0;
    }

    void paint_pane(int side, const ui::Bounds& bounds, float scale, ui::Painter& painter) {
        // The bounds of this very paint are used, so the picture does not depend on when `panes_`
        // is updated.
        const ComparePane pane{bounds.left(), bounds.top(), bounds.size.width, bounds.size.height};
        const auto size = compare_sampling_size(pane.width, pane.height, scale);
        if (!size) return;
        auto sampled = sample_compare_viewport(*sides_[static_cast<std::size_t>(side)].image, view_, pane, *size, {});
        if (!sampled) return;
        // The sample is drawn over the full bounds, so one that was shrunk to the sampling caps
        // still fills the pane.
        painter.paint_image(ui::RenderImage::from_image(std::move(*sampled)), bounds);
    }

    // The panes are canvases, whose drawing frame damage cannot compare: a change of the view
    // repaints the whole window.
    void wheel(int side, const ui::ScrollWheelEvent& event, ui::Window& window) {
        const auto shown = layout(side);
        if (!shown) return;
        // Line deltas become window units: one line counts 48, a zoom factor of e^0.12, about
        // 1.13.
        const double units = event.in_pixels ? event.delta.y : event.delta.y * 48.0;
        if (compare_zoom_at(view_, panes_[static_cast<std::size_t>(side)], *shown, compare_wheel_factor(units),
                            event.position.x, event.position.y)) {
            window.refresh_whole();
        }
    }

    void drag(const ui::MouseMoveEvent& event, ui::Window& window) {
        if (!drag_) return;
        // The panes do not listen for the button's release, so the first move without a pressed
        // button ends the drag.
        if (!event.pressed_button) {
            drag_.reset();
            return;
        }
        // The side where the drag began sets the scale, even when the pointer has crossed into the
        // other pane.
        const auto shown = layout(drag_->side);
        const double dx = event.position.x - drag_->x;
        const double dy = event.position.y - drag_->y;
        // The position advances even when the pan hit its limit, so each step is measured from the
        // last event and turning back moves the image at once.
        drag_->x = event.position.x;
        drag_->y = event.position.y;
        if (shown && compare_pan_by(view_, *shown, dx, dy)) window.refresh_whole();
    }

    void key(const ui::InputEvent& event, ui::Window& window) {
        const auto& down = std::get<ui::KeyDownEvent>(event);
        const auto& m = down.modifiers;
        // Plain keys only; `=` is accepted beside `+` so that zooming in needs no Shift on layouts
        // where the two share a key.
        if (m.control || m.alt || m.shift || m.platform) return;
        // Keys carry no pointer position, so they work from side 0, swapped or not.
        const ComparePane& pane = panes_[0];
        const auto shown = layout(0);
        bool changed = false;
        if (down.key == "f") {
            // Compared before the reset, or the change would go unseen.
            changed = view_ != CompareViewState{};
            view_ = {};
        } else if (down.key == "x") {
            swapped_ = !swapped_;
            changed = true;
        } else if (shown && (down.key == "+" || down.key == "=" || down.key == "-")) {
            // Zooming about the centre makes both pointer offsets zero, so a pan already within 0
            // to 1 stays put.
            changed = compare_zoom_at(view_, pane, *shown, down.key == "-" ? 0.5 : 2.0, pane.x + pane.width / 2,
                                      pane.y + pane.height / 2);
        } else if (shown && down.key == "0") {
            // Only side 0 is matched to device pixels; side 1 takes the same zoom and reaches
            // actual size only if its fit is equal.
            changed = compare_actual_size(view_, *shown, window.scale_factor());
        } else if (down.key == "escape") {
            window.close();
            return;
        }
        if (changed) window.refresh_whole();
    }

    struct Drag {
        int side;
        double x, y;
    };

    ui::App& app_;
    std::array<Side, 2> sides_;
    CompareViewState view_;
    // Indexed by side, not by slot, and empty until painted.
    std::array<ComparePane, 2> panes_{};
    std::optional<Drag> drag_;
    bool swapped_ = false;
    ui::FocusHandle focus_;
};


core::Result<void> open_compare_sides(ui::App& app, std::array<Side, 2> sides) {
    const ToolWindowSpec spec{"compare", std::string(settings::pick_ui_text("Lumetra · 图片对照", "Lumetra · Compare images")),
                              {1080, 760}, {420, 340}};
    BRIVANTA_TRY_VOID(open_tool_window<CompareWindowView>(app, spec, [&app, sides = std::move(sides)](ui::Window&) mutable {
        // The sides are moved out of the closure, so the factory can build one view only;
        // `mutable` allows the move.
        return std::make_shared<CompareWindowView>(app, std::move(sides));
    }));
    return {};
}

}  // namespace

core::Result<void> open_compare_window(ui::App& app, const fs::path& first, const fs::path& second) {
    std::array<Side, 2> sides;
    std::uint64_t remaining = kPairPixelBudget;
    const fs::path paths[2] = {first, second};
    for (std::size_t i = 0; i < 2; ++i) {
        const std::string name = compare_label_for_path(paths[i].string());
        // The second file gets what the first left: after 20,000,000 pixels, 12,000,000 remain. A
        // failure returns before a window is opened.
        BRIVANTA_TRY(CompareImage loaded, load_compare_image(paths[i], name, remaining, 0, {}));
        // Cannot wrap below zero as long as the loader keeps to the pixels it was given.
        remaining -= loaded.pixels;
        sides[i] = {name, std::make_shared<const image::BgraImage>(std::move(loaded.image.pixels))};
    }
    return open_compare_sides(app, std::move(sides));
}

core::Result<void> open_compare_pair(ui::App& app, CompareSidePair pair) {
    return open_compare_sides(app, {Side{settings::pick_ui_text_pair(pair.labels[0]), std::move(pair.images[0])},
                                    Side{settings::pick_ui_text_pair(pair.labels[1]), std::move(pair.images[1])}});
}

}  // namespace brivanta::tools
