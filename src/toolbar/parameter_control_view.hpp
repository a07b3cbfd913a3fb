#pragma once

#include <memory>
#include <optional>

#include "toolbar/parameter_control.hpp"
#include "toolbar/popup_kind.hpp"
#include "toolbar/text_field_model.hpp"
#include "toolbar/theme.hpp"
#include "ui/element.hpp"
#include "ui/window.hpp"

// The parameter control's widgets: header with the value field, slider, preset chips, the corner
// row, message line and buttons. The control lives in the window's element state under its element
// id, so it outlives re-rendering while its popup stays open; a closed control is replaced by a
// fresh one on the next render.
namespace brivanta::parameter_control {

inline constexpr float kParameterPopupWidth = 300;
inline constexpr float kParameterPopupHeight = 232;
inline constexpr float kSliderHeight = 18;
inline constexpr float kSliderThumb = 14;
// Pixels of a smooth-scrolling wheel that make one notch.
inline constexpr float kWheelPixelsPerNotch = 40;

// What a control is opened with.
struct ParameterOpening {
    ParameterSpec spec;
    std::optional<RadiusSummary> radius;
    std::optional<CornerRadiusInput> corners;
    bool separate_corners = false;
};

struct ParameterViewHooks {
    ParameterHost host;
    StyleStepper stepper;  // the editor's steps when empty
    toolbar::SharedCentreRegistry registry;
    toolbar::TextFieldClipboard clipboard;
};

// The slider's thumb rectangle's left edge over a track at `x` of `width`: (width − 14) × fraction.
float slider_thumb_left(float x, float width, double fraction);

ui::Element parameter_control_element(ui::Window& window, const ParameterOpening& opening,
                                      const ParameterViewHooks& hooks, const theme::ThemePalette& palette);

}  // namespace brivanta::parameter_control
