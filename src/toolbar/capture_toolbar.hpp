#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/geometry.hpp"
#include "toolbar/capture_action.hpp"
#include "toolbar/flyout_hover.hpp"
#include "toolbar/popup_kind.hpp"
#include "toolbar/theme.hpp"
#include "toolbar/toolbar_groups.hpp"
#include "toolbar/toolbar_icons.hpp"
#include "toolbar/toolbar_store.hpp"
#include "ui/element.hpp"

// The primary toolbar of the capture window, rebuilt every frame from the host view's state: the
// grip, the selection and edit tools, the configured tool slots, undo and redo, long capture,
// recording, recognition, pin, save, cancel and finish. It keeps no state; clicks leave as capture
// action words.
namespace brivanta::toolbar {

// What the toolbar reads of the hosting view, every frame.
struct ToolbarViewState {
    bool light = true;
    bool pin_edit = false;
    bool edited_image = false;  // an existing image is edited (always so in a pin edit)
    bool long_clip = false;     // the long-image editor is open
    bool recognition_pending = false;
    bool screen_capture_canvas = true;  // the canvas is a frozen desktop
    Tool current_tool = Tool::Edit;
    ToolbarConfig config = default_toolbar_config();
    RememberedGroupTools group_tools = no_group_tools();
    std::uint8_t recognition_mode = 0;
    OpenPopup popup;
    FlyoutState flyout;
    bool undo_available = false;
    bool redo_available = false;
    bool middle_click_pin_label = false;
    SharedCentreRegistry registry;
};

enum class FlyoutInput : std::uint8_t { ChevronClick, Enter, Leave };

// Where the toolbar's events go: capture actions, the flyout inputs of the group and recognition
// buttons, and the grip's press (the host starts or cancels the drag).
struct ToolbarEvents {
    ActionSink run;
    std::function<void(FlyoutInput, std::uint8_t group)> flyout;
    std::function<void(const ui::MouseDownEvent&)> grip_pressed;
    IconSource icons;
};

// Smart mosaic is offered only in a fresh screen capture.
bool smart_mosaic_allowed(const ToolbarViewState& view);
// Advanced recognition modes (translate, table, formula, image translation).
bool advanced_recognition_available(const ToolbarViewState& view);
std::uint8_t shown_recognition_mode(const ToolbarViewState& view);
// The badge of a tool slot at index k (from 0).
std::string slot_badge(std::size_t k, bool long_clip);

ui::Element toolbar_panel(std::string_view id, const core::RectF& rect, const theme::ThemePalette& palette);
// The panel of a popup or flyout: a column with rounder corners and a soft shadow.
ui::Element popup_frame(std::string_view id, const core::RectF& rect, const theme::ThemePalette& palette);
ui::Element render_primary_toolbar(const ToolbarViewState& view, const core::RectF& rect, const ToolbarEvents& events);

}  // namespace brivanta::toolbar
