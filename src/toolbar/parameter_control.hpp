#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "annotation/style.hpp"
#include "annotation/tool.hpp"
#include "core/bilingual_text.hpp"
#include "core/error.hpp"
#include "toolbar/popup_kind.hpp"

// The popup editor of one numeric style value: the field, slider, wheel, keys and presets change a
// pending value; the host applies it once, on commit.
namespace brivanta::parameter_control {

using annotation::AnnotationStyle;
using annotation::Tool;
using toolbar::PopupKind;

// The style value a parameter edits, numbered as the wheel adjustments are.
enum class ParameterClass : std::uint8_t {
    StrokeSize = 0, FontSize = 1, Radius = 2, Opacity = 3, Strength = 4, OutlineWidth = 6, BackgroundOpacity = 7,
    BackgroundRadius = 8
};

struct ParameterSpec {
    std::string label;
    float min = 0, max = 0, value = 0;
    PopupKind kind = PopupKind::Width;
    std::uint8_t variant = 0;
    Tool tool = Tool::Edit;
    ParameterClass cls = ParameterClass::StrokeSize;
};

// The editor's radius summary of the selection (or the current tool).
struct RadiusSummary {
    std::uint64_t applicable = 0;
    std::uint64_t selected = 0;
    bool mixed = false;
    float value = 0;
    float largest_allowed = 0;
    Tool tool = Tool::Rectangle;
};

// What a `ParameterSpec` is built from: the tool of the single selected object (else the current
// tool), the editor's working style, and for Radius the summary and the rectangles' limit.
struct ParameterSource {
    Tool tool = Tool::Edit;
    AnnotationStyle style;
    std::optional<RadiusSummary> radius;
    std::optional<float> rectangle_largest_allowed;
};

std::optional<ParameterSpec> parameter_spec_for(PopupKind kind, std::uint8_t variant, const ParameterSource& source);
std::string_view parameter_control_element_id(const ParameterSpec& spec);

// The shortest decimal that reads back as the same f32, without exponent or trailing ".0".
std::string format_parameter_value(float value);
core::Result<float> parse_parameter_value(const ParameterSpec& spec, std::string_view text);

float read_parameter(ParameterClass cls, Tool tool, const AnnotationStyle& style);
void apply_parameter_to_style(const ParameterSpec& spec, AnnotationStyle& style, float value);

// The editor's step of a style value by whole wheel steps (clamping per tool).
using StyleStepper = std::function<void(ParameterClass, AnnotationStyle&, Tool, int steps)>;
float step_parameter_value(const ParameterSpec& spec, float value, int steps, const StyleStepper& step);

struct ParameterPreset {
    std::string_view id;
    std::string text;
    float value = 0;
};
// The chips whose value lies in the class's nominal range for the spec's tool.
std::vector<ParameterPreset> parameter_presets(const ParameterSpec& spec);

// Slider: the thumb's fraction for a value, and the value at a fraction of the track (exact ends,
// one decimal between them, whole numbers for Strength).
double slider_fraction(const ParameterSpec& spec, float value);
float value_at_slider(const ParameterSpec& spec, double t);

// Four-corner radius page.
struct CornerRadiusInput {
    std::array<float, 4> opening{};
    std::array<bool, 4> mixed{};
    float largest_allowed = 0;
    std::uint64_t rectangles = 0;
    std::array<std::string, 4> texts;
    std::uint8_t selected = 0;
    bool linked = false;
    bool touched = false;
};
struct CornerRadiusResult {
    std::array<std::optional<float>, 4> values;
    std::optional<bool> linked;
};
core::Result<CornerRadiusResult> validate_corner_texts(const CornerRadiusInput& input);

// What the control hands the host on commit; the host answers applied, or an error text.
struct ApplyOutcome {
    bool applied = false;
    std::optional<core::BilingualText> error;
};
struct ParameterHost {
    std::function<ApplyOutcome(const ParameterSpec&, float value, const std::optional<RadiusSummary>&,
                               const std::optional<CornerRadiusInput>&, const std::optional<CornerRadiusResult>&)>
        apply;
    std::function<void(PopupKind, std::uint8_t variant)> closed;
};

// The control's state without its widgets: the pending text, the error, the four-corner page.
class ParameterControl {
public:
    // `separate_corners`: a selected rectangle already has its own corner radii, so the control
    // opens on the four-corner page (only with a corner input).
    ParameterControl(ParameterSpec spec, std::optional<RadiusSummary> radius, std::optional<CornerRadiusInput> corners,
                     bool separate_corners, ParameterHost host);

    const ParameterSpec& spec() const { return spec_; }
    const std::string& text() const { return text_; }
    const std::optional<core::BilingualText>& error() const { return error_; }
    bool closed() const { return closed_; }
    bool four_corner_page() const { return four_corner_page_; }
    const std::optional<CornerRadiusInput>& corners() const { return corners_; }
    core::BilingualText placeholder() const;

    // The field's value, else the selected corner's opening value on the four-corner page, else the
    // spec's value.
    float current_value() const;
    // Typing into the value field.
    void edit_text(std::string text);
    void set_value(float value);
    void set_value_at_slider(double t);
    void step(int steps, const StyleStepper& stepper);
    void choose_preset(float value);
    void toggle_link();
    void select_corner(std::uint8_t corner);
    void commit();
    void close();
    // Whether a chip of this value is drawn highlighted.
    bool preset_highlighted(float value) const;

private:
    void store_corner_text();

    ParameterSpec spec_;
    std::optional<RadiusSummary> radius_;
    std::optional<CornerRadiusInput> corners_;
    ParameterHost host_;
    std::string text_;
    std::optional<core::BilingualText> error_;
    bool four_corner_page_ = false;
    bool closed_ = false;
};

// Which popup a closed parameter kind returns to.
PopupKind parent_popup_of(PopupKind kind);

}  // namespace brivanta::parameter_control
