#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "annotation/tool.hpp"
#include "core/bilingual_text.hpp"
#include "core/error.hpp"
#include "pin_window/pin_action.hpp"

// The pin annotation toolbar's buttons and what a click on one does: drag, edit, the user's
// drawing tools with digit badges, "More drawing tools", undo, redo, copy, save and finish.
namespace brivanta::pin_window {

// The tools shown without an annotation view: rectangle, arrow, pen, text, ellipse, mosaic and
// the pixel eraser.
std::vector<annotation::Tool> default_pin_toolbar_tools();

struct PinToolbarButton {
    enum class Command : std::uint8_t { tool = 0, pin_action = 1, drag = 2, more_tools = 3 };
    std::string id;
    std::string label;  // the tooltip, in the interface language
    std::string icon;
    Command command = Command::drag;
    annotation::Tool tool = annotation::Tool::Edit;
    PinCode action = PinCode::Copy;
    bool active = false;
    bool enabled = true;
    std::string badge;  // "0" for edit, "1"-"9" for the first nine tools
    bool separator_before = false;
};

struct PinToolbarView {
    bool annotation_mode = false;
    std::uint8_t current_tool = 25;  // 25: none
    std::vector<annotation::Tool> tools;
    bool picker_open = false;
    bool history_enabled = false;  // undo and redo have something to step
};

std::vector<PinToolbarButton> build_pin_toolbar_buttons(const PinToolbarView& view);

// What a toolbar click needs of the pin and its annotation view.
class PinToolbarHost {
public:
    virtual ~PinToolbarHost() = default;
    virtual void run_pin_action(PinAction action) = 0;
    virtual void set_status(const core::BilingualText& text) = 0;
    virtual core::Result<void> complete_local_fill() = 0;
    virtual core::Result<void> apply_annotation_mode(bool on) = 0;
    virtual bool has_annotation_view() const = 0;
    virtual bool picker_open() const = 0;
    virtual core::Result<void> open_picker() = 0;
    virtual void close_picker() = 0;
    virtual void close_property_menu() = 0;
    // The pin is resizing its preview or is interaction-locked.
    virtual bool busy_or_locked() const = 0;
    // Ends text selection, runs the capture action that selects the tool, focuses the view.
    virtual void select_tool(annotation::Tool tool) = 0;
    virtual std::uint64_t document_revision() const = 0;
    virtual void clear_redo_snapshots() = 0;
    virtual void replace_toolbar() = 0;
};

void handle_pin_toolbar_click(PinToolbarHost& host, const PinToolbarButton& button);

}  // namespace brivanta::pin_window
