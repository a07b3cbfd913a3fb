/*
 * Builds the column beside the History list from the current focus and selection.
 * `render_history_detail` asks `history_detail_content` what to show, brings the view's video
 * preview in line with it, and then draws one item, a summary of several, or a hint. That order
 * matters, because the item view draws whatever player or error the preview holds at that moment.
 * Buttons act on the view through a weak reference, so an element left from an earlier render
 * can't reach a destroyed view.
 */
#include "main_window/history_detail_pane.hpp"

#include <fmt/format.h>

#include "library/library_item.hpp"
#include "main_window/history_tools_menu.hpp"
#include "main_window/main_window_view.hpp"
#include "main_window/state/history_detail.hpp"
#include "settings/ui_language.hpp"
#include "toolbar/theme.hpp"

namespace brivanta::main_window {
namespace {

ui::Element line(std::string text, float size, std::uint32_t colour) {
    return ui::div().font_size(size).text_color(ui::rgb(colour)).child(ui::text(std::move(text)));
}

// Fills its parent in both directions to centre the text, so the parent must have a size of its
// own, as the preview box does.
ui::Element centred_note(std::string text, const theme::ThemePalette& palette) {
    return ui::div().w(ui::Length::full()).h(ui::Length::full()).flex_col().items(ui::Align::center)
        .justify(ui::Justify::center).child(line(std::move(text), 12, palette.text_muted));
}

// Shows the thumbnail when there is one, whatever the loading status says; the status only chooses
// the text for an empty box. The box keeps its size in each case, so the rows below don't jump
// when the picture arrives.
ui::Element preview_box(MainWindowView& view, const library::LibraryItem& item, const theme::ThemePalette& palette) {
    constexpr float kWidth = kDetailPaneWidth - 32;
    constexpr float kHeight = 180;
    auto box = ui::div().id_as("history-detail-preview").w(ui::Length::px(kWidth)).h(ui::Length::px(kHeight))
                   .rounded(ui::Corners::all(6)).bg(ui::rgb(palette.control)).flex_col().items(ui::Align::center)
                   .justify(ui::Justify::center);
    if (const auto* image = view.thumbnail(item.key)) {
        float w = kWidth, h = kHeight;
        // Without a known, positive size the picture fills the whole box; the test also keeps the
        // division from meeting a zero height.
        if (item.pixel_size && item.pixel_size->width > 0 && item.pixel_size->height > 0) {
            const float aspect = static_cast<float>(item.pixel_size->width) / static_cast<float>(item.pixel_size->height);
            // The picture is fitted inside the box by its tighter side. With a 300 px pane the box
            // is 268 × 180, a ratio of about 1.49: a 1920 × 1080 image is wider, so it becomes 268
            // × 150.75, while a 1080 × 1920 one becomes 101.25 × 180.
            if (aspect > kWidth / kHeight) h = kWidth / aspect;
            else w = kHeight * aspect;
        }
        return std::move(box).child(ui::img(*image).w(ui::Length::px(w)).h(ui::Length::px(h)));
    }
    switch (view.preview_status(item.key)) {
    case PreviewStatus::failed: return std::move(box).child(centred_note(settings::pick_ui_text_pair({"预览加载失败，按 F5 重试", "Preview failed. Press F5 to retry"}), palette));
    case PreviewStatus::pending: return std::move(box).child(centred_note(settings::pick_ui_text_pair({"正在生成预览…", "Loading preview…"}), palette));
    // A loaded status without a thumbnail ends in the same text as an item that has no preview.
    case PreviewStatus::loaded:
    case PreviewStatus::none: break;
    }
    return std::move(box).child(centred_note(settings::pick_ui_text_pair({"暂无可预览内容", "No preview available"}), palette));
}

// The pane's player of the focused recording, or a centred text saying why it could not be
// opened.
ui::Element video_preview(const MainWindowView& view, ui::Window& window, const theme::ThemePalette& palette) {
    constexpr float kHeight = 240;
    auto box = ui::div().id_as("history-video-preview").w(ui::Length::px(kDetailPaneWidth - 32)).h(ui::Length::px(kHeight))
                   .rounded(ui::Corners::all(6)).overflow_hidden().flex_col();
    const HistoryVideoPreview& preview = view.video_preview();
    // The player was opened or kept by `show_video_preview` earlier in this render; here it is
    // only drawn.
    if (preview.player()) return std::move(box).child(preview.player()->render(window));
    // No player: it could not be made, or it gave way to the popup playing over the page.
    const auto& error = preview.error();
    // An error takes the danger colour and includes its reason; without one the box shows a muted
    // hint.
    const core::BilingualText note = error ? core::BilingualText{"无法打开视频预览：" + error->zh, "Cannot open video preview: " + error->en}
                                           : core::BilingualText{"选择一个视频查看预览", "Select a video to preview"};
    return std::move(box).child(ui::div().w(ui::Length::full()).h(ui::Length::full()).p(12).flex_col().items(ui::Align::center)
                                    .justify(ui::Justify::center).font_size(12)
                                    .text_color(ui::rgb(error ? palette.danger : palette.text_muted))
                                    .child(ui::text(settings::pick_ui_text_pair(note))));
}

}  // namespace

// The caller's function is stored in the element and runs on a later click, so what it captures
// must still be valid then. It isn't called if the view has been destroyed meanwhile.
ui::Element history_choice_button(MainWindowView& view, const char* id, std::string label, const theme::ThemePalette& palette,
                                  std::function<void(MainWindowView&, ui::Window&)> run) {
    return ui::div()
        .id_as(id)
        .padding(ui::Edges::xy(10, 5))
        .rounded(ui::Corners::all(6))
        .border(ui::Edges::all(1))
        .border_color(ui::rgb(palette.border))
        .hover_bg(ui::rgb(palette.hover))
        .cursor(ui::CursorKind::pointing_hand)
        .font_size(12)
        .child(ui::text(std::move(label)))
        .on_click([weak = view.weak_from_this(), run = std::move(run)](const ui::MouseUpEvent&, ui::EventContext& cx) {
            if (auto v = weak.lock()) run(*v, cx.window());
        });
}

namespace {

// Stacks the preview, title, properties, actions and notes of one item. `detail.item` points into
// the listing, so it is read during this render and its parts are copied into the elements.
ui::Element item_view(MainWindowView& view, const DetailItem& detail, ui::Window& window, const theme::ThemePalette& palette) {
    const auto& item = *detail.item;
    // This is the same condition under which `show_video_preview` opens a player. Without the
    // service a recording falls back to its thumbnail like other items.
    const bool plays = std::holds_alternative<recording::RecordingItem>(item.kind) && view.services().open_video_player;
    auto pane = ui::div().flex_col().gap(10).child(plays ? video_preview(view, window, palette) : preview_box(view, item, palette))
                    .child(ui::div().font_size(15).font_weight(ui::FontWeight::semibold)
                               .child(ui::text(settings::pick_ui_text_pair(library::library_item_title(item)))));
    auto rows = ui::div().flex_col().gap(4);
    for (const auto& property : detail.properties) {
        // The label column has a fixed width and may not shrink, so the values line up; each value
        // takes the space that remains.
        rows = std::move(rows).child(ui::div().flex_row().font_size(12)
                                         .child(ui::div().w(ui::Length::px(56)).shrink(0).text_color(ui::rgb(palette.text_muted))
                                                    .child(ui::text(settings::pick_ui_text_pair(property.label))))
                                         .child(ui::div().grow(1).child(ui::text(settings::pick_ui_text_pair(property.value)))));
    }
    auto actions = ui::div().flex_row().flex_wrap().gap(6);
    for (const auto action : detail.actions) {
        // The action is captured by value, as the loop variable is gone by the time of the click.
        actions = std::move(actions).child(history_choice_button(view, detail_action_id(action), settings::pick_ui_text_pair(detail_action_label(action)), palette,
                                                  [action](MainWindowView& v, ui::Window& w) { v.run_detail_action(action, w); }));
    }
    pane = std::move(pane).child(std::move(rows)).child(std::move(actions));
    if (detail.on_screen_note) {
        pane = std::move(pane).child(line(settings::pick_ui_text_pair({"这张贴图正在屏幕上，可在“贴图”页管理。", "This pin is on screen; manage it on the Pins page."}),
                                          12, palette.text_muted));
    }
    // Tools work on images and recordings: text pins and pins without a picture have none.
    if (const auto* pin = std::get_if<library::PinItem>(&item.kind); !pin || (pin->image_asset && !pin->is_text_pin))
        pane = std::move(pane).child(render_history_tools_button(view, HistoryMenuPlacement::detail, palette));
    // The button exists only when the content supplies a label, and the label's wording comes from
    // there as well.
    if (detail.delete_label) {
        pane = std::move(pane).child(history_choice_button(view, "history-delete", settings::pick_ui_text_pair(*detail.delete_label), palette,
                                            [](MainWindowView& v, ui::Window& w) { v.delete_chosen(w); }));
    }
    return pane;
}

// Lists the selected items by number, small picture and title. `rows` may hold fewer items than
// `count`; the remainder is told through `more`.
ui::Element summary_view(MainWindowView& view, const DetailSummary& summary, const theme::ThemePalette& palette) {
    auto pane = ui::div().flex_col().gap(8)
                    .child(ui::div().font_size(15).font_weight(ui::FontWeight::semibold)
                               .child(ui::text(settings::pick_ui_text_pair({fmt::format("已选 {} 项", summary.count), fmt::format("{} selected", summary.count)}))))
                    .child(line(settings::pick_ui_text_pair({fmt::format("图片 {} 张 · 录屏 {} 段。拼接与 PDF 按这里的顺序排列；动作在底部操作条。", summary.images, summary.recordings),
                                      fmt::format("{} images · {} recordings. Collage and PDF follow this order; actions are in the bar below.",
                                                  summary.images, summary.recordings)}),
                                12, palette.text_muted));
    for (std::size_t i = 0; i < summary.rows.size(); ++i) {
        const auto& item = *summary.rows[i];
        // The plain box is a placeholder of the same 64 × 40 size as the picture, so titles stay
        // aligned while thumbnails are missing.
        auto thumb = ui::div().w(ui::Length::px(64)).h(ui::Length::px(40)).shrink(0).rounded(ui::Corners::all(4)).bg(ui::rgb(palette.control));
        if (const auto* image = view.thumbnail(item.key)) thumb = ui::img(*image).w(ui::Length::px(64)).h(ui::Length::px(40)).shrink(0);
        // Numbers start at one and follow the order of `rows`, which the text above ties to
        // collage and PDF order.
        pane = std::move(pane).child(ui::div().flex_row().gap(8).items(ui::Align::center).font_size(12)
                                         .child(std::move(thumb))
                                         .child(ui::text(fmt::format("{}. {}", i + 1, settings::pick_ui_text_pair(library::library_item_title(item))))));
    }
    if (summary.more > 0)
        pane = std::move(pane).child(line(settings::pick_ui_text_pair({fmt::format("另有 {} 项", summary.more), fmt::format("{} more", summary.more)}), 12, palette.text_muted));
    return pane;
}

}  // namespace

// Must run once per render while the pane is visible, because it also decides whether the preview
// plays. The page calls `show_video_preview` with null itself when the pane is hidden.
ui::Element render_history_detail(MainWindowView& view, ui::Window& window) {
    const auto& palette = theme::theme_palette(window.app());
    auto pane = ui::div().id_as("history-detail").w(ui::Length::px(kDetailPaneWidth)).shrink(0).flex_col().p(16)
                    .overflow_y_scroll().border(ui::Edges{0, 0, 0, 1}).border_color(ui::rgb(palette.border));
    // `detail` and `summary` below point into this value, so it has to live until the pane is
    // built.
    const auto content = history_detail_content(view.listing());
    const auto* detail = std::get_if<DetailItem>(&content);
    // The popup plays with sound; the pane's silent preview gives way to it until it closes.
    view.show_video_preview(detail && !view.media_popup().popup() ? detail->item : nullptr, window);
    // The preview already matches this item, so `item_view` finds the right player or error. While
    // the popup is open it finds neither, and shows the hint.
    if (detail) return std::move(pane).child(item_view(view, *detail, window, palette));
    if (const auto* summary = std::get_if<DetailSummary>(&content)) return std::move(pane).child(summary_view(view, *summary, palette));
    // Neither one item nor several: the empty pane explains how to begin.
    return std::move(pane).gap(6)
        .child(line(settings::pick_ui_text_pair({"选中截图，工具就在手边", "Select captures to use tools on them"}), 13, palette.text_primary))
        .child(line(settings::pick_ui_text_pair({"Ctrl／Shift 多选后可对照、拼接、转 PDF；也可以先点“工具”再挑图。双击或 Enter 贴出／打开 · Delete 删除",
                          "Ctrl/Shift-click to compare, join or make a PDF, or pick a tool first. Double-click or Enter to pin/open · Delete"}),
                    12, palette.text_muted));
}

}  // namespace brivanta::main_window
