#pragma once

#include <bit>
#include <cstdint>
#include <functional>
#include <optional>

#include "annotation/tool.hpp"
#include "core/code_table.hpp"
#include "toolbar/popup_kind.hpp"

// The one currency of every click, menu entry and popup command of the toolbar: a capture action
// word that the host's dispatcher runs. The low byte is the command's number, the higher bytes its
// argument. The capture view runs the same commands, so both read one numbering.
namespace brivanta::toolbar {

// What the capture toolbar, its menus and the capture window's keys can ask for. Each command's
// number (the word's low byte) is given once, in `kCaptureCommandNumbers`.
enum class CaptureCommand : std::uint8_t {
    SelectTool,
    Undo,
    Redo,
    DeleteSelection,
    DeleteNode,
    ApplyLasso,
    ClearLasso,
    StraightenArrow,
    ClearAll,
    SelectCurrentScreen,
    SelectAll,
    Reselect,
    Refresh,
    ToolbarFollow,
    ToggleHelp,
    Finish,
    Copy,
    Save,
    Cancel,
    OpenSettings,
    OpenHistory,
    ScanQr,
    PickColor,
    ToggleMagnifier,
    ToggleGuides,
    ToggleMousePointer,
    LongCapture,
    Record,
    Pin,
    LiveWindowPin,
    RecognizeText,
    RecognizeTable,
    RecognizeMenu,
    TranslateImage,
    ControlText,
    StartSmartMosaic,
    SetSmartEffectKind,
    QuickSave,
    Duplicate,
    GroupObjects,
    UngroupObjects,
    EnterGroup,
    ExitGroup,
    RootGroup,
    RotateSelection,
    ResetRotation,
    BringToFront,
    SendToBack,
    EditText,
    CycleTheme,
    ToggleMore,
    OpenImage,
    FitToWindow,
    ActualSize,
    ZoomBy,
    TogglePopup,
};

inline constexpr CaptureCommand kLastCaptureCommand = CaptureCommand::TogglePopup;

using CaptureCommandNumbers = core::CodeTable<CaptureCommand, std::uint8_t, 56>;
inline constexpr CaptureCommandNumbers kCaptureCommandNumbers{{{
    {CaptureCommand::SelectTool, 0},        {CaptureCommand::Undo, 1},
    {CaptureCommand::Redo, 2},              {CaptureCommand::DeleteSelection, 3},
    {CaptureCommand::DeleteNode, 4},        {CaptureCommand::ApplyLasso, 5},
    {CaptureCommand::ClearLasso, 6},        {CaptureCommand::StraightenArrow, 7},
    {CaptureCommand::ClearAll, 8},          {CaptureCommand::SelectCurrentScreen, 9},
    {CaptureCommand::SelectAll, 10},        {CaptureCommand::Reselect, 11},
    {CaptureCommand::Refresh, 12},          {CaptureCommand::ToolbarFollow, 13},
    {CaptureCommand::ToggleHelp, 14},       {CaptureCommand::Finish, 15},
    {CaptureCommand::Copy, 16},             {CaptureCommand::Save, 17},
    {CaptureCommand::Cancel, 18},           {CaptureCommand::OpenSettings, 19},
    {CaptureCommand::OpenHistory, 20},      {CaptureCommand::ScanQr, 21},
    {CaptureCommand::PickColor, 22},        {CaptureCommand::ToggleMagnifier, 23},
    {CaptureCommand::ToggleGuides, 24},     {CaptureCommand::ToggleMousePointer, 25},
    {CaptureCommand::LongCapture, 26},      {CaptureCommand::Record, 27},
    {CaptureCommand::Pin, 28},              {CaptureCommand::LiveWindowPin, 29},
    {CaptureCommand::RecognizeText, 30},    {CaptureCommand::RecognizeTable, 31},
    {CaptureCommand::RecognizeMenu, 32},    {CaptureCommand::TranslateImage, 33},
    {CaptureCommand::ControlText, 34},      {CaptureCommand::StartSmartMosaic, 35},
    {CaptureCommand::SetSmartEffectKind, 36},{CaptureCommand::QuickSave, 37},
    {CaptureCommand::Duplicate, 38},        {CaptureCommand::GroupObjects, 39},
    {CaptureCommand::UngroupObjects, 40},   {CaptureCommand::EnterGroup, 41},
    {CaptureCommand::ExitGroup, 42},        {CaptureCommand::RootGroup, 43},
    {CaptureCommand::RotateSelection, 44},  {CaptureCommand::ResetRotation, 45},
    {CaptureCommand::BringToFront, 46},     {CaptureCommand::SendToBack, 47},
    {CaptureCommand::EditText, 48},         {CaptureCommand::CycleTheme, 49},
    {CaptureCommand::ToggleMore, 50},       {CaptureCommand::OpenImage, 51},
    {CaptureCommand::FitToWindow, 52},      {CaptureCommand::ActualSize, 53},
    {CaptureCommand::ZoomBy, 54},           {CaptureCommand::TogglePopup, 55},
}}};
static_assert(kCaptureCommandNumbers.covers_through(kLastCaptureCommand));

using CaptureAction = std::uint64_t;
using ActionSink = std::function<void(CaptureAction)>;

constexpr CaptureAction capture_action(CaptureCommand command, std::uint64_t argument = 0) {
    return kCaptureCommandNumbers.number(command) | (argument << 8);
}
// The word's command; none for a low byte no command has.
constexpr std::optional<CaptureCommand> action_command(CaptureAction word) {
    return kCaptureCommandNumbers.value(static_cast<std::uint8_t>(word & 0xFF));
}
constexpr std::uint64_t action_argument(CaptureAction word) { return word >> 8; }

constexpr CaptureAction select_tool_action(annotation::Tool tool) {
    return capture_action(CaptureCommand::SelectTool, static_cast<std::uint8_t>(tool));
}
constexpr CaptureAction toggle_popup_action(PopupKind kind, std::uint8_t sub_index = 0) {
    return capture_action(CaptureCommand::TogglePopup, static_cast<std::uint64_t>(kind) | (std::uint64_t{sub_index} << 8));
}
// Rotates the selection by `degrees`, carried as the f32's bits in bits 32-63.
constexpr CaptureAction rotate_by_action(float degrees) {
    return capture_action(CaptureCommand::RotateSelection) | (std::uint64_t{std::bit_cast<std::uint32_t>(degrees)} << 32);
}

}  // namespace brivanta::toolbar
