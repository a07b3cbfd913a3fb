#pragma once

#include <cstdint>
#include <variant>

// The pin command value shared by the pin menu, the pin's shortcuts and its toolbar. The codes are
// the numbers the pin's action runner and the self-test reports use: append only.
namespace brivanta::pin_window {

enum class PinActionCode : std::uint8_t {
    ManagePins = 0,
    Copy = 1,
    Save = 2,
    QuickSave = 3,
    EditCopy = 4,
    CropCopy = 5,
    PinAnotherCopy = 6,
    Zoom = 7,            // payload: zoom factor (float)
    WheelAnchor = 8,     // payload: 0 image top-left, 1 pointer, 2 image centre (uint8)
    FitScreen = 9,
    OriginalSize = 10,
    Opacity = 11,        // payload: alpha, 255 opaque (uint8)
    Thumbnail = 12,
    Topmost = 13,
    WindowShadow = 14,
    AnnotationPreview = 15,
    Lock = 16,
    ClickThrough = 17,
    Hide = 18,
    Close = 19,
    Chrome = 20,
    Rotate = 21,          // payload: quarter turns, +1 right, −1 left (int8)
    FlipHorizontal = 22,
    FlipVertical = 23,
    Grayscale = 24,
    Invert = 25,
    Brightness = 26,      // payload: percent (int16)
    ResetAdjustments = 27,
    Undo = 28,
    Redo = 29,
    TextSelection = 30,
    RecognizeAgain = 31,
    ScanQr = 32,
    CopyAllText = 33,
    CopyParagraph = 35,
    CopyTable = 36,
    MarkAll = 37,         // payload: 0 highlight, 1 underline, 2 wave, 3 strike (uint8)
    NextMarkColor = 38,   // payload: 0xRRGGBB (uint32)
    ClearTextSelection = 39,
    PickColor = 40,
    SetTitle = 41,
};

using PinActionPayload = std::variant<std::monostate, float, std::int8_t, std::uint8_t, std::int16_t, std::uint32_t>;

struct PinCommand {
    PinActionCode code = PinActionCode::ManagePins;
    PinActionPayload payload;

    friend bool operator==(const PinCommand&, const PinCommand&) = default;
};

// Where a chosen command goes: the pin view's action runner, which owns every message and refusal.
class PinActionSink {
public:
    virtual ~PinActionSink() = default;
    virtual void run_pin_action(const PinCommand& action) = 0;
};

}  // namespace brivanta::pin_window
