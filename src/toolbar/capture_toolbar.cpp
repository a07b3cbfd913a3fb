/*
 * Builds the main toolbar row as an element tree from a view state, and holds the rules for which
 * tools and modes that state allows. The render function folds the configured tools into slots,
 * then has a builder turn slots and fixed commands into buttons, appended in display order. Input
 * leaves through the callbacks in the events struct: a click as a capture action, a chevron or
 * hover as flyout input, a grip press as the mouse event itself. The code reads the view state and
 * assigns none of it, so a changed look needs another render. Handlers run after rendering has
 * returned, so they hold copies of the callbacks.
 */
#include "toolbar/capture_toolbar.hpp"

#include <algorithm>
#include <array>

#include "settings/ui_language.hpp"
#include "toolbar/key_hints.hpp"
#include "toolbar/ui_kit.hpp"

namespace brivanta::toolbar {
namespace {

using settings::pick_ui_text;
using theme::ThemePalette;

// The views point at string literals in the table below, which live as long as the program. An
// empty badge means no key letter is drawn.
struct RecognitionMode {
    std::string_view zh, en;
    ToolbarIcon icon;
    std::string_view badge;
};

// The position in this table is the mode number: it is sent with the RecognizeMenu action, and
// shown_recognition_mode tests it by value (0 and 5 apart from 1 to 4). Reordering or inserting
// rows changes what a click requests and which modes are held back.
constexpr std::array<RecognitionMode, 6> kRecognitionModes{{
    {"本机文字识别 · R", "Local text recognition · R", icon::kOcr, "R"},
    {"识别并翻译 · T · 在面板“译文”页对照查看", "Recognize & translate · T · compare in the Translation tab",
     icon::kOcrTranslate, "T"},
    {"表格识别 · 按表格整理并复制到 Excel", "Recognize table · copy as a table to Excel", icon::kTable, ""},
    {"公式识别 · API · 预览并复制 LaTeX", "Recognize formula · API · preview and copy LaTeX", icon::kFormula, ""},
    {"图片翻译 · Y · 译文覆盖到原文位置", "Translate image · Y · overlay translations on the text", icon::kTranslate, "Y"},
    {"二维码识别", "Scan QR code", icon::kQr, ""},
}};

ui::Rgba colour(std::uint32_t word) { return ui::rgb(word); }

// Pin editing wins when both flags are set; an edited image counts only without it.
KeyMode key_mode(const ToolbarViewState& view) {
    if (view.pin_edit) return KeyMode::PinEdit;
    return view.edited_image ? KeyMode::ImageEditor : KeyMode::ScreenCapture;
}

// The tooltip is built later, when the window asks for it, so the text and the palette are
// captured by value instead of by reference.
ui::TooltipBuilder tooltip(std::string text, const ThemePalette& palette) {
    return [text = std::move(text), palette](ui::Window&) { return tooltip_text_chip(text, palette); };
}

// Positioned absolutely, so the letter sits over the button's lower right corner and takes no room
// from the icon in the flex layout.
ui::Element key_badge(std::string_view text, const ThemePalette& palette) {
    return ui::div()
        .absolute()
        .right(1)
        .bottom(0)
        .font_size(9)
        .font_weight(ui::FontWeight::semibold)
        .text_color(colour(palette.text_muted))
        .child(ui::text(std::string(text)).no_wrap());
}

// The sink is copied into the handler and tested at click time, since calling an empty
// std::function throws. A missing sink makes the click do nothing.
ui::ClickHandler run_on_click(const ActionSink& run, CaptureAction action) {
    return [run, action](const ui::MouseUpEvent&, ui::EventContext&) {
        if (run) run(action);
    };
}

// A 32 × 32 button with a centred 20 px icon.
ui::Element square_button(ui::Element icon_element, bool highlighted, const ThemePalette& palette) {
    auto button = ui::div()
                      .size(32, 32)
                      .items(ui::Align::center)
                      .justify(ui::Justify::center)
                      .rounded(ui::Corners::all(6))
                      .child(std::move(icon_element));
    // The background is set only for the highlighted state; otherwise the button shows the panel
    // behind it.
    if (highlighted) button = ui::Element(std::move(button).bg(colour(palette.selected)));
    return button;
}

// Holds references only, so a builder must not outlive the render call that made it. Its methods
// therefore capture copies in their handlers, not this.
struct Builder {
    const ToolbarViewState& view;
    const ToolbarEvents& events;
    const ThemePalette& palette;

    // Buttons and the panel itself pass through here, so each is tied to its id and to the one
    // registry carried by the view.
    ui::Element anchor(ui::Element element, std::string_view id) const {
        return anchored(std::move(element), id, view.registry);
    }

    ui::Element tool_button(std::string_view id, std::string label, Tool tool, std::string_view badge) const {
        const bool active = view.current_tool == tool;
        auto button = square_button(tool_icon(tool, active ? palette.accent : palette.text_primary, events.icons),
                                    active, palette)
                          .cursor(ui::CursorKind::pointing_hand)
                          .hover_bg(colour(active ? palette.selected : palette.hover));
        // In a long clip the hint is the position badge itself, so the tooltip and the drawn digit
        // agree. Elsewhere it comes from the configured key for the current mode, and the badge
        // plays no part in the tooltip.
        std::string tip;
        if (view.long_clip)
            tip = badge.empty() ? label : tool_label_with_detail(label, badge);
        else
            tip = label_with_key_hint(label, tool_key_hint(tool, key_mode(view), view.config));
        auto chosen = tool;
        // In a plain screen capture, clicking Edit while it is already the current tool selects
        // Crop instead, so the button works as a switch between the two. With a pin or an edited
        // image the Crop button stands in the row, and Edit just selects Edit.
        if (tool == Tool::Edit && !view.pin_edit && !view.edited_image && view.current_tool == Tool::Edit)
            chosen = Tool::Crop;
        button = ui::Element(std::move(button).tooltip_with(tooltip(std::move(tip), palette)).on_click(run_on_click(events.run, select_tool_action(chosen))));
        if (!badge.empty()) button = ui::Element(std::move(button).child(key_badge(badge, palette)));
        return anchor(std::move(button), id);
    }

    ui::Element action_button(std::string_view id, ToolbarIcon icon, std::string tip, CaptureAction action, bool enabled,
                              bool highlighted, std::string_view badge) const {
        auto button = square_button(toolbar_icon(icon, highlighted ? palette.accent : palette.text_primary, events.icons),
                                    highlighted, palette)
                          .tooltip_with(tooltip(std::move(tip), palette));
        // A disabled button stays in the row, faded and without a click handler, so its neighbours
        // keep their places. Its tooltip was attached above and remains.
        if (enabled)
            button = std::move(button)
                         .cursor(ui::CursorKind::pointing_hand)
                         .hover_bg(colour(highlighted ? palette.selected : palette.hover))
                         .on_click(run_on_click(events.run, action));
        else
            button = ui::Element(std::move(button).opacity(0.3f));
        if (!badge.empty()) button = ui::Element(std::move(button).child(key_badge(badge, palette)));
        return anchor(std::move(button), id);
    }

    // The narrow right part of a split button. Its corner radii mirror those of the main part, and
    // the widths add up to the container: 30 + 14 = 44.
    ui::Element chevron(std::uint8_t group) const {
        const bool open = view.flyout.open == group;
        auto part = ui::div()
                        .size(14, 32)
                        .items(ui::Align::center)
                        .justify(ui::Justify::center)
                        .rounded({0, 6, 6, 0})
                        .cursor(ui::CursorKind::pointing_hand)
                        .child(toolbar_icon(icon::kChevron, open ? palette.accent : palette.text_muted, events.icons, 10));
        if (open) part = ui::Element(std::move(part).bg(colour(palette.hover)));
        auto flyout = events.flyout;
        // Only the click and the group number are reported; whether the flyout opens or closes is
        // decided by the receiver, and the result comes back as the open group in the view.
        return std::move(part).on_click([flyout, group](const ui::MouseUpEvent&, ui::EventContext&) {
            if (flyout) flyout(FlyoutInput::ChevronClick, group);
        });
    }

    // Wrapped around the whole split button, so one enter and leave pair covers both halves and
    // crossing from the icon to the chevron is not reported as leaving.
    ui::Element hover_feed(ui::Element element, std::uint8_t group) const {
        auto flyout = events.flyout;
        return std::move(element).on_hover([flyout, group](bool hovered, ui::Window&) {
            if (flyout) flyout(hovered ? FlyoutInput::Enter : FlyoutInput::Leave, group);
        });
    }

    // The main part selects the tool it currently shows, while the chevron deals with the rest of
    // the group through the flyout. The enum value of the group doubles as its flyout number.
    ui::Element group_button(ToolGroup group, std::string_view badge) const {
        const auto& info = tool_group_info(group);
        const auto index = static_cast<std::uint8_t>(group);
        const auto shown = shown_group_tool(group, view.current_tool, view.group_tools, smart_mosaic_allowed(view));
        // A current smart mosaic does not light its group where that tool is not allowed, because
        // the button then has to stand for a tool that is.
        const bool active = group_of_tool(view.current_tool) == group &&
                            (view.current_tool != Tool::SmartMosaic || smart_mosaic_allowed(view));
        auto main = ui::div()
                        .size(30, 32)
                        .items(ui::Align::center)
                        .justify(ui::Justify::center)
                        .rounded({6, 0, 0, 6})
                        .cursor(ui::CursorKind::pointing_hand)
                        .hover_bg(colour(active ? palette.selected : palette.hover))
                        .child(tool_icon(shown, active ? palette.accent : palette.text_primary, events.icons))
                        .on_click(run_on_click(events.run, select_tool_action(shown)));
        if (active) main = ui::Element(std::move(main).bg(colour(palette.selected)));
        // No tooltip while this group's own flyout is open, so the two do not compete for the same
        // spot.
        if (view.flyout.open != index) {
            const auto label = toolbar_entry_label(shown).label;
            main = ui::Element(std::move(main).tooltip_with(
                tooltip(group_button_tooltip(label, group, shown, key_mode(view), view.config), palette)));
        }
        auto container = ui::div().flex_row().size(44, 32).child(std::move(main)).child(chevron(index));
        if (!badge.empty()) container = ui::Element(std::move(container).child(key_badge(badge, palette)));
        return anchor(hover_feed(std::move(container), index), info.element_id);
    }

    // The mode is resolved first, so the table index is within 0 to 5 and the icon, tooltip, badge
    // and sent action all describe the same mode, even when the stored one is unavailable.
    ui::Element recognition_button() const {
        const auto mode = shown_recognition_mode(view);
        const auto& row = kRecognitionModes[mode];
        auto main = ui::div()
                        .size(30, 32)
                        .items(ui::Align::center)
                        .justify(ui::Justify::center)
                        .rounded({6, 0, 0, 6})
                        .child(toolbar_icon(row.icon, palette.text_primary, events.icons))
                        .tooltip_with(tooltip(std::string(pick_ui_text(row.zh, row.en)), palette))
                        .on_click(run_on_click(events.run, capture_action(CaptureCommand::RecognizeMenu, mode)));
        if (!view.recognition_pending)
            main = ui::Element(std::move(main).cursor(ui::CursorKind::pointing_hand).hover_bg(colour(palette.hover)));
        // Two anchors are nested here: "ocr" marks the main part alone, "group-recognize" the full
        // split button with its chevron.
        auto container = ui::div()
                             .flex_row()
                             .size(44, 32)
                             .child(anchor(std::move(main), "ocr"))
                             .child(chevron(kRecognizeFlyout));
        if (!row.badge.empty()) container = ui::Element(std::move(container).child(key_badge(row.badge, palette)));
        return anchor(hover_feed(std::move(container), kRecognizeFlyout), "group-recognize");
    }

    // Reports the press itself, not a click, so that the receiver can begin a drag while the
    // button is still held.
    ui::Element grip() const {
        auto pressed = events.grip_pressed;
        auto element = ui::div()
                           .size(14, 32)
                           .items(ui::Align::center)
                           .justify(ui::Justify::center)
                           .rounded(ui::Corners::all(4))
                           .hover_bg(colour(palette.hover))
                           .cursor(ui::CursorKind::open_hand)
                           .child(toolbar_icon(icon::kGrip, palette.text_muted, events.icons, 10))
                           .on(ui::EventType::mouse_down, [pressed](const ui::InputEvent& event, ui::EventContext& context) {
                               const auto* down = std::get_if<ui::MouseDownEvent>(&event);
                               // Presses of other buttons return before propagation is stopped, so
                               // elements further out still see them.
                               if (!down || down->button != ui::MouseButton::left) return;
                               // Stopped even when no callback is set, which keeps a left press on
                               // the grip from also acting on what lies around it.
                               context.stop_propagation();
                               if (pressed) pressed(*down);
                           });
        return anchor(std::move(element), "toolbar-grip");
    }
};

// Lights the More button while one of its popups is open, or while the current tool has no slot in
// the row and would otherwise show no highlight anywhere.
bool more_highlighted(const ToolbarViewState& view, const std::vector<ToolbarSlot>& slots) {
    if (view.popup.kind == PopupKind::Tools || view.popup.kind == PopupKind::Actions) return true;
    const auto tool = view.current_tool;
    // Depends on the order of the Tool enum: values before Rectangle never light the button
    // through the slot test.
    if (tool < Tool::Rectangle) return false;
    // With no slots at all this is true, so each tool from Rectangle on lights the button.
    return std::none_of(slots.begin(), slots.end(), [&](ToolbarSlot slot) { return slot_contains_tool(slot, tool); });
}

}  // namespace

bool smart_mosaic_allowed(const ToolbarViewState& view) { return !view.pin_edit && !view.edited_image; }

// An edited image alone does not rule these modes out; it does so only together with the screen
// capture canvas. Pin editing and long clips rule them out by themselves.
bool advanced_recognition_available(const ToolbarViewState& view) {
    return !view.pin_edit && !view.long_clip && !(view.screen_capture_canvas && view.edited_image);
}

// Modes 0 and 5 are offered everywhere, 1 to 4 only where advanced recognition is available, and
// anything else falls back to 0. For example, 3 during pin editing gives 0, and so does an out of
// range 7.
std::uint8_t shown_recognition_mode(const ToolbarViewState& view) {
    const auto mode = view.recognition_mode;
    if (mode == 0 || mode == 5) return mode;
    if (mode <= 4 && advanced_recognition_available(view)) return mode;
    return 0;
}

// In a long clip Crop and Edit carry 1 and 2, so slots count on from 3: k = 0 gives "3", and k = 7
// gives "10". Otherwise k = 0 gives "1", k = 8 gives "9", and later slots get an empty badge
// because single digits have run out.
std::string slot_badge(std::size_t k, bool long_clip) {
    if (long_clip) return std::to_string(k + 3);
    return k < 9 ? std::to_string(k + 1) : std::string();
}

// Builds on the plain panel and sets its own larger corner radius after the panel's; the clipping
// keeps popup content inside those rounded corners.
ui::Element popup_frame(std::string_view id, const core::RectF& rect, const ThemePalette& palette) {
    return toolbar_panel(id, rect, palette)
        .flex_col()
        .overflow_hidden()
        .rounded(ui::Corners::all(10))
        .shadow({ui::rgba(0x0000001A), {0, 4}, 6, -1});
}

ui::Element toolbar_panel(std::string_view id, const core::RectF& rect, const ThemePalette& palette) {
    return ui::div()
        .id_as(std::string(id))
        .absolute()
        .left(rect.x)
        .top(rect.y)
        .size(rect.width, rect.height)
        .bg(colour(palette.surface))
        .border(ui::Edges::all(1))
        .border_color(colour(palette.border))
        .rounded(ui::Corners::all(8))
        .font_size(12)
        .text_color(colour(palette.text_primary));
}

// The order of the push_back calls is the order on screen. The rect must already allow for wrapped
// lines, since the row is laid out inside it and does not enlarge it.
ui::Element render_primary_toolbar(const ToolbarViewState& view, const core::RectF& rect, const ToolbarEvents& events) {
    const auto& palette = theme::palette_for(view.light);
    const Builder b{view, events, palette};
    const auto slots = fold_tools_into_groups(view.config.tools, view.config.grouped);
    const bool editing_image = view.pin_edit || view.edited_image;
    std::vector<ui::Element> items;
    items.push_back(b.grip());
    // Crop gets its own button only while an image is edited; in a screen capture it is reached by
    // clicking Edit a second time.
    if (editing_image) {
        auto label = view.long_clip ? std::string(pick_ui_text("剪辑 · 拖选删段，拖边裁剪", "Clip · drag bands or edges"))
                                    : std::string(toolbar_entry_label(Tool::Crop).label);
        items.push_back(b.tool_button("crop", std::move(label), Tool::Crop, view.long_clip ? "1" : ""));
    }
    items.push_back(b.tool_button("edit", std::string(toolbar_entry_label(Tool::Edit).label), Tool::Edit,
                                  view.long_clip ? "2" : "0"));
    // The badge follows the slot position and not the tool, so changing the configured tools or
    // their grouping renumbers the row.
    for (std::size_t k = 0; k < slots.size(); ++k) {
        const auto badge = slot_badge(k, view.long_clip);
        if (slots[k].is_group) {
            items.push_back(b.group_button(slots[k].group(), badge));
        } else {
            const auto entry = toolbar_entry_label(slots[k].tool());
            items.push_back(b.tool_button(entry.id, std::string(entry.label), slots[k].tool(), badge));
        }
    }
    items.push_back(toolbar_separator(palette));
    items.push_back(b.action_button("undo", icon::kUndo, std::string(pick_ui_text("撤销 · Ctrl+Z", "Undo · Ctrl+Z")),
                                    capture_action(CaptureCommand::Undo), view.undo_available, false, ""));
    items.push_back(b.action_button("redo", icon::kRedo, std::string(pick_ui_text("重做 · Ctrl+Y", "Redo · Ctrl+Y")),
                                    capture_action(CaptureCommand::Redo), view.redo_available, false, ""));
    if (editing_image)
        items.push_back(b.action_button("more", icon::kMore,
                                        std::string(pick_ui_text("全部工具与更多操作", "All tools and more actions")),
                                        capture_action(CaptureCommand::ToggleMore), true, more_highlighted(view, slots), ""));
    items.push_back(toolbar_separator(palette));
    // Long capture and recording are faded, not removed, while an image is edited or a recognition
    // is pending.
    const bool capture_modes = !editing_image && !view.recognition_pending;
    items.push_back(b.action_button(
        "long-capture-primary", icon::kLongCapture,
        std::string(pick_ui_text("长截图 · L · 框选滚动内容后连续采集",
                                 "Long capture · L · select scrolling content to capture continuously")),
        capture_action(CaptureCommand::LongCapture), capture_modes, false, "L"));
    items.push_back(b.action_button("record-primary", icon::kVideo,
                                    std::string(pick_ui_text("录屏 · G · 框选范围后录制 MP4 / GIF",
                                                             "Record · G · record the selected area as MP4 / GIF")),
                                    capture_action(CaptureCommand::Record), capture_modes, false, "G"));
    items.push_back(toolbar_separator(palette));
    items.push_back(b.recognition_button());
    items.push_back(toolbar_separator(palette));
    // The middle-click label applies only to a screen capture. When it is shown the "T" badge is
    // dropped, so tooltip and badge name the same trigger.
    const bool middle_label = view.middle_click_pin_label && !editing_image;
    items.push_back(b.action_button("pin", icon::kPin,
                                    std::string(middle_label ? pick_ui_text("贴图 · 中键", "Pin · middle-click")
                                                             : pick_ui_text("贴图 · T", "Pin · T")),
                                    capture_action(CaptureCommand::Pin), true, false, middle_label ? "" : "T"));
    items.push_back(b.action_button("save", icon::kSave,
                                    std::string(view.edited_image ? pick_ui_text("另存为 · Ctrl+S", "Save as · Ctrl+S")
                                                                  : pick_ui_text("保存 · Ctrl+S", "Save · Ctrl+S")),
                                    capture_action(CaptureCommand::Save), true, false, ""));
    items.push_back(b.action_button("cancel", icon::kClose,
                                    std::string(view.edited_image ? pick_ui_text("关闭当前图片 · Esc", "Close image · Esc")
                                                                  : pick_ui_text("取消 · Esc", "Cancel · Esc")),
                                    capture_action(CaptureCommand::Cancel), true, false, ""));
    // Passed as highlighted unconditionally, which marks it as the row's main action whatever tool
    // is current.
    items.push_back(b.action_button(
        "copy", icon::kConfirm,
        std::string(view.edited_image ? pick_ui_text("复制图片 · Enter / Ctrl+C", "Copy image · Enter / Ctrl+C")
                                      : pick_ui_text("完成 · Enter（Ctrl+C 复制图片）", "Finish · Enter (Ctrl+C copies image)")),
        capture_action(CaptureCommand::Copy), true, true, ""));
    // The row takes the panel's width so its items wrap onto the lines the placement reserved;
    // sized by its content it would stay one line and run off a narrow window.
    auto row = ui::div()
                   .w(ui::Length::full())
                   .flex_row()
                   .flex_wrap()
                   .items(ui::Align::center)
                   .padding({7, 8, 7, 8})
                   .gap(2)
                   .children_from(std::move(items));
    return b.anchor(toolbar_panel("primary-toolbar", rect, palette).child(std::move(row)), "primary-toolbar");
}

}  // namespace brivanta::toolbar
