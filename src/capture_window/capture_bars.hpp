#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "capture_view/capture_action.hpp"
#include "capture_view/capture_view.hpp"
#include "toolbar/watermark_input.hpp"
#include "capture_window/finish_rail_host.hpp"
#include "capture_window/selection_size_popup.hpp"
#include "toolbar/capture_toolbar_layer.hpp"
#include "toolbar/color_picker_view.hpp"
#include "toolbar/property_popups.hpp"
#include "ui/executor.hpp"
#include "ui/window.hpp"

// The capture window's bars over the canvas: the primary toolbar under (or above) the selection,
// the property row of the shown tool, the tool flyouts, the more popup, the property popups and
// the colour picker. The bars keep the window-side state the toolbar reads every frame (anchors,
// flyout, the open picker, the remembered group tools); the document and the open popup stay the
// capture view's, and every click leaves as a capture action or a style change of its editor.
namespace brivanta::capture_window {

// The capture view's action for a toolbar action word: the command byte is the kind, the next two
// bytes the payload and page, a rotation's angle rides in the high half.
std::optional<capture_view::CaptureAction> capture_action_of(toolbar::CaptureAction word);

// Where the primary toolbar and the property row stand for the view's selection (window pixels);
// none without a usable selection.
// With an explicit anchor the bars stand on the anchor's screen, else on the screen of the
// selection's centre.
std::optional<toolbar::ToolbarPlacement> capture_bars_placement(const capture_view::CaptureView& view,
                                                                const toolbar::ToolbarConfig& config,
                                                                const toolbar::ToolbarAnchor& anchor = {});

class CaptureBars {
public:
    // `run` carries an action to the view's dispatcher; `redraw` asks for a frame;
    // `capture_pointer` sends the window's pointer events to the canvas while the grip is dragged.
    CaptureBars(capture_view::CaptureView& view, toolbar::ToolbarConfig config,
                std::function<void(const capture_view::CaptureAction&)> run, std::function<void()> redraw,
                std::function<void()> capture_pointer);

    // The layer for this frame; none while no area exists, the capture closes or refreshes.
    std::optional<ui::Element> render(ui::Window& window);

    // The rectangles of the bars drawn in the last frame: the primary toolbar and, when shown,
    // the property row.
    std::vector<core::RectF> rectangles() const;

    // Digits 1-9 choose the tool of toolbar slot n - 1 (a group's digit cycles through its members,
    // then back to the Edit tool); true when the key was taken.
    bool digit_key(const ui::KeyDownEvent& key);
    // Escape closes a flyout the user clicked open, as it closes a popup, rather than cancelling
    // the capture with it; true when the key was taken.
    bool escape_key(const ui::KeyDownEvent& key);

    // The grip drag: while it runs the canvas hands its pointer moves and the release here
    // (logical window pixels).
    bool dragging() const { return drag_.has_value(); }
    void drag_to(ui::Point pointer, bool release);
    // Ends the grip drag where it stands: the place the last step reached stays the toolbar's.
    void end_drag();
    // The toolbar forgets its dragged place and follows the selection again.
    void follow_selection();

    // Whether the pointer event being dispatched reached one of the bars' panels; reading clears it.
    bool take_pointer_hit() { return std::exchange(pointer_hit_, false); }

    const toolbar::SharedCentreRegistry& registry() const { return registry_; }
    const toolbar::ToolbarConfig& config() const { return config_; }
    const toolbar::RememberedGroupTools& group_tools() const { return group_tools_; }
    const toolbar::ToolbarPlacement& placement() const { return placement_; }
    const std::shared_ptr<toolbar::ColorPicker>& picker() const { return picker_; }
    const std::shared_ptr<CaptureFinishRail>& finish_rail() const { return rail_; }
    // The selection bar of the last frame, when one was drawn.
    const std::optional<toolbar::SelectionBarLayout>& selection_bar() const { return selection_bar_; }
    // The selection size input of the last frame, while it is open.
    const std::shared_ptr<SelectionSizeInput>& size_input() const { return size_input_; }
    // The watermark input of the property row.
    const toolbar::WatermarkInput& watermark_input() const { return watermark_; }

private:
    void run_word(toolbar::CaptureAction word);
    void open_color_picker(toolbar::ColorTarget target, std::uint32_t colour);
    void apply_color(toolbar::ColorTarget target, std::uint32_t colour);
    // Closes the picker's popup for the one its target came from.
    void return_from_picker(toolbar::ColorTarget target);
    void apply_style(const annotation::AnnotationStyle& style);
    void flyout_input(toolbar::FlyoutInput input, std::uint8_t group);
    void wheel_adjust(toolbar::WheelAdjustment adjustment, float notches);
    void set_smart_effect(bool blur);
    void grip_pressed(const ui::MouseDownEvent& down);
    std::size_t selection_screen() const;
    void start_flyout_timer(const std::optional<toolbar::FlyoutTimer>& timer);
    toolbar::CaptureLayerState layer_state() const;
    toolbar::CaptureLayerEvents layer_events(ui::Window& window);
    // The Finish and SelectionSize popups; none for the property popups.
    std::optional<ui::Element> selection_popup(const toolbar::ToolbarLayout& layout, std::optional<core::PointF> anchor,
                                               ui::Window& window);
    // What the colour picker's apply must still find: the editing state and the capture content
    // at the moment the picker opened.
    struct PickerState {
        annotation::Tool tool = annotation::Tool::Edit;
        annotation::AnnotationStyle style;
        std::vector<annotation::ObjectId> selection;
        std::uint64_t revision = 0;
        std::uint64_t change_stamp = 0;
        bool text_edit = false;
        std::optional<image::PixelRect> area;
        std::uint64_t source_stamp = 0;
    };
    // Builds the size input for the popup the view opened, or drops it once closed.
    void sync_size_input();
    PickerState picker_state() const;
    bool picker_state_unchanged() const;
    ui::Element marked(ui::Element panel);

    capture_view::CaptureView& view_;
    std::function<void(const capture_view::CaptureAction&)> run_;
    std::function<void()> redraw_;
    std::function<void()> capture_pointer_;
    toolbar::WatermarkInput watermark_;
    toolbar::SharedCentreRegistry registry_ = std::make_shared<toolbar::ElementCentreRegistry>();
    toolbar::ToolbarConfig config_;
    toolbar::RememberedGroupTools group_tools_ = toolbar::no_group_tools();
    toolbar::FlyoutState flyout_;
    toolbar::ToolbarPlacement placement_;
    bool shown_ = false;
    toolbar::ToolbarAnchor anchor_;
    std::optional<toolbar::ToolbarDragState> drag_;
    // The automatic place outlined while a dragged toolbar is close enough to snap back to it.
    std::optional<core::RectF> home_outline_;
    std::shared_ptr<toolbar::ColorPicker> picker_;
    std::optional<PickerState> picker_opened_on_;
    std::shared_ptr<CaptureFinishRail> rail_;
    // The selection size input while the view holds popup kind 12, for the origin it opened on.
    std::shared_ptr<SelectionSizeInput> size_input_;
    std::optional<toolbar::SelectionBarLayout> selection_bar_;
    ui::Task flyout_timer_;
    float wheel_carry_ = 0;
    bool pointer_hit_ = false;
};

}  // namespace brivanta::capture_window
