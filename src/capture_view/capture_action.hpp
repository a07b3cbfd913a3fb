#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// The capture window's command value: every command that is not a pointer gesture (toolbar,
// keys, menus, quick actions) reaches the dispatcher as one of these.
namespace brivanta::capture_view {

enum class CaptureActionKind : std::uint8_t {
    SelectTool = 0,
    Undo = 1,
    Redo = 2,
    DeleteSelection = 3,
    DeleteNode = 4,
    ApplyLasso = 5,
    ClearLasso = 6,
    StraightenArrow = 7,
    ClearAll = 8,
    SelectCurrentScreen = 9,
    SelectAll = 10,
    Reselect = 11,
    Refresh = 12,
    ToolbarFollow = 13,
    ToggleHelp = 14,
    Finish = 15,
    Copy = 16,
    Save = 17,
    Cancel = 18,
    OpenSettings = 19,
    OpenHistory = 20,
    ScanQr = 21,
    PickColor = 22,
    ToggleMagnifier = 23,
    ToggleGuides = 24,
    ToggleMousePointer = 25,
    LongCapture = 26,
    Record = 27,
    Pin = 28,
    LiveWindowPin = 29,
    RecognizeText = 30,
    RecognizeTable = 31,
    RecognizeMenu = 32,
    TranslateImage = 33,
    ControlText = 34,
    StartSmartMosaic = 35,
    SetSmartEffectKind = 36,
    QuickSave = 37,
    Duplicate = 38,
    GroupObjects = 39,
    UngroupObjects = 40,
    EnterGroup = 41,
    ExitGroup = 42,
    RootGroup = 43,
    RotateSelection = 44,
    ResetRotation = 45,
    BringToFront = 46,
    SendToBack = 47,
    EditText = 48,
    CycleTheme = 49,
    ToggleMore = 50,
    OpenImage = 51,
    FitToWindow = 52,
    ActualSize = 53,
    ZoomBy = 54,
    TogglePopup = 55,
};

inline constexpr std::uint8_t kCaptureActionKinds = 56;

struct CaptureAction {
    CaptureActionKind kind = CaptureActionKind::SelectTool;
    std::uint8_t payload = 0;  // tool, sub-choice, popup kind or level
    std::uint8_t page = 0;     // popup page (TogglePopup only)
    float value = 0;           // angle in degrees (RotateSelection) or zoom factor (ZoomBy)
    friend bool operator==(const CaptureAction&, const CaptureAction&) = default;
};

// The kind of a byte read from outside (a stored recipe, a test script); none past the last kind.
std::optional<CaptureActionKind> capture_action_kind(std::uint8_t value);

// The eight kinds that are also actions of the UI framework's action system, by their name in the
// "CaptureView" namespace; empty for the others.
std::string_view framework_action_name(CaptureActionKind kind);
inline constexpr std::string_view kCaptureActionNamespace = "CaptureView";

}  // namespace brivanta::capture_view
