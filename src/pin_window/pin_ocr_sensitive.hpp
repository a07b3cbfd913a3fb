#pragma once

#include <optional>
#include <string>

#include "annotation/tool.hpp"
#include "pin_window/pin_sensitive_state.hpp"
#include "ui/input.hpp"

namespace brivanta::ui {
class Window;
}  // namespace brivanta::ui

// The sensitive-text review of a pin's recognised image: e-mail addresses, telephone numbers and
// identity numbers found in the recognised text, ticked one by one and covered with one Mosaic or
// Blur object of the pin's annotation layer (one undo step). The review and its mask are the
// capture window's (ocr/sensitive); this is the pin's side: when the panel shows, how a click
// reaches the pin (through the sensitive cell), and the checks against the pin before the mask is
// committed. Masking changes the image under the recognition, so the result goes afterwards.
namespace brivanta::pin_window {

class PinView;

// The source of the current recognition while it can be reviewed: an image's recognition of the
// content shown now, with text selection on, whose text passes the finder's input checks.
std::optional<PinSensitiveSource> pin_sensitive_source_if_current(const PinView& view);

// The window and image geometry with that source; none without a source or a visible image.
std::optional<PinSensitiveLayoutKey> pin_sensitive_layout_key(const PinView& view, const ui::Window& window);

// The window is active with the focus in the pin, text selection is on and the pin is idle, its
// menu closed and no annotation edit under way; outside a press the text layer must also take
// input.
bool pin_sensitive_readiness(const PinView& view, const ui::Window& window, bool press);

bool pin_sensitive_action_is_current(const PinView& view, const PinSensitiveAction& action, const ui::Window& window,
                                     bool press);

// The snapshot an element of the panel drawn now carries.
PinSensitiveAction pin_sensitive_action_snapshot(const PinView& view, PinSensitiveHit hit, std::uint64_t index,
                                                 annotation::Tool tool, const PinSensitiveLayoutKey& layout);

// A press (install) or the release (arm) of a panel element.
void install_or_arm_pin_sensitive_action(PinView& view, bool arm, const PinSensitiveAction& snapshot, ui::Window& window);

// The deferred end of a click: open, toggle, apply or cancel.
void commit_pin_sensitive_action(PinView& view, const PanelTicket& ticket, ui::Window& window);

// Covers the ticked candidates with `tool`; the error text (Chinese) when it was refused, with the
// document as it was.
std::optional<std::string> apply_pin_sensitive_masking(PinView& view, const PinSensitiveAction& action,
                                                       annotation::Tool tool, ui::Window& window);

// From the pin's release: a panel press that this release did not arm is dropped after the frame.
void drop_unarmed_pin_sensitive_click(PinView& view, ui::Window& window);

// Empties the cell and forgets what its panel painted, so that no click counts until the panel
// is painted again; the review stays.
void reset_pin_sensitive_state(PinView& view);

// Empties the cell and drops the review.
void close_pin_sensitive_review(PinView& view);

// Escape with an open review and the pin menu closed closes it.
bool handle_pin_sensitive_escape(PinView& view, const ui::KeyDownEvent& key, ui::Window& window);

// Before each render: a review whose source changed, or a pin that left text selection or is busy,
// closes it; a pending click that no longer fits is dropped.
void check_pin_sensitive_before_render(PinView& view, ui::Window& window);

}  // namespace brivanta::pin_window
