#pragma once
// The audio menu's entries and keys: disable audio, the default audio, then one entry per audio
// stream of the source (at most 128), with a keyboard highlight moved by the arrows.
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "ui/input.hpp"
#include "video/video_audio.hpp"

namespace brivanta::viewer {

inline constexpr std::size_t kAudioMenuStreams = 128;

enum class AudioMenuKey : std::uint8_t { Toggle, Up, Down, First, Last, Apply, Close, Swallow, NotMenu };

AudioMenuKey audio_menu_key(const ui::KeyDownEvent& key, bool menu_open);

// Empty while the choice is unavailable.
std::vector<video::AudioTrackChoice> audio_menu_entries(video::AudioChoiceKind choice, std::span<const int> audio_streams);

// (found, index) of the highlighted entry, else of the entry playing now.
std::pair<bool, std::size_t> find_audio_menu_entry(std::optional<std::size_t> highlight,
                                                   std::span<const video::AudioTrackChoice> entries,
                                                   const video::AudioTrackChoice& choice);
// The highlight after an arrow, Home or End; none only without entries.
std::optional<std::size_t> move_audio_menu_highlight(bool found, std::size_t index, std::size_t count, AudioMenuKey key);

}  // namespace brivanta::viewer
