#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "toolbar/color_picker.hpp"
#include "toolbar/popup_kind.hpp"
#include "toolbar/text_field.hpp"
#include "toolbar/theme.hpp"
#include "ui/element.hpp"
#include "ui/window.hpp"

// The custom-colour dialog's widgets over its model: the hue strip and saturation/value field with
// their markers, the presets, the initial and current swatches beside the hexadecimal field, and
// Cancel / OK. The capture view keeps the one open picker and hosts its view in the CustomColor
// popup.
namespace brivanta::toolbar {

inline constexpr float kColorPickerWidth = 252;
inline constexpr float kColorPickerHeight = 356;

struct ColorPickerEvents {
    // The host checks its editing state and hands the colour to the target; it shows its own
    // notice when the state went stale.
    std::function<void(ColorTarget, std::uint32_t colour)> apply;
    std::function<void(ColorTarget)> cancelled;
};

class ColorPicker : public std::enable_shared_from_this<ColorPicker> {
public:
    static std::shared_ptr<ColorPicker> create(ColorTarget target, std::uint32_t colour, ColorPickerEvents events,
                                               TextFieldClipboard clipboard);

    const ColorPickerModel& model() const { return model_; }
    TextField& hex_field() { return *hex_; }
    // OK, Enter, or Enter in the hex field: nothing while closed, composing or for an invalid text.
    void apply();
    // Cancel or Escape: no colour leaves, later events are ignored.
    void cancel();

    ui::Element render(ui::Window& window, const theme::ThemePalette& palette, const SharedCentreRegistry& registry);

private:
    ColorPicker(ColorTarget target, std::uint32_t colour, ColorPickerEvents events);
    void show_hex();
    ui::Element hue_strip();
    ui::Element colour_field();
    ui::Element drag_area(ui::Element canvas, std::string_view id, ColorDrag area);

    ColorPickerModel model_;
    ColorPickerEvents events_;
    std::shared_ptr<TextField> hex_;
    ui::FocusHandle focus_;
    ui::Window* window_ = nullptr;
};

}  // namespace brivanta::toolbar
