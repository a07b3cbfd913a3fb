/*
 * Moves a pin between its interaction states, which share one variant, so entering a state
 * discards the data of the previous one. A refused start or end returns false and changes nothing.
 * Colour picking is the exception to one state at a time: a window gesture carries it along and
 * hands it back at its end. Pointers into the state's data must not be kept across a state change.
 */
#include "pin_window/state/pin_mode.hpp"

namespace brivanta::pin_window {

const WindowGesture* PinMode::gesture() const {
    const auto* gesturing = std::get_if<PinWindowGesturing>(&state_);
    return gesturing ? &gesturing->gesture : nullptr;
}

WindowGesture* PinMode::gesture() {
    auto* gesturing = std::get_if<PinWindowGesturing>(&state_);
    return gesturing ? &gesturing->gesture : nullptr;
}

// A pick can live in two places, in its own state or inside a gesture, so both are searched.
const PinColourPick* PinMode::picking() const {
    if (const auto* picking = std::get_if<PinPicking>(&state_)) return &picking->colour_pick;
    const auto* gesturing = std::get_if<PinWindowGesturing>(&state_);
    return gesturing && gesturing->picking ? &*gesturing->picking : nullptr;
}

PinColourPick* PinMode::picking() {
    if (auto* picking = std::get_if<PinPicking>(&state_)) return &picking->colour_pick;
    auto* gesturing = std::get_if<PinWindowGesturing>(&state_);
    return gesturing && gesturing->picking ? &*gesturing->picking : nullptr;
}

toolbar::TextField* PinMode::title_editor() const {
    const auto* editing = std::get_if<PinTitleEditing>(&state_);
    return editing ? editing->editor.get() : nullptr;
}

std::optional<ui::Bounds> PinMode::title_editor_bounds() const {
    const auto* editing = std::get_if<PinTitleEditing>(&state_);
    return editing ? editing->editor_bounds : std::nullopt;
}

// The type check keeps a late end from disturbing another state: end_drawing while closing returns
// false and the pin stays closing.
template <class State> bool PinMode::leave() {
    if (!is<State>()) return false;
    state_ = PinIdle{};
    return true;
}

bool PinMode::start_gesture(const WindowGesture& gesture) {
    if (auto* picking = std::get_if<PinPicking>(&state_)) {
        // The new state copies the pick before the assignment destroys the PinPicking that
        // `picking` points into.
        state_ = PinWindowGesturing{gesture, picking->colour_pick};
        return true;
    }
    if (auto* gesturing = std::get_if<PinWindowGesturing>(&state_)) {
        // Only the gesture is replaced, so a pick carried by the earlier one survives.
        gesturing->gesture = gesture;
        return true;
    }
    if (!is<PinIdle>()) return false;
    state_ = PinWindowGesturing{gesture, std::nullopt};
    return true;
}

bool PinMode::end_gesture() {
    auto* gesturing = std::get_if<PinWindowGesturing>(&state_);
    if (!gesturing) return false;
    if (gesturing->picking) {
        state_ = PinPicking{*gesturing->picking};
    } else {
        state_ = PinIdle{};
    }
    return true;
}

bool PinMode::start_drawing() {
    // Starting again while drawing is accepted, so a repeated start needs no end in between.
    if (!is<PinIdle>() && !is<PinDrawing>()) return false;
    state_ = PinDrawing{};
    return true;
}

bool PinMode::end_drawing() { return leave<PinDrawing>(); }

bool PinMode::start_picking(const PinColourPick& pick) {
    if (!is<PinIdle>()) return false;
    state_ = PinPicking{pick};
    return true;
}

bool PinMode::end_picking() {
    // Clearing the carried pick means end_gesture will later go to idle instead of back to
    // picking. A gesture without a pick falls through to `leave`, which returns false.
    if (auto* gesturing = std::get_if<PinWindowGesturing>(&state_); gesturing && gesturing->picking) {
        gesturing->picking.reset();
        return true;
    }
    return leave<PinPicking>();
}

bool PinMode::start_title_edit(std::shared_ptr<toolbar::TextField> editor) {
    if (!is<PinIdle>()) return false;
    // The bounds stay empty until title_editor_drawn reports the first drawing.
    state_ = PinTitleEditing{std::move(editor), std::nullopt};
    return true;
}

void PinMode::title_editor_drawn(const ui::Bounds& bounds) {
    if (auto* editing = std::get_if<PinTitleEditing>(&state_)) editing->editor_bounds = bounds;
}

bool PinMode::end_title_edit() { return leave<PinTitleEditing>(); }

bool PinMode::start_fitting() {
    // Fitting displaces any other state, including an open title input or a carried pick, but must
    // not overwrite a close under way.
    if (is<PinClosing>()) return false;
    state_ = PinFitting{};
    return true;
}

bool PinMode::end_fitting() { return leave<PinFitting>(); }

void PinMode::start_closing() { state_ = PinClosing{}; }

// The state before closing was not saved, so the pin returns to idle.
bool PinMode::end_closing() { return leave<PinClosing>(); }

}  // namespace brivanta::pin_window
