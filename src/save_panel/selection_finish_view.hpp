#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/bilingual_text.hpp"
#include "save_panel/element_points.hpp"
#include "save_panel/finish_parameter_control.hpp"
#include "save_panel/text_field_port.hpp"
#include "selection_finish/style.hpp"
#include "ui/element.hpp"
#include "ui/window.hpp"

// The selection finish rail: the popup in which the user picks one of the five looks and tunes it.
// It owns no state: every render reads the capture view, and every action goes back to it.
namespace brivanta::save_panel {

using selection_finish::SelectionLookTable;

// The capture view as the rail reaches it.
class FinishRailHost : public FinishControlHost {
public:
    virtual SelectionLookTable finish_looks() const = 0;
    virtual std::uint8_t finish_preset() const = 0;
    // The popup edits only the current look (no preset row).
    virtual bool single_style() const = 0;
    // False for the collapsed form: the looks without their parameters.
    virtual bool finish_parameters_shown() const { return true; }
    virtual bool finish_editable() const = 0;
    virtual bool light_theme() const = 0;
    // The style the output uses (the plain default in pin, long-clip and region modes).
    virtual SelectionFinishStyle effective_finish_style() const = 0;
    virtual SharedElementPoints element_points() const = 0;
    virtual TextFieldFactory text_fields() const = 0;

    virtual void select_finish_preset(std::uint8_t preset) = 0;
    virtual void set_finish_hover_preset(std::uint8_t preset, bool hovered) = 0;
    virtual void step_finish_preset_by_wheel(const ui::ScrollWheelEvent& event) = 0;
    virtual void reset_finish_preset() = 0;
    virtual void set_finish_border_side(bool inside) = 0;
    // part 0 shadow, 1 border; 0xAARRGGBB.
    virtual void set_finish_color(int part, std::uint32_t argb) = 0;
    // target 4 shadow, 3 border.
    virtual void open_finish_color_dialog(int target, std::uint32_t argb, ui::Window& window) = 0;
    // The close button: the capture action that closes the finish popup, then the focus back.
    virtual void close_finish_popup(ui::Window& window) = 0;
};

// What the popup's sections depend on.
struct FinishRailState {
    std::uint8_t preset = 0;
    SelectionFinishStyle style;  // clamped
    bool single_style = false;
    bool editable = true;
    // The collapsed form leaves out the adjust line, the parameter rows (or the plain look's
    // note) and the reset button.
    bool parameters_shown = true;
};

// The section heights, top to bottom, and the popup's height from them.
std::vector<float> finish_popup_sections(const FinishRailState& state);
float finish_popup_content_height(const FinishRailState& state);

// "232 × 132": the planned output size of the area with `effective`, or the area's own size.
std::string finish_export_size_text(SelectionFinishStyle effective, std::uint32_t width, std::uint32_t height);
// "调整“卡片”" / "Adjust Card", in the interface language.
std::string finish_adjust_line(std::uint8_t preset);
// The reset button's tooltip: "把“卡片”恢复为出厂外观" / "Restore Card to its default look".
std::string rail_hint_text(std::uint8_t preset);
// "#" and the colour's red, green and blue as six upper-case hexadecimal digits.
std::string finish_custom_color_text(std::uint32_t argb);

// How a look's preview swatch is drawn.
struct FinishSwatchLook {
    float scale = 1;
    std::optional<float> corner_radius;
    std::optional<ui::BoxShadow> shadow;
    float border_width = 0;
    std::uint32_t border_color = 0;
};
FinishSwatchLook finish_swatch_look(const SelectionFinishStyle& look, bool large);

// The three points the scroll canvas records for the self-tests.
ElementPoints finish_popup_scroll_points(const ui::Bounds& bounds);

// The popup ("finish-popup") for a selected area of width × height.
ui::Element render_selection_finish_popup(const std::shared_ptr<FinishRailHost>& host, std::uint32_t width,
                                          std::uint32_t height, ui::Window& window);

}  // namespace brivanta::save_panel
