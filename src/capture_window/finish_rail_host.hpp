#pragma once

#include <cstdint>
#include <functional>

#include "capture_view/capture_view.hpp"
#include "save_panel/selection_finish_view.hpp"

// The capture view as the finish rail reaches it: the rail reads the view's finish state each
// frame and sends every change back through the view's finish operations.
namespace brivanta::capture_window {

using settings::SelectionFinishStyle;

struct FinishRailActions {
    std::function<void()> redraw;
    // The capture action that closes the finish popup.
    std::function<void()> close_popup;
    // The colour dialog for target 3 (border) or 4 (shadow), starting at the colour.
    std::function<void(int target, std::uint32_t argb)> open_color_dialog;
    // Gives the keyboard focus back to the canvas.
    std::function<void(ui::Window&)> focus_canvas;
};

class CaptureFinishRail final : public save_panel::FinishRailHost {
public:
    CaptureFinishRail(capture_view::CaptureView& view, FinishRailActions actions);

    SelectionFinishStyle finish_style() const override;
    ParameterAnswer set_finish_parameter(save_panel::FinishParameterKind kind, float value,
                                         const SelectionFinishStyle& expected) override;
    void focus_host(ui::Window& window) override;

    save_panel::SelectionLookTable finish_looks() const override;
    std::uint8_t finish_preset() const override;
    bool single_style() const override { return false; }
    // The Finish popup shows the looks with their parameters (the selection bar's tune button),
    // or the looks alone (its look chip). Kept here, beside the popup it shapes.
    bool finish_parameters_shown() const override { return parameters_shown_; }
    void show_finish_parameters(bool shown);
    bool finish_editable() const override;
    bool light_theme() const override;
    SelectionFinishStyle effective_finish_style() const override;
    save_panel::SharedElementPoints element_points() const override { return points_; }
    save_panel::TextFieldFactory text_fields() const override;

    void select_finish_preset(std::uint8_t preset) override;
    void set_finish_hover_preset(std::uint8_t preset, bool hovered) override;
    void step_finish_preset_by_wheel(const ui::ScrollWheelEvent& event) override;
    void reset_finish_preset() override;
    void set_finish_border_side(bool inside) override;
    void set_finish_color(int part, std::uint32_t argb) override;
    void open_finish_color_dialog(int target, std::uint32_t argb, ui::Window& window) override;
    void close_finish_popup(ui::Window& window) override;

private:
    void changed(bool redraw);

    capture_view::CaptureView& view_;
    FinishRailActions actions_;
    save_panel::SharedElementPoints points_ = std::make_shared<save_panel::ElementPoints>();
    bool parameters_shown_ = true;
};

}  // namespace brivanta::capture_window
