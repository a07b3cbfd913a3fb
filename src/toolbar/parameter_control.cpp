/*
 * Models a control that edits one number of an annotation style. parameter_spec_for turns a popup
 * kind, tool and style into a spec with range and value, and parsing, slider, stepping and presets
 * all work from that spec. ParameterControl holds the value as text: slider, steps and presets
 * write formatted text, and commit parses it and passes the number to the host. For rectangles it
 * can move to a page with one text per corner, checked together on commit. Once closed, the
 * control ignores further edits.
 */
#include "toolbar/parameter_control.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "annotation/style_fields.hpp"
#include "settings/text_rules.hpp"
#include "settings/ui_language.hpp"

namespace brivanta::parameter_control {
namespace {

using settings::pick_ui_text;
using C = ParameterClass;

struct Range {
    float min, max;
};

// Kinds that edit no number give none, and parameter_spec_for then offers no control.
std::optional<C> class_of(PopupKind kind) {
    switch (kind) {
        case PopupKind::Width: return C::StrokeSize;
        case PopupKind::Font: return C::FontSize;
        case PopupKind::Opacity: return C::Opacity;
        case PopupKind::Radius: return C::Radius;
        case PopupKind::Block: return C::Strength;
        case PopupKind::TextOutline: return C::OutlineWidth;
        case PopupKind::TextBackgroundAlpha: return C::BackgroundOpacity;
        case PopupKind::TextBackgroundRadius: return C::BackgroundRadius;
        default: return std::nullopt;
    }
}

// Radius falls under the default because parameter_spec_for handles it in a branch of its own
// before asking here.
bool offered(PopupKind kind, Tool tool) {
    switch (kind) {
        case PopupKind::Width: return tool != Tool::Crop && tool != Tool::Edit && tool != Tool::Lasso;
        case PopupKind::Font: return tool == Tool::Text || tool == Tool::Watermark || tool == Tool::Serial;
        case PopupKind::Opacity: return true;
        case PopupKind::Block:
            return tool == Tool::Mosaic || tool == Tool::Blur || tool == Tool::MosaicBrush || tool == Tool::BlurBrush ||
                   tool == Tool::SmartMosaic;
        case PopupKind::TextOutline: return tool == Tool::Text || tool == Tool::Watermark;
        case PopupKind::TextBackgroundAlpha: case PopupKind::TextBackgroundRadius: return tool == Tool::Text;
        default: return false;
    }
}

// The edit range the style's table gives the class's value (annotation/style_fields); opacities
// are shown as percentages.
Range nominal_range(C cls, Tool tool) {
    using annotation::TextStyle;
    // The field must have an edit range for the tool, since the result is dereferenced at once.
    // The scale of 100 turns a stored opacity limit of 0.35 into 35.
    const auto of = [tool](const auto& field, float scale = 1) {
        const annotation::ValueRange range = *field.edit_range_for(tool);
        return Range{static_cast<float>(range.low) * scale, static_cast<float>(range.high) * scale};
    };
    switch (cls) {
        case C::StrokeSize: return of(annotation::style_field_at<&AnnotationStyle::width>());
        case C::FontSize: return of(annotation::style_field_at<&AnnotationStyle::font_size>());
        case C::Opacity: return of(annotation::style_field_at<&AnnotationStyle::opacity>(), 100);
        case C::BackgroundOpacity: return of(annotation::style_field_at<&TextStyle::background_opacity>(), 100);
        case C::Radius: return of(annotation::style_field_at<&AnnotationStyle::radius>());
        case C::BackgroundRadius: return of(annotation::style_field_at<&TextStyle::background_radius>());
        case C::Strength: return of(annotation::style_field_at<&AnnotationStyle::block_size>());
        case C::OutlineWidth: return of(annotation::style_field_at<&TextStyle::outline_width>());
    }
    return {0, 0};
}

// The wording follows the tool as well as the kind, because one style field serves different
// purposes: the width is a brush size for MosaicBrush and a border width for Spotlight.
std::string label_for(PopupKind kind, Tool tool) {
    switch (kind) {
        case PopupKind::Width:
            switch (tool) {
                case Tool::MosaicBrush: case Tool::BlurBrush: return std::string(pick_ui_text("笔径", "Brush size"));
                case Tool::LocalFill: return std::string(pick_ui_text("大小", "Size"));
                case Tool::Spotlight: return std::string(pick_ui_text("边框线宽", "Border width"));
                case Tool::Eraser: case Tool::PixelEraser: return std::string(pick_ui_text("直径", "Diameter"));
                default: return std::string(pick_ui_text("线宽", "Line width"));
            }
        case PopupKind::Font: return std::string(pick_ui_text("字号", "Font size"));
        case PopupKind::Opacity:
            return std::string(tool == Tool::Spotlight ? pick_ui_text("暗度", "Dimming") : pick_ui_text("不透明度", "Opacity"));
        case PopupKind::Radius: return std::string(pick_ui_text("圆角", "Radius"));
        case PopupKind::Block: return std::string(pick_ui_text("强度", "Strength"));
        case PopupKind::TextOutline: return std::string(pick_ui_text("文字描边宽度", "Text outline width"));
        case PopupKind::TextBackgroundAlpha: return std::string(pick_ui_text("文字背景不透明度", "Text background opacity"));
        case PopupKind::TextBackgroundRadius: return std::string(pick_ui_text("文字背景圆角", "Text background radius"));
        default: return {};
    }
}

std::optional<float> parse_f32(std::string_view text) {
    text = settings::trim_unicode(text);
    // std::from_chars does not accept a leading plus, so one is removed: "+8" reads as 8.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    float value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used up, so "8px" gives none. std::from_chars also reads "inf" and
    // "nan", which is why the callers test for a finite value.
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

bool is_rectangle_radius(const AnnotationStyle& style, Tool tool) {
    return tool == Tool::Rectangle && style.rectangle_radii.has_value();
}

}  // namespace

// Gives none when the popup has nothing to edit for this tool or selection, or when the current
// value is not finite.
std::optional<ParameterSpec> parameter_spec_for(PopupKind kind, std::uint8_t variant, const ParameterSource& source) {
    if (kind == PopupKind::Radius) {
        const auto& summary = source.radius;
        Tool tool = source.tool;
        // The selected objects decide the tool when at least one takes a radius. If objects are
        // selected but none does, there is no control; with nothing selected the source's tool
        // stands.
        if (summary && summary->applicable > 0)
            tool = summary->tool;
        else if (summary && summary->selected > 0)
            return std::nullopt;
        if (tool != Tool::Rectangle && tool != Tool::Mosaic && tool != Tool::HighlighterRect && tool != Tool::Blur &&
            tool != Tool::Spotlight)
            return std::nullopt;
        // The summary's value wins over the working style, which may differ from the selected
        // objects.
        const float value = summary ? summary->value : read_parameter(C::Radius, tool, source.style);
        if (!std::isfinite(value)) return std::nullopt;
        // The upper end starts at 50 and only grows: a value of 72 raises it to 72, and a largest
        // allowed radius of 120 raises it further to 120.
        float max = std::max(50.0f, value);
        if (summary) max = std::max(max, summary->largest_allowed);
        if (source.rectangle_largest_allowed) max = std::max(max, *source.rectangle_largest_allowed);
        return ParameterSpec{label_for(kind, tool), std::min(0.0f, value), max, value, kind, variant, tool, C::Radius};
    }
    const auto cls = class_of(kind);
    if (!cls || !offered(kind, source.tool)) return std::nullopt;
    float value = read_parameter(*cls, source.tool, source.style);
    if (!std::isfinite(value)) return std::nullopt;
    auto [min, max] = nominal_range(*cls, source.tool);
    // Strength and LocalFill pull the value into the nominal range. For the rest the range grows
    // to take in the value, so an unusual existing size stays editable: with a nominal 1 to 50, a
    // value of 64 gives 1 to 64, where LocalFill would show 50.
    if (*cls == C::Strength || source.tool == Tool::LocalFill) {
        value = std::clamp(value, min, max);
    } else {
        min = std::min(min, value);
        max = std::max(max, value);
    }
    return ParameterSpec{label_for(kind, source.tool), min, max, value, kind, variant, source.tool, *cls};
}

std::string_view parameter_control_element_id(const ParameterSpec& spec) {
    switch (spec.kind) {
        case PopupKind::Width: return "parameter-width-control";
        case PopupKind::Font: return "parameter-font-control";
        case PopupKind::Radius: return "parameter-radius-control";
        case PopupKind::Block: return "parameter-block-control";
        case PopupKind::TextOutline: return "parameter-text-outline-control";
        case PopupKind::TextBackgroundAlpha: return "parameter-text-background-alpha-control";
        case PopupKind::TextBackgroundRadius: return "parameter-text-background-radius-control";
        default: return "parameter-opacity-control";
    }
}

std::string format_parameter_value(float value) {
    std::array<char, 64> buffer{};
    // Without a precision, std::to_chars writes the shortest text that reads back as the same
    // float, and the fixed format rules out exponents: 12 gives "12" and 0.1f gives "0.1".
    const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
    if (ec != std::errc()) return "0";
    std::string text(buffer.data(), end);
    if (text == "-0") text = "0";
    return text;
}

// Both limits are included. Bad syntax, non-finite numbers and values out of range share one
// message, which names the limits.
core::Result<float> parse_parameter_value(const ParameterSpec& spec, std::string_view text) {
    const auto value = parse_f32(text);
    // Only Strength asks for a whole number, as block_size is an integer: "8.0" passes and "8.5"
    // is refused.
    const bool whole = spec.cls != C::Strength || (value && std::trunc(*value) == *value);
    if (value && std::isfinite(*value) && *value >= spec.min && *value <= spec.max && whole) return *value;
    const auto min = format_parameter_value(spec.min);
    const auto max = format_parameter_value(spec.max);
    if (spec.cls == C::Strength)
        return core::Error::bad_input({"请输入 " + min + "–" + max + " 的整数", "Enter a whole number from " + min + " to " + max});
    return core::Error::bad_input({"请输入 " + min + "–" + max + " 的数值", "Enter a number from " + min + " to " + max});
}

// Returns the value in the unit the control shows, so opacities come out as percentages;
// apply_parameter_to_style is the inverse and must be kept in step with it.
float read_parameter(ParameterClass cls, Tool tool, const AnnotationStyle& style) {
    switch (cls) {
        case C::StrokeSize: return style.width;
        case C::FontSize: return style.font_size;
        case C::Radius:
            if (tool == Tool::Mosaic || tool == Tool::Blur) return style.effect_radius;
            // The first corner stands for all four, so the other corners may hold different
            // values.
            if (is_rectangle_radius(style, tool)) return (*style.rectangle_radii)[0];
            return style.radius;
        case C::Opacity: return style.opacity * 100;
        case C::Strength: return static_cast<float>(style.block_size);
        case C::OutlineWidth: return style.text.outline_width;
        case C::BackgroundOpacity: return style.text.background_opacity * 100;
        case C::BackgroundRadius: return style.text.background_radius;
    }
    return 0;
}

void apply_parameter_to_style(const ParameterSpec& spec, AnnotationStyle& style, float value) {
    // An equal value is not written back, so an opacity is not disturbed by a trip through
    // percentages. Rectangles with their own corners are exempt because only the first was
    // compared: radii 8, 0, 0, 0 set to 8 must still become 8 on all four.
    if (read_parameter(spec.cls, spec.tool, style) == value &&
        !(spec.cls == C::Radius && is_rectangle_radius(style, spec.tool)))
        return;
    switch (spec.cls) {
        case C::StrokeSize: style.width = value; break;
        case C::FontSize: style.font_size = value; break;
        case C::Radius:
            if (spec.tool == Tool::Mosaic || spec.tool == Tool::Blur) {
                style.effect_radius = value;
            } else {
                // The shared radius is written along with the corners so that both agree.
                if (is_rectangle_radius(style, spec.tool)) style.rectangle_radii->fill(value);
                style.radius = value;
            }
            break;
        case C::Opacity: style.opacity = value / 100; break;
        case C::Strength:
            // Saturating: negative and NaN give 0, beyond the range the largest whole number.
            style.block_size = !(value > 0) ? 0u
                               : value >= 4294967295.0f ? std::numeric_limits<std::uint32_t>::max()
                                                        : static_cast<std::uint32_t>(value);
            break;
        case C::OutlineWidth: style.text.outline_width = value; break;
        case C::BackgroundOpacity: style.text.background_opacity = value / 100; break;
        case C::BackgroundRadius: style.text.background_radius = value; break;
    }
}

// Steps on a fresh style that carries only this value, so no real style is touched. The result is
// not limited here; ParameterControl::set_value clamps it.
float step_parameter_value(const ParameterSpec& spec, float value, int steps, const StyleStepper& step) {
    AnnotationStyle style;
    apply_parameter_to_style(spec, style, value);
    step(spec.cls, style, spec.tool, steps);
    return read_parameter(spec.cls, spec.tool, style);
}

std::vector<ParameterPreset> parameter_presets(const ParameterSpec& spec) {
    struct Row {
        std::string_view id, text;
        float value;
    };
    std::vector<Row> rows;
    switch (spec.kind) {
        case PopupKind::Width:
            if (spec.tool == Tool::LocalFill)
                rows = {{"fill1", "1", 1}, {"fill5", "5", 5}, {"fill10", "10", 10}, {"fill25", "25", 25}, {"fill50", "50", 50}};
            else if (spec.tool == Tool::PixelEraser)
                rows = {{"erase4", "4", 4}, {"erase8", "8", 8}, {"erase16", "16", 16}, {"erase32", "32", 32}, {"erase64", "64", 64}};
            else
                rows = {{"thin", "2", 2}, {"medium", "4", 4}, {"thick", "8", 8}, {"brush", "24", 24}, {"largebrush", "48", 48}};
            break;
        case PopupKind::Font: rows = {{"font18", "18", 18}, {"font28", "28", 28}, {"font40", "40", 40}, {"font56", "56", 56}}; break;
        case PopupKind::Opacity: rows = {{"alpha35", "35%", 35}, {"alpha65", "65%", 65}, {"alpha100", "100%", 100}}; break;
        case PopupKind::Radius: rows = {{"corner0", "", 0}, {"corner8", "8", 8}, {"corner20", "20", 20}}; break;
        case PopupKind::Block: rows = {{"block8", "8", 8}, {"block16", "16", 16}, {"block32", "32", 32}}; break;
        case PopupKind::TextOutline:
            rows = {{"outline-1", "1", 1}, {"outline-3", "3", 3}, {"outline-6", "6", 6}, {"outline-12", "12", 12}};
            break;
        case PopupKind::TextBackgroundAlpha:
            rows = {{"background-alpha35", "35%", 35}, {"background-alpha65", "65%", 65}, {"background-alpha100", "100%", 100}};
            break;
        case PopupKind::TextBackgroundRadius:
            rows = {{"background-radius0", "0", 0}, {"background-radius8", "8", 8}, {"background-radius20", "20", 20}};
            break;
        default: break;
    }
    // Presets are filtered by the nominal range, not by the spec's, which may have been widened to
    // fit an unusual value.
    const auto range = nominal_range(spec.cls, spec.tool);
    std::vector<ParameterPreset> presets;
    for (const auto& row : rows) {
        if (row.value < range.min || row.value > range.max) continue;
        // This label depends on the interface language and is picked here, which is why its row
        // holds an empty text.
        const auto text = row.id == "corner0" ? std::string(pick_ui_text("直角", "Square")) : std::string(row.text);
        presets.push_back({row.id, text, row.value});
    }
    return presets;
}

double slider_fraction(const ParameterSpec& spec, float value) {
    const double span = static_cast<double>(spec.max) - spec.min;
    const double fraction = (static_cast<double>(value) - spec.min) / span;
    // When min equals max and the value is the same, 0 / 0 gives NaN, and the thumb goes to the
    // start. In a range of 0 to 50 the value 20 gives 0.4.
    return std::isnan(fraction) ? 0.0 : std::clamp(fraction, 0.0, 1.0);
}

float value_at_slider(const ParameterSpec& spec, double t) {
    if (std::isnan(t)) return spec.min;
    t = std::clamp(t, 0.0, 1.0);
    // The ends are returned exactly, because rounding could miss them: a maximum of 72.34 would
    // come out as 72.3.
    if (t == 0) return spec.min;
    if (t == 1) return spec.max;
    // Rounds to whole numbers for Strength and to tenths otherwise: 0 to 50 at t = 0.3333 is
    // 16.665, which gives 17 or 16.7.
    const double q = spec.cls == C::Strength ? 1 : 10;
    return static_cast<float>(std::round((spec.min + (static_cast<double>(spec.max) - spec.min) * t) * q) / q);
}

// Fills in only the corners that change. With 8 at every corner on opening and texts 8, 12, 8, 8,
// only the second gets a value; one invalid text rejects the whole input.
core::Result<CornerRadiusResult> validate_corner_texts(const CornerRadiusInput& input) {
    CornerRadiusResult result;
    for (std::size_t corner = 0; corner < 4; ++corner) {
        const auto trimmed = settings::trim_unicode(input.texts[corner]);
        // An empty text on a mixed corner means its differing values are kept; on any other corner
        // it is an error.
        if (trimmed.empty() && input.mixed[corner]) continue;
        const auto value = parse_f32(trimmed);
        if (!value || !std::isfinite(*value) || *value < 0 || *value > input.largest_allowed)
            return core::Error::bad_input({"请输入有效的角半径", "Enter a valid corner radius"});
        // Turns a negative zero, which passes the test above, into a plain zero.
        const float v = *value == 0 ? 0.0f : *value;
        // A mixed corner has no common opening value, so a number typed there counts even if it
        // equals `opening`.
        if (!input.mixed[corner] && v == input.opening[corner]) continue;
        result.values[corner] = v;
    }
    // The link state is reported only after the user toggled it, so an untouched link is not
    // rewritten.
    if (input.touched) result.linked = input.linked;
    return result;
}

ParameterControl::ParameterControl(ParameterSpec spec, std::optional<RadiusSummary> radius,
                                   std::optional<CornerRadiusInput> corners, bool separate_corners, ParameterHost host)
    : spec_(std::move(spec)), radius_(radius), corners_(std::move(corners)), host_(std::move(host)) {
    // The corner limit can exceed the spec's maximum; without this, slider and text would refuse
    // radii that the corner check accepts.
    if (corners_) spec_.max = std::max(spec_.max, corners_->largest_allowed);
    four_corner_page_ = corners_ && separate_corners;
    // The text starts from the selected corner, or from the spec's value. For a mixed radius it
    // stays empty, so that the placeholder shows and an untouched commit can be recognised.
    if (four_corner_page_)
        text_ = corners_->texts[corners_->selected];
    else if (!(radius_ && radius_->mixed))
        text_ = format_parameter_value(spec_.value);
}

core::BilingualText ParameterControl::placeholder() const {
    if (four_corner_page_) return {"角半径", "Corner radius"};
    if (radius_ && radius_->mixed) return {"混合，输入统一值", "Mixed; enter one value for all"};
    return {"数值", "Value"};
}

// Falls back to the opening value while the text does not parse, so stepping and preset
// highlighting work even from half-typed input.
float ParameterControl::current_value() const {
    if (const auto parsed = parse_parameter_value(spec_, text_)) return *parsed;
    if (four_corner_page_) return corners_->opening[corners_->selected];
    return spec_.value;
}

void ParameterControl::edit_text(std::string text) {
    if (closed_) return;
    text_ = std::move(text);
    // Keeps the corner texts in step with typing, for all four corners while they are linked.
    if (four_corner_page_) store_corner_text();
    error_.reset();
}

// Clamps to the spec, unlike typed text, which is refused at commit when out of range. On the
// corner page the new text reaches the corner texts with the next store_corner_text call.
void ParameterControl::set_value(float value) {
    if (closed_ || !std::isfinite(value)) return;
    text_ = format_parameter_value(std::clamp(value, spec_.min, spec_.max));
    error_.reset();
}

void ParameterControl::set_value_at_slider(double t) { set_value(value_at_slider(spec_, t)); }

void ParameterControl::step(int steps, const StyleStepper& stepper) {
    if (closed_ || steps == 0) return;
    set_value(step_parameter_value(spec_, current_value(), steps, stepper));
}

// A preset is final: it commits at once, and the control closes if the host applies it.
void ParameterControl::choose_preset(float value) {
    set_value(value);
    commit();
}

void ParameterControl::store_corner_text() {
    if (!corners_) return;
    if (corners_->linked)
        corners_->texts.fill(text_);
    else
        corners_->texts[corners_->selected] = text_;
}

void ParameterControl::toggle_link() {
    if (closed_ || !corners_) return;
    // Saves the visible text first, since it is replaced below.
    if (four_corner_page_) store_corner_text();
    // Reads the old page flag, so it must run before the flag is set. The first toggle from the
    // single-value page opens the corners unlinked; later ones switch the link, and linking copies
    // the selected corner's text to all four.
    corners_->linked = four_corner_page_ && !corners_->linked;
    if (corners_->linked) corners_->texts.fill(corners_->texts[corners_->selected]);
    corners_->touched = true;
    four_corner_page_ = true;
    text_ = corners_->texts[corners_->selected];
    error_.reset();
}

void ParameterControl::select_corner(std::uint8_t corner) {
    // Linked corners share one text, so there is nothing to switch between; the upper bound keeps
    // the index inside the four texts.
    if (closed_ || !corners_ || !four_corner_page_ || corners_->linked || corner > 3) return;
    // Must run before `selected` changes, or the typed text would land in the new corner.
    store_corner_text();
    corners_->selected = corner;
    text_ = corners_->texts[corner];
    error_.reset();
}

void ParameterControl::commit() {
    if (closed_) return;
    // An empty text over a mixed radius means leave the objects as they are, so the control closes
    // without calling the host.
    if (!four_corner_page_ && radius_ && radius_->mixed && settings::trim_unicode(text_).empty()) {
        close();
        return;
    }
    std::optional<CornerRadiusResult> corner_result;
    float value = 0;
    if (four_corner_page_) {
        // Brings in text set by slider, step or preset, which has not been stored for the corner
        // yet.
        store_corner_text();
        auto validated = validate_corner_texts(*corners_);
        if (!validated) {
            error_ = validated.error().message();
            return;
        }
        corner_result = std::move(*validated);
        // On this page the real result is corner_result; `value` is just the selected corner's
        // current number.
        value = current_value();
    } else {
        auto parsed = parse_parameter_value(spec_, text_);
        if (!parsed) {
            error_ = parsed.error().message();
            return;
        }
        value = *parsed;
    }
    // Without an apply callback the control stays open and nothing is committed.
    if (!host_.apply) return;
    const auto outcome = host_.apply(spec_, value, radius_, corners_, corner_result);
    // A refusal keeps the control open with the host's message, so the input can be corrected. The
    // control closes only when the host reports the value as applied.
    if (outcome.error) {
        error_ = outcome.error;
        return;
    }
    if (outcome.applied) close();
}

void ParameterControl::close() {
    if (closed_) return;
    // Set before the callback, so a host that calls close again from inside it returns at once and
    // is notified a single time.
    closed_ = true;
    if (host_.closed) host_.closed(spec_.kind, spec_.variant);
}

bool ParameterControl::preset_highlighted(float value) const {
    // With a mixed radius and no text, current_value would fall back to the spec's value and light
    // up a preset that does not hold for all objects.
    if (radius_ && radius_->mixed && settings::trim_unicode(text_).empty()) return false;
    // The small tolerance absorbs float rounding, such as an opacity stored as a fraction and
    // shown as a percentage.
    return std::abs(current_value() - value) <= 0.01f;
}

// Names the style popup that a nested text parameter belongs to; None means the popup has no
// parent.
PopupKind parent_popup_of(PopupKind kind) {
    switch (kind) {
        case PopupKind::TextOutline: return PopupKind::TextOutlineStyle;
        case PopupKind::TextBackgroundAlpha: case PopupKind::TextBackgroundRadius: return PopupKind::TextBackgroundStyle;
        default: return PopupKind::None;
    }
}

}  // namespace brivanta::parameter_control
