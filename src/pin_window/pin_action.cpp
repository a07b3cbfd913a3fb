/*
 * Maps key presses to packed pin actions, and tells an action code's output name and whether a
 * repeating key may run it again. A press is sorted by its modifiers, checked against the pin's
 * context, and then looked up in one of two constant tables. Nothing here runs an action or keeps
 * state. An unmapped key yields the empty action, whose code() is none, and run_pin_action returns
 * at once on it.
 */
#include "pin_window/pin_action.hpp"

#include <array>

namespace brivanta::pin_window {

namespace {

constexpr PinAction kNone = PinAction::none();

struct KeyRow {
    std::string_view key;
    PinAction action;
};

// Ctrl held without Alt or the Windows key (Shift apart: the rows name it).
constexpr std::array<KeyRow, 8> kCtrlKeys{{
    {"c", PinAction::of(PinCode::Copy)},
    {"s", PinAction::of(PinCode::Save)},
    {"z", PinAction::of(PinCode::UndoAdjustment)},
    {"y", PinAction::of(PinCode::RedoAdjustment)},
    {"w", PinAction::of(PinCode::Close)},
    {"d", PinAction::of(PinCode::Duplicate)},
    {"t", PinAction::of(PinCode::ToggleClickThrough)},
    {"0", PinAction::of(PinCode::OriginalSize)},
}};

// Reached only with no modifier held. Key 2 passes 255 because the parameter is unsigned and the
// runner keeps its low two bits: 255 & 3 = 3 quarter turns, the reverse of key 1's single turn.
// Key 8's -10 is stored as 65526 in its 16 bits and reads back as -10.
constexpr std::array<KeyRow, 21> kPlainKeys{{
    {"escape", PinAction::of(PinCode::Close)},
    {"y", PinAction::of(PinCode::ToggleShadow)},
    {"h", PinAction::of(PinCode::ToggleAnnotations)},
    {"space", PinAction::of(PinCode::Chrome)},
    {"l", PinAction::of(PinCode::ToggleLock)},
    {"t", PinAction::of(PinCode::ToggleTopmost)},
    {"tab", PinAction::of(PinCode::ToggleThumbnail)},
    {"f", PinAction::of(PinCode::FitScreen)},
    {"e", PinAction::of(PinCode::ToggleTextSelection)},
    {"o", PinAction::of(PinCode::RecognizeText)},
    {"f2", PinAction::of(PinCode::SetTitle)},
    {"1", PinAction::with_small(PinCode::Rotate, 1)},
    {"2", PinAction::with_small(PinCode::Rotate, 255)},
    {"3", PinAction::of(PinCode::FlipHorizontal)},
    {"4", PinAction::of(PinCode::FlipVertical)},
    {"5", PinAction::of(PinCode::Grayscale)},
    {"6", PinAction::of(PinCode::Invert)},
    {"7", PinAction::with_delta(PinCode::Brightness, 10)},
    {"8", PinAction::with_delta(PinCode::Brightness, -10)},
    {"0", PinAction::of(PinCode::ResetAdjustments)},
    {"enter", PinAction::of(PinCode::Copy)},
}};

// The first matching row wins, so a second row for the same key would never be reached.
template <std::size_t N> PinAction find_key(const std::array<KeyRow, N>& rows, std::string_view key) {
    for (const auto& row : rows) {
        if (row.key == key) return row.action;
    }
    return kNone;
}

} // namespace

std::string_view pin_action_output_name(PinCode code) {
    switch (code) {
    case PinCode::Copy: return "Copy";
    case PinCode::Save: return "Save";
    case PinCode::QuickSave: return "QuickSave";
    case PinCode::Edit: return "Edit";
    case PinCode::Crop: return "Crop";
    case PinCode::Duplicate: return "Duplicate";
    case PinCode::Hide: return "Hide";
    case PinCode::Close: return "Close";
    case PinCode::Chrome: return "Chrome";
    case PinCode::CopyText: return "CopyText";
    case PinCode::CopyParagraphText: return "CopyParagraphText";
    default: return {};
    }
}

PinAction pin_action_for_key(std::string_view key, const ui::Modifiers& modifiers, const PinKeyContext& context) {
    // This branch always returns, so a Ctrl chord never falls through to the plain keys: Ctrl+F
    // does nothing instead of fitting the screen.
    if (modifiers.control && !modifiers.alt && !modifiers.platform) {
        if (modifiers.shift) {
            if (key == "c") return PinAction::of(PinCode::CopyText);
            if (key == "s") return PinAction::of(PinCode::QuickSave);
            if (key == "z") return PinAction::of(PinCode::RedoAdjustment);
            return kNone;
        }
        // Ctrl+Z still passes during an annotation edit, while Ctrl+Y and Ctrl+W are held back.
        if (context.annotation_edit_in_progress && (key == "w" || key == "y" || key == "h")) return kNone;
        return find_key(kCtrlKeys, key);
    }
    const bool plain = !modifiers.control && !modifiers.alt && !modifiers.shift && !modifiers.platform;
    if (!plain) return kNone;
    // Must come before the lookup, as the table maps Enter to Copy whatever the toolbar's state.
    if (key == "enter" && !context.annotation_toolbar_shown) return kNone;
    if (context.annotation_edit_in_progress && (key == "y" || key == "h")) return kNone;
    return find_key(kPlainKeys, key);
}

bool pin_action_ignores_repeat(PinAction action, bool recognition_task_exists) {
    const auto code = action.code();
    if (!code) return false;
    switch (*code) {
    case PinCode::ToggleThumbnail:
    case PinCode::ToggleTopmost:
    case PinCode::ToggleShadow:
    case PinCode::ToggleAnnotations:
    case PinCode::ToggleLock:
    case PinCode::ToggleClickThrough:
    case PinCode::Close:
    case PinCode::Chrome:
    case PinCode::FlipHorizontal:
    case PinCode::FlipVertical:
    case PinCode::Grayscale:
    case PinCode::Invert:
    case PinCode::ToggleTextSelection:
    case PinCode::RecognizeText: return true;
    // The one answer that depends on more than the code.
    case PinCode::CopyText: return recognition_task_exists;
    // Brightness, Rotate, undo and redo land here, so a held 7 can keep raising the brightness by
    // 10.
    default: return false;
    }
}

} // namespace brivanta::pin_window
