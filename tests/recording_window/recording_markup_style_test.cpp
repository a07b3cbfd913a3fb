/*
 * Checks how a markup style is worked out: which option button counts as selected, how opacity and
 * width turn into a swatch, a dot and a packed colour, and how an option id changes a style. An id
 * is first parsed into a choice, then applied with a flag that selects the pen's or the
 * highlighter's option list. The checks call free functions and share no state.
 */
#include <gtest/gtest.h>

#include "recording_window/recording_markup_style.hpp"

namespace brivanta::recording_window {
namespace {

TEST(RecordingMarkupStyle, AnOptionIsSelectedWithinItsTolerance) {
    struct Case {
        float style, option;
        bool width, opacity;
    };
    // 0.515 is 0.015 away from 0.5 and fails both checks, while 0.5001 passes both.
    const Case cases[] = {
        {0.5001f, 0.5f, true, true},
        {0.515f, 0.5f, false, false},
        {0.506f, 0.5f, true, false},  // within a width's hundredth, beyond an opacity's tolerance
        {14, 14, true, true},
        {14, 10, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(markup_width_selected(c.style, c.option), c.width) << c.style;
        EXPECT_EQ(markup_opacity_selected(c.style, c.option), c.opacity) << c.style;
    }
    EXPECT_FALSE(markup_opacity_selected(0.51f, 0.5f));
}

TEST(RecordingMarkupStyle, TheSwatchNeverFadesBelowAThirdAndTheDotsStopAtFourteen) {
    EXPECT_FLOAT_EQ(markup_swatch_opacity(0.1f), 0.35f);
    EXPECT_FLOAT_EQ(markup_swatch_opacity(0.75f), 0.75f);
    // The dot is drawn 2 larger than the width up to its cap: 10 gives 12, and 28 would give 30
    // but stops at 14.
    EXPECT_FLOAT_EQ(markup_width_dot(2), 4);
    EXPECT_FLOAT_EQ(markup_width_dot(10), 12);
    EXPECT_FLOAT_EQ(markup_width_dot(28), 14);
}

TEST(RecordingMarkupStyle, ThePaintedColourCarriesTheOpacityInItsTopByte) {
    // 0.25 × 255 = 63.75 → 64; 0.75 × 255 = 191.25 → 191.
    EXPECT_EQ(markup_argb({0x4F9CFF, 4, 0.25f}), 0x404F9CFFu);
    EXPECT_EQ(markup_argb({0xAA77EE, 4, 0.75f}), 0xBFAA77EEu);
    EXPECT_EQ(markup_argb({0x171717, 4, 1.0f}), 0xFF171717u);
}

TEST(RecordingMarkupStyle, EachIdSetsOneFieldToItsOption) {
    MarkupStyle style;
    // Dereferencing is valid only because these ids are known; an unknown id yields an empty
    // optional.
    apply_markup_style_choice(style, *markup_style_choice_of("ann-swatch-3"), false);
    apply_markup_style_choice(style, *markup_style_choice_of("ann-width-3"), false);
    apply_markup_style_choice(style, *markup_style_choice_of("ann-opacity-2"), false);
    EXPECT_EQ(style.colour, 0x4F9CFFu);
    EXPECT_FLOAT_EQ(style.width, 10);
    EXPECT_FLOAT_EQ(style.opacity, 0.5f);
    // Rejected are an index past the last option, a missing index, trailing text and an id without
    // an option.
    for (const char* id : {"ann-swatch-7", "ann-width-4", "ann-opacity-", "ann-opacity-1x", "ann-style"})
        EXPECT_FALSE(markup_style_choice_of(id)) << id;
}

TEST(RecordingMarkupStyle, AHighlighterHasItsOwnOptionsAndDots) {
    // Width 14 is a highlighter's second button and none of the pen's.
    const auto selected = [](float width, bool highlighter) {
        std::optional<std::size_t> found;
        for (std::size_t i = 0; i < 4; ++i)
            if (markup_width_selected(width, markup_width_options(highlighter)[i])) found = i;
        return found;
    };
    EXPECT_EQ(selected(14, true), 1u);
    EXPECT_FALSE(selected(14, false));
    EXPECT_FLOAT_EQ(markup_opacity_options(true)[1], 0.35f);
    EXPECT_FLOAT_EQ(markup_width_dot_of(0, true), 6);
    EXPECT_FLOAT_EQ(markup_width_dot_of(0, false), 4);
    // Option 3 of the pen is width 10, so its dot is 10 + 2.
    EXPECT_FLOAT_EQ(markup_width_dot_of(3, false), 12);
    MarkupStyle style;
    // An id carries only an index; the last argument decides which list it reads.
    apply_markup_style_choice(style, *markup_style_choice_of("ann-opacity-3"), true);
    EXPECT_FLOAT_EQ(style.opacity, 0.65f);
}

}  // namespace
}  // namespace brivanta::recording_window
