#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "toolbar/capture_action.hpp"

// The capture window's command value: every command that is not a pointer gesture (toolbar,
// keys, menus, quick actions) reaches the dispatcher as one of these.
namespace brivanta::capture_view {

// The toolbar's commands are the view's: one numbering for the action word and the view.
using CaptureActionKind = toolbar::CaptureCommand;

struct CaptureAction {
    CaptureActionKind kind = CaptureActionKind::SelectTool;
    std::uint8_t payload = 0;  // tool, sub-choice, popup kind or level
    std::uint8_t page = 0;     // popup page (TogglePopup only)
    float value = 0;           // angle in degrees (RotateSelection) or zoom factor (ZoomBy)
    friend bool operator==(const CaptureAction&, const CaptureAction&) = default;
};

// The eight kinds that are also actions of the UI framework's action system, by their name in the
// "CaptureView" namespace; empty for the others.
std::string_view framework_action_name(CaptureActionKind kind);
inline constexpr std::string_view kCaptureActionNamespace = "CaptureView";

}  // namespace brivanta::capture_view
