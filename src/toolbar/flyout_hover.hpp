#pragma once

#include <cstdint>
#include <optional>

// The tool flyouts of the group buttons and the recognition button: opened by a click on a
// chevron (pinned) or by hovering (60 ms to open, 120 ms to close), the newest timer winning.
namespace brivanta::toolbar {

inline constexpr std::uint8_t kNoFlyout = 7;
inline constexpr std::uint8_t kRecognizeFlyout = 6;

struct FlyoutState {
    std::uint8_t open = kNoFlyout;
    std::uint8_t hovered = kNoFlyout;
    std::uint8_t pending = kNoFlyout;
    bool pinned = false;
    bool pointer_inside = false;
    std::uint64_t generation = 0;
    friend bool operator==(const FlyoutState&, const FlyoutState&) = default;
};

// A timer to start: it acts only while the generation still has this value.
struct FlyoutTimer {
    std::uint64_t generation = 0;
    int delay_ms = 0;
    friend bool operator==(const FlyoutTimer&, const FlyoutTimer&) = default;
};

// A click on a group's chevron (the host closes its open popup first).
void flyout_chevron_click(FlyoutState& state, std::uint8_t group);
// `may_open`: no popup is open, no other interaction is pending and the editor's gesture allows it.
std::optional<FlyoutTimer> flyout_button_enter(FlyoutState& state, std::uint8_t group, bool may_open);
std::optional<FlyoutTimer> flyout_button_leave(FlyoutState& state, std::uint8_t group);
void flyout_panel_enter(FlyoutState& state);
std::optional<FlyoutTimer> flyout_panel_leave(FlyoutState& state);
void flyout_timer_fired(FlyoutState& state, std::uint64_t generation);
// A row chosen in the flyout closes it.
void close_flyout(FlyoutState& state);

}  // namespace brivanta::toolbar
