#pragma once

#include <bit>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/code_table.hpp"
#include "settings/settings_record.hpp"
#include "ui/input.hpp"

// The one command value of a pin window: the pin menu, the toolbar, the buttons, the key map, the
// wheel and the self-tests build a `PinAction`, and `run_pin_action` carries it out.
namespace brivanta::pin_window {

// What a pin can be told to do. Each command's number (the packed value's low byte, which the
// stored examples and the self-test reports carry) is given once, in `kPinCodeNumbers`.
enum class PinCode : std::uint8_t {
    ManagePins,
    Copy,
    Save,
    QuickSave,
    Edit,
    Crop,
    Duplicate,
    SetZoom,
    SetWheelAnchor,
    FitScreen,
    OriginalSize,
    SetOpacity,
    ToggleThumbnail,
    ToggleTopmost,
    ToggleShadow,
    ToggleAnnotations,
    ToggleLock,
    ToggleClickThrough,
    Hide,
    Close,
    Chrome,
    Rotate,
    FlipHorizontal,
    FlipVertical,
    Grayscale,
    Invert,
    Brightness,
    ResetAdjustments,
    UndoAdjustment,
    RedoAdjustment,
    ToggleTextSelection,
    RecognizeText,
    ScanQr,
    CopyText,
    CopySelectedText,
    CopyParagraphText,
    CopyTable,
    ApplyMark,
    SetMarkColor,
    ClearTextSelection,
    PickColor,
    SetTitle,
};
// A new command goes after this one, and this moves to it.
inline constexpr PinCode kLastPinCode = PinCode::SetTitle;

using PinCodeNumbers = core::CodeTable<PinCode, std::uint8_t, 42>;
inline constexpr PinCodeNumbers kPinCodeNumbers{{{
    {PinCode::ManagePins, 0},         {PinCode::Copy, 1},
    {PinCode::Save, 2},               {PinCode::QuickSave, 3},
    {PinCode::Edit, 4},               {PinCode::Crop, 5},
    {PinCode::Duplicate, 6},          {PinCode::SetZoom, 7},
    {PinCode::SetWheelAnchor, 8},     {PinCode::FitScreen, 9},
    {PinCode::OriginalSize, 10},      {PinCode::SetOpacity, 11},
    {PinCode::ToggleThumbnail, 12},   {PinCode::ToggleTopmost, 13},
    {PinCode::ToggleShadow, 14},      {PinCode::ToggleAnnotations, 15},
    {PinCode::ToggleLock, 16},        {PinCode::ToggleClickThrough, 17},
    {PinCode::Hide, 18},              {PinCode::Close, 19},
    {PinCode::Chrome, 20},            {PinCode::Rotate, 21},
    {PinCode::FlipHorizontal, 22},    {PinCode::FlipVertical, 23},
    {PinCode::Grayscale, 24},         {PinCode::Invert, 25},
    {PinCode::Brightness, 26},        {PinCode::ResetAdjustments, 27},
    {PinCode::UndoAdjustment, 28},    {PinCode::RedoAdjustment, 29},
    {PinCode::ToggleTextSelection, 30}, {PinCode::RecognizeText, 31},
    {PinCode::ScanQr, 32},            {PinCode::CopyText, 33},
    {PinCode::CopySelectedText, 34},  {PinCode::CopyParagraphText, 35},
    {PinCode::CopyTable, 36},         {PinCode::ApplyMark, 37},
    {PinCode::SetMarkColor, 38},      {PinCode::ClearTextSelection, 39},
    {PinCode::PickColor, 40},         {PinCode::SetTitle, 41},
}}};
static_assert(kPinCodeNumbers.covers_through(kLastPinCode));

// The low byte of the key map's "no action": beyond the table.
inline constexpr std::uint8_t kNoPinActionNumber = 42;

// The wheel anchor's number in the packed value (SetWheelAnchor's parameter).
using ZoomAnchorNumbers = core::CodeTable<settings::PinZoomAnchor, std::uint8_t, 3>;
inline constexpr ZoomAnchorNumbers kZoomAnchorNumbers{{{
    {settings::PinZoomAnchor::top_left, 0},
    {settings::PinZoomAnchor::pointer, 1},
    {settings::PinZoomAnchor::center, 2},
}}};
static_assert(kZoomAnchorNumbers.covers_through(settings::PinZoomAnchor::center));

// Packed as: bits 0-7 the code's number, 8-15 a small parameter (u8), 16-31 a delta (i16), 32-63
// a wide parameter (an f32 zoom, or 0xRRGGBB in the low 24 bits).
struct PinAction {
    std::uint64_t bits = kNoPinActionNumber;

    static constexpr PinAction none() { return {}; }
    static constexpr PinAction of(PinCode code) { return {kPinCodeNumbers.number(code)}; }
    static constexpr PinAction with_small(PinCode code, std::uint8_t value) {
        return {of(code).bits | (std::uint64_t{value} << 8)};
    }
    static constexpr PinAction with_delta(PinCode code, std::int16_t delta) {
        return {of(code).bits | (std::uint64_t{static_cast<std::uint16_t>(delta)} << 16)};
    }
    static constexpr PinAction with_zoom(PinCode code, float zoom) {
        return {of(code).bits | (std::uint64_t{std::bit_cast<std::uint32_t>(zoom)} << 32)};
    }
    static constexpr PinAction with_colour(PinCode code, std::uint32_t rgb) {
        return {of(code).bits | (std::uint64_t{rgb & 0xFFFFFFu} << 32)};
    }
    static constexpr PinAction with_anchor(settings::PinZoomAnchor anchor) {
        return with_small(PinCode::SetWheelAnchor, kZoomAnchorNumbers.number(anchor));
    }

    constexpr std::uint8_t raw_code() const { return static_cast<std::uint8_t>(bits & 0xFF); }
    // The code, or none for a number the table lacks.
    constexpr std::optional<PinCode> code() const { return kPinCodeNumbers.value(raw_code()); }
    constexpr std::uint8_t small() const { return static_cast<std::uint8_t>((bits >> 8) & 0xFF); }
    constexpr std::int16_t delta() const { return static_cast<std::int16_t>((bits >> 16) & 0xFFFF); }
    constexpr float zoom() const { return std::bit_cast<float>(static_cast<std::uint32_t>(bits >> 32)); }
    constexpr std::uint32_t colour() const { return static_cast<std::uint32_t>(bits >> 32) & 0xFFFFFFu; }
    // The wheel anchor of a SetWheelAnchor value; a number beyond the table is the image centre.
    constexpr settings::PinZoomAnchor anchor() const {
        return kZoomAnchorNumbers.value(small()).value_or(settings::PinZoomAnchor::center);
    }

    friend constexpr bool operator==(PinAction, PinAction) = default;
};

// The self-test guards' name of an output action ("Copy", "Save", ...), or "" for the others.
std::string_view pin_action_output_name(PinCode code);

// What the key map needs to know beside the key itself.
struct PinKeyContext {
    bool annotation_toolbar_shown = false;
    bool annotation_edit_in_progress = false;
};

// The action of a key press by the pin key map; `PinAction::none()` when the key maps to nothing.
// `key` is the UI layer's lower-case key name ("c", "escape", "0", "f2", ...).
PinAction pin_action_for_key(std::string_view key, const ui::Modifiers& modifiers, const PinKeyContext& context);

// True when a held, repeating key must not run the action again (toggles and one-shots).
bool pin_action_ignores_repeat(PinAction action, bool recognition_task_exists);

} // namespace brivanta::pin_window
