/*
 * Maps key presses to menu actions, lists the audio choices and works out where the highlight
 * goes. Nothing is stored here: the caller keeps the highlight, and the pair from
 * `find_audio_menu_entry` has the form `move_audio_menu_highlight` takes as its first two
 * arguments.
 */
#include "viewer/video_audio_menu.hpp"

#include <algorithm>

namespace brivanta::viewer {

AudioMenuKey audio_menu_key(const ui::KeyDownEvent& key, bool menu_open) {
    const ui::Modifiers& m = key.modifiers;
    if (m.control || m.shift || m.alt || m.platform || m.function) return AudioMenuKey::NotMenu;
    // A works with the menu closed too, so it is tested before `menu_open`. A held key gives
    // Swallow, which keeps auto-repeat from toggling again and again; the arrows have no such test
    // and keep moving.
    if (key.key == "a") return key.is_repeat ? AudioMenuKey::Swallow : AudioMenuKey::Toggle;
    if (!menu_open) return AudioMenuKey::NotMenu;
    if (key.key == "up") return AudioMenuKey::Up;
    if (key.key == "down") return AudioMenuKey::Down;
    if (key.key == "home") return AudioMenuKey::First;
    if (key.key == "end") return AudioMenuKey::Last;
    if (key.key == "enter") return key.is_repeat ? AudioMenuKey::Swallow : AudioMenuKey::Apply;
    if (key.key == "escape") return key.is_repeat ? AudioMenuKey::Swallow : AudioMenuKey::Close;
    return AudioMenuKey::NotMenu;
}

std::vector<video::AudioTrackChoice> audio_menu_entries(video::AudioChoiceKind choice, std::span<const int> audio_streams) {
    if (choice == video::AudioChoiceKind::Unavailable) return {};
    // These two name no stream and carry -1. Three audio streams therefore give five entries.
    std::vector<video::AudioTrackChoice> entries{{video::AudioChoiceKind::Off, -1}, {video::AudioChoiceKind::Default, -1}};
    for (std::size_t i = 0; i < audio_streams.size() && i < kAudioMenuStreams; ++i)
        entries.push_back({video::AudioChoiceKind::Stream, audio_streams[i]});
    return entries;
}

std::pair<bool, std::size_t> find_audio_menu_entry(std::optional<std::size_t> highlight,
                                                   std::span<const video::AudioTrackChoice> entries,
                                                   const video::AudioTrackChoice& choice) {
    if (entries.empty()) return {false, 0};
    // The list may have shrunk since the highlight was set: 9 among 5 entries becomes 4.
    if (highlight) return {true, std::min(*highlight, entries.size() - 1)};
    if (choice.kind != video::AudioChoiceKind::Unavailable) {
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (entries[i].kind == choice.kind && (choice.kind != video::AudioChoiceKind::Stream || entries[i].stream == choice.stream))
                return {true, i};
    }
    // This index is one past the end and must not be used to read an entry.
    return {false, entries.size()};
}

std::optional<std::size_t> move_audio_menu_highlight(bool found, std::size_t index, std::size_t count, AudioMenuKey key) {
    if (count == 0) return std::nullopt;
    // With no starting entry, End goes to the bottom and every other key to the top.
    if (!found) return key == AudioMenuKey::Last ? count - 1 : 0;
    const std::size_t at = std::min(index, count - 1);
    switch (key) {
    // The ends do not wrap round, and testing for 0 first keeps the unsigned index from
    // underflowing.
    case AudioMenuKey::Up: return at == 0 ? 0 : at - 1;
    case AudioMenuKey::Down: return std::min(at + 1, count - 1);
    case AudioMenuKey::First: return 0;
    case AudioMenuKey::Last: return count - 1;
    default: return at;
    }
}

}  // namespace brivanta::viewer
