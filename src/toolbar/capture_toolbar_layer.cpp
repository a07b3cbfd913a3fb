/*
 * Builds the overlay elements of the capture window for one frame: the primary toolbar, an
 * optional highlight frame, the property bar, the selection bar, and then at most one popup or
 * flyout. render_capture_toolbar_layer is the entry; it reads last frame's element centres from
 * the shared registry, empties the registry, and renders so that the elements register again. The
 * helper Layer builds the rows and panels, while the free functions give sizes and tool lists that
 * must agree with what Layer lays out. Clicks change nothing here; they leave through the
 * callbacks in the events.
 */
#include "toolbar/capture_toolbar_layer.hpp"

#include <algorithm>
#include <array>

#include "settings/ui_language.hpp"
#include "toolbar/capture_actions_menu.hpp"
#include "toolbar/key_hints.hpp"

namespace brivanta::toolbar {
namespace {

using settings::pick_ui_text;

// Upper bound on the height that more_popup_height returns. Content taller than this is reached by
// scrolling the popup body.
constexpr float kMaxMorePopupHeight = 560;

// One row of the recognition flyout. An empty key means that no key hint is drawn on the row.
struct RecognizeRow {
    std::string_view id, zh, en, key;
    ToolbarIcon icon;
};
// The order is part of the behaviour: a row's index is compared with recognition_mode and sent as
// the argument of RecognizeMenu, so image translation reports 4 and the QR scan 5. Indexes 1 to 4
// are the ones that flyout() hides when advanced recognition is unavailable. Moving or inserting a
// row means changing that range and whatever reads the argument.
constexpr std::array<RecognizeRow, 6> kRecognizeRows{{
    {"recognize-text", "文字识别", "Recognize text", "R", icon::kOcr},
    {"recognize-translate", "识别并翻译", "Recognize & translate", "T", icon::kOcrTranslate},
    {"recognize-table", "表格识别", "Recognize table", "", icon::kTable},
    {"recognize-formula", "公式识别", "Recognize formula", "", icon::kFormula},
    {"recognize-image-translate", "图片翻译", "Translate image", "Y", icon::kTranslate},
    {"recognize-qr", "二维码识别", "Scan QR code", "", icon::kQr},
}};

// One icon button of the strip at the top of the actions tab. The shortcut is only text for the
// tooltip; nothing here binds the key.
struct ObjectButton {
    std::string_view id, zh, en, shortcut;
    CaptureCommand action;
    ToolbarIcon icon;
    bool divider_before;
};
// The divider flags split the ten buttons into runs of two, five, two and one. The id "clear" is
// also tested in objects_section to give that button its danger look, so renaming it there or here
// alone loses the styling.
constexpr std::array<ObjectButton, 10> kObjectButtons{{
    {"delete", "删除对象", "Delete", "Del", CaptureCommand::DeleteSelection, icon::kTrash, false},
    {"duplicate", "复制对象", "Duplicate", "Ctrl+D", CaptureCommand::Duplicate, icon::kDuplicate, false},
    {"group-objects", "组合", "Group", "Ctrl+G", CaptureCommand::GroupObjects, icon::kGroup, true},
    {"ungroup-objects", "拆分", "Ungroup", "Ctrl+Shift+G", CaptureCommand::UngroupObjects, icon::kUngroup, false},
    {"enter-group-more", "进入组合", "Enter group", "", CaptureCommand::EnterGroup, icon::kEnterGroup, false},
    {"exit-group-more", "返回上层", "Parent group", "", CaptureCommand::ExitGroup, icon::kParentGroup, false},
    {"root-group-more", "最外层", "Root level", "", CaptureCommand::RootGroup, icon::kLayers, false},
    {"front", "置顶层", "Bring to front", "Ctrl+]", CaptureCommand::BringToFront, icon::kBringFront, true},
    {"back", "置底层", "Send to back", "Ctrl+[", CaptureCommand::SendToBack, icon::kSendBack, false},
    {"clear", "清空标注", "Clear all", "Shift+Del", CaptureCommand::ClearAll, icon::kEraser, true},
}};

// True only for a fresh screen capture. Its result decides whether SmartMosaic stays in the
// flyouts and in the tools tab, and is passed on when the shown tool of a group is chosen.
bool plain_capture(const ToolbarViewState& view) { return !view.pin_edit && !view.edited_image; }

// The pin edit has to be tested first, because edited_image is also true during a pin edit and
// would otherwise select the image editor's keys.
KeyMode key_mode_of(const ToolbarViewState& view) {
    if (view.pin_edit) return KeyMode::PinEdit;
    return view.edited_image ? KeyMode::ImageEditor : KeyMode::ScreenCapture;
}

// Bundles the references that the row and panel builders share during one render call. It lives on
// the stack of render_capture_toolbar_layer, so a handler stored in an element must copy what it
// needs and must not capture this object.
struct Layer {
    CaptureLayerState& s;
    const CaptureLayerEvents& e;
    const ThemePalette& palette;

    const ToolbarViewState& view() const { return s.toolbar; }

    // Runs an action after closing the flyout (the host clears its flyout state).
    std::function<void()> choose(CaptureAction action) const {
        // The callbacks and the action are captured by value, since the click arrives after this
        // Layer is gone. Either callback may be empty and is then skipped.
        return [close = e.close_flyout, run = e.toolbar.run, action] {
            if (close) close();
            if (run) run(action);
        };
    }

    // Builds a tool row for both the group flyouts and the tools tab. The id serves twice, as the
    // element's id and as its key in the registry, so it should be unique among the elements shown
    // in one frame.
    ui::Element tool_row(std::string_view id, Tool tool, bool highlighted) const {
        std::optional<ui::Element> trailing;
        // The letter depends on the editing mode, so the same tool may show a hint in one mode and
        // none in another.
        auto letter = tool_key_letter(key_mode_of(view()), tool);
        if (letter)
            trailing = ui::div().font_size(11).text_color(ui::rgb(palette.text_muted)).child(ui::text(std::string(*letter)).no_wrap());
        auto row = menu_row(id, palette, settings::pick_ui_text_pair(annotation::tool_display_name(static_cast<std::uint8_t>(tool))),
                            tool_icon(tool, highlighted ? palette.accent : palette.text_muted, e.toolbar.icons, 16),
                            std::move(trailing), highlighted, true)
                       .on_click(click_runs(choose(select_tool_action(tool))));
        return anchored(std::move(row), id, view().registry);
    }

    // Builds the panel for one flyout. Any group other than kRecognizeFlyout is cast to ToolGroup
    // without a check, so the caller must pass a valid group value and never kNoFlyout.
    ui::Element flyout(std::uint8_t group, const ToolbarLayout& layout, std::optional<core::PointF> anchor) const {
        const bool english = settings::ui_language_is_english();
        std::vector<ui::Element> rows;
        if (group == kRecognizeFlyout) {
            for (std::size_t n = 0; n < kRecognizeRows.size(); ++n) {
                const bool extended = n >= 1 && n <= 4;
                // Hidden rows are skipped but n keeps counting, so the QR row still sends 5 when
                // only it and plain text recognition are shown.
                if (extended && !advanced_recognition_available(view())) continue;
                const auto& row = kRecognizeRows[n];
                const bool current = view().recognition_mode == n;
                std::optional<ui::Element> key;
                if (!row.key.empty())
                    key = ui::div().font_size(11).text_color(ui::rgb(palette.text_muted)).child(ui::text(std::string(row.key)));
                auto element = menu_row(row.id, palette, std::string(pick_ui_text(row.zh, row.en)),
                                        toolbar_icon(row.icon, current ? palette.accent : palette.text_muted, e.toolbar.icons, 16),
                                        std::move(key), current, true)
                                   .on_click(click_runs(choose(capture_action(CaptureCommand::RecognizeMenu, n))));
                rows.push_back(anchored(std::move(element), row.id, view().registry));
            }
        } else {
            const auto g = static_cast<ToolGroup>(group);
            // The highlight comes from the group's shown tool, which takes the remembered tools
            // into account, and not from the current tool alone as in the tools tab.
            const auto highlighted = shown_group_tool(g, view().current_tool, view().group_tools, plain_capture(view()));
            for (const auto tool : flyout_tools(group, plain_capture(view())))
                rows.push_back(tool_row(flyout_row_id(tool), tool, tool == highlighted));
        }
        const float width = flyout_width(group, english);
        // The height follows the rows actually built, so leaving out the advanced modes shrinks
        // the panel: six rows give 190, two give 70.
        const float height = flyout_height(rows.size());
        // Without a registered centre, as in the first frame, the flyout falls back to a point
        // near the toolbar's left edge.
        const float anchor_x = anchor ? anchor->x : layout.toolbar.x + 22;
        const auto rect = place_toolbar_flyout(layout, anchor_x, 44, width, height, layout.property.width > 0);
        auto panel = popup_frame("toolbar-flyout", rect, palette).p(5).gap(2).children_from(std::move(rows));
        // Copied out so that the hover handler holds its own callback. It reports both entering
        // and leaving the panel to the host.
        auto pointer = e.flyout_pointer;
        panel = ui::Element(std::move(panel).on_hover([pointer](bool inside, ui::Window&) {
            if (pointer) pointer(inside);
        }));
        return anchored(std::move(panel), "toolbar-flyout", view().registry);
    }

    // Lays a header over a two-column grid. The column count and the vertical gap of 2 are
    // repeated in the arithmetic of more_popup_height and must change together with it.
    ui::Element section(std::string title, std::vector<ui::Element> rows) const {
        auto grid = ui::div().grid(2).gap_x(4).gap_y(2).children_from(std::move(rows));
        return ui::div().flex_col().child(section_header_label(std::move(title), palette)).child(std::move(grid));
    }

    // Builds the strip of object commands. Its fixed height of 54 is the amount more_popup_height
    // adds for the actions tab: 30 for the strip and 24 for the header, the same 24 counted for
    // each other section.
    ui::Element objects_section() const {
        auto strip = ui::div().flex_row().items(ui::Align::center).gap(2).h(ui::Length::px(30));
        for (const auto& button : kObjectButtons) {
            if (button.divider_before)
                strip = ui::Element(std::move(strip).child(ui::div().size(1, 16).margin({0, 3, 0, 3}).bg(ui::rgb(palette.border))));
            // With no command_available callback every button counts as enabled.
            const bool enabled = !s.command_available || s.command_available(button.action);
            auto tip = std::string(pick_ui_text(button.zh, button.en));
            // Gives, for example, "Duplicate · Ctrl+D"; buttons without a shortcut show the label
            // alone.
            if (!button.shortcut.empty()) tip += " · " + std::string(button.shortcut);
            std::uint32_t flags = enabled ? 0 : button_flag::kDisabled;
            if (button.id == "clear") flags |= button_flag::kDanger;
            auto element = toolbar_icon_button(button.id, button.icon, flags, palette, e.toolbar.icons)
                               .size(30, 30)
                               .rounded(ui::Corners::all(15))
                               .tooltip_with([tip, p = palette](ui::Window&) { return tooltip_text_chip(tip, p); });
            // A disabled button gets no click handler at all, but keeps its tooltip and its place
            // in the registry.
            if (enabled) element = ui::Element(std::move(element).on_click(click_runs(choose(capture_action(button.action)))));
            strip = ui::Element(std::move(strip).child(anchored(std::move(element), button.id, view().registry)));
        }
        return ui::div().flex_col().h(ui::Length::px(54)).child(section_header_label(std::string(pick_ui_text("对象", "Objects")), palette))
            .child(std::move(strip));
    }

    // Builds the popup with the two tabs. The popup kind picks the body: Actions shows the object
    // strip and the action menu, and any other kind shows the tool sections. The anchor is used
    // only when there is no selection bar.
    ui::Element more_popup(const ToolbarLayout& layout, std::optional<core::PointF> anchor) const {
        const bool actions_tab = view().popup.kind == PopupKind::Actions;
        std::vector<ui::Element> body;
        // Entries per section, gathered while the body is built and used for the height. The
        // object strip is left out because the actions_tab flag accounts for it.
        std::vector<std::size_t> counts;
        if (actions_tab) {
            body.push_back(objects_section());
            for (const auto& menu_section : capture_action_menu(view().pin_edit, view().edited_image)) {
                std::vector<ui::Element> rows;
                for (const auto& entry : menu_section.entries) {
                    const auto code = action_command(entry.action);
                    // These ids must match the ones that capture_action_menu gives its entries; an
                    // entry whose id is not listed never shows a check mark.
                    const bool on = (entry.id == "magnifier" && s.magnifier) || (entry.id == "guides" && s.guides) ||
                                    (entry.id == "cursor" && s.cursor) ||
                                    (entry.id == "smart-mosaic" && view().current_tool == Tool::SmartMosaic);
                    // Only one thing fits at the end of a row. The theme entry shows its mode, an
                    // active entry shows the check mark in place of its shortcut, and the rest
                    // show the shortcut if they have one.
                    std::optional<ui::Element> trailing;
                    if (entry.id == "theme")
                        trailing = ui::text(std::string(theme::theme_mode_label(s.theme_mode)));
                    else if (on)
                        trailing = toolbar_icon(icon::kCheck, palette.accent, e.toolbar.icons, 14);
                    else if (entry.shortcut)
                        trailing = ui::div().font_size(11).text_color(ui::rgb(palette.text_muted)).child(ui::text(*entry.shortcut));
                    // An entry whose action maps to no command cannot be asked about, so it stays
                    // enabled.
                    const bool enabled = !s.command_available || !code || s.command_available(*code);
                    auto row = menu_row(entry.id, palette, entry.label,
                                        toolbar_icon(entry.icon, on ? palette.accent : palette.text_muted, e.toolbar.icons, 16),
                                        std::move(trailing), false, enabled);
                    if (entry.tooltip)
                        row = ui::Element(std::move(row).tooltip_with([tip = *entry.tooltip, p = palette](ui::Window&) {
                            return tooltip_text_chip(tip, p);
                        }));
                    if (enabled) row = ui::Element(std::move(row).on_click(click_runs(choose(entry.action))));
                    rows.push_back(anchored(std::move(row), entry.id, view().registry));
                }
                counts.push_back(menu_section.entries.size());
                body.push_back(section(menu_section.title, std::move(rows)));
            }
        } else {
            for (const auto& tools : more_popup_tool_sections(plain_capture(view()))) {
                std::vector<ui::Element> rows;
                for (const auto tool : tools.tools)
                    rows.push_back(tool_row(toolbar_entry_label(tool).id, tool, tool == view().current_tool));
                counts.push_back(tools.tools.size());
                body.push_back(section(tools.title, std::move(rows)));
            }
        }
        // For the right alignment below, a bar at x 100 with width 500 ends at 600, so the English
        // popup of width 392 starts at 208.
        const float width = more_popup_width(settings::ui_language_is_english());
        const float height = more_popup_height(counts, actions_tab);
        // With a selection bar the popup's right edge stands at the bar's right edge.
        const auto rect = s.selection_bar
                              ? place_selection_bar_popup(*s.selection_bar, width, height,
                                                          s.selection_bar->bar.x + s.selection_bar->bar.width - width)
                              : place_toolbar_popup(layout, width, height, anchor, layout.property.width > 0);
        // The outer lambda may capture by reference because it is used only within this function.
        // The click handler inside outlives the call and therefore copies run and kind. Tabs run
        // their toggle directly, without choose, so close_flyout is not called.
        const auto tab = [&](std::string_view id, std::string_view zh, std::string_view en, PopupKind kind) {
            return anchored(choice_pill(id, std::string(pick_ui_text(zh, en)), view().popup.kind == kind, true, palette)
                                .grow(1)
                                .on_click(click_runs([run = e.toolbar.run, kind] {
                                    if (run) run(toggle_popup_action(kind));
                                })),
                            id, view().registry);
        };
        auto tabs = ui::div().flex_row().gap(4).p(6)
                        .child(tab("more-tools-tab", "绘制工具", "Drawing tools", PopupKind::Tools))
                        .child(tab("more-actions-tab", "更多操作", "More actions", PopupKind::Actions));
        // Only this part scrolls; the tabs above it stay in view when the height has been capped.
        auto content = ui::div().id_as("toolbar-popup-body").flex_col().p(6).grow(1).overflow_y_scroll().children_from(std::move(body));
        return anchored(popup_frame("toolbar-popup", rect, palette).child(std::move(tabs)).child(std::move(content)),
                        "toolbar-popup", view().registry);
    }
};

}  // namespace

std::vector<MoreToolSection> more_popup_tool_sections(bool plain) {
    std::vector<MoreToolSection> sections{
        {std::string(pick_ui_text("选择与裁剪", "Select and crop")), {Tool::Crop, Tool::Edit, Tool::Lasso}},
        {std::string(pick_ui_text("线条与形状", "Lines and shapes")),
         {Tool::Rectangle, Tool::Ellipse, Tool::Triangle, Tool::Diamond, Tool::Star, Tool::Arrow, Tool::Polyline, Tool::Pen,
          Tool::Serial}},
        {std::string(pick_ui_text("文字与强调", "Text and emphasis")),
         {Tool::Text, Tool::Watermark, Tool::Highlighter, Tool::HighlighterRect, Tool::Spotlight}},
        {std::string(pick_ui_text("遮挡与擦除", "Redact and erase")),
         {Tool::Mosaic, Tool::Blur, Tool::MosaicBrush, Tool::BlurBrush, Tool::SmartMosaic, Tool::LocalFill,
          Tool::PixelEraser, Tool::Eraser}},
    };
    // Relies on SmartMosaic being in the last section. Removing it takes that section from eight
    // tools to seven, which is still four grid rows, so the popup keeps its height.
    if (!plain) std::erase(sections.back().tools, Tool::SmartMosaic);
    return sections;
}

// Predicts the popup's height from the entry counts, two entries to a row. The tool sections of 3,
// 9, 5 and 8 entries take 2, 5, 3 and 4 rows, hence 82, 172, 112 and 142; with the 46 at the top
// that makes 554, just under the cap.
float more_popup_height(const std::vector<std::size_t>& section_entries, bool actions_tab) {
    float height = 46 + (actions_tab ? 54.0f : 0.0f);
    for (const auto entries : section_entries) {
        const auto r = static_cast<float>((entries + 1) / 2);
        // An empty section counts its header only; the general formula would subtract a gap that
        // does not exist and give 22.
        height += entries == 0 ? 24 : 24 + 28 * r + 2 * (r - 1);
    }
    return std::min(height, kMaxMorePopupHeight);
}

float more_popup_width(bool english) { return english ? 392 : 360; }

float flyout_width(std::uint8_t group, bool english) {
    if (!english) return 168;
    return group == kRecognizeFlyout ? 232 : 196;
}

// Rows of 28 with gaps of 2, matching the gap set on the flyout panel; its padding of 5 at top and
// bottom is covered by the 12.
float flyout_height(std::size_t rows) {
    const auto n = static_cast<float>(rows);
    return 28 * n + 2 * (n - 1) + 12;
}

// Works on a copy of the group's members, so the erase leaves the group's own list as it was. The
// order of the members is the order of the rows.
std::vector<Tool> flyout_tools(std::uint8_t group, bool plain) {
    const auto members = tool_group_info(static_cast<ToolGroup>(group)).members;
    std::vector<Tool> tools(members.begin(), members.end());
    if (!plain) std::erase(tools, Tool::SmartMosaic);
    return tools;
}

// Tools without a case, such as Edit, Crop and Lasso, share the id "flyout-tool". A tool added to
// a group needs its own case here, or two rows could end up under the same registry key.
std::string_view flyout_row_id(Tool tool) {
    switch (tool) {
        case Tool::Rectangle: return "flyout-rectangle";
        case Tool::Ellipse: return "flyout-ellipse";
        case Tool::Triangle: return "flyout-triangle";
        case Tool::Diamond: return "flyout-diamond";
        case Tool::Star: return "flyout-star";
        case Tool::Arrow: return "flyout-arrow";
        case Tool::Pen: return "flyout-pen";
        case Tool::Mosaic: return "flyout-mosaic";
        case Tool::Highlighter: return "flyout-highlighter";
        case Tool::HighlighterRect: return "flyout-highlighter-rect";
        case Tool::Polyline: return "flyout-polyline";
        case Tool::Text: return "flyout-text";
        case Tool::Watermark: return "flyout-watermark";
        case Tool::Serial: return "flyout-serial";
        case Tool::Blur: return "flyout-blur";
        case Tool::MosaicBrush: return "flyout-mosaic-brush";
        case Tool::BlurBrush: return "flyout-blur-brush";
        case Tool::LocalFill: return "flyout-local-fill";
        case Tool::Spotlight: return "flyout-spotlight";
        case Tool::Eraser: return "flyout-eraser";
        case Tool::PixelEraser: return "flyout-pixel-eraser";
        case Tool::SmartMosaic: return "flyout-smart-mosaic";
        default: return "flyout-tool";
    }
}

// The values are matched by position, so their order must follow the fields of ToolbarLayout.
ToolbarLayout toolbar_layout_of(const ToolbarPlacement& placement) {
    return {placement.toolbar, placement.property_bar, placement.area, placement.stacked_above};
}

// Renders one frame and also writes to the state: it creates the registry on first use and shares
// it with the properties. The registry has to stay in the state between frames, since the anchors
// of the next frame are looked up in it.
ui::Element render_capture_toolbar_layer(CaptureLayerState& state, const CaptureLayerEvents& events) {
    auto& view = state.toolbar;
    if (!view.registry) view.registry = std::make_shared<ElementCentreRegistry>();
    state.properties.registry = view.registry;
    const auto& palette = theme::palette_for(view.light);
    const Layer layer{state, events, palette};
    // Anchors come from the previous frame; the registry is then emptied for this one.
    std::optional<core::PointF> popup_anchor;
    // Not every popup has an anchor id, and an id may have no centre yet; in both cases the anchor
    // stays empty and placement has to manage without it.
    if (const auto id = popup_anchor_id(view.popup.kind, view.popup.sub_index)) popup_anchor = view.registry->find(*id);
    std::optional<core::PointF> flyout_anchor;
    if (view.flyout.open < kToolGroupCount)
        flyout_anchor = view.registry->find(tool_group_info(static_cast<ToolGroup>(view.flyout.open)).element_id);
    else if (view.flyout.open == kRecognizeFlyout)
        flyout_anchor = view.registry->find("group-recognize");
    // Must come after the lookups above and before anything is rendered below. Earlier, every
    // anchor would be lost; later, the centres of this frame would be wiped.
    view.registry->reset();

    const auto layout = toolbar_layout_of(state.placement);
    auto root = ui::div().w(ui::Length::full()).h(ui::Length::full()).child(
        render_primary_toolbar(view, state.placement.toolbar, events.toolbar));
    if (state.highlight)
        root = ui::Element(std::move(root).child(ui::div()
                                                     .absolute()
                                                     .left(state.highlight->x)
                                                     .top(state.highlight->y)
                                                     .size(state.highlight->width, state.highlight->height)
                                                     .border(ui::Edges::all(2))
                                                     .border_color(ui::rgb(palette.accent))
                                                     .rounded(ui::Corners::all(6))));
    // Edit and Crop have no property bar. The test uses shown_tool, which is a separate field from
    // the view's current tool.
    if (state.shown_tool != Tool::Edit && state.shown_tool != Tool::Crop)
        root = ui::Element(std::move(root).child(render_property_toolbar(state.properties, events.properties,
                                                                         state.placement.property_bar, false,
                                                                         state.placement.compaction_level)));
    // The host supplies the bar's element and may return none. Popup placement does not look at
    // this element but at selection_bar in the state.
    if (events.selection_bar)
        if (auto bar = events.selection_bar()) root = ui::Element(std::move(root).child(std::move(*bar)));
    // Popups and flyouts are added last, after the bars. An open popup takes precedence: the
    // flyout is drawn only when the kind is None, even if the flyout state still names a group.
    const auto kind = view.popup.kind;
    if (kind == PopupKind::Tools || kind == PopupKind::Actions) {
        root = ui::Element(std::move(root).child(layer.more_popup(layout, popup_anchor)));
    } else if (is_property_popup(kind) || kind == PopupKind::Finish || kind == PopupKind::SelectionSize ||
               kind == PopupKind::Help) {
        // The host builds these popups from the layout and anchor worked out here; a missing
        // callback or an empty result adds nothing.
        if (events.property_popup)
            if (auto popup = events.property_popup(layout, popup_anchor)) root = ui::Element(std::move(root).child(std::move(*popup)));
    } else if (kind == PopupKind::None && view.flyout.open != kNoFlyout) {
        root = ui::Element(std::move(root).child(layer.flyout(view.flyout.open, layout, flyout_anchor)));
    }
    return root;
}

}  // namespace brivanta::toolbar
