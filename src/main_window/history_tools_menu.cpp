/*
 * Draws the History page's tool controls: the New and Tools buttons, their menus, the banner shown
 * while picking items for a tool, and the selection bar. Elements keep no state of their own;
 * clicks go through clickable to methods of MainWindowView, and what is open or picked is read
 * back from the view on the next build. The New and Tools buttons report their bounds when
 * painted, and render_history_menu_layer places the open menu by them, so a button must have been
 * painted before its menu can appear. Which tools fit is decided from the counts of selected
 * images and recordings.
 */
#include "main_window/history_tools_menu.hpp"

#include <memory>

#include <fmt/format.h>

#include "main_window/main_window_view.hpp"
#include "settings/ui_language.hpp"
#include "ui/embedded_icons.hpp"

namespace brivanta::main_window {
namespace {

// Used both as the panel's width and to work out the left edge of a right-aligned menu, so the two
// cannot drift apart.
constexpr float kMenuWidth = 300;

// An unknown path gives an empty box of the same size, which keeps the labels beside it aligned.
ui::Element icon(const char* path, float size, std::uint32_t tint) {
    const auto svg = ui::embedded_icon_svg(path);
    if (svg.empty()) return ui::div().size(size, size);
    // The element shares ownership of its own copy of the SVG text, so it does not depend on the
    // local variable here.
    return ui::svg_icon(std::make_shared<const std::string>(svg), size, ui::rgb(tint));
}

using Run = std::function<void(MainWindowView&, ui::Window&)>;

// The callback holds the view weakly: an element that outlives the view does nothing when clicked,
// and one the view holds does not keep it alive. Run gets the view as an argument, so callers need
// not capture it themselves.
ui::Element clickable(ui::Element element, MainWindowView& view, Run run) {
    return std::move(element).cursor(ui::CursorKind::pointing_hand).on_click(
        [weak = view.weak_from_this(), run = std::move(run)](const ui::MouseUpEvent&, ui::EventContext& cx) {
            if (auto v = weak.lock()) run(*v, cx.window());
        });
}

// A 32 px toolbar button; the primary one in the accent colour.
ui::Element toolbar_button(MainWindowView& view, std::string id, const char* icon_path, std::string label, bool primary,
                           const theme::ThemePalette& palette, Run run) {
    auto button = ui::div().id_as(std::move(id)).h(ui::Length::px(32)).padding(ui::Edges::xy(10, 0)).flex_row()
                      .items(ui::Align::center).gap(6).rounded(ui::Corners::all(6)).font_size(13);
    // The primary button is filled and has no border or hover colour; the others have both and no
    // fill.
    if (primary) {
        button = std::move(button).bg(ui::rgb(palette.accent)).text_color(ui::rgb(palette.on_accent))
                     .font_weight(ui::FontWeight::semibold);
    } else {
        button = std::move(button).border(ui::Edges::all(1)).border_color(ui::rgb(palette.border)).hover_bg(ui::rgb(palette.hover));
    }
    // A null icon_path leaves the icon out, as the New button and the banner's buttons do. The
    // tint follows the fill, so the icon stays readable on the accent colour.
    if (icon_path) button = std::move(button).child(icon(icon_path, 16, primary ? palette.on_accent : palette.text_primary));
    return clickable(std::move(button).child(ui::text(std::move(label))), view, std::move(run));
}

// The id prefix differs from the one in menu_entry, so a tool can stand in the selection bar and
// in the open menu at once without sharing an id.
ui::Element tool_button(MainWindowView& view, HistoryToolKind kind, bool primary, const theme::ThemePalette& palette) {
    const auto& tool = history_tool(kind);
    return toolbar_button(view, std::string("history-bar-") + tool.id_suffix, tool.icon, settings::pick_ui_text_pair(tool.title), primary, palette,
                          [kind](MainWindowView& v, ui::Window& w) { v.choose_tool(kind, w); });
}

// The 300 px panel the Tools and New menus share; a press inside never reaches the backdrop.
ui::Element menu_panel(const char* id, const theme::ThemePalette& palette, bool light) {
    // The backdrop closes the menu on mouse down, while rows run on mouse up. If the press got
    // through, the menu would be closed before the row's click could arrive.
    return ui::div().id_as(id).w(ui::Length::px(kMenuWidth)).flex_col().p(6).rounded(ui::Corners::all(8))
        .bg(ui::rgb(light ? 0xFFFFFF : 0x262D36)).border(ui::Edges::all(1)).border_color(ui::rgb(palette.border))
        .shadow({ui::rgba(0x00000040), {0, 4}, 16, 0})
        .on(ui::EventType::mouse_down, [](const ui::InputEvent&, ui::EventContext& cx) { cx.stop_propagation(); });
}

// The height is a minimum, so a row with a hint under its title can grow beyond 32 px.
ui::Element menu_row(std::string id, const theme::ThemePalette& palette) {
    return ui::div().id_as(std::move(id)).min_h(ui::Length::px(32)).flex_row().items(ui::Align::center).gap(10)
        .padding(ui::Edges::xy(10, 4)).rounded(ui::Corners::all(6)).hover_bg(ui::rgb(palette.hover));
}

ui::Element separator(const theme::ThemePalette& palette) {
    return ui::div().h(ui::Length::px(1)).margin(ui::Edges::xy(0, 4)).bg(ui::rgb(palette.border));
}

// Shows how a tool relates to the current selection: the reason it does not fit, or how many
// images it would take from a mixed selection, or no hint at all.
ui::Element menu_entry(MainWindowView& view, HistoryToolKind kind, const PickCounts& counts, bool anything_picked,
                       const theme::ThemePalette& palette) {
    const auto& tool = history_tool(kind);
    const auto check = check_history_tool_pick(kind, counts.images, counts.recordings);
    std::string hint;
    // The else branch may read PickFits out of the variant because pick_fits has just accepted the
    // check. With 3 images and 1 recording, a tool whose check fits and reports other items shows
    // "3 images".
    if (!pick_fits(check)) hint = settings::pick_ui_text_pair(describe_history_tool_pick(check));
    else if (std::get<PickFits>(check).has_other_items)
        hint = settings::pick_ui_text_pair({fmt::format("{} 张图片", counts.images), fmt::format("{} images", counts.images)});
    // With nothing selected each tool looks enabled, since the user may choose the tool first and
    // the items after. This affects the colour only.
    const bool enabled = !anything_picked || pick_fits(check);
    const auto colour = enabled ? palette.text_primary : palette.text_muted;
    auto text = ui::div().flex_col().child(ui::div().font_size(13).text_color(ui::rgb(colour)).child(ui::text(settings::pick_ui_text_pair(tool.title))));
    if (!hint.empty()) text = std::move(text).child(ui::div().font_size(12).text_color(ui::rgb(palette.text_muted)).child(ui::text(hint)));
    auto entry = menu_row(std::string("history-tool-") + tool.id_suffix, palette).child(icon(tool.icon, 16, colour)).child(std::move(text));
    // The click is attached to muted entries as well, so choose_tool must cope with a selection
    // that does not fit the tool.
    return clickable(std::move(entry), view, [kind](MainWindowView& v, ui::Window& w) { v.choose_tool(kind, w); });
}

// The heading follows the number of picked items: it names the count, or with none picked explains
// that the tool can come first.
ui::Element tools_menu(MainWindowView& view, const theme::ThemePalette& palette, bool light) {
    const auto counts = count_selected_images_and_recordings(view.listing());
    const auto picked = view.listing().picked().size();
    auto menu = menu_panel("history-tools-menu", palette, light)
                    .child(ui::div().padding(ui::Edges::xy(10, 6)).font_size(12).text_color(ui::rgb(palette.text_muted)).child(ui::text(
                        picked > 0 ? settings::pick_ui_text_pair({fmt::format("对已选 {} 项", picked), fmt::format("For {} selected", picked)})
                                   : settings::pick_ui_text_pair({"先选工具，再在图库里挑图", "Pick a tool, then pick items"}))));
    for (const auto kind : history_tools_menu_entries()) {
        // In this list the kind none is no tool but marks the place of a separator; it must not
        // reach menu_entry.
        if (kind == HistoryToolKind::none) menu = std::move(menu).child(separator(palette));
        else menu = std::move(menu).child(menu_entry(view, kind, counts, picked > 0, palette));
    }
    // Opening a video is not a HistoryToolKind, so it is added by hand after the loop and ignores
    // the selection.
    auto open_video = menu_row("history-tool-open-video", palette)
                          .child(icon("icons/video.svg", 16, palette.text_primary))
                          .child(ui::div().font_size(13).child(ui::text(settings::pick_ui_text_pair({"打开视频文件…", "Open video file…"}))));
    return std::move(menu).child(clickable(std::move(open_video), view, [](MainWindowView& v, ui::Window& w) { v.prompt_video_file(w); }));
}

// One row of the New menu. A null id makes it a separator, and its other fields are then not read.
struct NewEntry {
    const char* id;
    core::BilingualText title;
    core::BilingualText hint;
    const char* icon;
    Run run;
};

ui::Element new_menu(MainWindowView& view, const theme::ThemePalette& palette, bool light) {
    // The table is local and is built anew on each call. Its callbacks capture nothing and work on
    // the view they are given.
    const NewEntry entries[] = {
        {"history-new-region", {"区域截图", "Capture region"}, {}, "icons/region-rect.svg",
         [](MainWindowView& v, ui::Window& w) { v.start_capture(0, w); }},
        {"history-new-screen", {"截取当前屏幕", "Capture current screen"}, {}, "icons/monitor.svg",
         [](MainWindowView& v, ui::Window& w) { v.start_capture(1, w); }},
        // A recording starts from a region capture: the user selects the area and presses G.
        {"history-new-record", {"录屏", "Record screen"}, {"框选后按 G", "Select, then G"}, "icons/video.svg",
         [](MainWindowView& v, ui::Window& w) { v.start_capture(0, w); }},
        {"history-new-clipboard", {"从剪贴板贴图", "Pin from clipboard"}, {}, "icons/copy.svg",
         [](MainWindowView& v, ui::Window& w) { v.pin_clipboard(w); }},
        {nullptr, {}, {}, nullptr, {}},
        {"history-new-qr", {"生成二维码", "Create QR code"}, {}, "icons/qr.svg",
         [](MainWindowView& v, ui::Window& w) { v.open_qr_generator(w); }},
        {"history-new-files", {"加入图片文件…", "Add image files…"}, {"Ctrl+O", "Ctrl+O"}, "icons/image.svg",
         [](MainWindowView& v, ui::Window& w) { v.prompt_external_images(w); }},
    };
    auto menu = menu_panel("history-new-menu", palette, light);
    for (const auto& entry : entries) {
        if (!entry.id) {
            menu = std::move(menu).child(separator(palette));
            continue;
        }
        auto text = ui::div().flex_col().child(ui::div().font_size(13).child(ui::text(settings::pick_ui_text_pair(entry.title))));
        // Only the English text is tested, so a hint has to be filled in for both languages to
        // show up properly.
        if (!entry.hint.en.empty())
            text = std::move(text).child(ui::div().font_size(12).text_color(ui::rgb(palette.text_muted)).child(ui::text(settings::pick_ui_text_pair(entry.hint))));
        // The entry is const, so its callback is copied into the row; the copy is needed because
        // the table is gone once this function returns.
        menu = std::move(menu).child(clickable(menu_row(entry.id, palette).child(icon(entry.icon, 16, palette.text_primary)).child(std::move(text)),
                                               view, entry.run));
    }
    return std::move(menu).child(ui::div().padding(ui::Edges::xy(10, 6)).font_size(12).text_color(ui::rgb(palette.text_muted)).child(
        ui::text(settings::pick_ui_text_pair({"截图前主窗口先收起；完成的截图和贴图会出现在图库里。", "The main window minimizes first; new captures and pins appear here."}))));
}

}  // namespace

// Clicking toggles the menu through the view, and the chevron points up while this button's own
// menu is the open one.
ui::Element render_history_new_button(MainWindowView& view, const theme::ThemePalette& palette) {
    const bool open = view.tools().open_menu() == HistoryMenuPlacement::new_menu;
    return toolbar_button(view, "history-new", nullptr, settings::pick_ui_text_pair({"新建", "New"}), false, palette,
                          [](MainWindowView& v, ui::Window& w) { v.toggle_menu(HistoryMenuPlacement::new_menu, w); })
        .child(icon(open ? "icons/chevron-up.svg" : "icons/chevron.svg", 12, palette.text_muted))
        .on_paint([weak = view.weak_from_this()](const ui::Bounds& bounds, ui::Window&) {
            // Runs on each paint, so the stored anchor follows the button when the layout moves.
            // The view is held weakly here too, as painting can come after the element was built.
            if (auto v = weak.lock()) v->set_menu_anchor(HistoryMenuPlacement::new_menu, bounds);
        });
}

// Serves several places with the same button. The placement decides its id, which menu state it
// toggles and under which key its bounds are stored, so these stay together.
ui::Element render_history_tools_button(MainWindowView& view, HistoryMenuPlacement placement, const theme::ThemePalette& palette) {
    const auto counts = count_selected_images_and_recordings(view.listing());
    // "More tools" is used outside the header when there is at least one image, or exactly one
    // recording and no image. So 2 images with 1 recording give "More tools", while 2 recordings
    // alone give "Tools".
    const bool more = placement != HistoryMenuPlacement::header && (counts.images >= 1 || (counts.images == 0 && counts.recordings == 1));
    const bool open = view.tools().open_menu() == placement;
    // The placement's number goes into the id, because the button can be in the header and in the
    // selection bar at the same time.
    const auto number = static_cast<int>(placement);
    auto button = toolbar_button(view, fmt::format("history-tools-{}", number), "icons/apps.svg",
                                 settings::pick_ui_text_pair(more ? core::BilingualText{"更多工具", "More tools"} : core::BilingualText{"工具", "Tools"}), false,
                                 palette, [placement](MainWindowView& v, ui::Window& w) { v.toggle_menu(placement, w); });
    return std::move(button)
        .child(icon(open ? "icons/chevron-up.svg" : "icons/chevron.svg", 12, palette.text_muted))
        .on_paint([weak = view.weak_from_this(), placement](const ui::Bounds& bounds, ui::Window&) {
            if (auto v = weak.lock()) v->set_menu_anchor(placement, bounds);
        });
}

// Needs a pick in progress: pick() is dereferenced without a test, so the caller must check it
// first.
ui::Element render_history_pick_banner(MainWindowView& view, const theme::ThemePalette& palette) {
    const auto& pick_state = *view.tools().pick();
    const auto kind = pick_state.kind;
    const auto& tool = history_tool(kind);
    const auto n = view.listing().picked().size();
    const auto limit = history_tool_pick_limit(kind);
    // Small limits are shown with their target, such as "1/2 picked"; from a limit of 3 on, only
    // the number picked is shown.
    const auto counter = limit <= 2 ? settings::pick_ui_text_pair({fmt::format("已选 {}/{}", n, limit), fmt::format("{}/{} picked", n, limit)})
                                    : settings::pick_ui_text_pair({fmt::format("已选 {}", n), fmt::format("{} picked", n)});
    const auto counts = count_selected_images_and_recordings(view.listing());
    // The same check as in the Tools menu, so banner and menu agree on whether a selection fits
    // the tool.
    const bool fits = pick_fits(check_history_tool_pick(kind, counts.images, counts.recordings));
    // Passing fits as the primary flag gives the button the accent colour only once the selection
    // is usable.
    auto go = toolbar_button(view, "history-pick-go", nullptr, settings::pick_ui_text_pair({"开始 Enter", "Start Enter"}), fits, palette,
                             [](MainWindowView& v, ui::Window& w) { v.finish_pick(w); });
    // This dims the button but leaves its click attached, so finish_pick is also called with a
    // selection that does not fit and has to handle it.
    if (!fits) go = std::move(go).opacity(0.5f);
    return ui::div().id_as("history-pick-banner").flex_row().items(ui::Align::center).gap(10).padding(ui::Edges{8, 8, 8, 16})
        .bg(ui::rgb(palette.control))
        .child(icon(tool.icon, 16, palette.accent))
        .child(ui::div().font_size(14).font_weight(ui::FontWeight::semibold).child(ui::text(settings::pick_ui_text_pair(tool.title))))
        .child(ui::div().grow(1).font_size(12).text_color(ui::rgb(palette.text_muted)).no_wrap().child(ui::text(settings::pick_ui_text_pair(tool.hint))))
        .child(ui::div().font_size(12).child(ui::text(counter)))
        .child(toolbar_button(view, "history-pick-cancel", nullptr, settings::pick_ui_text_pair({"取消 Esc", "Cancel Esc"}), false, palette,
                              [](MainWindowView& v, ui::Window& w) { v.cancel_pick(w); }))
        .child(std::move(go));
}

// With the detail pane shown, the bar leaves out the count and hint and keeps just the tools.
ui::Element render_history_selection_bar(MainWindowView& view, bool detail_shown, const theme::ThemePalette& palette) {
    const auto counts = count_selected_images_and_recordings(view.listing());
    auto bar = ui::div().id_as("history-selection-bar").flex_row().items(ui::Align::center).gap(8)
                   .padding(ui::Edges{8, 8, 8, detail_shown ? 8.0f : 16.0f}).bg(ui::rgb(palette.surface))
                   .shadow({ui::rgba(0x00000030), {0, -2}, 8, 0});
    if (!detail_shown) {
        const auto n = view.listing().picked().size();
        // A mixed selection is broken down by type, for example "2 images · 1 recordings";
        // otherwise the line explains the numbered badges.
        const auto hint = counts.images > 0 && counts.recordings > 0
                              ? settings::pick_ui_text_pair({fmt::format("{} 张图片 · {} 段录屏", counts.images, counts.recordings),
                                      fmt::format("{} images · {} recordings", counts.images, counts.recordings)})
                              : settings::pick_ui_text_pair({"角标是选择顺序", "Badges show pick order"});
        bar = std::move(bar)
                  .child(ui::div().font_size(13).child(ui::text(settings::pick_ui_text_pair({fmt::format("已选 {} 项", n), fmt::format("{} selected", n)}))))
                  .child(ui::div().grow(1).font_size(12).text_color(ui::rgb(palette.text_muted)).no_wrap().child(ui::text(hint)));
    } else {
        // An empty growing child takes the place of the hint, so the tools stay at the far end in
        // both forms.
        bar = std::move(bar).child(ui::div().grow(1));
    }
    // The first quick tool gets the accent colour, so the order returned by history_quick_tools
    // decides which one stands out. If it returns none, just the Tools button below remains.
    bool first = true;
    for (const auto kind : history_quick_tools(counts.images, counts.recordings)) {
        bar = std::move(bar).child(tool_button(view, kind, first, palette));
        first = false;
    }
    return std::move(bar).child(render_history_tools_button(view, HistoryMenuPlacement::selection_bar, palette));
}

// Returns nothing if no menu is open, or if the button for the open one has not stored its bounds
// yet; without them there is no position to use.
std::optional<ui::Element> render_history_menu_layer(MainWindowView& view, ui::Window& window) {
    const auto placement = view.tools().open_menu();
    if (placement == HistoryMenuPlacement::none) return std::nullopt;
    const auto anchor = view.menu_anchor(placement);
    if (!anchor) return std::nullopt;
    const auto& palette = theme::theme_palette(window.app());
    const bool light = theme::theme_is_light(window.app());
    // Only new_menu has a menu of its own; the other placements share the Tools menu and differ in
    // where it opens.
    auto menu = (placement == HistoryMenuPlacement::new_menu ? new_menu(view, palette, light) : tools_menu(view, palette, light)).absolute();
    // Below the button, 4 px off: left-aligned in the detail pane, right-aligned in the header;
    // the selection bar's opens upwards.
    const bool right_aligned = placement == HistoryMenuPlacement::header || placement == HistoryMenuPlacement::new_menu;
    // Right-aligned, a button whose right edge is at 900 gives 900 - 300 = 600. With the edge at
    // 200 the result is -100, which the next line raises to 4 so that the menu does not start
    // outside the window.
    const float left = right_aligned ? anchor->right() - kMenuWidth : anchor->left();
    menu = std::move(menu).left(std::max(left, 4.0f));
    // The bottom offset is measured from the lower window edge. In a window 800 high with the
    // button's top at 750 it is 54, which puts the menu's lower edge at 746, 4 px above the
    // button. A taller menu grows upwards from there.
    if (placement == HistoryMenuPlacement::selection_bar)
        menu = std::move(menu).bottom(std::max(window.viewport_size().height - anchor->top() + 4, 4.0f));
    else menu = std::move(menu).top(anchor->bottom() + 4);
    // The backdrop covers the whole layer, so a press anywhere outside the menu closes it. The
    // menu is its child, and the press handler in menu_panel keeps presses inside the menu from
    // reaching this one.
    return ui::div()
        .id_as("history-tools-backdrop")
        .absolute()
        .left(0)
        .top(0)
        .w(ui::Length::full())
        .h(ui::Length::full())
        .on(ui::EventType::mouse_down,
            [weak = view.weak_from_this()](const ui::InputEvent&, ui::EventContext& cx) {
                if (auto v = weak.lock()) v->close_menu(cx.window());
            })
        .child(std::move(menu));
}

}  // namespace brivanta::main_window
