#include "main_window/history_page.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "library/library_text.hpp"
#include "main_window/history_detail_pane.hpp"
#include "main_window/history_tools_menu.hpp"
#include "main_window/main_window_view.hpp"
#include "settings/ui_language.hpp"
#include "toolbar/theme.hpp"

namespace brivanta::main_window {
namespace {

constexpr float kCardHeight = 120;
constexpr float kCardChrome = 12; // padding and border around a card's picture

struct Chip {
    LibraryFilter filter;
    const char* id;
    core::BilingualText label;
};
const Chip kChips[] = {
    {LibraryFilter::all, "history-filter-all", {"全部", "All"}},
    {LibraryFilter::captures, "history-filter-captures", {"截图", "Captures"}},
    {LibraryFilter::pins, "history-filter-pins", {"贴图", "Pins"}},
    {LibraryFilter::recordings, "history-filter-recordings", {"录屏", "Recordings"}},
};

float card_aspect(const library::LibraryItem& item) {
    float aspect = std::holds_alternative<recording::RecordingItem>(item.kind) ? 16.0f / 9.0f : 4.0f / 3.0f;
    if (item.pixel_size && item.pixel_size->width > 0 && item.pixel_size->height > 0)
        aspect = static_cast<float>(item.pixel_size->width) / static_cast<float>(item.pixel_size->height);
    return std::clamp(aspect, 0.6f, 2.4f);
}

ui::Element card(MainWindowView& view, const library::LibraryItem& item, const theme::ThemePalette& palette) {
    const bool focused = view.listing().focused_key() == item.key;
    const bool selected = std::ranges::find(view.listing().selection(), item.key) != view.listing().selection().end();
    const float width = kCardHeight * card_aspect(item);
    ui::Element picture;
    if (const auto* image = view.thumbnail(item.key)) {
        picture = ui::img(*image).w(ui::Length::px(width)).h(ui::Length::px(kCardHeight));
    } else {
        picture = ui::div().w(ui::Length::px(width)).h(ui::Length::px(kCardHeight)).bg(ui::rgb(palette.control))
                      .flex_col().items(ui::Align::center).justify(ui::Justify::center);
        picture = std::move(picture).font_size(12).text_color(ui::rgb(palette.text_muted))
                      .child(ui::text(settings::pick_ui_text_pair(library::library_item_kind_label(item))));
    }
    std::string facts;
    if (const auto local = library::local_date_time_of(item.time)) facts = library::format_library_date_time(*local).substr(11);
    if (item.pixel_size) facts += fmt::format("  {}×{}", item.pixel_size->width, item.pixel_size->height);
    return ui::div()
        .id_as("history-card-" + item.key)
        .flex_col()
        .gap(4)
        .p(4)
        .rounded(ui::Corners::all(8))
        .border(ui::Edges::all(2))
        .border_color(focused ? ui::rgb(palette.accent) : selected ? ui::rgb(palette.selected) : ui::rgba(0))
        .hover_bg(ui::rgb(palette.hover))
        .cursor(ui::CursorKind::pointing_hand)
        .child(std::move(picture))
        .child(ui::div().w(ui::Length::px(width)).font_size(12).no_wrap().child(ui::text(settings::pick_ui_text_pair(library::library_item_title(item)))))
        .child(ui::div().font_size(11).text_color(ui::rgb(palette.text_muted)).child(ui::text(facts)))
        .on_click([weak = view.weak_from_this(), key = item.key](const ui::MouseUpEvent& up, ui::EventContext& cx) {
            if (auto v = weak.lock()) v->click_card(key, up.modifiers, cx.window(), up.button == ui::MouseButton::middle ? 1 : up.click_count);
        });
}

}  // namespace

ui::Element render_history_page(MainWindowView& view, ui::Window& window) {
    const auto& palette = theme::theme_palette(window.app());
    const auto& listing = view.listing();
    const float content_width = history_content_width(window.viewport_size().width, kNavigationColumnWidth);
    const bool detail_fits = history_detail_fits(content_width);
    const bool detail_shown = detail_fits && view.detail_wanted();
    auto chips = ui::div().flex_row().gap(6).items(ui::Align::center);
    for (const auto& chip : kChips) {
        std::size_t count = 0;
        for (const auto& item : listing.items())
            if (filter_admits(chip.filter, item) && !listing.deletions().is_pending(item.key)) ++count;
        const bool current = listing.filter() == chip.filter;
        chips = std::move(chips).child(
            ui::div()
                .id_as(chip.id)
                .padding(ui::Edges::xy(10, 4))
                .rounded(ui::Corners::all(12))
                .border(ui::Edges::all(1))
                .border_color(ui::rgb(current ? palette.accent : palette.border))
                .font_size(12)
                .cursor(ui::CursorKind::pointing_hand)
                .child(ui::text(fmt::format("{} {}", settings::pick_ui_text_pair(chip.label), count)))
                .on_click([weak = view.weak_from_this(), filter = chip.filter](const ui::MouseUpEvent&, ui::EventContext& cx) {
                    if (auto v = weak.lock()) v->set_filter(filter, cx.window());
                }));
    }
    auto header = ui::div().flex_row().items(ui::Align::center).gap(16).padding(ui::Edges::xy(16, 12))
                      .child(ui::div().font_size(18).font_weight(ui::FontWeight::semibold).child(ui::text(settings::pick_ui_text_pair({"历史", "History"}))))
                      .child(std::move(chips));
    header = std::move(header).child(ui::div().grow(1)).child(render_history_new_button(view, palette))
                 .child(render_history_tools_button(view, HistoryMenuPlacement::header, palette));
    if (detail_fits) {
        header = std::move(header).child(
            ui::div()
                .id_as("history-detail-toggle")
                .w(ui::Length::px(28))
                .h(ui::Length::px(28))
                .rounded(ui::Corners::all(6))
                .border(ui::Edges::all(1))
                .border_color(ui::rgb(view.detail_wanted() ? palette.accent : palette.border))
                .hover_bg(ui::rgb(palette.hover))
                .cursor(ui::CursorKind::pointing_hand)
                .flex_col()
                .items(ui::Align::center)
                .justify(ui::Justify::center)
                .font_size(14)
                .child(ui::text("☰"))
                .on_click([weak = view.weak_from_this()](const ui::MouseUpEvent&, ui::EventContext& cx) {
                    if (auto v = weak.lock()) v->toggle_detail(cx.window());
                }));
    }

    auto body = ui::div().id_as("history-list").grow(1).min_h(ui::Length::px(0)).overflow_y_scroll()
                    .flex_col().gap(12).padding(ui::Edges::xy(16, 8));
    for (const auto& note : view.scan_notes())
        body = std::move(body).child(ui::div().font_size(12).text_color(ui::rgb(palette.danger)).child(ui::text(settings::pick_ui_text_pair(note))));
    const auto visible = listing.visible();
    if (visible.empty()) {
        body = std::move(body).child(ui::div().font_size(13).text_color(ui::rgb(palette.text_muted)).child(ui::text(
            view.scanning() ? settings::pick_ui_text_pair({"正在读取…", "Loading…"}) : settings::pick_ui_text_pair({"还没有截图历史", "No capture history yet"}))));
    }
    const float available = std::max((detail_shown ? content_width - kDetailPaneWidth : content_width) - 32.0f - 16.0f, 1.0f);
    // Day groups: runs of consecutive visible items of one local day, each under its label.
    const auto today = library::local_date_time_of(std::chrono::system_clock::now());
    std::size_t i = 0;
    std::size_t widest_row = 0; // cards in the fullest row: the step of Up and Down
    while (i < visible.size()) {
        const auto day = library::local_date_time_of(listing.items()[visible[i]].time);
        std::size_t end = i + 1;
        while (end < visible.size()) {
            const auto next = library::local_date_time_of(listing.items()[visible[end]].time);
            if (next.has_value() != day.has_value() || (day && next->day_number != day->day_number)) break;
            ++end;
        }
        const std::string label = day && today ? settings::pick_ui_text_pair(library::library_day_label(*day, *today)) : settings::pick_ui_text_pair({"更早", "Earlier"});
        // Rows are broken here from the cards' widths, so the layout never measures a wrapping row.
        auto cards = ui::div()
                         .id_as("history-day-" + std::to_string(i))
                         .flex_col()
                         .gap(8)
                         .child(ui::div().font_size(13).font_weight(ui::FontWeight::semibold).child(ui::text(label)));
        auto row = ui::div().flex_row().gap(10);
        float used = 0;
        std::size_t in_row = 0;
        for (std::size_t j = i; j < end; ++j) {
            const float width = kCardHeight * card_aspect(listing.items()[visible[j]]) + kCardChrome;
            if (used > 0 && used + width > available) {
                cards = std::move(cards).child(std::move(row));
                row = ui::div().flex_row().gap(10);
                widest_row = std::max(widest_row, in_row);
                used = 0;
                in_row = 0;
            }
            ++in_row;
            used += width + 10;
            row = std::move(row).child(card(view, listing.items()[visible[j]], palette));
        }
        cards = std::move(cards).child(std::move(row));
        widest_row = std::max(widest_row, in_row);
        body = std::move(body).child(std::move(cards));
        i = end;
    }
    view.set_row_width(widest_row);
    if (view.tools().pick()) header = ui::div().flex_col().child(std::move(header)).child(render_history_pick_banner(view, palette));
    auto page = ui::div().flex_col().grow(1).min_h(ui::Length::px(0)).child(std::move(header)).child(std::move(body));
    if (!view.tools().pick() && listing.selection().size() >= 2)
        page = std::move(page).child(render_history_selection_bar(view, detail_shown, palette));
    const auto& pending = listing.deletions().pending();
    if (!pending.empty()) {
        const auto n = std::to_string(pending.size());
        page = std::move(page).child(
            ui::div()
                .id_as("history-undo-bar")
                .flex_row()
                .items(ui::Align::center)
                .gap(12)
                .padding(ui::Edges::xy(16, 8))
                .bg(ui::rgb(palette.control))
                .font_size(13)
                .child(ui::text(settings::pick_ui_text_pair({"已删除 " + n + " 项", "Deleted " + n + " items"})))
                .child(ui::div()
                           .id_as("history-undo")
                           .text_color(ui::rgb(palette.accent))
                           .cursor(ui::CursorKind::pointing_hand)
                           .child(ui::text(settings::pick_ui_text_pair({"撤销 Ctrl+Z", "Undo Ctrl+Z"})))
                           .on_click([weak = view.weak_from_this()](const ui::MouseUpEvent&, ui::EventContext& cx) {
                               if (auto v = weak.lock()) v->undo_delete(cx.window());
                           })));
    }
    auto root = ui::div().id_as("history-page").flex_row().grow(1).min_h(ui::Length::px(0)).child(std::move(page));
    if (detail_shown) root = std::move(root).child(render_history_detail(view, window));
    return root;
}

ui::Element render_quick_look(MainWindowView& view, ui::Window& window) {
    const auto& palette = theme::theme_palette(window.app());
    const auto size = window.viewport_size();
    const auto* item = view.listing().focused();
    auto panel = ui::div().id_as("main-media-popup").flex_col().gap(8).p(12).rounded(ui::Corners::all(10))
                     .bg(ui::rgb(palette.surface)).items(ui::Align::center);
    panel = std::move(panel).child(ui::div().flex_row().gap(16).items(ui::Align::center)
                                       .child(ui::div().font_size(13).child(ui::text(item ? settings::pick_ui_text_pair(library::library_item_title(*item)) : std::string())))
                                       .child(ui::div().id_as("main-media-popup-close").font_size(12).cursor(ui::CursorKind::pointing_hand)
                                                  .text_color(ui::rgb(palette.accent)).child(ui::text(settings::pick_ui_text_pair({"关闭 · Esc", "Close · Esc"})))
                                                  .on_click([weak = view.weak_from_this()](const ui::MouseUpEvent&, ui::EventContext& cx) {
                                                      if (auto v = weak.lock()) v->close_quick_look(cx.window());
                                                  })));
    const auto& image = view.quick_look_image();
    if (!image.is_empty() && item && item->pixel_size) {
        const float max_w = size.width * 0.85f, max_h = size.height * 0.75f;
        const float w = static_cast<float>(item->pixel_size->width), h = static_cast<float>(item->pixel_size->height);
        const float scale = std::min({1.0f, max_w / std::max(w, 1.0f), max_h / std::max(h, 1.0f)});
        panel = std::move(panel).child(ui::img(image, 2).w(ui::Length::px(w * scale)).h(ui::Length::px(h * scale)));
    }
    return ui::div()
        .id_as("main-media-popup-backdrop")
        .absolute()
        .top(0)
        .left(0)
        .w(ui::Length::full())
        .h(ui::Length::full())
        .bg(ui::rgba(0x000000A0))
        .flex_col()
        .items(ui::Align::center)
        .justify(ui::Justify::center)
        .child(std::move(panel));
}

}  // namespace brivanta::main_window
