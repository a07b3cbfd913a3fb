/*
 * Describes the clip editor's tool column and its pop-up palette as plain data first and turns
 * that into elements second. Button clicks and digit keys both yield a ClipToolAction, which
 * either chooses a tool or toggles a palette. Clicks hand it to the `act` callback, digits return
 * it to the caller, and apply_clip_tool_action carries one out on the view. The byte `open_popup`
 * says which palette is open: a group's number, the library's value or the value for none.
 */
#include "capture_window/long_clip_tools.hpp"

#include <algorithm>
#include <array>
#include <memory>
#include <utility>

#include "annotation/editor/operations.hpp"
#include "long_clip/clip_input.hpp"
#include "settings/ui_language.hpp"
#include "toolbar/toolbar_config.hpp"
#include "toolbar/toolbar_groups.hpp"
#include "toolbar/toolbar_icons.hpp"
#include "ui/embedded_icons.hpp"
#include "ui/window.hpp"

namespace brivanta::capture_window {

namespace {

using annotation::Tool;
using Kind = ClipToolAction::Kind;

// Ids are dealt out in ranges: column entries count up from 60 and have to stay below the
// library's 90, palette tools count up from 300.
constexpr std::uint32_t kClipButton = 50, kSelectButton = 51, kFirstEntryButton = 60, kLibraryButton = 90;
constexpr std::uint32_t kFirstPaletteButton = 300, kLassoPaletteButton = 390;
constexpr std::uint32_t kCloseButton = 299;
// These heights both size the elements and enter the sum that gives the palette body its height,
// so the two cannot drift apart.
constexpr float kPaletteHeaderHeight = 26, kSectionTitleHeight = 13, kPaletteToolHeight = 39;

// Indexed by the group's number, so the order must follow toolbar::ToolGroup, as must that of the
// labels in clip_tool_group_label.
constexpr std::array<const char*, toolbar::kToolGroupCount> kGroupIcons{
    "icons/rectangle.svg", "icons/arrow.svg", "icons/markup.svg", "icons/text.svg", "icons/mosaic.svg", "icons/eraser.svg"};

std::string pick(const core::BilingualText& text) { return std::string(settings::pick_ui_text_pair(text)); }
ui::Rgba solid(std::uint32_t rgb) { return ui::rgb(rgb); }

// The tools a group offers here: the smart mosaic works on the text a plain capture detected, which
// a long image does not have.
std::vector<Tool> group_tools(std::uint8_t group) {
    std::vector<Tool> out;
    for (const Tool tool : toolbar::tool_group_info(static_cast<toolbar::ToolGroup>(group)).members)
        if (tool != Tool::SmartMosaic) out.push_back(tool);
    return out;
}

core::BilingualText with_key(const core::BilingualText& text, const std::string& key) {
    return {text.zh + " · " + key, text.en + " · " + key};
}

ui::Element icon(const std::string& path, float size, std::uint32_t rgb) {
    return ui::svg_icon(std::make_shared<const std::string>(ui::embedded_icon_svg(path)), size, solid(rgb));
}

// The handler owns copies of `act` and `action`, since the click comes after the builder has
// returned. The refresh follows the action so that the repaint shows its result.
ui::Element clickable(ui::Element e, ClipToolAction action, const std::function<void(ClipToolAction)>& act) {
    return std::move(e).cursor(ui::CursorKind::pointing_hand).on_click([act, action](const ui::MouseUpEvent&, ui::EventContext& cx) {
        cx.stop_propagation();
        act(action);
        cx.window().refresh();
    });
}

ui::Element column_button(const ClipToolButton& b, float width, const ClipChromePalette& c, const std::function<void(ClipToolAction)>& act) {
    const std::uint32_t ink = b.selected ? c.green : c.text_secondary;
    auto e = ui::div().id_as("long-clip-button-" + std::to_string(b.id)).w(ui::Length::px(width)).h(ui::Length::px(49)).shrink(0)
                 .flex_col().items(ui::Align::center).justify(ui::Justify::center).gap(3).rounded(ui::Corners::all(7))
                 .text_color(solid(ink)).font_size(10).tooltip_text(pick(b.tooltip))
                 .child(icon(b.icon, 20, ink))
                 .child(ui::div().no_wrap().child(ui::text(pick(b.label))));
    // Selected outranks highlighted: a group that holds the current tool stays green even while
    // its palette is open.
    if (b.selected) {
        // The marker is placed absolutely, so it does not shift icon or label, and 14.5 centres
        // it: (49 − 20) / 2. It lets the pointer through, so a click on it still reaches the
        // button.
        e = std::move(e).bg(solid(c.green_tint))
                .child(ui::div().absolute().left(-5).top(14.5f).w(ui::Length::px(3)).h(ui::Length::px(20)).rounded(ui::Corners::all(3))
                           .bg(solid(c.green)).pointer_through());
    } else {
        e = std::move(e).hover_bg(solid(c.hover));
        if (b.highlighted) e = std::move(e).bg(solid(c.hover));
    }
    if (b.badge)
        e = std::move(e).child(ui::div().absolute().right(5).bottom(8).w(ui::Length::px(4)).h(ui::Length::px(4)).bg(solid(ink)).pointer_through());
    return clickable(std::move(e), b.action, act);
}

// Ids run from `first` by position in `tools`, so callers must space their ranges at least as wide
// as the lists are long.
ui::Element tool_buttons(const std::vector<Tool>& tools, std::uint32_t first, Tool current, float width, const ClipChromePalette& c,
                         const std::function<void(ClipToolAction)>& act) {
    // Two cells a row.
    auto grid = ui::div().flex_col().gap(4);
    auto row = ui::div().flex_row().gap(4);
    for (std::size_t i = 0; i < tools.size(); ++i) {
        const Tool tool = tools[i];
        const bool on = tool == current;
        const std::uint32_t ink = on ? c.green : c.text;
        // The border is there in both states, transparent when off, so selecting a tool does not
        // move its contents.
        auto b = ui::div().id_as("long-clip-button-" + std::to_string(first + i)).w(ui::Length::px(width)).h(ui::Length::px(kPaletteToolHeight)).shrink(0)
                     // The 17-px icon above a 12-px name needs more than the 21 px that 9 px of
                     // padding above and below would leave of the 39.
                     .padding({2, 9, 2, 9}).flex_col().items(ui::Align::center).justify(ui::Justify::center).gap(2).rounded(ui::Corners::all(5))
                     .border(ui::Edges::all(1)).border_color(on ? solid(c.green) : ui::rgba(0)).text_color(solid(ink)).font_size(12)
                     .child(toolbar::tool_icon(tool, ink, toolbar::embedded_icons(), 17))
                     .child(ui::div().no_wrap().child(ui::text(pick(annotation::tool_display_name(static_cast<std::uint8_t>(tool))))));
        b = on ? std::move(b).bg(solid(c.green_tint)) : std::move(b).hover_bg(solid(c.hover));
        row = std::move(row).child(clickable(std::move(b), {Kind::select_tool, static_cast<std::uint8_t>(tool)}, act));
        // A row is handed over after its second cell or the last tool: five tools make rows of 2,
        // 2 and 1. The row has then been moved from, so a fresh one takes its place.
        if (i % 2 == 1 || i + 1 == tools.size()) {
            grid = std::move(grid).child(std::move(row));
            row = ui::div().flex_row().gap(4);
        }
    }
    return grid;
}

}  // namespace

Tool effective_clip_tool(const annotation::AnnotationEditor& editor) {
    // A focused annotation outranks the chosen tool, so the column and the properties panel follow
    // the object being edited.
    if (const annotation::AnnotationObject* focused = annotation::editor_focused_object(editor)) return focused->tool;
    return editor.tool;
}

core::BilingualText clip_tool_group_label(std::uint8_t group) {
    static constexpr std::array<std::pair<const char*, const char*>, toolbar::kToolGroupCount> kLabels{
        {{"形状", "Shapes"}, {"线条", "Lines"}, {"标记", "Markup"}, {"文字", "Text"}, {"打码", "Redact"}, {"擦除", "Erase"}}};
    if (group >= kLabels.size()) return {};
    return {kLabels[group].first, kLabels[group].second};
}

// The order of the result is the order on screen. long_clip_tools_column places its divider and
// spacer by the ids of Select and the library, so those ids must stay with these buttons.
std::vector<ClipToolButton> clip_tool_column_buttons(const annotation::AnnotationEditor& editor, const toolbar::ToolbarConfig& config,
                                                     std::uint8_t open_popup) {
    const Tool effective = effective_clip_tool(editor);
    const bool focused = annotation::editor_focused_object(editor) != nullptr;
    std::vector<ClipToolButton> out;
    out.push_back({kClipButton, "icons/cut.svg", {"剪辑", "Clip"}, {"剪辑 · 拖选删段，拖边裁剪 · 1", "Clip · drag bands or edges · 1"},
                   effective == Tool::Crop && !focused, false, false, {Kind::select_tool, static_cast<std::uint8_t>(Tool::Crop)}});
    // Select goes by the editor's tool, not the effective one: with Select chosen and an
    // annotation focused, Select stays lit beside an entry that holds the annotation's tool. Clip,
    // in contrast, goes dark as soon as an annotation is focused.
    out.push_back({kSelectButton, "icons/edit.svg", {"选择", "Select"}, {"选择、框选与编辑标注 · 2", "Select and edit annotations · 2"},
                   editor.tool == Tool::Edit, false, false, {Kind::select_tool, static_cast<std::uint8_t>(Tool::Edit)}});
    const std::vector<toolbar::ToolbarSlot> entries = toolbar::toolbar_buttons_for_tools(config);
    for (std::size_t k = 0; k < entries.size(); ++k) {
        const toolbar::ToolbarSlot slot = entries[k];
        const auto id = kFirstEntryButton + static_cast<std::uint32_t>(k);
        // Digits start at 3 because 1 and 2 belong to Clip and Select; clip_tool_digit_action
        // undoes this with `digit - 3`.
        const std::string digit = std::to_string(k + 3);
        if (slot.is_group) {
            const core::BilingualText name = clip_tool_group_label(slot.value);
            // Asking the filtered list means that a group lights up just for tools its palette
            // offers.
            const std::vector<Tool> tools = group_tools(slot.value);
            out.push_back({id, kGroupIcons.at(slot.value), name, with_key({name.zh + "工具", name.en + " tools"}, digit),
                           std::ranges::find(tools, effective) != tools.end(), open_popup == slot.value, true,
                           {Kind::toggle_palette, slot.value}});
            continue;
        }
        const Tool tool = slot.tool();
        // The lasso shows 9 wherever it stands among the entries, because that digit is bound to
        // it directly.
        const bool lasso = tool == Tool::Lasso;
        const core::BilingualText name = lasso ? core::BilingualText{"套索", "Lasso"} : annotation::tool_display_name(slot.value);
        // Each tool shows its own icon, so that the entries stay apart from one another and from Select.
        out.push_back({id, toolbar::toolbar_icon_path(toolbar::tool_icon_id(tool)), name, with_key(name, lasso ? "9" : digit),
                       effective == tool, false, false, {Kind::select_tool, slot.value}});
    }
    out.push_back({kLibraryButton, "icons/toolbar.svg", {"工具库", "Library"}, {"打开完整工具库 · 0", "All annotation tools · 0"}, false,
                   open_popup == kClipLibraryPalette, false, {Kind::toggle_palette, kClipLibraryPalette}});
    return out;
}

ClipToolPaletteLayout clip_tool_palette_layout(const core::RectF& canvas) {
    // A canvas 200 px wide gives a palette of 176, and its two cells share what the padding of 14
    // on both sides and the gap of 4 leave: (176 − 28 − 4) / 2 = 72. From 312 px on it stays at
    // 288 with cells of 128. Below 184 px the minimum of 160 wins and the palette goes past its 12
    // px margin.
    const float width = std::clamp(canvas.width - 24, 160.0f, 288.0f);
    return {canvas.x + 12, canvas.y + 12, width, std::max(canvas.height - 24, 80.0f), (width - 28 - 4) / 2};
}

std::optional<ClipToolPalette> clip_tool_palette(std::uint8_t open_popup) {
    // A group's palette is one section without a title, as the header already names the group.
    // Numbers below the group count are taken this way, so the library's value has to lie outside
    // them.
    if (open_popup < toolbar::kToolGroupCount)
        return ClipToolPalette{clip_tool_group_label(open_popup), kGroupIcons.at(open_popup), {{{}, group_tools(open_popup), kFirstPaletteButton}}};
    if (open_popup != kClipLibraryPalette) return std::nullopt;
    ClipToolPalette library{{"全部标注工具", "All annotation tools"}, "icons/toolbar.svg", {}};
    // Ten ids per group: group 2 starts at 320 and may run to 329; an eleventh tool would take the
    // next group's first id.
    for (std::uint8_t g = 0; g < toolbar::kToolGroupCount; ++g)
        library.sections.push_back({clip_tool_group_label(g), group_tools(g), kFirstPaletteButton + 10u * g});
    library.sections.push_back({{"套索", "Lasso"}, {Tool::Lasso}, kLassoPaletteButton});
    return library;
}

void apply_clip_tool_action(long_clip::LongClipView& view, ClipToolAction action) {
    std::uint8_t& open = view.state.open_popup;
    if (action.kind == Kind::toggle_palette) {
        // Toggling the open palette closes it, toggling another replaces it at once: with group 2
        // open, value 2 closes it and value 4 shows group 4. The editor's tool stays as it is,
        // hence the early return.
        open = open == action.value ? long_clip::kNoClipPopup : action.value;
        return;
    }
    // Choosing a tool closes the open palette, whether the choice came from there or from
    // elsewhere.
    open = long_clip::kNoClipPopup;
    annotation::editor_set_tool(view.editor, static_cast<Tool>(action.value));
}

std::optional<ClipToolAction> clip_tool_digit_action(std::string_view key, const toolbar::ToolbarConfig& config) {
    if (key.size() != 1 || key[0] < '0' || key[0] > '9') return std::nullopt;
    const int digit = key[0] - '0';
    if (digit == 0) return ClipToolAction{Kind::toggle_palette, kClipLibraryPalette};
    if (digit == 1) return ClipToolAction{Kind::select_tool, static_cast<std::uint8_t>(Tool::Crop)};
    if (digit == 2) return ClipToolAction{Kind::select_tool, static_cast<std::uint8_t>(Tool::Edit)};
    // Tested before the entries are looked up, so 9 means the lasso whatever the configuration
    // holds; that leaves 3 to 8 for the first six entries.
    if (digit == 9) return ClipToolAction{Kind::select_tool, static_cast<std::uint8_t>(Tool::Lasso)};
    const std::vector<toolbar::ToolbarSlot> entries = toolbar::toolbar_buttons_for_tools(config);
    // 0, 1 and 2 have returned above, so the difference cannot be negative before the cast. "5"
    // gives k = 2, the third entry; with just two configured the result is none.
    const auto k = static_cast<std::size_t>(digit - 3);
    if (k >= entries.size()) return std::nullopt;
    // A group's digit opens its palette, as its button does.
    return ClipToolAction{entries[k].is_group ? Kind::toggle_palette : Kind::select_tool, entries[k].value};
}

ui::Element long_clip_tools_column(const std::vector<ClipToolButton>& buttons, float column_width, const ClipChromePalette& c,
                                   const std::function<void(ClipToolAction)>& act) {
    // Buttons leave 14 px of the column free: a column of 62 gives 48, and from 70 on they stay at
    // 56.
    const float width = std::min(column_width - 14, 56.0f);
    auto column = ui::div().id_as("long-clip-tools").bg(solid(c.card)).border(ui::Edges{0, 1, 0, 0}).border_color(solid(c.border))
                      .flex_col().items(ui::Align::center).gap(3).padding({10, 0, 10, 0}).overflow_hidden();
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        const ClipToolButton& b = buttons[i];
        // The spacer goes in before the library button and takes up the free height, which pushes
        // that button to the column's bottom.
        if (b.id == kLibraryButton)
            column = std::move(column).child(ui::div().grow(1).shrink(1).basis(ui::Length::px(0)).min_h(ui::Length::px(8)));
        column = std::move(column).child(column_button(b, width, c, act));
        if (b.id == kSelectButton)
            column = std::move(column).child(
                ui::div().w(ui::Length::px(28)).h(ui::Length::px(1)).shrink(0).margin({6, 0, 6, 0}).bg(solid(c.border)));
    }
    return column;
}

std::optional<ui::Element> long_clip_tool_palette(std::uint8_t open_popup, Tool current, const core::RectF& canvas,
                                                  const ClipChromePalette& c, const std::function<void(ClipToolAction)>& act) {
    const auto palette = clip_tool_palette(open_popup);
    if (!palette) return std::nullopt;
    const ClipToolPaletteLayout at = clip_tool_palette_layout(canvas);
    auto close = ui::div().id_as("long-clip-button-" + std::to_string(kCloseButton)).w(ui::Length::px(26)).h(ui::Length::px(kPaletteHeaderHeight))
                     .shrink(0).rounded(ui::Corners::all(5)).flex_row().items(ui::Align::center).justify(ui::Justify::center)
                     .text_color(solid(c.text_secondary)).hover_bg(solid(c.hover)).child(ui::text("×"));
    // The close button toggles the very popup that is open, which apply_clip_tool_action treats as
    // closing, so no separate close action is needed.
    auto header = ui::div().flex_row().items(ui::Align::center).gap(8).h(ui::Length::px(kPaletteHeaderHeight)).margin({0, 0, 10, 0}).shrink(0).font_size(13)
                      .font_weight(ui::FontWeight::semibold)
                      .child(icon(palette->icon, 18, c.text))
                      .child(ui::div().no_wrap().child(ui::text(pick(palette->title))))
                      .child(ui::div().grow(1))
                      .child(clickable(std::move(close), {Kind::toggle_palette, open_popup}, act));
    // Every row has its height, so the body's is known and scrolls within what the palette's
    // height leaves below its padding and header.
    float content = 0;
    auto body = ui::div().id_as("long-clip-tool-palette-scroll").flex_col().min_h(ui::Length::px(0)).shrink(0).overflow_y_scroll();
    for (std::size_t i = 0; i < palette->sections.size(); ++i) {
        const ClipToolPaletteSection& section = palette->sections[i];
        if (!section.title.zh.empty()) {
            const float above = i == 0 ? 0.0f : 13.0f;
            // Must match the title's height and margins set below: after the first section a title
            // takes 13 + 13 + 6 = 32 px.
            content += above + kSectionTitleHeight + 6;
            body = std::move(body).child(ui::div().h(ui::Length::px(kSectionTitleHeight)).font_size(10).text_color(solid(c.text_secondary))
                                             .shrink(0).margin({above, 0, 6, 0}).child(ui::text(pick(section.title))));
        }
        // Rounds up to whole rows of two: five tools need 3 rows, which take 3 · 39 + 2 · 4 = 125
        // px. The max keeps a section without tools from adding a negative gap.
        const auto rows = static_cast<float>((section.tools.size() + 1) / 2);
        content += rows * kPaletteToolHeight + std::max(rows - 1, 0.0f) * 4;
        body = std::move(body).child(tool_buttons(section.tools, section.first_button, current, at.cell_width, c, act).shrink(0));
    }
    // A short list gets its natural height, a longer one is capped and scrolls. A canvas 300 px
    // high gives a max_height of 276, and 276 − 28 − 26 − 10 leaves 212. The inner max keeps the
    // upper bound from falling below the lower one, as std::clamp requires.
    body = std::move(body).h(ui::Length::px(std::clamp(content, 0.0f, std::max(at.max_height - 28 - kPaletteHeaderHeight - 10, 0.0f))));
    return ui::div().id_as("long-clip-tool-palette").absolute().left(at.left).top(at.top).w(ui::Length::px(at.width))
        .max_h(ui::Length::px(at.max_height)).p(14).rounded(ui::Corners::all(10)).bg(solid(c.card)).border(ui::Edges::all(1))
        .border_color(solid(c.border)).text_color(solid(c.text)).flex_col()
        // Clicks on the palette stay with it, never reaching the image beneath.
        .on(ui::EventType::mouse_down, [](const ui::InputEvent&, ui::EventContext& cx) { cx.stop_propagation(); })
        .child(std::move(header))
        .child(std::move(body));
}

}  // namespace brivanta::capture_window
