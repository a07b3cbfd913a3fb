#include "capture_window/stand_in_toolbar.hpp"

#include <algorithm>

namespace brivanta::capture_window {

namespace {

using capture_view::CaptureAction;
using Kind = capture_view::CaptureActionKind;

struct ButtonSpec {
    const char* label;
    CaptureAction action;
};

CaptureAction tool(annotation::Tool t) { return {Kind::SelectTool, static_cast<std::uint8_t>(t)}; }

}  // namespace

std::vector<StandInButton> stand_in_toolbar(const capture_view::CaptureView& view) {
    const auto area = capture_view::selection_rect(view);
    if (!area || view.closing || view.refresh_job) return {};
    const ButtonSpec specs[] = {
        {"▭", tool(annotation::Tool::Rectangle)}, {"↗", tool(annotation::Tool::Arrow)},
        {"↶", {Kind::Undo}},                      {"↷", {Kind::Redo}},
        {"📌", {Kind::Pin}},                       {"💾", {Kind::Save}},
        {"✕", {Kind::Cancel}},                    {"✓", {Kind::Copy}},
    };
    const float s = view.scale_factor > 0 ? view.scale_factor : 1.0f;
    const float count = static_cast<float>(std::size(specs));
    const float width = count * kStandInButtonSize;
    const float canvas_w = static_cast<float>(capture_view::canvas_width(view)) / s;
    const float canvas_h = static_cast<float>(capture_view::canvas_height(view)) / s;
    const float top = static_cast<float>(area->y) / s;
    const float right = static_cast<float>(std::uint64_t{area->x} + area->width) / s;
    const float bottom = static_cast<float>(std::uint64_t{area->y} + area->height) / s;
    const float gap = 8;
    float y = bottom + gap;
    if (y + kStandInButtonSize > canvas_h) y = top - gap - kStandInButtonSize;
    if (y < 0) y = std::max(bottom - gap - kStandInButtonSize, 0.0f);
    const float x = std::clamp(right - width, 0.0f, std::max(canvas_w - width, 0.0f));
    std::vector<StandInButton> buttons;
    for (std::size_t i = 0; i < std::size(specs); ++i) {
        const auto& spec = specs[i];
        const bool active = spec.action.kind == Kind::SelectTool &&
                            view.editor.tool == static_cast<annotation::Tool>(spec.action.payload);
        buttons.push_back({{{x + static_cast<float>(i) * kStandInButtonSize, y}, {kStandInButtonSize, kStandInButtonSize}},
                           spec.label,
                           spec.action,
                           active});
    }
    return buttons;
}

std::optional<capture_view::CaptureAction> stand_in_toolbar_hit(const std::vector<StandInButton>& buttons, ui::Point point) {
    for (const auto& button : buttons) {
        const auto& b = button.bounds;
        if (point.x >= b.left() && point.x < b.right() && point.y >= b.top() && point.y < b.bottom()) return button.action;
    }
    return std::nullopt;
}

}  // namespace brivanta::capture_window
