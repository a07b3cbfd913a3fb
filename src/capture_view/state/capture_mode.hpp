#pragma once

#include <variant>

// The one state the capture view is in as far as the keyboard goes, the first that holds:
// the watermark field takes the typing, the input method composes in the open text, the frozen
// image is being refreshed, the toolbar is dragged by its grip, a pin is being made of the
// document, a save is writing, a popup is open, a text edit is open, or the canvas has the keys.
namespace brivanta::capture_view {

struct CaptureView;

struct TypingWatermark {};
struct ComposingText {};
struct Refreshing {};
struct DraggingToolbar {};
struct HandingOver {};
struct Saving {};
struct InPopup {};
struct EditingText {};
struct OnCanvas {};

using CaptureMode = std::variant<TypingWatermark, ComposingText, Refreshing, DraggingToolbar, HandingOver, Saving,
                                 InPopup, EditingText, OnCanvas>;

CaptureMode capture_mode(const CaptureView& view);
// What the view goes back to once the toolbar drag ends, or once the popup closes.
CaptureMode mode_beneath_toolbar_drag(const CaptureView& view);
CaptureMode mode_beneath_popup(const CaptureView& view);

}  // namespace brivanta::capture_view
