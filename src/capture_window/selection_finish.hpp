#pragma once

#include "settings/selection_style_store.hpp"

namespace brivanta::capture_window {

using settings::SelectionFinishStyle;

// The finish where a capture's own finish does not apply: every flag off, so it changes nothing.
inline constexpr SelectionFinishStyle kPlainFinish{12, 0xFF000000, 10, 0.36f, 0xFFFFFFFF, 2, 0, 0, 0, 0, 0};

// What the capture view's states ask for: pin editing, a long clip or region mode output the
// plain finish; otherwise the view's own style, clamped.
enum class FinishContext : std::uint8_t { Capture, PinEditing, LongClip, Region };

SelectionFinishStyle effective_selection_finish_style(const SelectionFinishStyle& own, FinishContext context);

// The style with its corner, shadow and border switched off; sizes and colours stay.
SelectionFinishStyle cleared_selection_finish_style(SelectionFinishStyle style);

}  // namespace brivanta::capture_window
