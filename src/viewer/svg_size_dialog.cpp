/*
 * Runs the dialog that asks for a new raster size for the shown SVG. open notes which source it
 * was opened for and fills two fields with the current size, render draws the panel and wires its
 * buttons to the caller's callbacks, and apply reads the fields back and passes the size to the
 * viewer. The viewer may move on between open and apply, so the noted path, generation and
 * identity are compared again before the size is used. A failed check leaves its text in error_,
 * which the next render shows.
 */
#include "viewer/svg_size_dialog.hpp"

#include <algorithm>
#include <array>

#include "settings/ui_language.hpp"
#include "viewer/svg_raster_size.hpp"

namespace brivanta::viewer {

std::optional<SvgSizeDialog> SvgSizeDialog::open(ImageViewer& viewer, std::function<void()> changed,
                                                 std::function<void()> submit) {
    if (!viewer.svg_size_offered() || !viewer.navigation().path) return std::nullopt;
    const auto& image = *viewer.presentation().image;
    viewer.close_recent();
    SvgSizeDialog dialog;
    // These three values mark the source the dialog belongs to; apply refuses once one of them no
    // longer matches the viewer.
    dialog.path_ = *viewer.navigation().path;
    dialog.generation_ = viewer.navigation().generation;
    dialog.identity_ = image.identity;
    const auto field = [&](std::uint32_t value, const char* zh, const char* en) {
        toolbar::TextFieldOwner owner;
        // The callbacks are captured by copy because the handler outlives this call. Submit runs
        // submit, and every other event counts as a change.
        owner.on_event = [changed, submit](toolbar::TextFieldEvent event) {
            if (event == toolbar::TextFieldEvent::Submit) submit();
            else changed();
        };
        return toolbar::TextField::create(toolbar::TextFieldModel::plain(std::to_string(value), std::string(settings::pick_ui_text(zh, en))),
                                          std::move(owner));
    };
    dialog.width_ = field(image.decoded.width, "宽度", "Width");
    dialog.height_ = field(image.decoded.height, "高度", "Height");
    // The group names both fields, so it can be set only after both have been created.
    dialog.width_->set_tab_group({dialog.width_, dialog.height_});
    dialog.height_->set_tab_group({dialog.width_, dialog.height_});
    return dialog;
}

const ui::FocusHandle& SvgSizeDialog::next_focus(const ui::Window& window, bool backwards) const {
    // The array holds pointers so that the returned reference names the real handle and stays
    // valid after the array is gone. Its order is the tab order: width, height, cancel, confirm.
    const std::array<const ui::FocusHandle*, 4> stops{&width_->focus_handle(), &height_->focus_handle(), &cancel_focus_,
                                                      &confirm_focus_};
    const auto at = std::ranges::find_if(stops, [&](const ui::FocusHandle* stop) { return stop->is_focused(window); });
    // With none of the four focused, going forward enters at the width field and going backwards
    // at the confirm button.
    if (at == stops.end()) return backwards ? *stops.back() : *stops.front();
    const auto index = static_cast<std::size_t>(at - stops.begin());
    // Backwards adds 3 instead of subtracting 1, since an unsigned index would wrap below 0: from
    // width, (0 + 3) % 4 is 3, the confirm button. Forward from confirm, (3 + 1) % 4 is 0, the
    // width field.
    return *stops[(index + (backwards ? stops.size() - 1 : 1)) % stops.size()];
}

std::optional<SvgSizeDialog::Button> SvgSizeDialog::focused_button(const ui::Window& window) const {
    if (cancel_focus_.is_focused(window)) return Button::Cancel;
    if (confirm_focus_.is_focused(window)) return Button::Confirm;
    // Reached while a text field, or something outside the dialog, has the focus.
    return std::nullopt;
}

bool SvgSizeDialog::apply(ImageViewer& viewer) {
    // While composing() holds, the typed text is not read and error_ stays as it was.
    if (composing()) return false;
    const auto parsed = parse_svg_raster_size(width_->model().text(), height_->model().text());
    // A changed source outranks whatever was typed.
    const auto* image = viewer.presentation().image.get();
    // The generation is compared as well as the path, since the same path can be loaded again. The
    // null test on image has to stand before the reads of its fields.
    const bool same = !std::holds_alternative<ViewerLoading>(viewer.mode()) && viewer.navigation().generation == generation_ &&
                      viewer.navigation().path == path_ && image && image->identity == identity_ &&
                      image->decoded.source_format == image::ImageSourceFormat::Svg;
    if (!same) {
        error_ = core::BilingualText{"SVG来源已变化，请重新加载后设置尺寸。", "The SVG source changed; reload it before setting the size."};
        return false;
    }
    if (const auto* message = std::get_if<core::BilingualText>(&parsed)) {
        error_ = *message;
        return false;
    }
    // The noted path, identity and generation go along with the size, and the viewer's answer is
    // returned unchanged.
    return viewer.rasterize_svg_at(std::get<image::SvgRasterSize>(parsed), path_, identity_, generation_);
}

ui::Element SvgSizeDialog::render(ui::Window& window, const theme::ThemePalette& palette,
                                  std::function<void(ui::EventContext&)> cancel, std::function<void(ui::EventContext&)> confirm) {
    // Attached to the overlay below, so a press or wheel turn that gets that far ends there;
    // pressing the backdrop does not close the dialog.
    const auto stop = [](const ui::InputEvent&, ui::EventContext& cx) { cx.stop_propagation(); };
    const auto button = [&](std::string id, const ui::FocusHandle& focus, const char* zh, const char* en,
                            std::function<void(ui::EventContext&)> run) {
        return ui::div()
            .id_as(std::move(id))
            .track_focus(focus)
            .padding({7, 12, 7, 12})
            .rounded(ui::Corners::all(4))
            .border(ui::Edges::all(1))
            // The focused button is the one Enter or Space presses.
            .border_color(ui::rgb(focus.is_focused(window) ? palette.accent : palette.border))
            .cursor(ui::CursorKind::pointing_hand)
            .hover_bg(ui::rgb(palette.hover))
            .child(ui::text(std::string(settings::pick_ui_text(zh, en))))
            .on(ui::EventType::mouse_down, [run = std::move(run)](const ui::InputEvent& event, ui::EventContext& cx) {
                const auto* down = std::get_if<ui::MouseDownEvent>(&event);
                // The action runs on the press, not on the release, and only for the left button.
                if (!down || down->button != ui::MouseButton::left) return;
                cx.stop_propagation();
                run(cx);
            });
    };
    const auto column = [&](const char* zh, const char* en, toolbar::TextField& field, std::string id) {
        // With equal grow and a minimum width of 0, a column can shrink below its content's width,
        // so the two share the row evenly.
        return ui::div().grow(1).min_w(ui::Length::px(0)).flex_col().gap(4)
            .child(ui::text(std::string(settings::pick_ui_text(zh, en))))
            .child(field.render(window, std::move(id), palette));
    };
    // The height is capped and the panel scrolls, since a long path or an error line can make the
    // content taller.
    ui::Element panel = ui::div()
                            .id_as("image-svg-raster-panel")
                            .w(ui::Length::px(420))
                            .max_w(ui::Length::px(420))
                            .max_h(ui::Length::px(440))
                            .overflow_y_scroll()
                            .p(18)
                            .rounded(ui::Corners::all(8))
                            .bg(ui::rgb(palette.surface))
                            .text_color(ui::rgb(palette.text_primary))
                            .border(ui::Edges::all(1))
                            .border_color(ui::rgb(palette.border))
                            .flex_col()
                            .gap(12)
                            .font_size(12)
                            .child(ui::text(std::string(settings::pick_ui_text("SVG栅格尺寸", "SVG raster size"))).font_size(16))
                            .child(ui::text(path_.string()).text_color(ui::rgb(palette.text_muted)))
                            .child(ui::div().flex_row().gap(12)
                                       .child(column("宽度（像素）", "Width (px)", *width_, "image-svg-raster-width"))
                                       .child(column("高度（像素）", "Height (px)", *height_, "image-svg-raster-height")))
                            .child(ui::text(std::string(settings::pick_ui_text("透明画布；内容等比适应并居中。原SVG不变。",
                                                                               "Transparent canvas; fit and center the content. The SVG is unchanged.")))
                                       .text_color(ui::rgb(palette.text_muted)));
    // Added after the fixed rows and before the buttons, so the message stands right above them.
    if (error_) panel = std::move(panel).child(ui::text(settings::pick_ui_text_pair(*error_)).text_color(ui::rgb(palette.danger)));
    // cancel and confirm are moved into their buttons here and must not be used further down.
    panel = std::move(panel).child(ui::div()
                                       .flex_row()
                                       .justify(ui::Justify::end)
                                       .gap(8)
                                       .child(button("image-svg-raster-cancel", cancel_focus_, "取消", "Cancel", std::move(cancel)))
                                       .child(button("image-svg-raster-confirm", confirm_focus_, "栅格化", "Rasterize",
                                                     std::move(confirm))));
    // The overlay fills its parent so that its handlers also catch input around the panel, not
    // just on it.
    return ui::div()
        .id_as("image-svg-raster-overlay")
        .absolute()
        .top(0)
        .left(0)
        .w(ui::Length::full())
        .h(ui::Length::full())
        .bg(ui::Rgba{0, 0, 0, 0x99})
        .flex_row()
        .items(ui::Align::center)
        .justify(ui::Justify::center)
        .on(ui::EventType::mouse_down, stop)
        .on(ui::EventType::scroll_wheel, stop)
        .child(std::move(panel));
}

}  // namespace brivanta::viewer
