/*
 * Builds the menu that hangs at the top right of the viewer, with one row per entry of a fixed
 * table of file operations. Rows take their enabled state from the viewer's action facts, and a
 * left press hands the row's action and position to context.run; no operation is carried out here.
 * The menu lies over a backdrop filling its parent, whose left press calls context.dismiss. The
 * callbacks are copied into the handlers, so the returned element does not point back at the
 * context.
 */
#include "viewer/viewer_more_menu.hpp"

#include "settings/ui_language.hpp"
#include "toolbar/ui_kit.hpp"
#include "viewer/viewer_toolbar.hpp"

namespace brivanta::viewer {

namespace {

struct MenuItem {
    const char* id;
    core::BilingualText label;
    const char* shortcut; // empty: none
    const char* icon;
    ViewerAction action;
};

}  // namespace

ui::Element viewer_more_menu(const ImageViewer& viewer, const MoreMenuContext& context, const theme::ThemePalette& palette) {
    using enum ViewerAction;
    // Table order is display order. The shortcut is text to show; no key is handled here.
    const MenuItem items[] = {
        {"more-properties", {"图片信息", "Image info"}, "I", "file", Properties},
        {"copy-path", {"复制路径", "Copy path"}, "Ctrl+Shift+C", "copy", CopyPath},
        {"copy-file", {"复制文件", "Copy file"}, "", "duplicate", CopyFile},
        {"reveal", {"在文件夹中显示", "Show in folder"}, "", "folder", Reveal},
        {"rename-file", {"重命名…", "Rename…"}, "", "text", Rename},
        {"svg-size", {"栅格尺寸…", "Raster size…"}, "", "crop", SvgRasterSize},
        {"recycle-file", {"移到回收站…", "Move to Recycle Bin…"}, "", "trash", Recycle},
    };
    // The two flags should match what the runner passes to the viewer at the press, or a row would
    // be drawn differently from how its action is then judged.
    const ActionFacts facts = viewer.action_facts(context.dialog_open, context.dragging_out);
    ui::Element rows = ui::div().flex_col().gap(2);
    const auto& shown = viewer.presentation().image;
    const bool svg = shown && shown->decoded.source_format == image::ImageSourceFormat::Svg;
    for (const MenuItem& item : items) {
        if (item.action == SvgRasterSize && !svg) continue; // only a vector source has a raster size to set
        const bool enabled = is_action_enabled(facts, item.action);
        // Disabled is tested first, so a recycle row that cannot run is drawn in the border colour
        // and not in the danger colour.
        const std::uint32_t colour = !enabled ? palette.border : item.action == Recycle ? palette.danger : palette.text_muted;
        std::optional<ui::Element> shortcut;
        // An empty string's first character is its terminator, so the test fails and the row gets
        // no shortcut element.
        if (*item.shortcut) shortcut = ui::text(item.shortcut).font_size(11).text_color(ui::rgb(palette.text_muted)).no_wrap();
        const bool selected = item.action == Properties && viewer.presentation().properties_open;
        rows = std::move(rows).child(
            toolbar::menu_row(item.id, palette, settings::pick_ui_text_pair(item.label),
                              toolbar::toolbar_icon(viewer_icon(item.icon), colour, toolbar::embedded_icons(), 16), std::move(shortcut),
                              selected, enabled)
                .on(ui::EventType::mouse_down, [run = context.run, action = item.action](const ui::InputEvent& event, ui::EventContext& cx) {
                    const auto* down = std::get_if<ui::MouseDownEvent>(&event);
                    // Other buttons return before stop_propagation, so their presses travel on to
                    // the menu's own handler.
                    if (!down || down->button != ui::MouseButton::left) return;
                    cx.stop_propagation();
                    if (run) run(action, down->position, cx);
                }));
    }
    // Shared by the menu and the backdrop. On the menu it keeps a press in the padding or between
    // two rows from reaching the viewer below, where a left press begins a pan.
    const auto stop = [](const ui::InputEvent&, ui::EventContext& cx) { cx.stop_propagation(); };
    // An alpha of 26 out of 255 is about 10 %; two layers of it make the shadow.
    const ui::Rgba shade{0, 0, 0, 26};
    ui::Element menu = ui::div()
                           .id_as("image-viewer-more")
                           .absolute()
                           .top(56)
                           .right(10)
                           .w(ui::Length::px(228))
                           .p(6)
                           .rounded(ui::Corners::all(8))
                           .bg(ui::rgb(palette.surface))
                           .border(ui::Edges::all(1))
                           .border_color(ui::rgb(palette.border))
                           .shadow({shade, {0, 10}, 15, -3})
                           .shadow({shade, {0, 4}, 6, -4})
                           .on(ui::EventType::mouse_down, stop)
                           .child(std::move(rows));
    ui::Element backdrop = ui::div()
                               .id_as("image-viewer-more-backdrop")
                               .absolute()
                               .top(0)
                               .left(0)
                               .w(ui::Length::full())
                               .h(ui::Length::full())
                               .on(ui::EventType::scroll_wheel, stop)
                               .on(ui::EventType::mouse_down, [dismiss = context.dismiss](const ui::InputEvent& event, ui::EventContext& cx) {
                                   const auto* down = std::get_if<ui::MouseDownEvent>(&event);
                                   if (!down || down->button != ui::MouseButton::left) return;
                                   cx.stop_propagation();
                                   if (dismiss) dismiss(cx);
                               });
    // The backdrop goes in first so that the menu is painted over it and gets the presses on its
    // rows.
    return ui::div()
        .absolute()
        .top(0)
        .left(0)
        .w(ui::Length::full())
        .h(ui::Length::full())
        .child(std::move(backdrop))
        .child(std::move(menu));
}

}  // namespace brivanta::viewer
