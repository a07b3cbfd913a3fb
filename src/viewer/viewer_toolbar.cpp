/*
 * Builds the button row at the top of the viewer from a snapshot of its state: navigation and view
 * buttons at the left, animation, page and load controls in the middle when there is something to
 * control, and hand-overs at the right. One set of action facts, taken when the builder is made,
 * decides how most buttons look. Presses go out through the callbacks in the context, with an
 * action or with a page and load generation. The row keeps no state of its own, so a change in the
 * viewer shows after the next build.
 */
#include "viewer/viewer_toolbar.hpp"

#include <cmath>
#include <string_view>

#include "settings/ui_language.hpp"

namespace brivanta::viewer {

// Searches the icon set by name, from index 0 up, and returns the first match. A name that is not
// in the set gives the "more" icon instead of an error, so a misspelt name shows up as a wrong
// picture.
toolbar::ToolbarIcon viewer_icon(std::string_view name) {
    for (std::uint8_t i = 0; i < toolbar::kToolbarIconCount; ++i)
        if (toolbar::toolbar_icon_name(toolbar::ToolbarIcon{i}) == name) return toolbar::ToolbarIcon{i};
    return toolbar::icon::kMore;
}

namespace {

// Lives for the length of one viewer_toolbar call. It holds references to the viewer, context and
// palette, so handlers that outlive it have to capture copies of what they need, as pressable and
// page_navigator do with the callbacks.
class ToolbarBuilder {
public:
    ToolbarBuilder(const ImageViewer& viewer, const ToolbarContext& context, const theme::ThemePalette& palette)
        : viewer_(viewer), context_(context), palette_(palette),
          facts_(viewer.action_facts(context.dialog_open, context.dragging_out)) {}

    // Puts the left group, the optional middle group, a growing spacer and the right group in one
    // row. The spacer takes up the free width, which pushes the right group to the edge; when
    // there is none it still keeps 8 pixels between the groups.
    ui::Element build() const {
        ui::Element row = ui::div()
                              .id_as("image-viewer-controls")
                              .absolute()
                              .top(0)
                              .left(0)
                              .w(ui::Length::full())
                              .h(ui::Length::px(kToolbarHeight))
                              .padding({0, 10, 0, 10})
                              .flex_row()
                              .items(ui::Align::center)
                              .bg(ui::rgb(palette_.surface))
                              .border(ui::Edges{0, 0, 1, 0})
                              .border_color(ui::rgb(palette_.border))
                              .text_color(ui::rgb(palette_.text_primary))
                              // The wheel over the buttons never zooms the image below.
                              .on(ui::EventType::scroll_wheel, [](const ui::InputEvent&, ui::EventContext& cx) { cx.stop_propagation(); })
                              .on(ui::EventType::mouse_down, [](const ui::InputEvent&, ui::EventContext& cx) { cx.stop_propagation(); });
        // Too narrow a window scrolls the row; nothing is folded away.
        row.style.overflow_x = ui::Overflow::scroll;
        row = std::move(row).child(left_group());
        // The separator belongs to the middle group: with nothing to control, neither is added and
        // no stray line is left.
        if (auto middle = middle_group()) row = std::move(row).child(separator()).child(std::move(*middle));
        return std::move(row)
            .child(ui::div().grow(1).min_w(ui::Length::px(8)))
            .child(right_group());
    }

private:
    // shrink(0) keeps a group at its natural width. Without it a narrow window would squeeze the
    // buttons instead of making the row scroll.
    static ui::Element group() { return ui::div().flex_row().items(ui::Align::center).gap(2).shrink(0); }

    ui::Element separator() const {
        return ui::div().w(ui::Length::px(1)).h(ui::Length::px(20)).margin({0, 6, 0, 6}).shrink(0).bg(ui::rgb(palette_.border));
    }

    // Attaches the press handler whether or not the action is enabled; the enabled state changes
    // only the drawing. The runner is copied into the handler because the press comes after the
    // builder is gone.
    ui::Element pressable(ui::Element element, ViewerAction action) const {
        return std::move(element).on(ui::EventType::mouse_down, [run = context_.run, action](const ui::InputEvent& event,
                                                                                           ui::EventContext& cx) {
            const auto* down = std::get_if<ui::MouseDownEvent>(&event);
            if (!down || down->button != ui::MouseButton::left) return;
            cx.stop_propagation();
            if (run) run(action, down->position, cx);
        });
    }

    // Draws a 32 by 32 icon button and makes it pressable. `active` marks a mode that is on, such
    // as the pixel grid, and is separate from being enabled.
    ui::Element icon_button(std::string id, std::string_view icon, core::BilingualText label, ViewerAction action,
                            bool active) const {
        const bool enabled = is_action_enabled(facts_, action);
        // Disabled wins over active: a button for a mode that is on but cannot be used now keeps
        // its selected background while its icon takes the border colour.
        const std::uint32_t colour = !enabled ? palette_.border : active ? palette_.accent : palette_.text_primary;
        ui::Element button = ui::div()
                                 .id_as(std::move(id))
                                 .w(ui::Length::px(32))
                                 .h(ui::Length::px(32))
                                 .shrink(0)
                                 .flex_row()
                                 .items(ui::Align::center)
                                 .justify(ui::Justify::center)
                                 .rounded(ui::Corners::all(6))
                                 .tooltip_text(settings::pick_ui_text_pair(label))
                                 .child(toolbar::toolbar_icon(viewer_icon(icon), colour, toolbar::embedded_icons(), 18));
        if (active) button = std::move(button).bg(ui::rgb(palette_.selected));
        // The hand cursor and hover colour are the sign that a press will do something, so
        // disabled buttons go without them.
        if (enabled) button = std::move(button).cursor(ui::CursorKind::pointing_hand).hover_bg(ui::rgb(palette_.hover));
        return pressable(std::move(button), action);
    }

    // The bordered button with a word on it, used in the middle group for continue, cancel and
    // retry. It follows the same enable rule as icon_button but has no active state and no
    // tooltip.
    ui::Element text_button(std::string id, core::BilingualText label, ViewerAction action) const {
        const bool enabled = is_action_enabled(facts_, action);
        ui::Element button = ui::div()
                                 .id_as(std::move(id))
                                 .h(ui::Length::px(28))
                                 .padding({0, 10, 0, 10})
                                 .shrink(0)
                                 .flex_row()
                                 .items(ui::Align::center)
                                 .justify(ui::Justify::center)
                                 .rounded(ui::Corners::all(6))
                                 .border(ui::Edges::all(1))
                                 .border_color(ui::rgb(palette_.border))
                                 .font_size(12)
                                 .text_color(ui::rgb(enabled ? palette_.text_primary : palette_.text_muted))
                                 .child(ui::text(settings::pick_ui_text_pair(label)).no_wrap());
        if (enabled) button = std::move(button).cursor(ui::CursorKind::pointing_hand).hover_bg(ui::rgb(palette_.hover));
        return pressable(std::move(button), action);
    }

    // 1:1 is a text button of its own: active at 100 % within a thousandth.
    ui::Element actual_size_button() const {
        const ViewerPresentation& shown = viewer_.presentation();
        // Worked out here from the image and the dialog flag, not from facts_. A change to the
        // enable rule of ActualSize therefore has to be made here as well.
        const bool enabled = shown.image && !context_.dialog_open;
        // A zoom of 1.0005 counts as 1:1 and 1.002 does not. The tolerance absorbs the rounding of
        // a computed zoom, which an exact comparison would trip over.
        const bool active = enabled && std::abs(viewer_.source_zoom() - 1.0) < 0.001;
        ui::Element button = ui::div()
                                 .id_as("actual")
                                 .h(ui::Length::px(32))
                                 .min_w(ui::Length::px(32))
                                 .padding({0, 4, 0, 4})
                                 .shrink(0)
                                 .flex_row()
                                 .items(ui::Align::center)
                                 .justify(ui::Justify::center)
                                 .rounded(ui::Corners::all(6))
                                 .font_size(12)
                                 .font_weight(ui::FontWeight::semibold)
                                 .text_color(ui::rgb(active ? palette_.accent : enabled ? palette_.text_primary : palette_.border))
                                 .tooltip_text(std::string(settings::pick_ui_text("原始大小 · 1", "Actual size · 1")))
                                 .child(ui::text("1:1"));
        if (active) button = std::move(button).bg(ui::rgb(palette_.selected));
        if (enabled) button = std::move(button).cursor(ui::CursorKind::pointing_hand).hover_bg(ui::rgb(palette_.hover));
        return pressable(std::move(button), ViewerAction::ActualSize);
    }

    // Shows the place in the folder counted from one: current 4 of 12 paths reads "5 / 12".
    // Without a folder the text is empty, but the minimum width stays, so the arrows on both sides
    // keep their distance.
    ui::Element position_text() const {
        const auto& folder = viewer_.navigation().folder;
        const std::string text = folder ? std::to_string(folder->current + 1) + " / " + std::to_string(folder->paths.size()) : "";
        return ui::div()
            .min_w(ui::Length::px(44))
            .shrink(0)
            .flex_row()
            .justify(ui::Justify::center)
            .font_size(12)
            .text_color(ui::rgb(palette_.text_muted))
            .child(ui::text(text).no_wrap());
    }

    ui::Element left_group() const {
        using enum ViewerAction;
        // The viewer's presentation supplies the active flags below; the enabled flags come from
        // facts_ inside icon_button.
        const ViewerPresentation& shown = viewer_.presentation();
        return group()
            .child(icon_button("open", "folder", {"打开图片 · Ctrl+O", "Open image · Ctrl+O"}, Open, false))
            .child(icon_button("recent", "history", {"最近打开 · Ctrl+R", "Recent · Ctrl+R"}, Recent, viewer_.recent().is_open()))
            .child(separator())
            .child(icon_button("previous", "chevron-left", {"上一张 · ←", "Previous · ←"}, Previous, false))
            .child(position_text())
            .child(icon_button("next", "chevron-right", {"下一张 · →", "Next · →"}, Next, false))
            .child(separator())
            .child(icon_button("fit", "fit", {"适应窗口 · 0", "Fit to window · 0"}, Fit, shown.fit_to_window && shown.image))
            .child(actual_size_button())
            .child(icon_button("fullscreen", "fullscreen", {"全屏 · F11", "Full screen · F11"}, FullScreen, false))
            .child(separator())
            .child(icon_button("rotate-left", "rotate-left", {"向左旋转 · [", "Rotate left · ["}, RotateLeft, false))
            .child(icon_button("rotate-right", "rotate-right", {"向右旋转 · ]", "Rotate right · ]"}, RotateRight, false))
            .child(icon_button("image-pixel-grid", "grid", {"像素网格（放大 8 倍以上显示） · G", "Pixel grid (from 8×) · G"}, PixelGrid,
                               shown.pixel_grid))
            .child(icon_button("image-preview-color", "eyedropper", {"预览取色，按 C 复制颜色 · K", "Pick color, C to copy · K"},
                               PickColor, shown.pick_mode));
    }

    // The animation's controls and state, the load's cancel or the failed load's retry.
    std::optional<ui::Element> middle_group() const {
        using enum ViewerAction;
        const ViewerPresentation& shown = viewer_.presentation();
        // The parts below are added independently, so an animation's controls can stand beside a
        // cancel button. `any` records whether one was added, since an empty group cannot be told
        // from a filled one at the end.
        ui::Element middle = group();
        bool any = false;
        if (shown.animated) {
            // The button shows what a press will do: pause while running, play otherwise. Both
            // forms share the id "play", so it stays the same element when the state flips.
            const bool playing = animation_running(shown.animation_state);
            middle = std::move(middle)
                         .child(playing ? icon_button("play", "pause", {"暂停 · Space", "Pause · Space"}, PlayPause, false)
                                        : icon_button("play", "play", {"播放 · Space", "Play · Space"}, PlayPause, false))
                         .child(icon_button("step", "step", {"下一帧 · .", "Next frame · ."}, NextFrame, false))
                         .child(icon_button("restart", "refresh", {"重播 · R", "Restart · R"}, Restart, false));
            // Offered just while the shown frame is marked as waiting for user input.
            if (shown.image && shown.frame && shown.frame->user_input)
                middle = std::move(middle).child(text_button("input", {"继续 · Enter", "Continue · Enter"}, Continue));
            middle = std::move(middle).child(ui::div()
                                    .padding({0, 6, 0, 6})
                                    .font_size(12)
                                    .text_color(ui::rgb(palette_.text_muted))
                                    .child(ui::text(animation_status()).no_wrap()));
            any = true;
        }
        if (auto pages = page_navigator()) {
            middle = std::move(middle).child(std::move(*pages));
            any = true;
        }
        // Cancel and retry exclude each other. Retry needs a path to load again and no image on
        // screen, so a failed load that leaves an earlier image showing gets no button here.
        if (std::holds_alternative<ViewerLoading>(viewer_.mode())) {
            middle = std::move(middle).child(text_button("cancel", {"取消加载 · Esc", "Cancel · Esc"}, CancelLoad));
            any = true;
        } else if (viewer_.navigation().path && std::holds_alternative<ViewerFailed>(viewer_.mode()) && !shown.image) {
            middle = std::move(middle).child(text_button("retry", {"重试 · F5", "Retry · F5"}, Retry));
            any = true;
        }
        if (!any) return std::nullopt;
        return middle;
    }

    // The pages of a TIFF or the sizes of an icon: first, previous, next, last and where the shown
    // one stands.
    std::optional<ui::Element> page_navigator() const {
        const auto& image = viewer_.presentation().image;
        // Returning at a count of zero also protects the `count - 1` below, which would wrap round
        // to the largest unsigned value.
        if (!image || !image->pages || image->pages->count() == 0) return std::nullopt;
        const std::uint32_t count = image->pages->count();
        // Clamped to the last page: an index of 7 among 5 pages is treated as 4.
        const std::uint32_t current = std::min(image->page_index, count - 1);
        // Captured by the page handlers, so a press carries the load it was drawn for and the
        // receiver can tell it from a later one.
        const std::uint64_t generation = viewer_.navigation().generation;
        const bool has_path = viewer_.navigation().path.has_value();
        // Makes one page button. A target equal to the current page is drawn muted and gets no
        // handler of its own; its press ends at the toolbar row, unlike the disabled buttons made
        // by pressable. On the first of 3 pages, "first" and "previous" both aim at 0 and are off,
        // "next" aims at 1 and "last" at 2.
        const auto page_button = [&](std::string id, std::string text, std::uint32_t target) {
            const bool enabled = has_path && target != current;
            ui::Element button = ui::div()
                                     .id_as(std::move(id))
                                     .padding({3, 7, 3, 7})
                                     .rounded(ui::Corners::all(4))
                                     .shrink(0)
                                     .text_color(ui::rgb(enabled ? palette_.text_primary : palette_.text_muted))
                                     .child(ui::text(std::move(text)));
            if (!enabled) return button;
            return std::move(button)
                .cursor(ui::CursorKind::pointing_hand)
                .hover_bg(ui::rgb(palette_.hover))
                .on(ui::EventType::mouse_down, [open = context_.open_page, target, generation](const ui::InputEvent& event,
                                                                                             ui::EventContext& cx) {
                    const auto* down = std::get_if<ui::MouseDownEvent>(&event);
                    if (!down || down->button != ui::MouseButton::left) return;
                    cx.stop_propagation();
                    if (open) open(target, generation, cx);
                });
        };
        const PageKind kind = image->pages->kind();
        // Kinds other than TIFF are worded as sizes, because their entries are the same picture at
        // different dimensions.
        const core::BilingualText kind_word = kind == PageKind::Tiff ? core::BilingualText{"页", "Page"} : core::BilingualText{"尺寸", "Size"};
        // The shown entry's size is known; its declared depth is not kept.
        const std::string label = settings::pick_ui_text_pair(kind_word) + " " + std::to_string(current + 1) + "/" +
                                  std::to_string(count) + " · " + std::to_string(image->decoded.width) + "×" +
                                  std::to_string(image->decoded.height) + " · " +
                                  std::string(settings::pick_ui_text("位深未声明", "depth unspecified"));
        ui::Element navigator = ui::div().flex_row().items(ui::Align::center).gap(4).shrink(0).font_size(12);
        // A TIFF opens on its first image again the way the file opens anew.
        if (kind == PageKind::Tiff && has_path) {
            // The target is the container's own first_index, not a fixed 0, and the button stays
            // usable even when that page is already shown.
            navigator = std::move(navigator).child(
                ui::div()
                    .id_as("tiff-first-image-preview")
                    .padding({3, 7, 3, 7})
                    .rounded(ui::Corners::all(4))
                    .shrink(0)
                    .cursor(ui::CursorKind::pointing_hand)
                    .hover_bg(ui::rgb(palette_.hover))
                    .child(ui::text(settings::pick_ui_text_pair({"首图预览", "First image"})).no_wrap())
                    .on(ui::EventType::mouse_down, [open = context_.open_page, first = image->pages->first_index(),
                                                    generation](const ui::InputEvent& event, ui::EventContext& cx) {
                        const auto* down = std::get_if<ui::MouseDownEvent>(&event);
                        if (!down || down->button != ui::MouseButton::left) return;
                        cx.stop_propagation();
                        if (open) open(first, generation, cx);
                    }));
        }
        return std::move(navigator)
            .child(page_button("icon-size-first", "|‹", 0))
            .child(page_button("icon-size-previous", "‹", current == 0 ? 0 : current - 1))
            .child(page_button("icon-size-next", "›", std::min(current + 1, count - 1)))
            .child(page_button("icon-size-last", "›|", count - 1))
            .child(ui::text(label).no_wrap().text_color(ui::rgb(palette_.text_muted)));
    }

    std::string animation_status() const {
        const ViewerPresentation& shown = viewer_.presentation();
        // Frame indexes start at 0, so index 2 reads as frame 3. Without a frame the number is 0,
        // which no real frame shows.
        const std::uint64_t n = shown.frame ? shown.frame->frame_index + 1 : 0;
        const core::BilingualText state = animation_toolbar_word(shown.animation_state);
        // The languages put the number in different places, so the sentence is built separately
        // for each instead of joining translated pieces.
        if (settings::ui_language_is_english()) return state.en + " · frame " + std::to_string(n);
        return state.zh + " · 第 " + std::to_string(n) + " 帧";
    }

    ui::Element right_group() const {
        using enum ViewerAction;
        const ViewerPresentation& shown = viewer_.presentation();
        ui::Element right = group().child(icon_button("edit", "pen", {"编辑标注 · E", "Edit · E"}, Edit, false));
        // Crop, text recognition and tools depend on a service the program may not supply. Their
        // buttons are left out, not greyed, when it is absent.
        if (context_.crop_offered) right = std::move(right).child(icon_button("crop", "crop", {"裁剪 · X", "Crop · X"}, Crop, false));
        if (context_.ocr_offered) right = std::move(right).child(icon_button("ocr", "ocr", {"识别文字 · O", "Recognize text · O"}, Ocr, false));
        right = std::move(right).child(icon_button("pin", "pin", {"贴到屏幕 · P", "Pin to screen · P"}, Pin, false));
        if (context_.tools_offered) {
            right = std::move(right).child(
                icon_button("tools", "sliders", {"图片工具：调整、拼接、导出等", "Image tools: adjust, combine, export"}, Tools, false));
        }
        return std::move(right)
            .child(separator())
            .child(icon_button("copy-image", "copy",
                               shown.animated ? core::BilingualText{"复制当前帧 · Ctrl+C", "Copy frame · Ctrl+C"}
                                              : core::BilingualText{"复制图片 · Ctrl+C", "Copy image · Ctrl+C"},
                               Copy, false))
            .child(icon_button("drag-file", "grip", {"拖出源文件 · 按住拖到其它程序", "Drag file · hold and drop into another app"},
                               DragFile, false))
            .child(icon_button("more", "more", {"更多：属性、复制路径、重命名…", "More: info, copy path, rename…"}, More,
                               shown.more_menu_open));
    }

    const ImageViewer& viewer_;
    const ToolbarContext& context_;
    const theme::ThemePalette& palette_;
    // Taken once in the constructor, so the buttons of one build are judged by the same facts.
    ActionFacts facts_;
};

}  // namespace

ui::Element viewer_toolbar(const ImageViewer& viewer, const ToolbarContext& context, const theme::ThemePalette& palette) {
    // The builder is a temporary that ends with this statement. The returned element stays usable
    // because its handlers hold copies of the callbacks.
    return ToolbarBuilder(viewer, context, palette).build();
}

}  // namespace brivanta::viewer
