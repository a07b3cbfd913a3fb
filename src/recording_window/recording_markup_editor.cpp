/*
 * Keeps the list of drawn marks and turns pointer input, tool choices and commands into changes to
 * it. A press starts a gesture, moves extend it, and finish_gesture turns it into at most one undo
 * step. A new mark lives in the gesture until then, while a dragged mark changes in place. History
 * consists of whole copies of the list, and the selection is an index into it, so it is cleared
 * whenever a command replaces or shortens the list.
 */
#include "recording_window/recording_markup_editor.hpp"

#include <algorithm>
#include <cmath>

namespace brivanta::recording_window {
namespace {

// How far from a mark a press still picks it, in region pixels.
constexpr std::int32_t kHitTolerance = 4;
// The oldest steps go first once the history is this long, so a long take cannot grow it forever.
constexpr std::size_t kHistorySteps = 100;

// Editing has no kind of its own and falls back to rectangle; press asks only for drawing tools.
MarkKind kind_of(MarkupTool tool) {
    switch (tool) {
        case MarkupTool::arrow: return MarkKind::arrow;
        case MarkupTool::pen: return MarkKind::pen;
        case MarkupTool::highlighter: return MarkKind::highlighter;
        case MarkupTool::edit:
        case MarkupTool::rectangle: break;
    }
    return MarkKind::rectangle;
}

MarkupTool tool_of(MarkKind kind) {
    switch (kind) {
        case MarkKind::arrow: return MarkupTool::arrow;
        case MarkKind::pen: return MarkupTool::pen;
        case MarkKind::highlighter: return MarkupTool::highlighter;
        case MarkKind::rectangle: break;
    }
    return MarkupTool::rectangle;
}

// Splits the alpha from the colour: 0x59FFD54F gives colour 0xFFD54F and opacity 89 / 255, about
// 0.35.
MarkupStyle style_of(const MarkupMark& mark) {
    return {mark.colour & 0xFFFFFF, static_cast<float>(mark.width), static_cast<float>(mark.colour >> 24) / 255.0f};
}

void restyle(MarkupMark& mark, const MarkupStyle& style) {
    mark.colour = markup_argb(style);
    mark.width = static_cast<std::int32_t>(std::lround(style.width));
}

// An arrow needs a length; a rectangle or a stroke is kept from its first pixel.
bool worth_keeping(const MarkupMark& mark) {
    // A click without movement leaves an arrow's two points equal, and finish_gesture then drops
    // it without an undo step.
    return mark.kind != MarkKind::arrow || mark.points.front() != mark.points.back();
}

}  // namespace

std::optional<MarkupTool> markup_tool_of(std::string_view id) {
    // The position is cast straight to the enum, so the ids must stay in the order of MarkupTool's
    // values.
    constexpr std::array<std::string_view, 5> ids{"ann-select", "ann-rect", "ann-arrow", "ann-pen", "ann-highlight"};
    for (std::size_t i = 0; i < ids.size(); ++i)
        if (id == ids[i]) return static_cast<MarkupTool>(i);
    return std::nullopt;
}

std::optional<MarkupCommand> markup_command_of(std::string_view id) {
    // As with the tools, the order must follow MarkupCommand's values.
    constexpr std::array<std::string_view, 4> ids{"ann-undo", "ann-redo", "ann-delete", "ann-clear"};
    for (std::size_t i = 0; i < ids.size(); ++i)
        if (id == ids[i]) return static_cast<MarkupCommand>(i);
    return std::nullopt;
}

RecordingMarkupEditor::RecordingMarkupEditor() {
    // The highlighter starts out wide and translucent; the other tools keep MarkupStyle's
    // defaults.
    tool_style(MarkupTool::highlighter) = {0xFFD54F, 14, 0.35f};
}

// A mark still being drawn is stored before the tool changes. Choosing a drawing tool drops the
// selection, while edit leaves it.
void RecordingMarkupEditor::select_tool(MarkupTool tool) {
    finish_gesture();
    tool_ = tool;
    if (tool != MarkupTool::edit) selected_.reset();
}

bool RecordingMarkupEditor::command_enabled(MarkupCommand command) const {
    switch (command) {
        case MarkupCommand::undo: return can_undo();
        case MarkupCommand::redo: return can_redo();
        case MarkupCommand::delete_selected: return has_selection();
        case MarkupCommand::clear: return has_marks();
    }
    return false;
}

// There is no style during a gesture, which also makes set_style do nothing then. In edit mode it
// is read from the selected mark, otherwise from the tool's own entry.
std::optional<MarkupStyleSnapshot> RecordingMarkupEditor::style() const {
    if (gesture_) return std::nullopt;
    if (tool_ == MarkupTool::edit) {
        if (!selected_) return std::nullopt;
        const MarkupMark& mark = marks_[*selected_];
        return MarkupStyleSnapshot{tool_of(mark.kind), style_of(mark)};
    }
    return MarkupStyleSnapshot{tool_, styles_[static_cast<std::size_t>(tool_)]};
}

void RecordingMarkupEditor::set_style(const MarkupStyleChoice& choice) {
    const auto current = style();
    if (!current) return;
    MarkupStyle style = current->style;
    apply_markup_style_choice(style, choice, current->tool == MarkupTool::highlighter);
    // With a drawing tool the choice affects only marks drawn later, so it makes no undo step.
    if (tool_ != MarkupTool::edit) {
        tool_style(tool_) = style;
        return;
    }
    auto before = marks_;
    restyle(marks_[*selected_], style);
    // Choosing the style a mark already has adds no undo step and leaves the redo list intact.
    if (marks_ != before) remember(std::move(before));
}

void RecordingMarkupEditor::run(MarkupCommand command) {
    if (!command_enabled(command)) return;
    finish_gesture();
    switch (command) {
        case MarkupCommand::undo:
            // The current list moves to the redo side as the newest undo entry takes its place.
            // The selection goes too, since its index may mean another mark in the restored list.
            redo_.push_back(std::exchange(marks_, std::move(undo_.back())));
            undo_.pop_back();
            selected_.reset();
            break;
        case MarkupCommand::redo:
            undo_.push_back(std::exchange(marks_, std::move(redo_.back())));
            redo_.pop_back();
            selected_.reset();
            break;
        case MarkupCommand::delete_selected: {
            auto before = marks_;
            marks_.erase(marks_.begin() + static_cast<std::ptrdiff_t>(*selected_));
            selected_.reset();
            remember(std::move(before));
            break;
        }
        case MarkupCommand::clear:
            remember(std::exchange(marks_, {}));
            selected_.reset();
            break;
    }
}

void RecordingMarkupEditor::press(core::Point<std::int32_t> at) {
    finish_gesture();
    if (tool_ != MarkupTool::edit) {
        const MarkupStyle& style = styles_[static_cast<std::size_t>(tool_)];
        // Both points start at the press; move then drags the last one while the first stays put.
        // Freehand strokes begin with a single sample, as move appends to them.
        MarkupMark mark{kind_of(tool_), {at, at}, markup_argb(style), static_cast<std::int32_t>(std::lround(style.width))};
        if (mark.kind == MarkKind::pen || mark.kind == MarkKind::highlighter) mark.points.pop_back();
        gesture_ = Gesture{std::move(mark), at, {}, false};
        return;
    }
    // The topmost mark under the pointer is picked and moves with it.
    selected_.reset();
    // Marks are painted in list order, so the search runs from the back; with three marks it tries
    // 2, 1, 0.
    for (std::size_t i = marks_.size(); i-- > 0;)
        if (mark_hit(marks_[i], at, kHitTolerance)) {
            selected_ = i;
            gesture_ = Gesture{std::nullopt, at, marks_, false};
            return;
        }
}

void RecordingMarkupEditor::move(core::Point<std::int32_t> at) {
    if (!gesture_ || at == gesture_->last) return;
    if (auto& drawn = gesture_->drawn) {
        if (drawn->kind == MarkKind::pen || drawn->kind == MarkKind::highlighter)
            drawn->points.push_back(at);
        else
            drawn->points.back() = at;
    } else {
        // Shifts by the distance since the last event, not since the press: from x = 10 to 13 and
        // then 15 adds 3 and 2. This relies on `last` being updated after each move.
        for (auto& p : marks_[*selected_].points) {
            p.x += at.x - gesture_->last.x;
            p.y += at.y - gesture_->last.y;
        }
        gesture_->changed = true;
    }
    gesture_->last = at;
}

void RecordingMarkupEditor::release(core::Point<std::int32_t> at) {
    // The release position counts as a final move, so a stroke or shape ends exactly there.
    move(at);
    finish_gesture();
}

void RecordingMarkupEditor::finish_gesture() {
    if (!gesture_) return;
    Gesture done = std::move(*gesture_);
    gesture_.reset();
    if (done.drawn) {
        if (!worth_keeping(*done.drawn)) return;
        auto before = marks_;
        marks_.push_back(std::move(*done.drawn));
        remember(std::move(before));
    } else if (done.changed) {
        // The copy dates from the press, so a whole drag is undone in one step.
        remember(std::move(done.before));
    }
}

// Discards a running gesture without storing it; the tool and the tools' styles are kept.
void RecordingMarkupEditor::reset() {
    gesture_.reset();
    marks_.clear();
    undo_.clear();
    redo_.clear();
    selected_.reset();
}

std::vector<MarkupMark> RecordingMarkupEditor::marks() const {
    auto out = marks_;
    // The mark being drawn comes last, so it shows on top as it will once stored.
    if (gesture_ && gesture_->drawn) out.push_back(*gesture_->drawn);
    return out;
}

// Takes the list as it was before the change. The 101st entry pushes out the oldest, and redo is
// cleared because its lists no longer follow from the new state.
void RecordingMarkupEditor::remember(std::vector<MarkupMark> before) {
    undo_.push_back(std::move(before));
    if (undo_.size() > kHistorySteps) undo_.erase(undo_.begin());
    redo_.clear();
}

}  // namespace brivanta::recording_window
