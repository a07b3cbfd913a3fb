/*
 * Changes one source's level in a copy of the mix, which the caller has to store, and words the
 * start-delay choices.
 */
#include "recording_window/recording_mix_steps.hpp"

#include <algorithm>

#include "settings/ui_language.hpp"

namespace brivanta::recording_window {

RecordingMix step_mix_level(RecordingMix mix, MixSource source, MixStep step) {
    mix.system = std::min(mix.system, kMixLevelMax);
    mix.microphone = std::min(mix.microphone, kMixLevelMax);
    std::uint32_t& level = source == MixSource::system ? mix.system : mix.microphone;
    switch (step) {
        // The levels are unsigned, so the comparison comes first: 20 goes to 0 instead of wrapping
        // round.
        case MixStep::down: level = level > kMixLevelStep ? level - kMixLevelStep : 0; break;
        case MixStep::up: level = std::min(level + kMixLevelStep, kMixLevelMax); break;
        // The level before muting is not remembered: a system sound at 150 goes to 0 and comes
        // back at 100.
        case MixStep::mute_toggle:
            if (level > 0)
                level = 0;
            else
                level = source == MixSource::system ? 100 : 200;
            break;
    }
    return mix;
}

std::string delay_choice_label(std::uint32_t seconds) {
    if (seconds == 0) return std::string(settings::pick_ui_text("不延迟", "No delay"));
    const std::string number = std::to_string(seconds);
    return number + std::string(settings::pick_ui_text(" 秒", "s"));
}

}  // namespace brivanta::recording_window
