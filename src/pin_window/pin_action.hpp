#pragma once

#include <bit>
#include <cstdint>
#include <optional>
#include <string_view>

#include "ui/input.hpp"

// The one command value of a pin window: the pin menu, the toolbar, the buttons, the key map, the
// wheel and the self-tests build a `PinAction`, and `run_pin_action` carries it out.
namespace brivanta::pin_window {

// Action codes (the low byte). 42 is the key map's "no action".
enum class PinCode : std::uint8_t {
    ManagePins = 0,
    Copy = 1,
    Save = 2,
    QuickSave = 3,
    Edit = 4,
    Crop = 5,
    Duplicate = 6,
    SetZoom = 7,
    SetWheelAnchor = 8,
    FitScreen = 9,
    OriginalSize = 10,
    SetOpacity = 11,
    ToggleThumbnail = 12,
    ToggleTopmost = 13,
    ToggleShadow = 14,
    ToggleAnnotations = 15,
    ToggleLock = 16,
    ToggleClickThrough = 17,
    Hide = 18,
    Close = 19,
    Chrome = 20,
    Rotate = 21,
    FlipHorizontal = 22,
    FlipVertical = 23,
    Grayscale = 24,
    Invert = 25,
    Brightness = 26,
    ResetAdjustments = 27,
    UndoAdjustment = 28,
    RedoAdjustment = 29,
    ToggleTextSelection = 30,
    RecognizeText = 31,
    ScanQr = 32,
    CopyText = 33,
    CopySelectedText = 34,
    CopyParagraphText = 35,
    CopyTable = 36,
    ApplyMark = 37,
    SetMarkColor = 38,
    ClearTextSelection = 39,
    PickColor = 40,
    SetTitle = 41,
    None = 42,
};

inline constexpr std::uint8_t kPinCodeCount = 42;

// Packed as: bits 0-7 code, 8-15 a small parameter (u8), 16-31 a delta (i16), 32-63 a wide
// parameter (an f32 zoom, or 0xRRGGBB in the low 24 bits).
struct PinAction {
    std::uint64_t bits = static_cast<std::uint64_t>(PinCode::None);

    static constexpr PinAction of(PinCode code) { return {static_cast<std::uint64_t>(code)}; }
    static constexpr PinAction with_small(PinCode code, std::uint8_t value) {
        return {static_cast<std::uint64_t>(code) | (std::uint64_t{value} << 8)};
    }
    static constexpr PinAction with_delta(PinCode code, std::int16_t delta) {
        return {static_cast<std::uint64_t>(code) | (std::uint64_t{static_cast<std::uint16_t>(delta)} << 16)};
    }
    static constexpr PinAction with_zoom(PinCode code, float zoom) {
        return {static_cast<std::uint64_t>(code) | (std::uint64_t{std::bit_cast<std::uint32_t>(zoom)} << 32)};
    }
    static constexpr PinAction with_colour(PinCode code, std::uint32_t rgb) {
        return {static_cast<std::uint64_t>(code) | (std::uint64_t{rgb & 0xFFFFFFu} << 32)};
    }

    constexpr std::uint8_t raw_code() const { return static_cast<std::uint8_t>(bits & 0xFF); }
    // The code, or none for a byte beyond the table.
    constexpr std::optional<PinCode> code() const {
        if (raw_code() >= kPinCodeCount) return std::nullopt;
        return static_cast<PinCode>(raw_code());
    }
    constexpr std::uint8_t small() const { return static_cast<std::uint8_t>((bits >> 8) & 0xFF); }
    constexpr std::int16_t delta() const { return static_cast<std::int16_t>((bits >> 16) & 0xFFFF); }
    constexpr float zoom() const { return std::bit_cast<float>(static_cast<std::uint32_t>(bits >> 32)); }
    constexpr std::uint32_t colour() const { return static_cast<std::uint32_t>(bits >> 32) & 0xFFFFFFu; }

    friend constexpr bool operator==(PinAction, PinAction) = default;
};

// The self-test guards' name of an output action ("Copy", "Save", ...), or "" for the others.
std::string_view pin_action_output_name(PinCode code);

// What the key map needs to know beside the key itself.
struct PinKeyContext {
    bool annotation_toolbar_shown = false;
    bool annotation_edit_in_progress = false;
};

// The action of a key press by the pin key map; code 42 when the key maps to nothing.
// `key` is the UI layer's lower-case key name ("c", "escape", "0", "f2", ...).
PinAction pin_action_for_key(std::string_view key, const ui::Modifiers& modifiers, const PinKeyContext& context);

// True when a held, repeating key must not run the action again (toggles and one-shots).
bool pin_action_ignores_repeat(PinAction action, bool recognition_task_exists);

} // namespace brivanta::pin_window
