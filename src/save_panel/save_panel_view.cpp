/*
 * Builds the save window's element tree anew on each render from the panel's state.
 * `SavePanelView::render` makes a `Builder` with the palette and the saving flag, and the group
 * functions use it to build the preview, name, folder, format and template sections inside a
 * scroll area, with the footer below it. Clicks don't change anything here: they send a
 * `SavePanelAction` to the panel, and its new state shows at the next render. The view itself
 * keeps the converted thumbnail and the last answer shown, the latter to scroll once per new
 * answer.
 */
#include "save_panel/save_panel_view.hpp"

#include <algorithm>
#include <limits>
#include <string>
#include <utility>

#include "save/file_name.hpp"
#include "save/save_options.hpp"
#include "save_panel/panel_field_text.hpp"
#include "save_panel/panel_palette.hpp"
#include "save_panel/save_panel_texts.hpp"
#include "settings/ui_language.hpp"
#include "ui/appearance.hpp"

namespace brivanta::save_panel {
namespace {

using Kind = SavePanelActionKind;
using Field = SavePanel::Field;

// Limits the chips, not the list: folders after the twelfth stay in the panel's recent list
// without a chip.
constexpr std::size_t kShownRecentFolders = 12;
constexpr float kPreviewHeight = 160;
// Also subtracted twice from the window width to get the preview's room, so padding and preview
// stay in step.
constexpr float kScrollPadding = 16;
// The id is used both to build the scroll area and to set its offset; the two must match for the
// scroll to find it.
constexpr const char* kScrollArea = "save-scroll";

// State-dependent texts arrive as a pair and fixed labels as two literals. Both are resolved
// during the render, so a changed language shows at the next one.
std::string pick(const core::BilingualText& text) { return settings::pick_ui_text_pair(text); }
std::string pick(const char* zh, const char* en) { return std::string(settings::pick_ui_text(zh, en)); }

// What every group needs to build its elements.
struct Builder {
    // The references point at locals of `render` or at the panel, so a `Builder` must not be kept
    // beyond the render that made it.
    SavePanel& panel;
    const PanelPalette& palette;
    bool saving;

    // The common button: recorded in the centre registry, dimmed and inert while saving.
    ui::Element button(const std::string& id, std::string label, bool highlighted, SavePanelAction action) const {
        auto element = ui::div()
                           .id_as(id)
                           .h(ui::Length::px(30))
                           .padding(ui::Edges::xy(12, 0))
                           .items(ui::Align::center)
                           .justify(ui::Justify::center)
                           .rounded(ui::Corners::all(6))
                           .border(ui::Edges::all(1))
                           .border_color(highlighted ? palette.accent : palette.border)
                           .bg(highlighted ? palette.accent_background : palette.window_background)
                           .text_color(highlighted ? palette.accent : palette.text)
                           .child(ui::text(std::move(label)).no_wrap(false));
        if (saving) {
            // The setter's result is dropped and `element` is used again below, which relies on
            // setters changing the element in place. The same pattern recurs wherever a child is
            // added conditionally.
            std::move(element).opacity(0.45f);
        } else {
            // The click handler is attached only in this branch, which is what makes the button
            // inert during a save. It captures the panel and a copy of the action, not the
            // `Builder`, which is gone by the time of a click.
            std::move(element)
                          .cursor(ui::CursorKind::pointing_hand)
                          .hover_bg(palette.hover_background)
                          .on_click([&panel = panel, action](const ui::MouseUpEvent&, ui::EventContext&) {
                              panel.handle_action(action);
                          });
        }
        return record_element_center(std::move(element), id, panel.element_points());
    }
    // A chip or preset button with an indexed id: not recorded, only the cursor goes while saving.
    ui::Element chip(std::string id, std::string label, bool highlighted, SavePanelAction action) const {
        auto element = ui::div()
                           .id_as(std::move(id))
                           .h(ui::Length::px(26))
                           .padding(ui::Edges::xy(8, 0))
                           .items(ui::Align::center)
                           .rounded(ui::Corners::all(6))
                           .bg(highlighted ? palette.accent_background : palette.hover_background)
                           .text_color(highlighted ? palette.accent : palette.text)
                           .font_size(12)
                           .child(ui::text(std::move(label)).no_wrap());
        // The click handler stays attached during a save; `handle_action` returns at once then, so
        // the click has no effect.
        if (!saving) std::move(element).cursor(ui::CursorKind::pointing_hand);
        return std::move(element).on_click([&panel = panel, action](const ui::MouseUpEvent&, ui::EventContext&) {
            panel.handle_action(action);
        });
    }
    // Wraps the field's own element in a div that carries the id, and records the centre under
    // that same id, so lookups by `save_panel_field_id` agree with the tree.
    ui::Element field(Field which, ui::Window& window) const {
        const std::string id(save_panel_field_id(which));
        auto element = ui::div().id_as(id).grow(1).child(panel.field(which).render(window));
        return record_element_center(std::move(element), id, panel.element_points());
    }
    ui::Element label(std::string text) const { return ui::text(std::move(text)).font_size(12).text_color(palette.muted); }
    ui::Element hint(std::string text) const { return ui::text(std::move(text)).font_size(11).text_color(palette.muted); }
    ui::Element row() const { return ui::div().flex_row().flex_wrap().items(ui::Align::center).gap(6); }
    ui::Element group() const { return ui::div().flex_col().gap(6); }
};

ui::Element preview(const ui::RenderImage& thumbnail, float area_width) {
    // The area clips, so its automatic minimum height is 0: without shrink 0 it would give up its
    // height to whatever the groups below it overflow the scroll area by, instead of scrolling.
    auto area = ui::div().w(ui::Length::full()).h(ui::Length::px(kPreviewHeight)).shrink(0).bg(ui::rgb(0x273039))
                    .items(ui::Align::center).justify(ui::Justify::center).overflow_hidden();
    // Covers the time before the background work has delivered a thumbnail. The area has the same
    // height either way, so the groups below don't jump when the picture arrives.
    if (thumbnail.is_empty()) {
        return std::move(area).child(ui::text(pick("正在生成预览…", "Generating preview…")).text_color(ui::rgb(0xD9E2E9)));
    }
    // Fitted inside the area both ways and never enlarged: a wide image shows whole, not cut at its sides.
    const auto& frame = *thumbnail.frame(0);
    // Converted to float so the ratios below aren't cut to whole numbers.
    const auto width = static_cast<float>(frame.width);
    const auto height = static_cast<float>(frame.height);
    // The smallest limit wins. A 1920 × 1080 frame in a 400 px area gets min(1, 0.148, 0.208) and
    // shows at about 284 × 160; a 1000 × 100 frame gets 0.4 and shows at 400 × 40. A width below 1
    // counts as 1, which keeps the scale positive in a very narrow window.
    const float scale = std::min({1.0f, kPreviewHeight / height, std::max(1.0f, area_width) / width});
    return std::move(area).child(ui::img(thumbnail).size(width * scale, height * scale));
}

ui::Element name_group(const Builder& b, ui::Window& window) {
    const auto& rules = b.panel.rules();
    // Computed again on each render from the field's text and the current format, so the hint
    // follows a format change without any edit of the name. A name that can't be used shows its
    // error in the same place.
    auto finished = save::finish_output_file_name(b.panel.field(Field::name).text(), rules.encoding.format);
    std::string result = finished ? pick("最终文件名：", "Final file name: ") + *finished : pick(finished.error().message());
    return b.group()
        .child(b.label(pick("文件名", "File name")))
        .child(b.field(Field::name, window))
        .child(b.hint(std::move(result)));
}

ui::Element folder_group(const Builder& b, ui::Window& window) {
    std::vector<ui::Element> chips;
    const auto& recent = b.panel.recent_directories();
    // An empty list leaves an empty chip row.
    for (std::size_t i = 0; i < std::min(recent.size(), kShownRecentFolders); ++i) {
        // The action carries the folder's text rather than its position, so the panel doesn't need
        // to look the folder up again.
        chips.push_back(b.chip("save-recent" + std::to_string(i), recent[i].string(), false,
                               {Kind::choose_recent_folder, 0, recent[i].string()}));
    }
    return b.group()
        .child(b.label(pick("保存目录", "Save folder")))
        .child(b.row()
                   .flex_wrap()
                   .child(b.field(Field::folder, window))
                   .child(b.button("save-browse", pick("浏览目录…", "Browse…"), false, {Kind::browse})))
        .child(b.row().children_from(std::move(chips)));
}

// Shows the format buttons, then the options that belong to the current format. The numbers 0, 1
// and 2 in the format actions must agree with `format_at`, which turns them back into a format.
ui::Element format_group(const Builder& b) {
    const auto& encoding = b.panel.rules().encoding;
    const auto format = encoding.format;
    auto group = b.group().child(b.label(pick("图片格式", "Image format")));
    std::move(group).child(
        b.row()
            .child(b.button("save-format-png", "PNG", format == image::ImageFormat::Png, {Kind::set_format, 0}))
            .child(b.button("save-format-jpeg", "JPEG", format == image::ImageFormat::Jpeg, {Kind::set_format, 1}))
            .child(b.button("save-format-bmp", "BMP", format == image::ImageFormat::Bmp, {Kind::set_format, 2})));
    if (format == image::ImageFormat::Png) {
        // The buttons compare and send the enum's underlying value, and `handle_action` casts the
        // number back, so the numbers here must follow the enum's order.
        const auto level = static_cast<int>(encoding.png_compression);
        return std::move(group)
            .child(b.label(pick("PNG 压缩", "PNG compression")))
            .child(b.row()
                       .child(b.button("save-compression-fast", pick("快速", "Fast"), level == 0, {Kind::set_png_compression, 0}))
                       .child(b.button("save-compression-balanced", pick("均衡", "Balanced"), level == 1,
                                       {Kind::set_png_compression, 1}))
                       .child(b.button("save-compression-small", pick("更小文件", "Smaller"), level == 2,
                                       {Kind::set_png_compression, 2})))
            .child(b.hint(pick("PNG 保留透明，压缩档位只影响速度与文件大小。",
                               "PNG keeps transparency; the compression level only affects speed and file size.")));
    }
    // Slider and step buttons end in the same slider value: the buttons send −1 or +1 through
    // `handle_action`, while a drag acts on the slider directly. The slider is part of the tree
    // for JPEG alone, so with another format it gets no pointer or key input.
    if (format == image::ImageFormat::Jpeg) {
        return std::move(group)
            .child(ui::text(pick(jpeg_quality_line(encoding.jpeg_quality))).font_size(12))
            .child(ui::div()
                       .flex_row()
                       .items(ui::Align::center)
                       .gap(8)
                       .child(b.button("save-quality-minus", "\u2212", false, {Kind::step_quality, -1}))
                       .child(b.panel.quality_slider().render("save-quality-slider", b.palette, b.panel.element_points()))
                       .child(b.button("save-quality-plus", "+", false, {Kind::step_quality, 1})));
    }
    // BMP has no setting of its own, so a hint takes the place of options.
    if (format == image::ImageFormat::Bmp) {
        return std::move(group).child(
            b.hint(pick("BMP 不压缩，透明区域合成白底。", "BMP is uncompressed; transparent areas become white.")));
    }
    // Reached when the rules hold a format other than the three above. No format button is
    // highlighted then, and picking one leaves this branch.
    return std::move(group).child(b.hint(pick("WebP 无损并保留透明，不使用 JPEG 质量设置。",
                                              "WebP is lossless and keeps transparency; JPEG quality does not apply.")));
}

ui::Element template_group(const Builder& b, ui::Window& window) {
    auto tokens = b.row();
    // Each word serves twice: "date" gives the id "save-token-date" and the text "{date}", which
    // is both the label and what the click inserts into the template.
    for (const char* token : {"date", "time", "width", "height"}) {
        const std::string text = std::string("{") + token + "}";
        std::move(tokens).child(b.button(std::string("save-token-") + token, text, false, {Kind::insert_token, 0, text}));
    }
    auto presets = b.row();
    // The index travels in the action and `handle_action` looks it up in the same table, so it
    // must remain the preset's position there.
    for (std::size_t i = 0; i < save::kDatePresets.size(); ++i) {
        // The highlight compares this text with the current rule, so typing a preset's exact
        // format into the field highlights its chip too.
        const std::string preset(save::kDatePresets[i]);
        std::move(presets).child(b.chip("save-date" + std::to_string(i), preset,
                                                  b.panel.rules().date_format == preset,
                                                  {Kind::set_date_preset, static_cast<int>(i)}));
    }
    return b.group()
        .child(b.label(pick("命名模板", "Name template")))
        .child(b.field(Field::name_template, window))
        .child(std::move(tokens))
        .child(b.label(pick("日期格式", "Date format")))
        .child(b.field(Field::date_format, window))
        .child(std::move(presets))
        .child(b.hint(pick("插入占位符生成名称；手改文件名后，模板变化不会覆盖当前名称。",
                           "Insert placeholders to build the name; once you edit the file name by hand, template "
                           "changes won't overwrite it.")));
}

// Lays out the remember toggle on the left and the two closing buttons on the right, pushed apart
// by a growing empty div. Submit can be clicked while only the estimate is pending, since buttons
// go inert for a save, not for encoding; its label tells the two states apart.
ui::Element footer(const Builder& b) {
    const auto& work = b.panel.work();
    const std::string remember = std::string(b.panel.remember() ? "☑" : "☐") + pick(" 记住本次设置", " Remember these settings");
    return ui::div()
        .flex_row()
        .items(ui::Align::center)
        .gap(8)
        .child(b.button("save-remember", remember, b.panel.remember(), {Kind::toggle_remember}))
        .child(ui::div().grow(1))
        .child(b.button("save-cancel", pick("取消", "Cancel"), false, {Kind::cancel}))
        .child(b.button("save-submit", pick(save_button_label(work.saving(), work.estimate_pending())), true,
                        {Kind::submit}));
}

}  // namespace

ui::Element SavePanelView::render(ui::Window& window) {
    auto& panel = *panel_;
    // The centres are recorded afresh by each render. Without the clearing, a button that is no
    // longer shown, such as one of the overwrite choices, would keep its old point.
    panel.element_points()->clear();
    const auto& work = panel.work();
    // Converted once and then kept, so later renders reuse the same image instead of converting
    // the thumbnail again.
    if (thumbnail_.is_empty() && work.thumbnail()) thumbnail_ = ui::RenderImage::from_image(*work.thumbnail());
    const auto appearance = ui::system_appearance();
    // Evaluated on each render, so a system theme change shows the next time the window is drawn.
    // Any appearance other than the two light ones gets the dark palette.
    const auto palette = panel_palette(appearance == ui::Appearance::light || appearance == ui::Appearance::vibrant_light);
    const Builder b{panel, palette, work.saving()};
    const auto& image = *panel.image();
    std::optional<std::uint64_t> size;
    // Stays empty without encoded bytes; the size text then says whether an estimate is pending or
    // encoding is unavailable.
    if (work.encoded_bytes()) size = work.encoded_bytes()->size();

    // Basis 0 and minimum height 0 let the area take the height the footer leaves instead of
    // growing with its content, and that is what gives it something to scroll.
    auto content = ui::div()
                       .id_as(kScrollArea)
                       .flex_col()
                       .grow(1)
                       .basis(ui::Length::px(0))
                       .min_h(ui::Length::px(0))
                       .overflow_y_scroll()
                       .padding(ui::Edges::all(kScrollPadding))
                       .gap(12)
                       .child(preview(thumbnail_, window.viewport_size().width - 2 * kScrollPadding))
                       .child(ui::text(pick("保存图片", "Save image")).font_size(21))
                       .child(ui::text(pick(information_line(image.width, image.height,
                                                             file_size_text(size, work.estimate_pending())))))
                       .child(name_group(b, window))
                       .child(folder_group(b, window))
                       .child(format_group(b))
                       .child(template_group(b, window));
    // The row exists only while an overwrite awaits an answer. Escape then does the same as its
    // third button, through `handle_key`.
    if (work.pending_overwrite()) {
        std::move(content).child(
            b.row()
                .child(b.button("save-overwrite", pick("覆盖现有文件", "Replace existing file"), false, {Kind::overwrite}))
                .child(b.button("save-keep-both", pick("保留两个文件", "Keep both files"), true, {Kind::keep_both}))
                .child(b.button("save-overwrite-cancel", pick("取消覆盖", "Don't replace"), false, {Kind::cancel_overwrite})));
    }
    // A text in either language counts as a status.
    const bool has_status = !work.status().zh.empty() || !work.status().en.empty();
    if (has_status) std::move(content).child(ui::text(pick(work.status())).font_size(12));
    // The panel answers a save (a refusal, the overwrite prompt, a failure) at the end of the scroll
    // area, below the fold once the groups overflow it: a new answer scrolls the area to its end
    // (the layout keeps the offset within the content), so it is seen where it appears.
    std::string answer = (work.pending_overwrite() ? "?" : "") + work.status().en + '\n' + work.status().zh;
    // Without this comparison each redraw would pull the area back to its end and the user
    // couldn't scroll up while a message is showing.
    if (answer != shown_answer_) {
        if (has_status || work.pending_overwrite()) window.set_scroll_offset(kScrollArea, std::numeric_limits<float>::max());
        // Stored even when the answer is empty: once a message has been cleared, the same refusal
        // counts as new and scrolls again.
        shown_answer_ = std::move(answer);
    }

    // The root takes the panel's focus handle and its key listener. Keys that an inner element
    // used and stopped, such as the slider's arrows, don't get this far.
    return ui::div()
        .flex_col()
        .w(ui::Length::full())
        .h(ui::Length::full())
        .bg(palette.window_background)
        .text_color(palette.text)
        .font_family("Microsoft YaHei UI")
        .font_size(14)
        .track_focus(panel.focus_handle())
        .on(ui::EventType::key_down,
            [panel = panel_](const ui::InputEvent& event, ui::EventContext& context) {
                // Stops just the keys the panel used. The listener holds a shared pointer, so the
                // panel stays alive as long as this element does.
                if (panel->handle_key(std::get<ui::KeyDownEvent>(event))) context.stop_propagation();
            })
        .child(std::move(content))
        // The footer stays in view below the scrolling groups, so Save and Cancel are always at hand.
        .child(std::move(footer(b)).padding(ui::Edges::xy(16, 12)).border(ui::Edges{1, 0, 0, 0}).border_color(palette.border));
}

}  // namespace brivanta::save_panel
