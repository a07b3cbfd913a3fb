/*
 * Checks the option state behind an image tool by applying actions and reading back the options
 * and the returned effect. The effect tells the caller what to do next: nothing, a new preview,
 * refreshed size fields, a cancel or a close. The rules covered are value ranges, how turns affect
 * flips and sizes, which options a format admits, and what is ignored while saving or closing. Two
 * text helpers, for typed sides and for encoded sizes, are tested at their limits.
 */
#include <gtest/gtest.h>

#include "tools/image_tool_state.hpp"

namespace brivanta::tools {
namespace {

using Kind = ImageToolActionKind;

// Applies one action with the tool neither saving nor closing. `c` carries a choice and `d` a
// signed step; an action reads the one it needs.
ImageToolEffect act(ImageToolState& state, Kind kind, std::uint8_t c = 0, std::int16_t d = 0) {
    return state.apply({kind, c, d}, false, false);
}

TEST(ImageToolState, StepsAreClampedToTheirRanges) {
    struct Case {
        Kind kind;
        int start_steps;  // steps of +10 (or −10) before the checked one
        std::int16_t step;
        int expected;
    };
    const Case cases[] = {
        {Kind::Brightness, 0, 10, 10},     {Kind::Brightness, 10, 10, 100}, {Kind::Brightness, -10, -10, -100},
        {Kind::Contrast, -3, -10, -40},    {Kind::Saturation, 10, 10, 100},
    };
    for (const Case& c : cases) {
        ImageToolState state(64, 32, {});
        // The contrast row takes three steps of −10 to reach −30, and the checked step then gives
        // −40.
        for (int i = 0; i < std::abs(c.start_steps); ++i) act(state, c.kind, 0, static_cast<std::int16_t>(c.start_steps > 0 ? 10 : -10));
        // A step at the limit still asks for a preview here, unlike the WebP quality, which
        // answers None once it cannot move.
        EXPECT_EQ(act(state, c.kind, 0, c.step), ImageToolEffect::Preview);
        const auto& o = state.options();
        const int value = c.kind == Kind::Brightness ? o.adjustments.brightness : c.kind == Kind::Contrast ? o.contrast : o.saturation;
        EXPECT_EQ(value, c.expected) << static_cast<int>(c.kind);
    }
    // Brightness at 95 plus 10 stops at 100.
    ImageToolState state(64, 32, {});
    // One action may carry any step, so 95 is reached at once instead of by tens.
    act(state, Kind::Brightness, 0, 95);
    act(state, Kind::Brightness, 0, 10);
    EXPECT_EQ(state.options().adjustments.brightness, 100);
}

TEST(ImageToolState, TurnsExchangeFlipsAndTheShownSize) {
    ImageToolState state(1920, 1080, {});
    act(state, Kind::FlipX);
    // The choice is unsigned, so 255 serves as one turn back: 255 modulo 4 is 3.
    EXPECT_EQ(act(state, Kind::Rotate, 255), ImageToolEffect::SyncedSizes);
    EXPECT_EQ(state.options().adjustments.turns, 3);
    // A quarter turn exchanges the axes, so the horizontal flip has to become a vertical one to
    // keep the same look.
    EXPECT_FALSE(state.options().adjustments.flip_x);
    EXPECT_TRUE(state.options().adjustments.flip_y);
    TargetSize shown = state.sync_size_fields();
    EXPECT_EQ(shown.width, 1080U);
    EXPECT_EQ(shown.height, 1920U);
    // The percentage applies to the turned size: half of 1080 × 1920 is 540 × 960.
    act(state, Kind::Scale, 0, 50);
    shown = state.sync_size_fields();
    EXPECT_EQ(shown.width, 540U);
    EXPECT_EQ(shown.height, 960U);
    // The fourth quarter turn wraps to 0 and exchanges the flips back.
    act(state, Kind::Rotate, 1);
    EXPECT_EQ(state.options().adjustments.turns, 0);
    EXPECT_TRUE(state.options().adjustments.flip_x);
    // Edited fields keep their text: the turn asks only for a preview.
    state.set_size_fields_edited();
    EXPECT_EQ(act(state, Kind::Rotate, 1), ImageToolEffect::Preview);
    // An odd side at an odd percentage rounds half up: 1001 × 50 % = 500.5 → 501.
    ImageToolState odd(1001, 3, {});
    act(odd, Kind::Scale, 0, 50);
    ASSERT_TRUE(odd.target_size());
    EXPECT_EQ(odd.target_size()->width, 501U);
    // The other side rounds up as well: 3 × 50 % = 1.5, shown as 2.
    EXPECT_EQ(odd.target_size()->height, 2U);
}

TEST(ImageToolState, QualitiesAndFormatOptionsFollowTheFormat) {
    ImageToolState state(10, 10, {});
    EXPECT_EQ(act(state, Kind::JpegQuality, 0, 10), ImageToolEffect::None);  // PNG chosen
    act(state, Kind::Format, 1);
    act(state, Kind::JpegQuality, 0, 10);
    EXPECT_EQ(state.options().encoding.jpeg_quality, 100);
    // Twelve steps of −10 would take 100 to −20; the floor is 1, not 0.
    for (int i = 0; i < 12; ++i) act(state, Kind::JpegQuality, 0, -10);
    EXPECT_EQ(state.options().encoding.jpeg_quality, 1);
    // Goes from the floor of 1 to 61, a value that is not the default, so the check after the
    // reset proves that it was kept.
    act(state, Kind::JpegQuality, 0, 60);
    // Reset keeps the output choice.
    act(state, Kind::Brightness, 0, 30);
    EXPECT_EQ(act(state, Kind::ResetAll), ImageToolEffect::SyncedSizes);
    EXPECT_EQ(state.options().adjustments.brightness, 0);
    EXPECT_EQ(state.options().encoding.format, ToolFormat::Jpeg);
    EXPECT_EQ(state.options().encoding.jpeg_quality, 61);
    // WebP: the mode only when it changes, the quality only when lossy.
    act(state, Kind::Format, 3);
    // Mode 0 is already set, so choosing it again changes nothing and needs no preview.
    EXPECT_EQ(act(state, Kind::WebpMode, 0), ImageToolEffect::None);
    EXPECT_EQ(act(state, Kind::WebpQuality, 0, -10), ImageToolEffect::None);
    EXPECT_EQ(act(state, Kind::WebpMode, 1), ImageToolEffect::Preview);
    // The step ends at the limit but still changes the value, so it asks for a preview; the next
    // one cannot move and does not.
    EXPECT_EQ(act(state, Kind::WebpQuality, 0, 20), ImageToolEffect::Preview);
    EXPECT_EQ(state.options().encoding.webp_quality, 100);
    EXPECT_EQ(act(state, Kind::WebpQuality, 0, 10), ImageToolEffect::None);  // already at the top
    // Format and WebP mode are separate choices here and become one format for the encoder.
    EXPECT_EQ(to_image_encoding(state.options().encoding).format, image::ImageFormat::WebpLossy);
}

TEST(ImageToolState, MetadataNeedsARecordAndAFormatThatCarriesIt) {
    ImageToolState bare(10, 10, {});
    EXPECT_EQ(act(bare, Kind::Metadata, 1), ImageToolEffect::None);
    // With these flags choice 1 is open and choice 2 is not.
    ImageToolState recorded(10, 10, {true, false});
    EXPECT_EQ(act(recorded, Kind::Metadata, 2), ImageToolEffect::None);
    EXPECT_EQ(act(recorded, Kind::Metadata, 1), ImageToolEffect::Preview);
    act(recorded, Kind::Format, 2);
    // The choice is kept but no longer allowed, so the stored option alone does not say whether
    // metadata will be written.
    EXPECT_FALSE(recorded.metadata_allowed(1));
    EXPECT_EQ(recorded.options().metadata, 1);  // a format change leaves the choice made
}

TEST(ImageToolState, OptionsAreInertWhileSavingOrClosing) {
    ImageToolState state(10, 10, {});
    // The first flag means saving and the second closing; either one alone blocks the option
    // changes tried here.
    EXPECT_EQ(state.apply({Kind::Brightness, 0, 10}, true, false), ImageToolEffect::None);
    EXPECT_EQ(state.apply({Kind::Invert}, false, true), ImageToolEffect::None);
    EXPECT_EQ(state.apply({Kind::ApplySize}, true, false), ImageToolEffect::None);
    // A cancel must get through during a save, or nothing could stop it.
    EXPECT_EQ(state.apply({Kind::Cancel}, true, false), ImageToolEffect::Cancel);
    EXPECT_EQ(state.apply({Kind::Close}, false, true), ImageToolEffect::Close);
    EXPECT_EQ(state.options().adjustments.brightness, 0);
    EXPECT_FALSE(state.options().adjustments.invert);
}

TEST(ImageToolState, TypedSidesArePositiveDecimals) {
    // Outer spaces and one plus sign are accepted. 4294967295 is the largest 32-bit value and one
    // more is refused, not wrapped; trailing letters are refused too.
    const std::pair<std::string_view, std::optional<std::uint32_t>> cases[] = {
        {"640", 640}, {"+640", 640}, {"  640 ", 640}, {"4294967295", 4294967295U},
        {"0", std::nullopt}, {"-5", std::nullopt}, {"abc", std::nullopt}, {"", std::nullopt},
        {"12px", std::nullopt}, {"4294967296", std::nullopt}, {"+", std::nullopt}, {"+-3", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        const auto parsed = parse_typed_side(text);
        if (expected) {
            ASSERT_TRUE(parsed) << text;
            EXPECT_EQ(*parsed, *expected) << text;
        } else {
            ASSERT_FALSE(parsed) << text;
            EXPECT_EQ(parsed.error().message().en, "Width and height must be positive integers; the applied result is kept");
        }
    }
}

TEST(ImageToolState, EncodedSizesReadAsBytesKilobytesMegabytes) {
    // The unit is chosen from the byte count before rounding, so 1,048,575 reads "1024 KB" and not
    // "1.0 MB". Kilobytes round half up: 1535 is just under 1.5 and gives 1, 1536 gives 2.
    const std::pair<std::uint64_t, std::string_view> cases[] = {
        {0, "0 B"}, {1023, "1023 B"}, {1024, "1 KB"}, {1535, "1 KB"}, {1536, "2 KB"},
        {1'048'575, "1024 KB"}, {1'048'576, "1.0 MB"}, {1'572'864, "1.5 MB"},
    };
    for (const auto& [bytes, text] : cases) EXPECT_EQ(format_encoded_size(bytes), text) << bytes;
}

}  // namespace
}  // namespace brivanta::tools
