#include "toolbar/capture_properties.hpp"

#include <algorithm>
#include <array>

#include "annotation/editor/style_step.hpp"
#include "settings/ui_language.hpp"
#include "toolbar/arrow_presets.hpp"
#include "toolbar/capture_toolbar.hpp"
#include "toolbar/color_picker.hpp"

namespace brivanta::toolbar {
namespace {

using annotation::AnnotationStyle;
using annotation::Tool;
using K = PropertyItemKind;
using settings::pick_ui_text;

struct RowSwatch {
    std::string_view id, zh, en;
    std::uint32_t rgb;
};
// The built-in annotation colours of the row (not the ten presets of the Colors popup).
constexpr std::array<RowSwatch, 8> kRowSwatches{{
    {"red", "红", "Red", 0xFF4B5C}, {"orange", "橙", "Orange", 0xFF934F}, {"yellow", "黄", "Yellow", 0xFFD34D},
    {"green", "绿", "Green", 0x39C996}, {"blue", "蓝", "Blue", 0x5796FF}, {"purple", "紫", "Purple", 0xBC8BFF},
    {"white", "白", "White", 0xFFFFFF}, {"black", "黑", "Black", 0x161B22},
}};

std::string pick(std::string_view zh, std::string_view en) { return std::string(pick_ui_text(zh, en)); }
std::string with_detail(std::string_view zh, std::string_view en, std::string_view dzh, std::string_view den) {
    return pick(zh, en) + " · " + pick(dzh, den);
}

struct Row {
    const PropertyRowState& s;
    const PropertyRowEvents& e;
    const ThemePalette& palette;
    PropertyButtonContext c;

    // Applies a change to a copy of the working style; nothing leaves when it stays equal.
    std::function<void()> change(std::function<void(AnnotationStyle&)> edit) const {
        return [style = s.style, apply = e.apply_style, edit = std::move(edit)] {
            auto changed = style;
            edit(changed);
            if (apply && !annotation::annotation_style_equals(changed, style)) apply(changed);
        };
    }

    float value_width(std::initializer_list<std::string_view> samples) const { return measure_label_width(samples); }

    ui::Element value(std::string_view id, std::string_view zh, std::string_view en, LeadingMark mark, std::string text,
                      float width, PopupKind kind) const {
        return property_value_button(c, id, {std::string(zh), std::string(en)}, mark, std::move(text), width, kind);
    }

    ui::Element pill(std::string_view id, std::string text, bool selected, bool enabled, std::function<void()> f) const {
        auto element = choice_pill(id, std::move(text), selected, enabled, palette);
        if (enabled)
            element = ui::Element(std::move(element).on_click([f = std::move(f)](const ui::MouseUpEvent&, ui::EventContext&) {
                if (f) f();
            }));
        return anchored(std::move(element), id, s.registry);
    }

    bool dart_arrow() const {
        return (s.request.tool == Tool::Arrow) && s.style.arrow_head == annotation::ArrowHead::Dart &&
               (s.style.arrow_start || s.style.arrow_end);
    }

    ui::Element palette_swatches() const {
        const auto current = s.style.color & 0xFFFFFF;
        std::vector<ui::Element> children;
        bool matched = false;
        for (const auto& swatch_row : kRowSwatches) {
            const auto rgb = swatch_row.rgb;
            const bool selected = current == rgb;
            matched = matched || selected;
            auto swatch = swatch_button(swatch_row.id, rgb, selected, palette)
                              .tooltip_with([name = pick(swatch_row.zh, swatch_row.en), p = palette](ui::Window&) {
                                  return tooltip_text_chip(name, p);
                              })
                              .on_click([f = change([rgb](AnnotationStyle& st) { st.color = rgb; })](const ui::MouseUpEvent&,
                                                                                                     ui::EventContext&) { f(); });
            children.push_back(anchored(std::move(swatch), swatch_row.id, s.registry));
        }
        auto custom_tip = pick("自定义颜色", "Custom color") + " · " +
                          (matched ? pick("打开取色器", "Open color picker")
                                   : pick("当前 #", "Current #") + hex_color_text(current).substr(1));
        auto custom = swatch_button("custom-color", current, !matched, palette)
                          .tooltip_with([custom_tip, p = palette](ui::Window&) { return tooltip_text_chip(custom_tip, p); })
                          .on_click([open = e.open_color_picker](const ui::MouseUpEvent&, ui::EventContext&) {
                              if (open) open();
                          });
        children.push_back(anchored(std::move(custom), "custom-color", s.registry));
        return ui::div().flex_row().items(ui::Align::center).children_from(std::move(children));
    }

    ui::Element option_group(std::vector<PopupPanelRow> rows) const { return toolbar_popup_panel(c, std::move(rows)); }

    ui::Element item(const PropertyItem& it) const {
        const auto& st = s.style;
        const Tool tool = s.request.tool;
        switch (it.kind) {
            case K::SelectionCount:
                return ui::div()
                    .h(ui::Length::px(22))
                    .padding(ui::Edges::xy(9, 0))
                    .items(ui::Align::center)
                    .rounded(ui::Corners::all(11))
                    .bg(ui::rgb(palette.control))
                    .child(ui::text(std::to_string(it.count) + pick(" 个对象", " objects")).no_wrap());
            case K::WatermarkText: {
                const float width = it.flag ? 168.0f : 120.0f;
                auto box = ui::div().size(width, 28).flex_row().items(ui::Align::center);
                if (e.watermark_input)
                    if (auto input = e.watermark_input(width)) box = ui::Element(std::move(box).child(std::move(*input)));
                return ui::div()
                    .flex_row()
                    .items(ui::Align::center)
                    .gap(4)
                    .child(anchored(std::move(box), "watermark-field", s.registry))
                    .child(property_callback_button(c, "watermark-clear", pick("清空水印", "Clear watermark"),
                                                    ToolbarIcon{57}, false, e.clear_watermark));
            }
            case K::ColorPalette: return palette_swatches();
            case K::ColorMenu: {
                std::vector<ui::Element> content;
                content.push_back(color_dot(st.color & 0xFFFFFF, false, palette));
                if (it.flag && st.opacity < 0.995f)
                    content.push_back(ui::div().min_w(ui::Length::px(opacity_sample_width())).justify(ui::Justify::end).child(
                        ui::text(format_percent(st.opacity)).no_wrap()));
                auto tip = pick("颜色", "Color");
                if (it.flag) tip += " · " + pick("含不透明度", "Includes opacity");
                auto element = dropdown_trigger("color-menu", std::move(content),
                                                popup_button_pressed(s.popup, PopupKind::Colors, 0) ? button_flag::kOpen : 0,
                                                palette, e.icons)
                                   .tooltip_with([tip, p = palette](ui::Window&) { return tooltip_text_chip(tip, p); })
                                   .on_click([run = e.run](const ui::MouseUpEvent&, ui::EventContext&) {
                                       if (run) run(toggle_popup_action(PopupKind::Colors));
                                   });
                return anchored(std::move(element), "color-menu", s.registry);
            }
            case K::StrokeWidth:
                return value("width-menu", "粗细", "Width", {std::clamp(st.width, 2.0f, 14.0f), {}},
                             format_property_number(st.width), value_width({"99", "9.5"}), PopupKind::Width);
            case K::BorderWidth:
                return value("width-menu", "边框", "Border", {std::clamp(std::max(st.width, 2.0f), 2.0f, 14.0f), {}},
                             format_property_number(st.width), value_width({"99", "9.5"}), PopupKind::Width);
            case K::FontSize:
                return value("font-menu", "字号", "Font size", {std::nullopt, ToolbarIcon{82}},
                             format_property_number(st.font_size), value_width({"99", "9.5"}), PopupKind::Font);
            case K::Opacity:
                return value("opacity-menu", "不透明度", "Opacity", {std::nullopt, ToolbarIcon{80}}, format_percent(st.opacity),
                             value_width({"100%"}), PopupKind::Opacity);
            case K::Dim:
                return value("opacity-menu", "暗化", "Dim", {std::nullopt, ToolbarIcon{24}}, format_percent(st.opacity),
                             value_width({"100%"}), PopupKind::Opacity);
            case K::BlockSize: {
                // Smart redaction paints with its own style, in the effect it was set to.
                const bool smart = tool == Tool::SmartMosaic;
                const bool blur = tool == Tool::Blur || tool == Tool::BlurBrush || (smart && s.smart_blur);
                const auto size = smart ? s.smart_block_size : st.block_size;
                return value("block-menu", blur ? "模糊强度" : "色块大小", blur ? "Blur strength" : "Block size",
                             {std::nullopt, ToolbarIcon{static_cast<std::uint8_t>(blur ? 20 : 19)}},
                             std::to_string(std::clamp<std::uint32_t>(size, 2, 64)), value_width({"99"}), PopupKind::Block);
            }
            case K::BrushSize: {
                const bool eraser = tool == Tool::Eraser || tool == Tool::PixelEraser;
                const bool fill = tool == Tool::LocalFill;
                return value("width-menu", eraser ? "直径" : fill ? "大小" : "笔宽", eraser ? "Diameter" : fill ? "Size" : "Brush",
                             {std::clamp(st.width / 3, 2.0f, 14.0f), {}}, format_property_number(st.width),
                             value_width({"200"}), PopupKind::Width);
            }
            case K::FillMode:
                return option_group({{"fill-stroke", pick("描边", "Outline"), std::nullopt, ToolbarIcon{75}, !st.filled,
                                      change([](AnnotationStyle& x) { x.filled = false; })},
                                     {"filled", pick("填充", "Fill"), std::nullopt, ToolbarIcon{76}, st.filled,
                                      change([](AnnotationStyle& x) { x.filled = true; })}});
            case K::FillModeMenu:
                return property_menu_button(c, "fill-menu", pick("填充方式", "Fill"),
                                            ToolbarIcon{static_cast<std::uint8_t>(st.filled ? 76 : 75)}, PopupKind::Choice, 1, 0);
            case K::LineStyle: {
                std::optional<std::string> reason;
                if (dart_arrow()) reason = pick("尖尾箭头不支持虚线", "Dart arrows can't be dashed");
                return option_group({{"line-solid", pick("实线", "Solid"), std::nullopt, ToolbarIcon{77}, !st.dashed,
                                      change([](AnnotationStyle& x) { x.dashed = false; })},
                                     {"dashed", pick("虚线", "Dashed"), reason, ToolbarIcon{78}, st.dashed,
                                      change([](AnnotationStyle& x) { x.dashed = true; })}});
            }
            case K::LineStyleMenu:
                return property_menu_button(c, "line-style-menu", pick("线型", "Line"),
                                            ToolbarIcon{static_cast<std::uint8_t>(st.dashed ? 78 : 77)}, PopupKind::Choice, 0,
                                            dart_arrow() ? 0x10000u : 0u);
            case K::ArrowStyle: {
                const int ends = static_cast<int>(st.arrow_start) + static_cast<int>(st.arrow_end);
                const auto set_ends = [this](std::uint8_t n) {
                    return change([n](AnnotationStyle& x) { (void)choose_arrow_ends(n, x); });
                };
                const auto set_head = [this](annotation::ArrowHead h) { return change([h](AnnotationStyle& x) { x.arrow_head = h; }); };
                return ui::div()
                    .flex_row()
                    .gap(4)
                    .child(option_group({{"arrow-ends-none", pick("无箭头", "No arrow"), std::nullopt, ToolbarIcon{84}, ends == 0, set_ends(0)},
                                         {"arrow-ends-single", pick("单箭头", "Single"), std::nullopt, ToolbarIcon{85}, ends == 1, set_ends(1)},
                                         {"arrow-ends-double", pick("双箭头", "Double"), std::nullopt, ToolbarIcon{86}, ends == 2, set_ends(2)}}))
                    .child(option_group(arrow_head_items(
                        {{"arrow-head-open", pick("开口", "Open"), std::nullopt, ToolbarIcon{87}, false,
                          set_head(annotation::ArrowHead::Open)},
                         {"arrow-head-triangle", pick("实心", "Solid"), std::nullopt, ToolbarIcon{88}, false,
                          set_head(annotation::ArrowHead::Triangle)},
                         {"arrow-head-dart", pick("尖尾", "Dart"), std::nullopt, ToolbarIcon{89}, false,
                          set_head(annotation::ArrowHead::Dart)}},
                        !st.arrow_start && !st.arrow_end, st.arrow_head)));
            }
            case K::ArrowStyleMenu:
                return property_menu_button(c, "arrow-menu", pick("箭头", "Arrow"), ToolbarIcon{12}, PopupKind::Arrow, 0, 0);
            case K::StraightenArrow:
                return property_action_button(c, "straighten-arrow", with_detail("拉直", "Straighten", "曲线箭头改回直线", "Turn the curved arrow straight"),
                                              ToolbarIcon{105}, false, capture_action(CaptureCommand::StraightenArrow));
            case K::SmoothPolyline:
                return property_callback_button(c, "polyline-smooth", pick("平滑曲线", "Smooth curve"), ToolbarIcon{81}, st.polyline_smooth,
                                                change([](AnnotationStyle& x) { x.polyline_smooth = !x.polyline_smooth; }));
            case K::ClosedFill:
                return property_callback_button(c, "filled", pick("闭合填充", "Closed fill"), ToolbarIcon{104}, st.filled,
                                                change([](AnnotationStyle& x) { x.filled = !x.filled; }));
            case K::DeletePoint:
                return property_action_button(c, "delete-node",
                                              s.polyline_vertex_picked ? pick("删除顶点 · Del", "Delete point · Del")
                                                                       : with_detail("删除顶点", "Delete point", "先在折线上点选一个顶点", "Pick a point on the polyline first"),
                                              ToolbarIcon{103}, !s.polyline_vertex_picked, capture_action(CaptureCommand::DeleteNode));
            case K::KeepCorners:
                return property_callback_button(c, "pencil-smooth",
                                                st.pencil_smooth ? pick("保角平滑", "Keep corners")
                                                                 : with_detail("保角平滑", "Keep corners", "当前为原始笔迹", "Currently raw stroke"),
                                                ToolbarIcon{81}, st.pencil_smooth,
                                                change([](AnnotationStyle& x) { x.pencil_smooth = !x.pencil_smooth; }));
            case K::HighlighterBlend: {
                const bool multiply = st.highlighter_blend == annotation::HighlighterBlend::Multiply;
                return option_group({{"highlighter-blend-multiply", pick("正片叠底", "Multiply"), std::nullopt, ToolbarIcon{90}, multiply,
                                      change(annotation::style_edit_highlighter_blend(annotation::HighlighterBlend::Multiply))},
                                     {"highlighter-blend-alpha", pick("透明叠加", "Overlay"), std::nullopt, ToolbarIcon{91}, !multiply,
                                      change(annotation::style_edit_highlighter_blend(annotation::HighlighterBlend::Alpha))}});
            }
            case K::HighlighterBlendMenu:
                return property_menu_button(c, "blend-menu", pick("叠加方式", "Blend"),
                                            ToolbarIcon{static_cast<std::uint8_t>(st.highlighter_blend == annotation::HighlighterBlend::Multiply ? 90 : 91)},
                                            PopupKind::Choice, 2, 0);
            case K::HighlighterShape: {
                const auto set = [f = e.set_highlighter_straight](bool straight) {
                    return [f, straight] {
                        if (f) f(straight);
                    };
                };
                return option_group({{"highlighter-shape-freehand", pick("手绘", "Freehand"), std::nullopt, ToolbarIcon{81},
                                      !s.highlighter_straight, set(false)},
                                     {"highlighter-shape-line", pick("拉直", "Straight"), std::nullopt, ToolbarIcon{105},
                                      s.highlighter_straight, set(true)}});
            }
            case K::HighlighterShapeMenu:
                return property_menu_button(c, "stroke-menu", pick("笔迹", "Stroke"),
                                            ToolbarIcon{static_cast<std::uint8_t>(s.highlighter_straight ? 105 : 81)}, PopupKind::Choice, 3, 0);
            case K::CornerRadius: {
                std::string shown = s.separate_corners ? std::string(radius_all_corners_label())
                                    : s.radius_mixed  ? std::string(radius_mixed_label())
                                                      : format_property_number(s.radius_value);
                return value("radius-menu", "圆角", "Radius", {std::nullopt, ToolbarIcon{79}}, std::move(shown),
                             value_width({"99", "9.5", radius_all_corners_label(), radius_mixed_label()}), PopupKind::Radius);
            }
            case K::FontFamily: {
                std::vector<ui::Element> content;
                content.push_back(ui::div().max_w(ui::Length::px(96)).overflow_hidden().child(ui::text(s.font_name).no_wrap()));
                auto element = dropdown_trigger("font-family-menu", std::move(content),
                                                popup_button_pressed(s.popup, PopupKind::FontFamily, 0) ? button_flag::kOpen : 0,
                                                palette, e.icons)
                                   .on_click([run = e.run](const ui::MouseUpEvent&, ui::EventContext&) {
                                       if (run) run(toggle_popup_action(PopupKind::FontFamily));
                                   });
                return anchored(std::move(element), "font-family-menu", s.registry);
            }
            case K::TextStyleToggles: case K::BoldToggle: {
                std::vector<PopupPanelRow> rows{{"bold", pick("粗体", "Bold"), std::nullopt, ToolbarIcon{95}, st.bold,
                                                 change([](AnnotationStyle& x) { x.bold = !x.bold; })}};
                if (it.kind == K::TextStyleToggles) {
                    rows.push_back({"italic", pick("斜体", "Italic"), std::nullopt, ToolbarIcon{96}, st.text.italic,
                                    change([](AnnotationStyle& x) { x.text.italic = !x.text.italic; })});
                    rows.push_back({"underline", pick("下划线", "Underline"), std::nullopt, ToolbarIcon{97}, st.text.underline,
                                    change([](AnnotationStyle& x) { x.text.underline = !x.text.underline; })});
                    rows.push_back({"strike", pick("删除线", "Strikethrough"), std::nullopt, ToolbarIcon{98}, st.text.strike,
                                    change([](AnnotationStyle& x) { x.text.strike = !x.text.strike; })});
                }
                return option_group(std::move(rows));
            }
            case K::TextStyleMenu:
                return property_menu_button(c, "text-format-menu",
                                            with_detail("文字样式", "Text style", "斜体、下划线、删除线、对齐", "Italic, underline, strike, align"),
                                            ToolbarIcon{83}, PopupKind::TextFormat, 0, 0);
            case K::TextAlign: {
                const auto align = [this](annotation::TextAlignment a) { return change([a](AnnotationStyle& x) { x.text.alignment = a; }); };
                return option_group({{"align-left", pick("左对齐", "Align left"), std::nullopt, ToolbarIcon{92},
                                      st.text.alignment == annotation::TextAlignment::Left, align(annotation::TextAlignment::Left)},
                                     {"align-center", pick("居中", "Center"), std::nullopt, ToolbarIcon{93},
                                      st.text.alignment == annotation::TextAlignment::Center, align(annotation::TextAlignment::Center)},
                                     {"align-right", pick("右对齐", "Align right"), std::nullopt, ToolbarIcon{94},
                                      st.text.alignment == annotation::TextAlignment::Right, align(annotation::TextAlignment::Right)}});
            }
            case K::TextOutline: case K::TextBackground: {
                const bool outline = it.kind == K::TextOutline;
                const bool on = outline ? st.text.outline : st.text.background;
                auto left = property_callback_button(
                    c, outline ? "text-outline" : "text-background", outline ? pick("描边", "Outline") : pick("底色", "Background"),
                    ToolbarIcon{static_cast<std::uint8_t>(outline ? 99 : 100)}, on,
                    change([outline](AnnotationStyle& x) {
                        if (outline) x.text.outline = !x.text.outline;
                        else x.text.background = !x.text.background;
                    }));
                auto right = property_menu_button(c, outline ? "text-outline-menu" : "text-background-menu",
                                                  outline ? pick("描边设置", "Outline settings") : pick("底色设置", "Background settings"),
                                                  icon::kChevron, outline ? PopupKind::TextOutlineStyle : PopupKind::TextBackgroundStyle, 0, 0);
                return anchored(ui::div().flex_row().rounded(ui::Corners::all(6)).child(std::move(left)).child(std::move(right)),
                                outline ? "split-text-outline" : "split-text-background", s.registry);
            }
            case K::BoldButton:
                return property_callback_button(c, "bold", pick("粗体", "Bold"), ToolbarIcon{95}, st.bold,
                                                change([](AnnotationStyle& x) { x.bold = !x.bold; }));
            case K::WatermarkAngle: case K::RotationAngle: {
                const bool rotation = it.kind == K::RotationAngle;
                const float degrees = rotation ? s.rotation.value_or(0) : s.watermark_angle;
                return value("angle-menu", rotation ? "角度" : "水印角度", rotation ? "Angle" : "Watermark angle",
                             {std::nullopt, ToolbarIcon{31}}, format_degrees(degrees), value_width({"-180°"}), PopupKind::Angle);
            }
            case K::EffectKind: {
                // Fill is painted whatever the region mode, so leaving it goes back to the mode in use.
                const bool brush = tool == Tool::MosaicBrush || tool == Tool::BlurBrush || tool == Tool::Pen ||
                                   tool == Tool::Highlighter || tool == Tool::PixelEraser ||
                                   (tool == Tool::LocalFill && s.effect_brush);
                const auto to = [f = e.switch_tool](Tool t) {
                    return [f, t] {
                        if (f) f(t);
                    };
                };
                std::optional<std::string> fill_reason;
                if ((tool == Tool::Mosaic || tool == Tool::Blur) && s.request.selection_count > 0)
                    fill_reason = pick("框选的对象不能改成填充", "A box region can't become fill");
                return option_group({{"effect-mosaic", pick("马赛克", "Mosaic"), std::nullopt, ToolbarIcon{19},
                                      tool == Tool::Mosaic || tool == Tool::MosaicBrush, to(brush ? Tool::MosaicBrush : Tool::Mosaic)},
                                     {"effect-blur", pick("模糊", "Blur"), std::nullopt, ToolbarIcon{20},
                                      tool == Tool::Blur || tool == Tool::BlurBrush, to(brush ? Tool::BlurBrush : Tool::Blur)},
                                     {"effect-local-fill", pick("填充 · 手绘去除内容", "Fill · paint to remove content"), fill_reason,
                                      ToolbarIcon{23}, tool == Tool::LocalFill, to(Tool::LocalFill)}});
            }
            case K::RegionMode: {
                const bool blur = tool == Tool::Blur || tool == Tool::BlurBrush;
                const bool brush = tool == Tool::MosaicBrush || tool == Tool::BlurBrush || tool == Tool::LocalFill;
                const auto to = [f = e.switch_tool](Tool t) {
                    return [f, t] {
                        if (f) f(t);
                    };
                };
                return option_group(region_mode_items({{"region-rect", pick("框选", "Box"), std::nullopt, ToolbarIcon{101}, false,
                                                        to(blur ? Tool::Blur : Tool::Mosaic)},
                                                       {"region-brush", pick("涂抹", "Brush"), std::nullopt, ToolbarIcon{21}, false,
                                                        to(blur ? Tool::BlurBrush : Tool::MosaicBrush)}},
                                                      brush, tool, s.request.selection_count));
            }
            case K::SmartEffect: {
                const auto set = [f = e.set_smart_blur](bool blur) {
                    return [f, blur] {
                        if (f) f(blur);
                    };
                };
                return option_group({{"smart-mosaic-effect", pick("马赛克", "Mosaic"), std::nullopt, ToolbarIcon{19}, !s.smart_blur, set(false)},
                                     {"smart-blur-effect", pick("模糊", "Blur"), std::nullopt, ToolbarIcon{20}, s.smart_blur, set(true)}});
            }
            case K::SmartRedact:
                return property_action_button(c, "smart-effect",
                                              with_detail("智能打码", "Smart redact", "自动找出文字区域，按当前效果处理",
                                                          "Finds text regions and applies the current effect"),
                                              ToolbarIcon{116}, false, capture_action(CaptureCommand::StartSmartMosaic));
            case K::SmartDone: return pill("smart-leave", pick("完成选择", "Done"), false, true, e.leave_smart_selection);
            case K::ApplyLasso: return pill("apply-lasso", pick("应用 · Enter", "Apply · Enter"), true, s.lasso_path_exists, e.apply_lasso);
            case K::ClearLasso: return pill("clear-lasso", pick("清除套索", "Clear lasso"), false, true, e.clear_lasso);
            case K::Hint: {
                auto label = ui::div().padding(ui::Edges::xy(6, 0)).text_color(ui::rgb(palette.text_muted)).child(
                    ui::text(property_hint_text(it.hint)).no_wrap());
                const bool radius_hint = it.hint.kind == PropertyHintKind::RadiusApplies || it.hint.kind == PropertyHintKind::NoRadius;
                return radius_hint ? anchored(std::move(label), "radius-selection-status", s.registry) : label;
            }
            case K::StyleMenu:
                return property_menu_button(c, "tool-style-menu", pick("样式", "Style"), icon::kSliders, PopupKind::ToolStyle, 0, 0);
            case K::EditText:
                return property_action_button(c, "edit-text", with_detail("编辑文字", "Edit text", "双击", "Double-click"), ToolbarIcon{6},
                                              false, capture_action(CaptureCommand::EditText));
            case K::ArrangeMenu: {
                auto tip = pick("排列与组合", "Arrange & group");
                if (s.group_depth > 0)
                    tip += settings::ui_language_is_english() ? " · Group · level " + std::to_string(s.group_depth)
                                                              : " · 组合 · 第 " + std::to_string(s.group_depth) + " 层";
                return property_menu_button(c, "arrange-menu", std::move(tip), icon::kLayers, PopupKind::Arrange, 0, 0);
            }
            case K::DeleteObject:
                return property_action_button(c, "delete-object", pick("删除", "Delete"), icon::kTrash, false,
                                              capture_action(CaptureCommand::DeleteSelection), true);
        }
        return ui::div();
    }
};

}  // namespace

ui::Element render_capture_properties(const PropertyRowState& state, const PropertyRowEvents& events,
                                      const PropertyItem& item) {
    const auto& palette = theme::palette_for(state.light);
    const Row row{state, events, palette, {palette, state.popup, state.registry, events.run, events.wheel, events.icons}};
    return row.item(item);
}

ui::Element render_property_toolbar(const PropertyRowState& state, const PropertyRowEvents& events,
                                    const core::RectF& rect, bool fill_height, std::uint8_t level) {
    const auto& palette = theme::palette_for(state.light);
    const Row row{state, events, palette, {palette, state.popup, state.registry, events.run, events.wheel, events.icons}};
    const auto entries = build_property_entries(state.request, level);
    const auto rows = layout_property_rows(entries, std::max(rect.width - 10, 32.0f));
    auto column = ui::div().flex_col().gap(4);
    if (fill_height) column = ui::Element(std::move(column).h(ui::Length::full()));
    for (const auto& cells : rows) {
        auto line = ui::div().flex_row().h(ui::Length::px(32)).items(ui::Align::center).gap(4);
        for (const auto& cell : cells)
            line = ui::Element(std::move(line).child(cell.separator ? toolbar_separator(palette) : row.item(entries[cell.entry].item)));
        column = ui::Element(std::move(column).child(std::move(line)));
    }
    auto panel = toolbar_panel("property-toolbar", rect, palette).p(4).rounded(ui::Corners::all(10)).child(std::move(column));
    return anchored(std::move(panel), "property-toolbar", state.registry);
}

}  // namespace brivanta::toolbar
