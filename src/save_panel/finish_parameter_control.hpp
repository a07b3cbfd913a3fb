#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/types.hpp"
#include "save_panel/element_points.hpp"
#include "save_panel/panel_palette.hpp"
#include "save_panel/text_field_port.hpp"
#include "selection_finish/style.hpp"
#include "ui/element.hpp"
#include "ui/window.hpp"

// The inline number controls of the selection finish rail: a slider, a typed value box and a unit
// for the corner radius, the shadow blur, the shadow opacity (in percent) and the border
// thickness. A control never owns the style: it shows one number of its host's style and asks the
// host to change it.
namespace brivanta::save_panel {

using selection_finish::FinishParameterKind;
using selection_finish::SelectionFinishStyle;

struct FinishKindInfo {
    const char* element_id;
    const char* control_id;
    const char* value_id;
    const char* slider_id;
    const char* start_id;
    const char* end_id;
    const char* unit;
    float maximum;
};
const FinishKindInfo& finish_kind_info(FinishParameterKind kind);

// The shortest decimal form without exponent: "12", "35.6", "0".
std::string format_finish_value(float value);
// round(v × 10) / 10, halves away from zero, limited to 0 … maximum.
float round_finish_value(float value, float maximum);

// Where the slider's bar is, as last painted (window pixels).
struct SliderTrack {
    bool valid = false;
    float x = 0, y = 0, width = 0, height = 0;
};
// The bar of a slider element laid out at `bounds`: from x + 8, width max(w − 16, 1), 4 high.
SliderTrack finish_slider_bar(const ui::Bounds& bounds);
// The value a pointer at `x` picks on the track (none before its first paint).
std::optional<float> slider_value_at(const SliderTrack& track, float x, float maximum);

// What parsing the value box gives: a value, or the message to show.
using ParsedFinishText = std::variant<float, core::BilingualText>;
ParsedFinishText parse_finish_text(std::string_view text, float maximum);

// 0.1 with Control, else 5 with Shift, else 1.
float finish_wheel_step_size(const ui::Modifiers& modifiers);

// The value a key gives a focused control: Left and Down step down, Right and Up up, by 1 or by 5
// with Shift, rounded to one decimal and kept within 0 … maximum; Home 0, End the maximum. None for
// other keys and for any key with Ctrl, Alt or the platform key.
std::optional<float> finish_key_value(std::string_view key, const ui::Modifiers& modifiers, float current, float maximum);

// The capture view as the controls reach it.
class FinishControlHost {
public:
    enum class Answer : std::uint8_t { applied, stale, refused };
    struct ParameterAnswer {
        Answer answer = Answer::refused;
        SelectionFinishStyle style;
    };

    virtual ~FinishControlHost() = default;
    virtual SelectionFinishStyle finish_style() const = 0;
    // Stores `value` unless the host's style is no longer `expected` (stale, with the host's
    // style), finish edits are refused now or the value is out of range (refused).
    virtual ParameterAnswer set_finish_parameter(FinishParameterKind kind, float value,
                                                 const SelectionFinishStyle& expected) = 0;
    // Gives the keyboard focus back to the capture view.
    virtual void focus_host(ui::Window& window) = 0;
};

struct InlineControlProps {
    std::weak_ptr<FinishControlHost> host;
    SharedElementPoints points;
    PanelPalette palette;
    SelectionFinishStyle style;
    FinishParameterKind kind = FinishParameterKind::CornerRadius;
    bool enabled = true;
};

class InlineControl : public std::enable_shared_from_this<InlineControl> {
public:
    static std::shared_ptr<InlineControl> create(const InlineControlProps& props, const TextFieldFactory& make_field);

    // Keeps the control in step with new props of the same host.
    void update(const InlineControlProps& props, ui::Window& window);
    // The one entry through which the slider, the wheel and the keys change the number.
    void set_value(float value, ui::Window& window);
    void slider_press(float x, ui::Window& window);
    void slider_move(const ui::MouseMoveEvent& event, ui::Window& window);
    void slider_release(const ui::MouseUpEvent& event, ui::Window& window);
    void on_wheel(const ui::ScrollWheelEvent& event, ui::Window& window);
    // The value box's edits (re-format false) and Enter (true).
    void commit_text(bool reformat, ui::Window& window);
    // Focus or activation left: back to the host's value unless a composition is open.
    void revert_edit(ui::Window& window);
    void release_drag(ui::Window& window);
    // A key while the control holds the focus; true when it took the key. Tab and Escape end
    // the interaction (the shown value comes back); Tab then moves on, Escape gives the focus
    // back to the host. Enter applies the typed text.
    bool key(const ui::KeyDownEvent& key, ui::Window& window);
    // Window activation and focus: leaving reverts an unfinished edit and ends a drag.
    void subscribe(ui::Window& window);
    ui::Element render(ui::Window& window);

    const std::string& text() const { return text_; }
    const core::BilingualText& message() const { return message_; }
    bool enabled() const { return enabled_; }
    bool dragging() const { return dragging_; }
    bool editing() const { return editing_; }
    const SelectionFinishStyle& style() const { return style_; }
    const SliderTrack& track() const { return *track_; }
    FinishParameterKind kind() const { return kind_; }
    TextFieldPort& field() const { return *field_; }
    const std::weak_ptr<FinishControlHost>& host() const { return host_; }

private:
    InlineControl() = default;
    void sync(const SelectionFinishStyle& host_style, bool props_enabled, ui::Window& window);
    bool refresh(ui::Window& window);
    bool apply(float value, ui::Window& window);
    void show_value_of(const SelectionFinishStyle& style);
    void end_drag() {
        dragging_ = false;
        drag_.reset();
    }

    std::optional<platform::NativeWindow> drag_;
    std::string text_;
    SelectionFinishStyle style_;
    bool editing_ = false;
    bool dragging_ = false;
    FinishParameterKind kind_ = FinishParameterKind::CornerRadius;
    ui::FocusHandle focus_;
    std::weak_ptr<FinishControlHost> host_;
    std::shared_ptr<TextFieldPort> field_;
    SharedElementPoints points_;
    std::shared_ptr<SliderTrack> track_ = std::make_shared<SliderTrack>();
    core::BilingualText message_;
    PanelPalette palette_{};
    bool props_enabled_ = true;
    bool enabled_ = true;
    std::vector<ui::Subscription> subscriptions_;
};

// The control of `props.kind`, kept in the window's element state under its element id and
// replaced when the host changes; then rendered.
ui::Element inline_control_element(const InlineControlProps& props, const TextFieldFactory& make_field,
                                   ui::Window& window);

}  // namespace brivanta::save_panel
