#pragma once

#include <bit>
#include <cstdint>
#include <functional>

#include "annotation/tool.hpp"
#include "toolbar/popup_kind.hpp"

// The one currency of every click, menu entry and popup command of the toolbar: a capture action
// word that the host's dispatcher runs. The low byte is the command, the higher bytes its argument.
namespace brivanta::toolbar {

using CaptureAction = std::uint64_t;
using ActionSink = std::function<void(CaptureAction)>;

namespace action {
inline constexpr std::uint8_t kSelectTool = 0;
inline constexpr std::uint8_t kUndo = 1;
inline constexpr std::uint8_t kRedo = 2;
inline constexpr std::uint8_t kDelete = 3;
inline constexpr std::uint8_t kClearAll = 8;
inline constexpr std::uint8_t kRefresh = 12;
inline constexpr std::uint8_t kToolbarFollow = 13;
inline constexpr std::uint8_t kCopy = 15;
inline constexpr std::uint8_t kSave = 17;
inline constexpr std::uint8_t kCustomColor = 22;
inline constexpr std::uint8_t kCancel = 18;
inline constexpr std::uint8_t kLongCapture = 26;
inline constexpr std::uint8_t kRecord = 27;
inline constexpr std::uint8_t kPin = 28;
inline constexpr std::uint8_t kRecognize = 32;
inline constexpr std::uint8_t kDuplicate = 38;
inline constexpr std::uint8_t kGroup = 39;
inline constexpr std::uint8_t kUngroup = 40;
inline constexpr std::uint8_t kEnterGroup = 41;
inline constexpr std::uint8_t kParentGroup = 42;
inline constexpr std::uint8_t kRootGroup = 43;
inline constexpr std::uint8_t kRotateBy = 44;
inline constexpr std::uint8_t kResetRotation = 45;
inline constexpr std::uint8_t kBringToFront = 46;
inline constexpr std::uint8_t kSendToBack = 47;
inline constexpr std::uint8_t kMore = 50;
inline constexpr std::uint8_t kTogglePopup = 55;
}  // namespace action

constexpr CaptureAction capture_action(std::uint8_t command, std::uint64_t argument = 0) {
    return command | (argument << 8);
}
constexpr std::uint8_t action_command(CaptureAction word) { return static_cast<std::uint8_t>(word & 0xFF); }
constexpr std::uint64_t action_argument(CaptureAction word) { return word >> 8; }

constexpr CaptureAction select_tool_action(annotation::Tool tool) {
    return capture_action(action::kSelectTool, static_cast<std::uint8_t>(tool));
}
constexpr CaptureAction toggle_popup_action(PopupKind kind, std::uint8_t sub_index = 0) {
    return capture_action(action::kTogglePopup, static_cast<std::uint64_t>(kind) | (std::uint64_t{sub_index} << 8));
}
// Rotates the selection by `degrees`, carried as the f32's bits in bits 32-63.
constexpr CaptureAction rotate_by_action(float degrees) {
    return action::kRotateBy | (std::uint64_t{std::bit_cast<std::uint32_t>(degrees)} << 32);
}

}  // namespace brivanta::toolbar
