/*
 * Builds the element tree of whichever popup of the property bar is open. render_property_popups
 * makes a Popups object for one pass; its render picks a builder by popup kind, and for most
 * popups framed looks up a size in property_popup_size, places the panel and puts the content in
 * it. The value popups and the colour picker bring their own sizes. Clicks change nothing here:
 * they leave through the callbacks in the events, as a new style, a colour or a capture action,
 * often together with the action that closes the popup.
 */
#include "toolbar/property_popups.hpp"

#include <array>
#include <cmath>
#include <string>

#include "annotation/editor/style_step.hpp"
#include "settings/ui_language.hpp"
#include "toolbar/arrow_presets.hpp"
#include "toolbar/capture_toolbar.hpp"
#include "toolbar/text_property_popups.hpp"
#include "toolbar/color_picker.hpp"
#include "toolbar/ui_kit.hpp"

namespace brivanta::toolbar {

namespace {

using annotation::AnnotationStyle;
using annotation::HighlighterBlend;
using settings::pick_ui_text;

// Runs parallel to kColorPresets: colors() uses one index for both, so that list must not hold
// more than the ten ids here.
constexpr std::array<std::string_view, 10> kColorPresetIds{"color-preset-0", "color-preset-1", "color-preset-2",
                                                           "color-preset-3", "color-preset-4", "color-preset-5",
                                                           "color-preset-6", "color-preset-7", "color-preset-8",
                                                           "color-preset-9"};
constexpr float kRadiusNoticeHeight = 96;
constexpr std::string_view kMonoFamily = "Cascadia Mono";

// The short label of an item in the tool style panel; items without one show their control alone.
std::pair<std::string_view, std::string_view> property_item_label(PropertyItemKind kind) {
    using enum PropertyItemKind;
    // Close to property_group_heading but not the same: here the text background reads
    // "Background", SmartEffect reads "Smart" and BoldToggle reads "Bold", so a change of wording
    // may need doing in both places.
    switch (kind) {
        case FillMode: case FillModeMenu: return {"填充", "Fill"};
        case LineStyle: case LineStyleMenu: return {"线型", "Line"};
        case ArrowStyle: case ArrowStyleMenu: return {"箭头", "Arrow"};
        case StraightenArrow: return {"拉直", "Straight"};
        case ClosedFill: return {"闭合", "Closed"};
        case DeletePoint: return {"顶点", "Point"};
        case SmoothPolyline: case KeepCorners: return {"平滑", "Smooth"};
        case HighlighterBlend: case HighlighterBlendMenu: return {"叠加", "Blend"};
        case HighlighterShape: case HighlighterShapeMenu: return {"笔迹", "Stroke"};
        case CornerRadius: return {"圆角", "Radius"};
        case FontFamily: return {"字体", "Font"};
        case TextStyleToggles: case TextStyleMenu: return {"字形", "Style"};
        case TextAlign: return {"对齐", "Align"};
        case TextOutline: return {"描边", "Outline"};
        case TextBackground: return {"底色", "Background"};
        case BoldToggle: case BoldButton: return {"粗体", "Bold"};
        case RegionMode: return {"区域", "Area"};
        case EffectKind: return {"效果", "Effect"};
        case SmartEffect: case SmartRedact: return {"智能", "Smart"};
        case WatermarkAngle: case RotationAngle: return {"角度", "Angle"};
        default: return {"", ""};
    }
}

// Rounds to the nearest whole degree, halves away from zero: 12.5 shows as 13° and -0.4 as 0°,
// since the integer has no minus zero.
std::string degrees_text(float degrees) { return std::to_string(static_cast<int>(std::lround(degrees))) + "°"; }

ui::Element icon_of(ToolbarIcon icon, std::uint32_t rgb, const PropertyPopupEvents& events) {
    return toolbar_icon(icon, rgb, events.row.icons, 16);
}

ui::Element header_row(std::string title, std::optional<ui::Element> right, const ThemePalette& palette) {
    auto row = ui::div()
                   .flex_row()
                   .items(ui::Align::center)
                   .justify(ui::Justify::space_between)
                   .min_h(ui::Length::px(26))
                   .child(ui::text(std::move(title)).font_weight(ui::FontWeight::semibold).text_color(ui::rgb(palette.text_primary)));
    // The builder works on a moved element, so its result must be assigned back; the loops that
    // fill columns below follow the same pattern.
    if (right) row = ui::Element(std::move(row).child(std::move(*right)));
    return row;
}

ui::Element muted(std::string text, const ThemePalette& palette) {
    return ui::text(std::move(text)).text_color(ui::rgb(palette.text_muted));
}

// One pass of building a popup. The object holds references to the caller's state, events and
// layout and is gone when the pass ends, while the click handlers run later; they must therefore
// copy the callbacks and values they need, as their capture lists do, and not keep this or a
// reference.
class Popups {
public:
    Popups(ui::Window& window, const PropertyPopupState& state, const PropertyPopupEvents& events,
           const ToolbarLayout& layout, std::optional<core::PointF> anchor)
        : window_(window),
          state_(state),
          events_(events),
          layout_(layout),
          anchor_(anchor),
          palette_(theme::palette_for(state.row.light)) {}

    // Value popups go to parameter and the picker to custom_color, which choose their own sizes;
    // the others pass through framed. A kind without a case shows nothing, so a new framed popup
    // needs a case here and a size in property_popup_size.
    std::optional<ui::Element> render() const {
        const auto kind = state_.row.popup.kind;
        switch (kind) {
            case PopupKind::Width: case PopupKind::Font: case PopupKind::Opacity: case PopupKind::Radius:
            case PopupKind::Block: case PopupKind::TextOutline: case PopupKind::TextBackgroundAlpha:
            case PopupKind::TextBackgroundRadius: return parameter(kind);
            case PopupKind::CustomColor: return custom_color();
            case PopupKind::Colors: return framed(kind, colors());
            case PopupKind::Choice: return framed(kind, choice());
            case PopupKind::Arrange: return framed(kind, arrange());
            case PopupKind::Angle: return framed(kind, angle());
            // Six 32-pixel rows fill the arrow popup but for a thin margin.
            case PopupKind::Arrow: return framed(kind, arrow(), ui::Edges::xy(12, 6));
            case PopupKind::ToolStyle: return framed(kind, tool_style());
            case PopupKind::FontFamily: return framed(kind, font_family_popup(state_, events_));
            case PopupKind::TextFormat: return framed(kind, text_format_popup(state_, events_));
            case PopupKind::TextOutlineStyle:
                return framed(kind, text_decoration_popup(TextDecoration::Outline, state_, events_));
            case PopupKind::TextBackgroundStyle:
                return framed(kind, text_decoration_popup(TextDecoration::Background, state_, events_));
            default: return std::nullopt;
        }
    }

private:
    ui::Element panel_at(const core::RectF& rect, ui::Element content, ui::Edges padding = ui::Edges::all(12)) const {
        return anchored(popup_frame("toolbar-popup", rect, palette_).padding(padding).child(std::move(content)),
                        "toolbar-popup", state_.row.registry);
    }
    core::RectF placed(float width, float height) const {
        return place_toolbar_popup(layout_, width, height, anchor_, true);
    }
    // A kind without a size gives no popup, even though its content has already been built by the
    // caller as the argument.
    std::optional<ui::Element> framed(PopupKind kind, ui::Element content,
                                      ui::Edges padding = ui::Edges::all(12)) const {
        const auto size = property_popup_size(state_, kind);
        if (!size) return std::nullopt;
        return panel_at(placed(size->width, size->height), std::move(content), padding);
    }
    void apply_style(const AnnotationStyle& style) const {
        if (events_.row.apply_style && !annotation::annotation_style_equals(style, state_.row.style))
            events_.row.apply_style(style);
    }

    std::optional<ui::Element> parameter(PopupKind kind) const {
        using enum annotation::Tool;
        // An absent spec makes shown false below, so the Edit placeholder is never acted on.
        const auto spec = parameter_control::parameter_spec_for(kind, state_.row.popup.sub_index, state_.parameter);
        const auto tool = spec ? spec->tool : Edit;
        // A spec is not enough by itself: the radius popup is limited to five tools, the outline
        // width to text and watermark, and the two text background values to text. The other value
        // kinds open whenever there is a spec.
        const bool shown = spec && (kind == PopupKind::Radius
                                        ? (tool == Rectangle || tool == Mosaic || tool == Blur || tool == HighlighterRect ||
                                           tool == Spotlight)
                                    : kind == PopupKind::TextOutline ? (tool == Text || tool == Watermark)
                                    : kind == PopupKind::TextBackgroundAlpha || kind == PopupKind::TextBackgroundRadius
                                        ? tool == Text
                                        : true);
        if (shown) {
            const bool radius = kind == PopupKind::Radius;
            // The radius and per-corner values go along for the radius popup alone; the other
            // kinds open with the plain spec.
            const parameter_control::ParameterOpening opening{
                *spec, radius ? state_.parameter.radius : std::nullopt, radius ? state_.corners : std::nullopt,
                radius && state_.row.separate_corners};
            return panel_at(placed(parameter_control::kParameterPopupWidth, parameter_control::kParameterPopupHeight),
                            parameter_control::parameter_control_element(window_, opening, events_.parameter, palette_));
        }
        // When the control cannot be shown, the other kinds give no popup, while the radius popup
        // explains itself with a notice and a close button in a panel of the same width.
        if (kind != PopupKind::Radius) return std::nullopt;
        auto close = preset_chip("radius-unavailable-close", std::string(pick_ui_text("关闭", "Close")), false, true, palette_)
                         .on_click(click_runs([this_run = events_.row.run] {
                             if (this_run) this_run(toggle_popup_action(PopupKind::None));
                         }));
        return panel_at(placed(parameter_control::kParameterPopupWidth, kRadiusNoticeHeight),
                        ui::div()
                            .flex_col()
                            .gap(10)
                            .child(ui::text(std::string(pick_ui_text("当前选择没有支持圆角的对象",
                                                                     "No object in the selection supports corner radius"))))
                            .child(ui::div().flex_row().child(anchored(std::move(close), "radius-unavailable-close",
                                                                       state_.row.registry))));
    }

    std::optional<ui::Element> custom_color() const {
        // The sub-index names what the picker is choosing for. A picker that is missing or still
        // has another target is not drawn; the popup then says that it is closed, so a colour is
        // not edited for the wrong target.
        const auto target = state_.row.popup.sub_index;
        const auto at = state_.picker_anchor ? state_.picker_anchor : anchor_;
        // A stored rectangle wins over placement, and the picker's own anchor wins over the
        // popup's; without either the picker is placed like the other popups.
        const auto rect = state_.picker_rect ? *state_.picker_rect
                                             : place_toolbar_popup(layout_, kColorPickerWidth, kColorPickerHeight, at, true);
        if (state_.picker && static_cast<std::uint8_t>(state_.picker->model().target()) == target)
            return panel_at(rect, state_.picker->render(window_, palette_, state_.row.registry), ui::Edges::xy(10, 6));
        return panel_at(rect, muted(std::string(pick_ui_text("调色盘已关闭", "Color picker closed")), palette_));
    }

    ui::Element colors() const {
        // Drops the bits above the 24-bit RGB value, so that the comparison with the presets and
        // the hex text concern the colour alone.
        const auto working = state_.row.style.color & 0xFFFFFF;
        auto swatches = ui::div().grid(5).gap(4);
        for (std::size_t i = 0; i < kColorPresets.size(); ++i) {
            const auto colour = kColorPresets[i];
            auto swatch = swatch_button(kColorPresetIds[i], colour, colour == working, palette_)
                              .tooltip_text(hex_color_text(colour))
                              .on_click(click_runs([apply = events_.apply_color, colour] {
                                  if (apply) apply(colour);
                              }));
            swatches = ui::Element(std::move(swatches).child(anchored(std::move(swatch), kColorPresetIds[i], state_.row.registry)));
        }
        auto custom = popup_menu_row("custom-color", std::string(pick_ui_text("自定义颜色…", "Custom color…")),
                                     ui::div().size(16, 16), std::nullopt, 0, palette_, events_.row.icons)
                          .on_click(click_runs([this_run = events_.row.run] {
                              if (this_run) this_run(capture_action(CaptureCommand::PickColor));
                          }));
        auto content = ui::div()
                           .flex_col()
                           .gap(6)
                           .child(header_row(std::string(pick_ui_text("颜色", "Color")),
                                             muted(hex_color_text(working), palette_).font_family(std::string(kMonoFamily)),
                                             palette_))
                           .child(std::move(swatches))
                           .child(anchored(std::move(custom), "custom-color", state_.row.registry));
        // From level 3 the bar has no separate Opacity item, so the popup carries the control.
        // property_popup_size tests the same condition to add 38 pixels, 198 instead of 160; the
        // two must change together. Spotlight is left out, as it has no opacity item on the bar
        // either.
        if (state_.compaction_level >= 3 && state_.effective_tool != Tool::Spotlight) {
            PropertyItem opacity;
            opacity.kind = PropertyItemKind::Opacity;
            content = ui::Element(std::move(content).child(
                ui::div()
                    .flex_row()
                    .items(ui::Align::center)
                    .justify(ui::Justify::space_between)
                    .child(ui::text(std::string(pick_ui_text("不透明度", "Opacity"))))
                    .child(render_capture_properties(state_.row, events_.row, opacity))));
        }
        return content;
    }

    // The setter is called unchecked, so callers must pass a callable one. It runs before the
    // popup is closed, and the close action is sent even when the choice was already in force.
    ui::Element choice_row(std::string_view id, std::string_view zh, std::string_view en, ToolbarIcon icon, bool selected,
                           std::function<void()> setter) const {
        auto row = popup_menu_row(id, std::string(pick_ui_text(zh, en)),
                                  icon_of(icon, selected ? palette_.accent : palette_.text_primary, events_),
                                  selected ? std::optional(icon_of(icon::kCheck, palette_.accent, events_)) : std::nullopt,
                                  selected ? button_flag::kActive : 0, palette_, events_.row.icons)
                       .on_click(click_runs([setter = std::move(setter), this_run = events_.row.run] {
                           setter();
                           if (this_run) this_run(toggle_popup_action(PopupKind::None));
                       }));
        return anchored(std::move(row), id, state_.row.registry);
    }

    ui::Element choice() const {
        const auto& style = state_.row.style;
        // Wraps a change of the style into a click setter. The setter edits a copy of the style as
        // it was when the popup was built, and calls apply_style only if the copy came out
        // different, so picking the selected row leaves the style alone.
        const auto styled = [this](auto change) {
            return [apply = events_.row.apply_style, style = state_.row.style, change] {
                auto next = style;
                change(next);
                if (apply && !annotation::annotation_style_equals(next, style)) apply(next);
            };
        };
        auto column = ui::div().flex_col().gap(2);
        const auto add = [&](ui::Element row) { column = ui::Element(std::move(column).child(std::move(row))); };
        // The sub-index is the menu to show; a value outside the four cases gives an empty column.
        switch (static_cast<ChoiceMenu>(state_.row.popup.sub_index)) {
            case ChoiceMenu::LineStyle:
                add(choice_row("choice-line-solid", "实线", "Solid", icon::kLineSolid, !style.dashed,
                               styled([](AnnotationStyle& s) { s.dashed = false; })));
                add(choice_row("choice-dashed", "虚线", "Dashed", icon::kLineDash, style.dashed,
                               styled([](AnnotationStyle& s) { s.dashed = true; })));
                break;
            case ChoiceMenu::Fill:
                add(choice_row("choice-fill-stroke", "描边", "Outline", icon::kFillStroke, !style.filled,
                               styled([](AnnotationStyle& s) { s.filled = false; })));
                add(choice_row("choice-filled", "填充", "Fill", icon::kFillSolid, style.filled,
                               styled([](AnnotationStyle& s) { s.filled = true; })));
                break;
            case ChoiceMenu::HighlighterBlend: {
                const bool multiply = style.highlighter_blend == HighlighterBlend::Multiply;
                // Goes through with_highlighter_blend so that the opacity follows the blend;
                // setting the field alone would leave the old blend's opacity.
                add(choice_row("choice-blend-multiply", "正片叠底", "Multiply", icon::kBlendMultiply, multiply,
                               styled([](AnnotationStyle& s) { s = with_highlighter_blend(s, HighlighterBlend::Multiply); })));
                add(choice_row("choice-blend-alpha", "透明叠加", "Overlay", icon::kBlendAlpha, !multiply,
                               styled([](AnnotationStyle& s) { s = with_highlighter_blend(s, HighlighterBlend::Alpha); })));
                break;
            }
            case ChoiceMenu::HighlighterStroke: {
                // Freehand or straight is read from the row state and not from the style, so it
                // has its own callback, which is called even for the row already selected.
                const bool line = state_.row.highlighter_straight;
                const auto straight = [set = events_.row.set_highlighter_straight](bool on) {
                    return [set, on] {
                        if (set) set(on);
                    };
                };
                add(choice_row("choice-stroke-freehand", "手绘", "Freehand", icon::kSmooth, !line, straight(false)));
                add(choice_row("choice-stroke-line", "拉直", "Straight", icon::kLine, line, straight(true)));
                break;
            }
        }
        return column;
    }

    ui::Element arrange() const {
        struct Row {
            CaptureCommand action;
            std::string_view id, zh, en, shortcut;
            bool enabled;
            ToolbarIcon icon;
            bool danger;
        };
        const auto depth = state_.row.group_depth;
        const bool any = state_.selection_count > 0;
        // The inner arrays hold five rows because the first section needs five. The last two
        // sections fill two, and their remaining rows are value-initialised with an empty id, by
        // which the loop below recognises and skips them.
        const std::array<std::array<Row, 5>, 3> sections{{
            {{{CaptureCommand::GroupObjects, "group-selection", "组合", "Group", "Ctrl+G", state_.can_group, icon::kGroup, false},
              {CaptureCommand::UngroupObjects, "ungroup-selection", "拆分", "Ungroup", "Ctrl+Shift+G", state_.selection_has_group,
               icon::kUngroup, false},
              {CaptureCommand::EnterGroup, "enter-group", "进入组合", "Enter group", "", state_.can_enter_group, icon::kEnterGroup,
               false},
              {CaptureCommand::ExitGroup, "exit-group", "返回上层", "Parent group", "Esc", depth > 0, icon::kParentGroup, false},
              {CaptureCommand::RootGroup, "root-group", "最外层", "Root level", "", depth > 0, icon::kParentGroup, false}}},
            {{{CaptureCommand::BringToFront, "front-selection", "置顶层", "Bring to front", "Ctrl+]", any, icon::kBringFront, false},
              {CaptureCommand::SendToBack, "back-selection", "置底层", "Send to back", "Ctrl+[", any, icon::kSendBack, false}}},
            {{{CaptureCommand::Duplicate, "duplicate-selection", "复制对象", "Duplicate", "Ctrl+D", any, icon::kDuplicate, false},
              {CaptureCommand::DeleteSelection, "delete-selection", "删除", "Delete", "Del", any, icon::kTrash, true}}},
        }};
        auto column = ui::div().flex_col().gap(2);
        // Inside a group the menu starts with the depth; property_popup_size gives 24 more pixels
        // for this line, 345 instead of 321.
        if (depth > 0)
            column = ui::Element(std::move(column).child(muted(
                settings::ui_language_is_english() ? "Group · level " + std::to_string(depth)
                                                   : "组合 · 第 " + std::to_string(depth) + " 层",
                palette_)));
        for (std::size_t s = 0; s < sections.size(); ++s) {
            if (s > 0) column = ui::Element(std::move(column).child(menu_divider(palette_)));
            for (const auto& row : sections[s]) {
                if (row.id.empty()) continue;
                const auto flags = (row.enabled ? 0 : button_flag::kDisabled) | (row.danger ? button_flag::kDanger : 0);
                auto element = popup_menu_row(
                    row.id, std::string(pick_ui_text(row.zh, row.en)),
                    icon_of(row.icon, row.danger ? palette_.danger : palette_.text_primary, events_),
                    row.shortcut.empty() ? std::nullopt
                                         : std::optional(muted(std::string(row.shortcut), palette_).font_size(11)),
                    flags, palette_, events_.row.icons);
                // A disabled row gets no click handler at all, so the flag is not the only thing
                // that stops it.
                if (row.enabled)
                    element = ui::Element(std::move(element).on_click(click_runs([run = events_.row.run, action = row.action] {
                        if (!run) return;
                        // The close action is sent before the command; choice_row and the arrow
                        // rows do it the other way round and close after the change.
                        run(toggle_popup_action(PopupKind::None));
                        run(capture_action(action));
                    })));
                column = ui::Element(std::move(column).child(anchored(std::move(element), row.id, state_.row.registry)));
            }
        }
        return column;
    }

    ui::Element arrow() const {
        const auto current = current_arrow_preset(state_.row.style);
        auto column = ui::div().flex_col().gap(2);
        // The index is turned straight into an ArrowPreset and also picks the label, so the
        // presets must be numbered from zero without gaps and in the order of the labels.
        for (std::uint8_t i = 0; i < kArrowPresetCount; ++i) {
            const auto preset = static_cast<ArrowPreset>(i);
            const bool selected = preset == current;
            const auto id = arrow_preset_id(preset);
            // The look is the current style with the preset applied, and serves twice: the icon is
            // drawn from it, so the row previews the preset on the user's own style, and a click
            // hands the same value to apply_style.
            const auto look = with_arrow_preset(state_.row.style, preset);
            auto row = popup_menu_row(id, settings::pick_ui_text_pair(vector::arrow_preset_label(i)),
                                      arrow_preset_icon(look, 30, 16, selected ? palette_.accent : palette_.text_primary),
                                      selected ? std::optional(icon_of(icon::kCheck, palette_.accent, events_)) : std::nullopt,
                                      selected ? button_flag::kActive : 0, palette_, events_.row.icons)
                           .on_click(click_runs([apply = events_.row.apply_style, style = state_.row.style, look,
                                                 run = events_.row.run] {
                               if (apply && !annotation::annotation_style_equals(look, style)) apply(look);
                               if (run) run(toggle_popup_action(PopupKind::None));
                           }));
            column = ui::Element(std::move(column).child(anchored(std::move(row), id, state_.row.registry)));
        }
        return column;
    }

    // Every property of the effective tool in one panel: 28-pixel rows 10 apart.
    ui::Element tool_style() const {
        auto column = ui::div().flex_col().gap(10);
        // Lists the full options whatever the level, one row per item. Four items take 4 * 28 + 3
        // * 10 = 142, and 24 of padding makes 166, which is what property_popup_size computes as
        // 38 * 4 + 14; a change to the row height or the gap must be made there too.
        for (const auto& item : tool_property_items(state_.row.request)) {
            // An item without a label still gets an empty text, so that space_between keeps its
            // control at the right edge.
            const auto [zh, en] = property_item_label(item.kind);
            column = ui::Element(std::move(column).child(
                ui::div()
                    .flex_row()
                    .items(ui::Align::center)
                    .justify(ui::Justify::space_between)
                    .h(ui::Length::px(28))
                    .child(muted(std::string(pick_ui_text(zh, en)), palette_))
                    .child(render_capture_properties(state_.row, events_.row, item))));
        }
        return column;
    }

    ui::Element angle() const {
        // The popup serves two targets: with the watermark tool it reads the watermark's angle and
        // needs the watermark to be in editing; otherwise it reads the selection's rotation,
        // taking 0 if there is none, and needs a selected object.
        const bool watermark = state_.current_tool == Tool::Watermark;
        const float current = watermark ? state_.row.watermark_angle : state_.row.rotation.value_or(0);
        const bool enabled = watermark ? state_.watermark_editing : state_.selection_count > 0;
        constexpr std::array<std::string_view, 5> kIds{"angle-preset-0", "angle-preset-1", "reset-rotation",
                                                       "angle-preset-3", "angle-preset-4"};
        // Both lists hold 0 in the middle, matching the id "reset-rotation" in kIds; moving it
        // would give that id to another angle.
        const std::array<float, 5> values = watermark ? std::array<float, 5>{-45, -30, 0, 30, 45}
                                                      : std::array<float, 5>{-90, -45, 0, 45, 90};
        // The action is fixed when the popup is built. A disabled chip still has a handler, and
        // the check inside keeps it from running.
        const auto run_if = [this, enabled](CaptureAction action) {
            return click_runs([run = events_.row.run, enabled, action] {
                if (enabled && run) run(action);
            });
        };
        auto presets = ui::div().flex_row().gap(4);
        for (std::size_t i = 0; i < kIds.size(); ++i) {
            const float value = values[i];
            // The tolerance of half a degree marks a chip for an angle that is nearly there: 44.7
            // selects 45, 44.5 does not.
            const bool selected = enabled && std::abs(current - value) < 0.5f;
            // The rotation action is relative, so a preset sends the difference: at 30, the 45
            // chip asks for 15. The difference uses the angle known at build time, so the popup
            // has to be rebuilt after a turn. Zero is sent as a reset instead of a difference.
            auto chip = preset_chip(kIds[i], degrees_text(value), selected, enabled, palette_)
                            .on_click(run_if(value == 0 ? capture_action(CaptureCommand::ResetRotation)
                                                        : rotate_by_action(value - current)));
            presets = ui::Element(std::move(presets).child(anchored(std::move(chip), kIds[i], state_.row.registry)));
        }
        struct Step {
            std::string_view id;
            std::optional<ToolbarIcon> icon;
            float degrees;
        };
        // The labels lose the sign, and the icons tell the two 15-degree steps apart; the
        // 90-degree step turns one way and has no icon.
        constexpr std::array<Step, 3> kSteps{{{"rotate-left", icon::kRotateLeft, -15},
                                              {"rotate-right", icon::kRotateRight, 15},
                                              {"rotate-90", std::nullopt, 90}}};
        auto steps = ui::div().flex_row().gap(4);
        for (const auto& step : kSteps) {
            auto chip = preset_chip(step.id, degrees_text(std::abs(step.degrees)), false, enabled, palette_)
                            .on_click(run_if(rotate_by_action(step.degrees)));
            if (step.icon) {
                chip = ui::Element(std::move(chip).gap(2));
                // Inserted at the front so that the icon stands before whatever preset_chip has
                // already put in the chip.
                chip.children.insert(chip.children.begin(), icon_of(*step.icon, palette_.text_primary, events_));
            }
            steps = ui::Element(std::move(steps).child(anchored(std::move(chip), step.id, state_.row.registry)));
        }
        auto column = ui::div()
                          .flex_col()
                          .gap(8)
                          .child(header_row(std::string(watermark ? pick_ui_text("水印角度", "Watermark angle")
                                                                  : pick_ui_text("角度", "Angle")),
                                            muted(degrees_text(current), palette_), palette_))
                          .child(std::move(presets))
                          .child(std::move(steps));
        // The hint concerns the canvas handle and is left out for the watermark, whose popup is 34
        // pixels shorter: 136 instead of 170.
        if (!watermark)
            column = ui::Element(std::move(column).child(
                muted(std::string(pick_ui_text("画布上拖旋转柄更快，按住 Shift 吸附 15°。",
                                               "Drag the rotate handle on canvas; hold Shift to snap 15°.")),
                      palette_)));
        return column;
    }

    ui::Window& window_;
    const PropertyPopupState& state_;
    const PropertyPopupEvents& events_;
    const ToolbarLayout& layout_;
    std::optional<core::PointF> anchor_;
    const ThemePalette& palette_;
};

}  // namespace

// Returns the style untouched if it already has the blend, so an opacity the user has set survives
// choosing the same blend again. A real change replaces the opacity with the blend's own value.
AnnotationStyle with_highlighter_blend(AnnotationStyle style, HighlighterBlend blend) {
    if (style.highlighter_blend == blend) return style;
    style.highlighter_blend = blend;
    style.opacity = annotation::highlighter_blend_opacity(blend);
    return style;
}

// Outer sizes, padding included, which framed passes on to the placement. The value kinds have no
// case because parameter uses its own constants, so they give nothing here. Nearly all heights are
// written by hand: a row or line added to a popup's content needs a new number here.
std::optional<core::SizeF> property_popup_size(const PropertyPopupState& state, PopupKind kind) {
    switch (kind) {
        case PopupKind::Arrow: return core::SizeF{196, 206};
        case PopupKind::FontFamily: return core::SizeF{240, 320};
        case PopupKind::TextFormat: return core::SizeF{236, 116};
        case PopupKind::CustomColor: return core::SizeF{kColorPickerWidth, kColorPickerHeight};
        // Tests current_tool, as angle() does, so the height agrees with whether the hint line is
        // there.
        case PopupKind::Angle: return core::SizeF{236, state.current_tool == Tool::Watermark ? 136.0f : 170.0f};
        case PopupKind::Arrange: return core::SizeF{240, state.row.group_depth > 0 ? 345.0f : 321.0f};
        case PopupKind::Colors:
            return core::SizeF{236, state.compaction_level >= 3 && state.effective_tool != Tool::Spotlight ? 198.0f : 160.0f};
        case PopupKind::Choice: return core::SizeF{164, 74};
        case PopupKind::ToolStyle: {
            const auto n = tool_property_items(state.row.request).size();
            // A tool without options still gets the height of one row, 38 + 14 = 52.
            return core::SizeF{316, 38.0f * static_cast<float>(std::max<std::size_t>(n, 1)) + 14};
        }
        case PopupKind::TextOutlineStyle: return core::SizeF{252, 132};
        case PopupKind::TextBackgroundStyle: return core::SizeF{252, 170};
        default: return std::nullopt;
    }
}

std::optional<ui::Element> render_property_popups(ui::Window& window, const PropertyPopupState& state,
                                                  const PropertyPopupEvents& events, const ToolbarLayout& layout,
                                                  std::optional<core::PointF> anchor) {
    return Popups(window, state, events, layout, anchor).render();
}

}  // namespace brivanta::toolbar
