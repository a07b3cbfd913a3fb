/*
 * Builds the tray popup's element tree and turns clicks, keys and activation changes into calls of
 * the owner's hooks. Each render makes a short-lived Builder from the current palette, the
 * embedded icons and the end hook, and the section functions use it to lay out one column from
 * header to footer. Item clicks go through item_base to the silent end hook, while Escape and an
 * activation change that counts as a dismissal go to the dismiss hook with a reason. The content
 * is taken over at construction and not changed afterwards.
 */
#include "settings_window/tray_popup.hpp"

#include <array>

#include <fmt/format.h>

#include "settings/command_binding.hpp"
#include "settings/ui_language.hpp"
#include "toolbar/theme.hpp"
#include "ui/app.hpp"

namespace brivanta::settings_window {
namespace {

using settings::pick_ui_text;
using toolbar::ToolbarIcon;
namespace icon = toolbar::icon;

// Keeps both languages, so the tables below can be constexpr; the choice falls when pick() runs
// during a render, and the result is an owned string.
struct Text {
    std::string_view zh, en;
    std::string pick() const { return std::string(pick_ui_text(zh, en)); }
};

struct Tile {
    ToolbarIcon icon;
    Text title, detail;
};
// The order here is the order on screen, and the position becomes the click id: the long capture
// tile is "tile-2".
constexpr std::array<Tile, 4> kTiles{{
    {icon::kMonitor, {"当前屏幕", "This screen"}, {"2560 × 1440", "2560 × 1440"}},
    {icon::kMonitors, {"所有屏幕", "All screens"}, {"2 台显示器", "2 displays"}},
    {icon::kLongCapture, {"长截图", "Long"}, {"滚动拼接", "Scroll"}},
    {icon::kRecord, {"录屏", "Record"}, {"MP4", "MP4"}},
}};

// Two of the colours occur twice, so the element ids come from the position and not from the
// colour.
constexpr std::array<std::uint32_t, 5> kRecentSwatches{0x2F3B47, 0x3C4A3F, 0x473A3A, 0x2F3B47, 0x3C4A3F};

struct PinControl {
    ToolbarIcon icon;
    Text label;
};
constexpr std::array<PinControl, 4> kPinControls{{
    {icon::kEyeOff, {"隐藏本组", "Hide group"}},
    {icon::kClickThrough, {"取消穿透", "Interact"}},
    {icon::kPin, {"管理", "Manage"}},
    {icon::kClose, {"全部关闭", "Close all"}},
}};

// The widgets of one frame: the palette and the silent end every item's click asks for.
struct Builder {
    // Palette and icons are held by reference, so a Builder is meant to live only within one
    // render call; whatever outlives it, such as a click handler, must copy what it needs.
    const theme::ThemePalette& palette;
    const toolbar::IconSource& icons;
    std::function<void()> end;

    ui::Element icon_of(ToolbarIcon id, std::uint32_t colour, float size) const {
        return toolbar::toolbar_icon(id, colour, icons, size);
    }

    // Makes an element a clickable item. The handler copies the end hook, since the Builder is
    // gone by the time a click arrives. Callers that want another corner radius set it on the
    // result, as the region button does with 8 in place of 6.
    ui::Element item_base(ui::Element element, const std::string& id) const {
        return std::move(element)
            .id_as(id)
            .rounded(ui::Corners::all(6))
            .cursor(ui::CursorKind::pointing_hand)
            .hover_bg(ui::rgb(palette.hover))
            .on_click([end = end](const ui::MouseUpEvent&, ui::EventContext& event) {
                // The event is stopped before the hook runs, so no enclosing element handles the
                // same click.
                event.stop_propagation();
                end();
            });
    }

    ui::Element muted(std::string content, float size) const {
        return ui::text(std::move(content)).font_size(size).text_color(ui::rgb(palette.text_muted));
    }

    // The minimum width of 0 lets the column shrink below its unwrapped text; otherwise a long
    // title would push what follows it, such as the shortcut chip, out of the row.
    ui::Element title_with_detail(std::string title, std::string detail) const {
        return ui::div().flex_col().grow(1).min_w(ui::Length::px(0))
            .child(ui::text(std::move(title)).no_wrap())
            .child(muted(std::move(detail), 11).no_wrap());
    }

    ui::Element shortcut_chip(std::string content) const {
        return ui::div().padding(ui::Edges::xy(5, 1)).rounded(ui::Corners::all(4)).border(ui::Edges::all(1))
            .border_color(ui::rgb(palette.border)).bg(ui::rgb(palette.control))
            .child(muted(std::move(content), 11));
    }

    ui::Element section(std::string title, std::optional<std::string> trailing, ui::Element body) const {
        // The empty growing element takes the free width, which moves the trailing text, if there
        // is one, to the far end of the line.
        auto header = ui::div().flex_row().items(ui::Align::center).h(ui::Length::px(22)).padding(ui::Edges::xy(6, 0))
                          .child(muted(std::move(title), 11)).child(ui::div().grow(1));
        if (trailing) header = std::move(header).child(muted(std::move(*trailing), 11));
        return ui::div().flex_col().padding(ui::Edges::xy(8, 6)).border(ui::Edges{1, 0, 0, 0})
            .border_color(ui::rgb(palette.border)).child(std::move(header)).child(std::move(body));
    }

    // Returns the finished item, so a caller can still append children to it; the growing title
    // pushes them to the far end. The height is a minimum, which leaves room for the second line
    // that a detail adds.
    ui::Element list_row(const std::string& id, ToolbarIcon row_icon, std::string title,
                         std::optional<std::string> detail) const {
        auto row = ui::div().flex_row().items(ui::Align::center).gap(10).min_h(ui::Length::px(34))
                       .padding(ui::Edges::xy(8, 4)).child(icon_of(row_icon, palette.text_muted, 18));
        if (detail) row = std::move(row).child(title_with_detail(std::move(title), std::move(*detail)));
        else row = std::move(row).child(ui::text(std::move(title)).grow(1).no_wrap());
        return item_base(std::move(row), id);
    }
};

// Nothing here passes through item_base, so a click on the header does not end the popup.
ui::Element header(const Builder& b) {
    const auto& palette = b.palette;
    auto badge = ui::div().size(22, 22).rounded(ui::Corners::all(6)).bg(ui::rgb(palette.accent)).flex_row()
                     .items(ui::Align::center).justify(ui::Justify::center)
                     .child(b.icon_of(icon::kRegionRect, palette.on_accent, 15));
    return ui::div().flex_row().items(ui::Align::center).gap(9).h(ui::Length::px(44)).padding(ui::Edges::xy(14, 0))
        .child(std::move(badge))
        .child(ui::text("Lumetra").font_weight(ui::FontWeight::semibold))
        .child(ui::div().grow(1))
        .child(ui::div().size(6, 6).rounded(ui::Corners::all(3)).bg(ui::rgb(palette.accent)))
        .child(b.muted(std::string(pick_ui_text("快捷键正常 · 待命就绪", "Hotkeys ready · standby warm")), 11));
}

ui::Element capture_section(const Builder& b, const TrayPopupContent& content) {
    const auto& palette = b.palette;
    // The background is the accent at alpha 0x24, 36 of 255 or about 14 percent. The casts keep
    // the low byte after each shift: an accent of 0x3366CC gives 0x33, 0x66 and 0xCC.
    auto region = ui::div().flex_row().items(ui::Align::center).gap(11).h(ui::Length::px(40))
                      .padding(ui::Edges::xy(10, 0)).rounded(ui::Corners::all(8))
                      .bg(ui::Rgba{static_cast<std::uint8_t>(palette.accent >> 16),
                                   static_cast<std::uint8_t>(palette.accent >> 8),
                                   static_cast<std::uint8_t>(palette.accent), 0x24})
                      .child(b.icon_of(icon::kRegionRect, palette.accent, 22))
                      .child(ui::text(std::string(pick_ui_text("区域截图", "Capture region")))
                                 .font_weight(ui::FontWeight::semibold))
                      .child(b.muted(std::string(pick_ui_text("或单击托盘图标", "or click the tray icon")), 11))
                      .child(ui::div().grow(1))
                      .child(b.shortcut_chip(content.capture_hotkey_label));
    auto tiles = ui::div().flex_row().gap(4).margin(ui::Edges{4, 0, 0, 0});
    for (std::size_t i = 0; i < kTiles.size(); ++i) {
        const auto& tile = kTiles[i];
        // A basis of 0 with equal grow gives the tiles the same width however long their labels
        // are.
        auto body = ui::div().flex_col().items(ui::Align::center).gap(2).padding(ui::Edges::xy(0, 6)).grow(1)
                        .basis(ui::Length::px(0)).min_w(ui::Length::px(0))
                        .child(b.icon_of(tile.icon, palette.text_primary, 20))
                        .child(ui::text(tile.title.pick()).font_size(12).no_wrap())
                        .child(b.muted(tile.detail.pick(), 10).no_wrap());
        tiles = std::move(tiles).child(b.item_base(std::move(body), fmt::format("tile-{}", i)));
    }
    return ui::div().flex_col().padding(ui::Edges{0, 8, 8, 8})
        .child(b.item_base(std::move(region), "region").rounded(ui::Corners::all(8)))
        .child(std::move(tiles));
}

// Draws at most kTrayPopupQuickActionRows entries but hands the full count to the heading: seven
// actions give four entries and "All 7".
ui::Element quick_actions_section(const Builder& b, const std::vector<TrayQuickAction>& actions) {
    auto body = ui::div().flex_row().flex_wrap();
    for (std::size_t i = 0; i < actions.size() && i < kTrayPopupQuickActionRows; ++i) {
        const auto& action = actions[i];
        // Entries have a fixed size and the body wraps, so the section's width decides how many
        // stand side by side.
        auto entry = ui::div().flex_row().items(ui::Align::center).gap(8).size(161, 38).padding(ui::Edges::xy(8, 0))
                         .font_size(12).child(b.icon_of(action.icon, b.palette.text_muted, 16))
                         .child(b.title_with_detail(action.title, action.hotkey_text));
        body = std::move(body).child(b.item_base(std::move(entry), fmt::format("quick-{}", i)));
    }
    return b.section(std::string(pick_ui_text("快捷动作", "Quick actions")), quick_actions_count_text(actions.size()),
                     std::move(body));
}

ui::Element recent_section(const Builder& b) {
    auto body = ui::div().flex_row().gap(6).padding(ui::Edges::xy(6, 0));
    for (std::size_t i = 0; i < kRecentSwatches.size(); ++i) {
        // A swatch has no children to give it a size, so it needs the fixed height; the width is
        // an equal share of the row.
        auto swatch = ui::div().grow(1).basis(ui::Length::px(0)).h(ui::Length::px(44)).border(ui::Edges::all(1))
                          .border_color(ui::rgb(b.palette.border)).bg(ui::rgb(kRecentSwatches[i]));
        body = std::move(body).child(b.item_base(std::move(swatch), fmt::format("recent-{}", i)).rounded(ui::Corners::all(5)));
    }
    return b.section(std::string(pick_ui_text("最近", "Recent")),
                     std::string(pick_ui_text("今天 12 张 · 图库", "12 today · Library")), std::move(body));
}

ui::Element pins_section(const Builder& b, const TrayPopupContent& content) {
    const auto& palette = b.palette;
    // The chip becomes a child of the clickable row, so a click on it counts as a click on the
    // row.
    auto clipboard = b.list_row("clipboard", icon::kFile, std::string(pick_ui_text("剪贴板贴图", "Pin clipboard")),
                                std::string(pick_ui_text("剪贴板：图片 1280 × 720", "Clipboard: image 1280 × 720")))
                         .child(b.shortcut_chip(content.clipboard_hotkey_label));
    auto controls = ui::div().flex_row().gap(3).margin(ui::Edges{4, 0, 0, 0}).p(3).rounded(ui::Corners::all(8))
                        .bg(ui::rgb(palette.control));
    for (std::size_t i = 0; i < kPinControls.size(); ++i) {
        // Font size and colour are set on the container for the label to inherit, while the icon
        // is given its own, stronger colour.
        auto body = ui::div().flex_col().items(ui::Align::center).justify(ui::Justify::center).h(ui::Length::px(46))
                        .gap(2).grow(1).basis(ui::Length::px(0)).min_w(ui::Length::px(0)).font_size(11)
                        .text_color(ui::rgb(palette.text_muted))
                        .child(b.icon_of(kPinControls[i].icon, palette.text_primary, 17))
                        .child(ui::text(kPinControls[i].label.pick()).no_wrap());
        controls = std::move(controls).child(b.item_base(std::move(body), fmt::format("control-{}", i)));
    }
    auto body = ui::div().flex_col()
                    .child(std::move(clipboard))
                    .child(b.list_row("pin-file", icon::kImage, std::string(pick_ui_text("打开图片贴图…", "Pin image file…")),
                                      std::nullopt))
                    .child(b.list_row("restore", icon::kUndo, std::string(pick_ui_text("恢复最近关闭", "Restore last closed")),
                                      std::string(pick_ui_text("3 分钟前 · 820 × 460 · 含标注",
                                                               "3 min ago · 820 × 460 · with markup"))))
                    .child(std::move(controls));
    return b.section(std::string(pick_ui_text("贴图 · 默认", "Pins · Default")),
                     std::string(pick_ui_text("4 显示 · 2 隐藏", "4 shown · 2 hidden")), std::move(body));
}

ui::Element footer(const Builder& b) {
    // Captures the Builder by reference, which holds because the lambda is used only within this
    // call.
    const auto button = [&b](const std::string& id, ToolbarIcon button_icon, Text label) {
        auto body = ui::div().flex_row().items(ui::Align::center).gap(7).h(ui::Length::px(30))
                        .padding(ui::Edges::xy(9, 0)).font_size(12)
                        .child(b.icon_of(button_icon, b.palette.text_muted, 16)).child(ui::text(label.pick()));
        return b.item_base(std::move(body), id);
    };
    // The growing gap sets Exit apart at the far end; its click runs the same end hook as the
    // other three buttons.
    return ui::div().flex_row().items(ui::Align::center).gap(2).padding(ui::Edges::xy(8, 6))
        .border(ui::Edges{1, 0, 0, 0}).border_color(ui::rgb(b.palette.border)).bg(ui::rgb(b.palette.control))
        .child(button("library", icon::kImages, {"图库", "Library"}))
        .child(button("settings", icon::kSettings, {"设置", "Settings"}))
        .child(button("help", icon::kKeyboard, {"帮助", "Help"}))
        .child(ui::div().grow(1))
        .child(button("exit", icon::kClose, {"退出", "Exit"}));
}

}  // namespace

// The values follow the field order of TrayPopupContent. Both labels are strings, so swapping them
// would still compile and show the wrong shortcut.
TrayPopupContent tray_popup_content(const settings::Settings& settings,
                                    const std::vector<settings::QuickAction>& quick_actions) {
    return {settings::command_binding_label(settings, settings::AppCommand::capture_region),
            settings::command_binding_label(settings, settings::AppCommand::pin_clipboard),
            tray_quick_action_entries(quick_actions)};
}

// Up to four entries are all visible and need no count. The 5 is kTrayPopupQuickActionRows plus
// one, so the two have to change together.
std::optional<std::string> quick_actions_count_text(std::size_t count) {
    if (count < 5) return std::nullopt;
    return fmt::format("{}{}", pick_ui_text("全部 ", "All "), count);
}

// The prefix is the same in both UI languages, and the line feed is included, so the writer adds
// none.
std::string tray_popup_exit_line(std::string_view reason) { return fmt::format("托盘弹层退出：{}\n", reason); }

// A popup that starts out shown takes the focus at once; one drawn beforehand waits for
// mark_shown. The dismiss and end hooks must be set, as they are called without a check; only
// first_render may be empty.
TrayPopup::TrayPopup(ui::Window& window, TrayPopupContent content, bool shown, TrayPopupHooks hooks)
    : content_(std::move(content)), life_(shown), hooks_(std::move(hooks)) {
    if (shown) window.focus(focus_);
    // The callback uses this object's life_ and hooks_. activation_ is the last member and
    // therefore destroyed first, before either of them.
    activation_ = window.observe_activation([this](bool active, ui::Window&) {
        if (const auto reason = life_.activation_changed(active)) hooks_.dismiss(*reason);
    });
}

// The life state changes before the focus does, so an activation change that follows from focusing
// is already judged as that of a shown popup.
void TrayPopup::mark_shown(ui::Window& window, bool focus) {
    life_.mark_shown();
    if (focus) window.focus(focus_);
    window.refresh();
}

ui::Element TrayPopup::render(ui::Window& window) {
    // The flag is taken before the hook is tested, so the report comes at most once. It runs while
    // the tree is still being built, before the frame can be on screen.
    if (life_.take_first_render() && hooks_.first_render) hooks_.first_render();
    // Created at the first render and kept for the life of the process, so the Builder's reference
    // stays valid and later frames reuse the icons.
    static const toolbar::IconSource icons = toolbar::embedded_icons();
    const Builder b{theme::theme_palette(window.app()), icons, hooks_.end};
    // The root tracks focus_, which the constructor or mark_shown focuses; the Escape handler
    // depends on that focus to receive keys.
    auto root = ui::div().flex_col().w(ui::Length::full()).h(ui::Length::full()).overflow_hidden()
                    .rounded(ui::Corners::all(10)).border(ui::Edges::all(1)).border_color(ui::rgb(b.palette.border))
                    .bg(ui::rgb(b.palette.surface)).font_size(13).text_color(ui::rgb(b.palette.text_primary))
                    .track_focus(focus_)
                    .on(ui::EventType::key_down, [this](const ui::InputEvent& event, ui::EventContext&) {
                        // The event is a variant, so this is null when it holds another kind of
                        // event.
                        const auto* key = std::get_if<ui::KeyDownEvent>(&event);
                        if (key && key->key == "escape") hooks_.dismiss(kDismissedByEscape);
                    })
                    .child(header(b))
                    .child(capture_section(b, content_));
    // Without quick actions the whole section is left out, heading included.
    if (!content_.quick_actions.empty()) root = std::move(root).child(quick_actions_section(b, content_.quick_actions));
    // The growing element before the footer takes up the height left over and keeps the footer at
    // the bottom edge.
    return std::move(root)
        .child(recent_section(b))
        .child(pins_section(b, content_))
        .child(ui::div().grow(1))
        .child(footer(b));
}

}  // namespace brivanta::settings_window
