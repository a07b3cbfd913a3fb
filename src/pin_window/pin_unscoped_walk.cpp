/*
 * Picks out the pins of the given processes that no workspace owns and applies one command to each
 * of them. The process test comes first, as it needs no request to the window system, while the
 * two property tests read from each window that is left.
 */
#include "pin_window/pin_unscoped_walk.hpp"

#include <algorithm>

#include "pin/workspace/pin_control_wire.hpp"
#include "pin_window/pin_startup.hpp"
#include "platform/window_attributes.hpp"
#include "platform/window_system.hpp"

namespace brivanta::pin_window {

core::Result<std::uint32_t> walk_unscoped_pins(std::span<const std::int32_t> process_ids, UnscopedPinCommand command) {
    auto& system = platform::window_system();
    BRIVANTA_TRY(const auto windows, system.top_level_windows());
    std::uint32_t matched = 0;
    for (const auto& window : windows) {
        if (std::find(process_ids.begin(), process_ids.end(), window.pid) == process_ids.end()) continue;
        // A pin's mark names the window itself; a property never set reads as 0.
        if (system.get_window_property(window.id, kPinMarkProperty).value_or(0) != window.id) continue;
        if (system.get_window_property(window.id, pin::kPinScopeProperty).value_or(0) != 0) continue;
        // Counted before the command runs, so a pin that refuses it is still part of the result.
        ++matched;
        switch (command) {
            case UnscopedPinCommand::hide: (void)platform::set_window_shown(window.id, false); break;
            // Click-through goes off before the window appears, so a pin that is shown can already
            // take the pointer.
            case UnscopedPinCommand::interactive:
                (void)platform::set_window_click_through(window.id, false);
                (void)platform::set_window_shown(window.id, true);
                break;
            case UnscopedPinCommand::show: (void)platform::set_window_shown(window.id, true); break;
            case UnscopedPinCommand::close:
                (void)system.post_window_message(window.id, platform::kWmClose, 0, 0);
                break;
        }
    }
    return matched;
}

}  // namespace brivanta::pin_window
