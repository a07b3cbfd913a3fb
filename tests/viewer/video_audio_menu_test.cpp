/*
 * Checks the functions behind the audio track menu, which hold no state of their own. A key is
 * first classified by whether the menu is open; the entries are then built from the current choice
 * and the stream numbers, the highlighted entry is found among them, and a movement key turns its
 * index into a new one.
 */
#include "viewer/video_audio_menu.hpp"

#include <gtest/gtest.h>

namespace brivanta::viewer {
namespace {

using video::AudioChoiceKind;
using video::AudioTrackChoice;

// The text that goes with the key is left empty; repeat marks an event sent again while the key is
// held down.
ui::KeyDownEvent key(std::string name, ui::Modifiers modifiers = {}, bool repeat = false) {
    return {std::move(name), "", modifiers, repeat};
}

TEST(VideoAudioMenu, KeysBelongToTheMenuOnlyWhileItIsOpen) {
    struct Case {
        const char* key;
        bool open;
        bool repeat;
        ui::Modifiers modifiers;
        AudioMenuKey expected;
    };
    // Closed, the menu takes just the plain A that opens it. Open, it lets Up and Down repeat but
    // swallows a repeated A or Enter, so that holding the key does not toggle or apply again.
    // Space passes by even then.
    const Case cases[] = {
        {"a", false, false, {}, AudioMenuKey::Toggle},        {"a", true, true, {}, AudioMenuKey::Swallow},
        {"a", false, false, {.shift = true}, AudioMenuKey::NotMenu},
        {"up", false, false, {}, AudioMenuKey::NotMenu},      {"up", true, false, {}, AudioMenuKey::Up},
        {"down", true, true, {}, AudioMenuKey::Down},         {"home", true, false, {}, AudioMenuKey::First},
        {"end", true, false, {}, AudioMenuKey::Last},         {"enter", true, false, {}, AudioMenuKey::Apply},
        {"enter", true, true, {}, AudioMenuKey::Swallow},     {"escape", true, false, {}, AudioMenuKey::Close},
        {"escape", false, false, {}, AudioMenuKey::NotMenu},  {"space", true, false, {}, AudioMenuKey::NotMenu},
    };
    for (const Case& c : cases)
        EXPECT_EQ(audio_menu_key(key(c.key, c.modifiers, c.repeat), c.open), c.expected) << c.key << " open " << c.open;
}

TEST(VideoAudioMenu, EntriesAreOffDefaultThenTheAudioStreams) {
    const int streams[] = {1, 3};
    const auto entries = audio_menu_entries(AudioChoiceKind::Default, streams);
    EXPECT_EQ(entries, (std::vector<AudioTrackChoice>{{AudioChoiceKind::Off, -1},
                                                      {AudioChoiceKind::Default, -1},
                                                      {AudioChoiceKind::Stream, 1},
                                                      {AudioChoiceKind::Stream, 3}}));
    EXPECT_TRUE(audio_menu_entries(AudioChoiceKind::Unavailable, streams).empty());
    // With more streams than the menu takes, the cap counts streams alone; Off and Default come on
    // top of it.
    std::vector<int> many(200);
    for (int i = 0; i < 200; ++i) many[static_cast<std::size_t>(i)] = i;
    EXPECT_EQ(audio_menu_entries(AudioChoiceKind::Off, many).size(), 2 + kAudioMenuStreams);

    // The highlight, else the entry playing now; a stream is found by its number.
    struct Find {
        std::optional<std::size_t> highlight;
        AudioTrackChoice choice;
        std::pair<bool, std::size_t> found;
    };
    // Entries 0 to 3 are Off, Default, stream 1 and stream 3. A highlight of 9 is lowered to the
    // last index, 3, and wins over the choice. A choice that is not listed gives false with the
    // list's length, 4, as its index.
    const Find finds[] = {
        {{}, {AudioChoiceKind::Stream, 3}, {true, 3}}, {{}, {AudioChoiceKind::Off, -1}, {true, 0}},
        {9, {AudioChoiceKind::Off, -1}, {true, 3}},    {{}, {AudioChoiceKind::Stream, 7}, {false, 4}},
        {{}, {AudioChoiceKind::Unavailable, -1}, {false, 4}},
    };
    for (const Find& f : finds) EXPECT_EQ(find_audio_menu_entry(f.highlight, entries, f.choice), f.found);
    EXPECT_EQ(find_audio_menu_entry({}, {}, {AudioChoiceKind::Default, -1}), std::make_pair(false, std::size_t{0}));

    struct Move {
        bool found;
        std::size_t index;
        AudioMenuKey key;
        std::optional<std::size_t> to;
    };
    // The ends do not wrap: Up from 0 stays at 0, Down from 3 at 3. With no entry found, Down
    // starts at the first one, whatever the index says.
    const Move moves[] = {{true, 1, AudioMenuKey::Up, 0},     {true, 0, AudioMenuKey::Up, 0},
                          {true, 3, AudioMenuKey::Down, 3},   {true, 1, AudioMenuKey::Down, 2},
                          {true, 2, AudioMenuKey::First, 0},  {true, 0, AudioMenuKey::Last, 3},
                          {false, 4, AudioMenuKey::Last, 3},  {false, 4, AudioMenuKey::Down, 0}};
    for (const Move& m : moves) EXPECT_EQ(move_audio_menu_highlight(m.found, m.index, 4, m.key), m.to) << m.index;
    // An empty menu has no index to give, hence no value instead of 0.
    EXPECT_EQ(move_audio_menu_highlight(true, 0, 0, AudioMenuKey::Down), std::nullopt);
}

}  // namespace
}  // namespace brivanta::viewer
