/*
 * Draws the History page: header with filters and actions, the list grouped by day, the bars below
 * it, and the detail pane when there is room. Each render reads the listing afresh and computes
 * the card rows itself from the items' aspect ratios. It also writes back to the view: the number
 * of cards in the first row, and which video preview may stay open. Clicks capture keys or filters
 * by value and go to the view through a weak reference, so they remain valid after the listing has
 * changed. The two popups over the page are built here as well and share one backdrop.
 */
#include "main_window/history_page.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "library/card_rows.hpp"
#include "library/library_text.hpp"
#include "main_window/history_detail_pane.hpp"
#include "main_window/history_recovery_view.hpp"
#include "main_window/history_tools_menu.hpp"
#include "main_window/main_window_view.hpp"
#include "settings/ui_language.hpp"
#include "text/unicode.hpp"
#include "toolbar/theme.hpp"

namespace brivanta::main_window {
namespace {

// The height asked of the row layout; the height a row really gets comes back with it and is
// passed on to `card`.
constexpr float kRowHeight = 140;
constexpr float kCardGap = 8;
// Twice the sum of the 4 px padding and the 2 px border set in `card`; these must change together
// or rows will no longer fit.
constexpr float kCardChrome = 12; // padding and border around a card's picture
constexpr float kSearchWidth = 220;
constexpr float kOneRowHeader = 860; // the title, the chips and the actions side by side

struct Chip {
    LibraryFilter filter;
    const char* id;
};
// The chips appear in this order.
const Chip kChips[] = {
    {LibraryFilter::all, "history-filter-all"},
    {LibraryFilter::captures, "history-filter-captures"},
    {LibraryFilter::pins, "history-filter-pins"},
    {LibraryFilter::recordings, "history-filter-recordings"},
};

float card_aspect(const library::LibraryItem& item) {
    float aspect = std::holds_alternative<recording::RecordingItem>(item.kind) ? 16.0f / 9.0f : 4.0f / 3.0f;
    // A size with a zero side is treated as unknown, which also avoids dividing by zero.
    if (item.pixel_size && item.pixel_size->width > 0 && item.pixel_size->height > 0)
        aspect = static_cast<float>(item.pixel_size->width) / static_cast<float>(item.pixel_size->height);
    return library::clamp_card_aspect(aspect);
}

// What joins items into one day group: added images together, else the local day (or no day).
struct DayGroupKey {
    bool external = false;
    std::optional<std::int64_t> day;
    // Both fields are compared, so two items without a date belong together, while an added image
    // never joins an undated item although both have no day.
    friend bool operator==(const DayGroupKey&, const DayGroupKey&) = default;
};

// Gives the group key and, through `date`, the full local time needed for the label. `date` is
// left empty for added images and for times that can't be converted.
DayGroupKey day_group_key(const library::LibraryItem& item, std::optional<library::LocalDateTime>& date) {
    // Callers reuse the same variable for many items; without the reset an earlier item's date
    // would remain for one that has none.
    date.reset();
    if (std::holds_alternative<library::ExternalImageItem>(item.kind)) return {true, std::nullopt};
    date = library::local_date_time_of(item.time);
    // Only the day takes part in the key: items from 09:00 and 18:00 of one day get the same key.
    return {false, date ? std::optional(date->day_number) : std::nullopt};
}

core::BilingualText empty_list_text(const MainWindowView& view) {
    // Loading is tested first, so an empty list isn't called "no matches" or "nothing yet" before
    // the scan has finished.
    if (view.scanning() && view.listing().items().empty()) return {"正在读取…", "Loading…"};
    // A search made of white space alone counts as no search.
    if (!text::split_white_space(view.listing().search()).empty())
        return {"没有匹配的条目。可以搜索标题、日期（2026-10-19、昨天）或尺寸（1920x1080）。",
                "No matches. Try a title, a date (2026-10-19, Yesterday) or a size (1920x1080)."};
    return {"还没有记录。截图、贴图和录屏完成后会出现在这里；也可以把图片拖进来。",
            "Nothing yet. Captures, pins and recordings appear here once finished; you can also drop images here."};
}

// A dark pill over the card's picture, with a coloured dot before the text when one is given.
ui::Element history_badge(const core::BilingualText& text, std::optional<std::uint32_t> dot) {
    auto badge = ui::div().h(ui::Length::px(18)).padding(ui::Edges::xy(6, 0)).flex_row().items(ui::Align::center).gap(4)
                     .rounded(ui::Corners::all(9)).bg(ui::rgba(0x0C0F13C0)).text_color(ui::rgb(0xE6EDF3)).font_size(11);
    if (dot) badge = std::move(badge).child(ui::div().size(6, 6).shrink(0).rounded(ui::Corners::all(3)).bg(ui::rgb(*dot)));
    return std::move(badge).child(ui::text(settings::pick_ui_text_pair(text)).no_wrap());
}

// What a card says about its item at a glance: a pin's state, a recording's length, an added file.
std::optional<ui::Element> card_badges(const library::LibraryItem& item) {
    // The row is laid over the picture's top left corner and takes no room in the card. Plain
    // captures return nothing, so their picture needs no extra wrapper.
    auto row = ui::div().absolute().top(6).left(6).flex_row().gap(4);
    if (const auto* pin = std::get_if<library::PinItem>(&item.kind)) {
        switch (pin->state) {
        case library::PinItemState::on_screen: row = std::move(row).child(history_badge({"屏幕上", "On screen"}, 0x40CE9D)); break;
        case library::PinItemState::not_open: row = std::move(row).child(history_badge({"未打开", "Not open"}, 0xE6B450)); break;
        case library::PinItemState::closed: row = std::move(row).child(history_badge({"已关闭", "Closed"}, 0x8997A6)); break;
        }
        // A text pin carries two badges, its state and then its kind.
        if (pin->is_text_pin) row = std::move(row).child(history_badge({"文字", "Text"}, std::nullopt));
    } else if (const auto* take = std::get_if<recording::RecordingItem>(&item.kind)) {
        // The length is cut to whole seconds, so 75.9 s counts as 75. A recording of unknown
        // length shows its format instead.
        const std::string length =
            take->duration ? library::format_library_duration(static_cast<std::uint64_t>(
                                 std::chrono::duration_cast<std::chrono::seconds>(*take->duration).count()))
                           : std::string("MP4");
        row = std::move(row).child(history_badge({length, length}, std::nullopt));
    } else if (std::holds_alternative<library::ExternalImageItem>(item.kind)) {
        row = std::move(row).child(history_badge({"外部", "External"}, std::nullopt));
    } else {
        return std::nullopt;
    }
    return row;
}

// `row_height` comes from the justified layout, and the width follows from it through the same
// `card_aspect` that the layout used. Using another ratio here would make the row too wide or too
// short.
ui::Element card(MainWindowView& view, const library::LibraryItem& item, float row_height, const theme::ThemePalette& palette) {
    const bool focused = view.listing().focused_key() == item.key;
    const bool selected = std::ranges::find(view.listing().selection(), item.key) != view.listing().selection().end();
    const float height = std::max(std::floor(row_height), 24.0f);
    // Rounding down keeps the sum of the widths within the row: height 140 at 16:9 gives 248 and
    // not 248.9. The lower bound of 24 keeps a very small card visible and clickable.
    const float width = std::max(std::floor(row_height * card_aspect(item)), 24.0f);
    ui::Element picture;
    const auto* pin = std::get_if<library::PinItem>(&item.kind);
    // A thumbnail comes first, then a pin's own text, then the name of the item's kind. All three
    // have the same size, so a thumbnail that arrives later doesn't move the row.
    if (const auto* image = view.thumbnail(item.key)) {
        picture = ui::img(*image).w(ui::Length::px(width)).h(ui::Length::px(height));
    } else if (pin && pin->text_preview) {
        // A text pin has no picture: its own words tell it apart from the others. They start
        // below the badges.
        picture = ui::div().w(ui::Length::px(width)).h(ui::Length::px(height)).bg(ui::rgb(palette.control)).padding(ui::Edges{30, 8, 8, 8})
                      .overflow_hidden().font_size(13).text_color(ui::rgb(palette.text_primary))
                      .child(ui::text(*pin->text_preview));
    } else {
        picture = ui::div().w(ui::Length::px(width)).h(ui::Length::px(height)).bg(ui::rgb(palette.control))
                      .flex_col().items(ui::Align::center).justify(ui::Justify::center);
        picture = std::move(picture).font_size(12).text_color(ui::rgb(palette.text_muted))
                      .child(ui::text(settings::pick_ui_text_pair(library::library_item_kind_label(item))));
    }
    std::string facts;
    // Drops the first eleven characters, the length of a date like 2026-10-19 and a space, since
    // the group's label already tells the day. `substr` throws on a shorter string, so the
    // formatted text must keep at least that length.
    if (const auto local = library::local_date_time_of(item.time)) facts = library::format_library_date_time(*local).substr(11);
    // The facts line may be empty: an item can lack both a convertible time and a size.
    if (item.pixel_size) facts += fmt::format("  {}×{}", item.pixel_size->width, item.pixel_size->height);
    // The picture and its badges are put in one element, so that the badges' offsets are measured
    // from the picture.
    if (auto badges = card_badges(item)) picture = ui::div().child(std::move(picture)).child(std::move(*badges));
    // The border is 2 px wide in each state and merely transparent when unused, so focusing a card
    // doesn't shift its neighbours. Focus wins over selection when a card has both.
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
            // A middle click is passed on with a count of one, so two fast middle clicks aren't
            // taken for a double click. The key is captured, not the item, as the listing may have
            // been replaced by then.
            if (auto v = weak.lock()) v->click_card(key, up.modifiers, cx.window(), up.button == ui::MouseButton::middle ? 1 : up.click_count);
        });
}

// Shown beside the Recordings filter: the folder the recordings are written to.
ui::Element recording_folder_button(MainWindowView& view, const theme::ThemePalette& palette) {
    return history_choice_button(view, "history-recording-folder", settings::pick_ui_text_pair({"打开录屏目录", "Open recording folder"}),
                                 palette, [](MainWindowView& v, ui::Window& w) { v.open_recordings_folder(w); });
}

// The dimmed layer over the whole window that holds a popup in its middle.
ui::Element popup_backdrop(const char* id, ui::Element panel) {
    // Covers the whole parent, so it must be placed in an element as large as the window.
    return ui::div()
        .id_as(id)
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

}  // namespace

ui::Element render_history_page(MainWindowView& view, ui::Window& window) {
    const auto& palette = theme::theme_palette(window.app());
    // The recovery panel replaces the whole page. The early return skips the end of this function
    // where the preview is normally updated, so the video is closed here first.
    if (view.recovery().is_open()) {
        view.show_video_preview(nullptr, window);
        return render_recovery_panel(view, window);
    }
    const auto& listing = view.listing();
    const float content_width = history_content_width(window.viewport_size().width, kNavigationColumnWidth);
    const bool detail_fits = history_detail_fits(content_width);
    // Room and wish are kept apart: a narrow window hides the pane without changing the user's
    // choice, and the pane returns when the window grows.
    const bool detail_shown = detail_fits && view.detail_wanted();
    auto chips = ui::div().flex_row().gap(6).items(ui::Align::center).shrink(0);
    for (const auto& chip : kChips) {
        // The count ignores the search and leaves out items waiting for deletion: ten captures
        // with two pending show 8, whatever is typed in the search field.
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
                .child(ui::text(fmt::format("{} {}", settings::pick_ui_text_pair(library_filter_label(chip.filter)), count)))
                .on_click([weak = view.weak_from_this(), filter = chip.filter](const ui::MouseUpEvent&, ui::EventContext& cx) {
                    if (auto v = weak.lock()) v->set_filter(filter, cx.window());
                }));
    }
    auto filters = ui::div().flex_row().items(ui::Align::center).gap(16)
                       .child(ui::div().shrink(0).font_size(18).font_weight(ui::FontWeight::semibold).child(ui::text(settings::pick_ui_text_pair({"历史", "History"}))))
                       .child(std::move(chips));
    auto actions = ui::div().flex_row().items(ui::Align::center).gap(16);
    // Joins the row only under the recordings filter.
    if (listing.filter() == LibraryFilter::recordings) actions = std::move(actions).child(ui::div().shrink(0).child(recording_folder_button(view, palette)));
    actions = std::move(actions)
                       .child(ui::div().w(ui::Length::px(kSearchWidth)).shrink(0).child(view.search_field().render(window, "history-search", palette)))
                       .child(ui::div().shrink(0).child(render_history_new_button(view, palette)))
                       .child(ui::div().shrink(0).child(render_history_tools_button(view, HistoryMenuPlacement::header, palette)));
    // Without room for the pane a toggle would have no visible effect, so it isn't drawn. Its
    // border follows the user's wish.
    if (detail_fits) {
        actions = std::move(actions).child(
            ui::div()
                .id_as("history-detail-toggle")
                .shrink(0)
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
    // One row while the page column holds the filters and the actions side by side, else two.
    const float column = window.viewport_size().width - kNavigationColumnWidth - (detail_shown ? kDetailPaneWidth : 0.0f);
    // The pane's width is already taken off `column`, so opening the pane can turn one row into
    // two. `filters` and `actions` are moved in both branches, which works because only one branch
    // is evaluated.
    auto header = column >= kOneRowHeader
                      ? ui::div().flex_row().items(ui::Align::center).gap(16).padding(ui::Edges::xy(16, 12))
                            .child(std::move(filters)).child(ui::div().grow(1)).child(std::move(actions))
                      : ui::div().flex_col().gap(8).padding(ui::Edges::xy(16, 12)).child(std::move(filters)).child(std::move(actions));

    // The zero minimum height lets the list shrink below its content and scroll, where it would
    // otherwise push the bars off the page. `add_external_images` uses the same id to scroll to
    // the top.
    auto body = ui::div().id_as(kHistoryListId).grow(1).min_h(ui::Length::px(0)).overflow_y_scroll()
                    .flex_col().gap(12).padding(ui::Edges::xy(16, 8));
    for (const auto& note : view.scan_notes())
        body = std::move(body).child(ui::div().font_size(12).text_color(ui::rgb(palette.danger)).child(ui::text(settings::pick_ui_text_pair(note))));
    // Holds positions in `listing.items()`, not items, hence the double indexing below.
    const auto visible = listing.visible();
    if (visible.empty())
        body = std::move(body).child(ui::div().font_size(13).text_color(ui::rgb(palette.text_muted)).child(ui::text(settings::pick_ui_text_pair(empty_list_text(view)))));
    // The list's own width: the window less the navigation, the pane, the list's padding and room
    // for its scroll bar.
    const float available = std::max(window.viewport_size().width - kNavigationColumnWidth - (detail_shown ? kDetailPaneWidth : 0.0f) - 32.0f - 10.0f, 1.0f);
    // Day groups: runs of consecutive visible items of one local day (the added images form
    // groups of their own), each under its label and count.
    const auto today = library::local_date_time_of(std::chrono::system_clock::now());
    // `i` is the start of the current group within `visible`; each round consumes at least one
    // item, so the loop ends.
    std::size_t i = 0;
    std::optional<std::size_t> first_row; // cards in the first row: the step of Up and Down
    // Two variables, because looking ahead overwrites its date. With a single one, the label would
    // be made from the first item of the next group.
    std::optional<library::LocalDateTime> day, next_day;
    while (i < visible.size()) {
        const auto key = day_group_key(listing.items()[visible[i]], day);
        // `end` is one past the group. Keys A, A, B give the ranges 0 to 2 and 2 to 3, and `end -
        // i` is the count shown. Only neighbours are joined, so a day that returns later in the
        // list starts a new group.
        std::size_t end = i + 1;
        while (end < visible.size() && day_group_key(listing.items()[visible[end]], next_day) == key) ++end;
        // Without a date, or without today's date to compare with, the group is labelled
        // "Earlier".
        const core::BilingualText label = key.external ? core::BilingualText{"外部图片", "External images"}
                                          : day && today ? library::library_day_label(*day, *today)
                                                         : core::BilingualText{"更早", "Earlier"};
        // The start position makes the id unique even when two groups have the same day or label.
        auto cards = ui::div()
                         .id_as("history-day-" + std::to_string(i))
                         .flex_col()
                         .gap(kCardGap)
                         .child(ui::div().flex_row().gap(8).items(ui::Align::end)
                                    .child(ui::div().font_size(13).font_weight(ui::FontWeight::semibold).child(ui::text(settings::pick_ui_text_pair(label))))
                                    .child(ui::div().font_size(12).text_color(ui::rgb(palette.text_muted)).child(ui::text(std::to_string(end - i)))));
        // Rows are justified here from the cards' aspects, so the layout never measures a
        // wrapping row. A card's chrome counts as fixed width beside its picture.
        std::vector<float> aspects;
        for (std::size_t j = i; j < end; ++j) aspects.push_back(card_aspect(listing.items()[visible[j]]));
        // The layout knows only pictures, so each card's 12 px of chrome is moved into its terms.
        // Three cards need 3 × 12 + 2 × 8 = 52 px beside their pictures; the call takes 12 off the
        // width and counts 2 gaps of 20, which is 52 again. The lower bound keeps the width
        // positive in a tiny window.
        for (const auto& row : library::layout_justified_rows(aspects, std::max(available - kCardChrome, 1.0f), kRowHeight, kCardGap + kCardChrome)) {
            auto line = ui::div().flex_row().gap(kCardGap);
            // Row positions count from the start of the group, so `i` is added to get back to
            // `visible`.
            for (std::size_t j = row.start; j < row.end; ++j) line = std::move(line).child(card(view, listing.items()[visible[i + j]], row.height, palette));
            cards = std::move(cards).child(std::move(line));
            // Only the very first row of the page counts; later groups leave the value alone.
            if (!first_row) first_row = row.end - row.start;
        }
        body = std::move(body).child(std::move(cards));
        i = end;
    }
    // Zero tells the view that there are no cards.
    view.set_row_width(first_row.value_or(0));
    // Each wrapper puts its strip under the header built so far, so the recovery entry comes below
    // the pick banner when both are shown.
    if (view.tools().pick()) header = ui::div().flex_col().child(std::move(header)).child(render_history_pick_banner(view, palette));
    if (auto entry = render_recovery_entry(view, palette)) header = ui::div().flex_col().child(std::move(header)).child(std::move(*entry));
    auto page = ui::div().flex_col().grow(1).min_h(ui::Length::px(0)).child(std::move(header)).child(std::move(body));
    // The bar is for two items or more. Pick mode has its own banner and leaves the bar out.
    if (!view.tools().pick() && listing.selection().size() >= 2)
        page = std::move(page).child(render_history_selection_bar(view, detail_shown, palette));
    // Deleted items stay pending for a time, and the bar remains as long as any of them can be
    // brought back.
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
    // The page and the pane stand side by side; the page takes the width that the pane leaves.
    auto root = ui::div().id_as("history-page").flex_row().grow(1).min_h(ui::Length::px(0)).child(std::move(page));
    if (detail_shown) {
        root = std::move(root).child(render_history_detail(view, window));
    } else {
        // `render_history_detail` updates the preview itself. With the pane hidden nobody else
        // would, and a video would go on playing unseen.
        view.show_video_preview(nullptr, window);
    }
    return root;
}

// Shows the focused item's picture enlarged over the page. The focus may be empty by now, in which
// case the panel keeps its close button but has no title and no picture.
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
    // The item's stored size sets the picture's shape, so without it no picture is drawn even if
    // the image is there.
    if (!image.is_empty() && item && item->pixel_size) {
        const float max_w = size.width * 0.85f, max_h = size.height * 0.75f;
        const float w = static_cast<float>(item->pixel_size->width), h = static_cast<float>(item->pixel_size->height);
        // Fits the picture into 85 % of the width and 75 % of the height without enlarging it. In
        // a 1000 × 800 window the limits are 850 and 600: a 1700 × 900 image gets the smaller of
        // 0.5 and 0.67 and becomes 850 × 450, while a 400 × 300 one stays as it is. The inner
        // `max` calls prevent a division by zero.
        const float scale = std::min({1.0f, max_w / std::max(w, 1.0f), max_h / std::max(h, 1.0f)});
        panel = std::move(panel).child(ui::img(image, 2).w(ui::Length::px(w * scale)).h(ui::Length::px(h * scale)));
    }
    return popup_backdrop("main-media-popup-backdrop", std::move(panel));
}

// To be called only while a popup is open, as `popup()` is dereferenced without a test.
ui::Element render_media_popup(MainWindowView& view, ui::Window& window) {
    const auto& palette = theme::theme_palette(window.app());
    const auto size = window.viewport_size();
    // The panel has a fixed share of the window, unlike the quick look, which follows its image.
    // The player's element takes the height left under the close button.
    auto panel = ui::div().id_as("main-video-popup").flex_col().gap(8).p(12).rounded(ui::Corners::all(10))
                     .bg(ui::rgb(palette.surface)).w(ui::Length::px(size.width * 0.85f)).h(ui::Length::px(size.height * 0.85f))
                     .child(ui::div().flex_row().justify(ui::Justify::end)
                                .child(ui::div().id_as("main-video-popup-close").font_size(12).cursor(ui::CursorKind::pointing_hand)
                                           .text_color(ui::rgb(palette.accent)).child(ui::text(settings::pick_ui_text_pair({"关闭 · Esc", "Close · Esc"})))
                                           .on_click([weak = view.weak_from_this()](const ui::MouseUpEvent&, ui::EventContext& cx) {
                                               // Closing goes through the view, which drops the
                                               // player and returns the keyboard focus to the page.
                                               if (auto v = weak.lock()) v->close_media_popup(cx.window());
                                           })))
                     .child(ui::div().grow(1).min_h(ui::Length::px(0)).rounded(ui::Corners::all(6)).overflow_hidden().flex_col()
                                .child(view.media_popup().popup()->render(window)));
    return popup_backdrop("main-video-popup-backdrop", std::move(panel));
}

}  // namespace brivanta::main_window
