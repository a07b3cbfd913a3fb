#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/geometry.hpp"
#include "recording_window/recording_markup.hpp"
#include "recording_window/recording_markup_style.hpp"

// What the user draws during a recording and how: the tool, each drawing tool's style, the marks
// with their undo and redo history, the selected mark and the gesture under way. The window feeds
// it the pointer in region pixels and publishes `marks()` to the recorder.
namespace brivanta::recording_window {

// The markup bar's tools, in its order.
enum class MarkupTool : std::uint8_t { edit = 0, rectangle = 1, arrow = 2, pen = 3, highlighter = 4 };
enum class MarkupCommand : std::uint8_t { undo = 0, redo = 1, delete_selected = 2, clear = 3 };

// "ann-select", "ann-rect", "ann-arrow", "ann-pen", "ann-highlight"; none for any other id.
std::optional<MarkupTool> markup_tool_of(std::string_view id);
// "ann-undo", "ann-redo", "ann-delete", "ann-clear"; none for any other id.
std::optional<MarkupCommand> markup_command_of(std::string_view id);

// The style the bar shows and the popup changes: a drawing tool's own, or in Edit the selected
// mark's (`tool` is then the tool that draws such a mark).
struct MarkupStyleSnapshot {
    MarkupTool tool = MarkupTool::rectangle;
    MarkupStyle style;
};

class RecordingMarkupEditor {
public:
    RecordingMarkupEditor();

    MarkupTool tool() const { return tool_; }
    // Ends the gesture under way; a drawing tool drops the selection.
    void select_tool(MarkupTool tool);

    bool can_undo() const { return !undo_.empty(); }
    bool can_redo() const { return !redo_.empty(); }
    bool has_selection() const { return selected_.has_value(); }
    bool has_marks() const { return !marks_.empty(); }
    bool gesture_active() const { return gesture_.has_value(); }
    bool command_enabled(MarkupCommand command) const;

    // None while a gesture runs, or in Edit with nothing selected.
    std::optional<MarkupStyleSnapshot> style() const;
    // Sets one field of the current style; in Edit that restyles the selected mark, one undo step.
    void set_style(const MarkupStyleChoice& choice);
    // Does nothing when the command is not enabled.
    void run(MarkupCommand command);

    // The left button's press, the pointer's moves while it is held, its release (region pixels).
    void press(core::Point<std::int32_t> at);
    void move(core::Point<std::int32_t> at);
    void release(core::Point<std::int32_t> at);
    // Drawing ends in the middle of a gesture: a mark being drawn is kept as it stands, a moved
    // mark stays where it was moved.
    void finish_gesture();
    // A new take: nothing drawn, no history; the tool and the styles stay.
    void reset();

    // What to paint: the marks, with one being drawn last.
    std::vector<MarkupMark> marks() const;
    std::size_t count() const { return marks_.size(); }
    std::optional<std::size_t> selected() const { return selected_; }

private:
    struct Gesture {
        std::optional<MarkupMark> drawn;  // a new mark; none: moving the selected one
        core::Point<std::int32_t> last;
        std::vector<MarkupMark> before;   // the marks as they were, for undo
        bool changed = false;
    };
    void remember(std::vector<MarkupMark> before);
    MarkupStyle& tool_style(MarkupTool tool) { return styles_[static_cast<std::size_t>(tool)]; }

    MarkupTool tool_ = MarkupTool::rectangle;
    std::array<MarkupStyle, 5> styles_;  // by tool; Edit's entry is unused
    std::vector<MarkupMark> marks_;
    std::vector<std::vector<MarkupMark>> undo_, redo_;
    std::optional<std::size_t> selected_;
    std::optional<Gesture> gesture_;
};

}  // namespace brivanta::recording_window
