#pragma once

#include <cstdint>

#include "core/bilingual_text.hpp"

// Where an animation's playback stands, as the toolbar and the properties panel say it.
namespace brivanta::viewer {

enum class AnimationState : std::uint8_t {
    Loading = 0, Playing = 1, Paused = 2, WaitingForInput = 3, Ended = 4, Canceled = 5, Failed = 6,
};

// A canceled or failed playback takes no controls but a restart.
inline bool animation_stopped(AnimationState state) { return state >= AnimationState::Canceled; }
// The states in which the toolbar offers Pause rather than Play.
inline bool animation_running(AnimationState state) {
    return state == AnimationState::Playing || state == AnimationState::WaitingForInput;
}

// The toolbar's word for the state (short) and the properties panel's label.
core::BilingualText animation_toolbar_word(AnimationState state);
core::BilingualText animation_panel_label(AnimationState state);

}  // namespace brivanta::viewer
