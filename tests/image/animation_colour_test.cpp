#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "image/colour/animation_color.hpp"
#include "image/colour/builtin_srgb_profile.hpp"
#include "image/colour/color_management.hpp"
#include "image/colour_test_profiles.hpp"

namespace brivanta::image {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr char kFailedNote[] = "ICC conversion failed; keeping decoded colors: ";

// An RGB source whose container held a profile of `length` bytes.
ImageSourceFacts rgb_with_profile(std::size_t length) {
    ImageSourceFacts facts;
    facts.icc_status = IccReadStatus::Present;
    facts.icc_length = length;
    facts.color_model = SourceColorModel::Rgb;
    return facts;
}

// A 3 × 2 frame of saturated and mid colours with varied alpha; `shift` makes each frame differ.
Bytes frame_pixels(std::uint8_t shift) {
    Bytes pixels = {0,   0,   255, 255, /**/ 0,   255, 0,   128, /**/ 255, 0,   0,   0,
                    40,  90,  200, 255, /**/ 128, 128, 128, 7,   /**/ 250, 250, 250, 255};
    for (std::size_t i = 0; i < pixels.size(); ++i)
        if (i % 4 != 3) pixels[i] = static_cast<std::uint8_t>(pixels[i] ^ shift);
    return pixels;
}

bool starts_with(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// With a profile LittleCMS can use, every frame is converted as the still image would be, and
// all frames share the one record, without a note.
TEST(AnimationColour, ConvertsEveryFrameWithTheOneConverter) {
    auto color = prepare_animation_color(rgb_with_profile(testing::display_p3_profile().size()), testing::display_p3_profile(), {});
    ASSERT_TRUE(color) << color.error().message().en;
    ASSERT_TRUE(color->converter);
    EXPECT_EQ(color->record->state, ColorState::ConvertedWithIcc);
    EXPECT_FALSE(color->note);
    for (const int shift : {0, 0x35, 0x5a}) {
        SCOPED_TRACE(shift);
        const Bytes pixels = frame_pixels(static_cast<std::uint8_t>(shift));
        const auto frame = color_manage_animation_frames(*color, 3, 2, pixels, {});
        ASSERT_TRUE(frame) << frame.error().message().en;
        const auto still = convert_bgra_to_srgb(BgraImage{pixels, 0, 3, 2}, testing::display_p3_profile(), {});
        ASSERT_TRUE(still);
        EXPECT_EQ(frame->image.pixels, still->pixels);
        const Bytes reference = testing::p3_to_srgb_reference(pixels);
        for (std::size_t i = 0; i < pixels.size(); ++i) EXPECT_NEAR(frame->image.pixels[i], reference[i], 2) << i;
        EXPECT_EQ(frame->record, color->record);
        EXPECT_FALSE(frame->note);
    }

    // The built-in profile converts as the identity: the frames come out unchanged.
    const Bytes builtin(builtin_srgb_icc().begin(), builtin_srgb_icc().end());
    auto identity = prepare_animation_color(rgb_with_profile(builtin.size()), builtin, {});
    ASSERT_TRUE(identity);
    EXPECT_EQ(identity->record->state, ColorState::ConvertedWithIcc);
    const auto same = color_manage_animation_frames(*identity, 3, 2, frame_pixels(0x35), {});
    ASSERT_TRUE(same);
    EXPECT_EQ(same->image.pixels, frame_pixels(0x35));
}

// A profile that passes validation but that the colour system refuses fails no frame: the
// animation keeps its decoded colours, says why on every frame, and keeps the profile for export
// since the frames still are in its colours.
TEST(AnimationColour, AProfileTheColourSystemRefusesKeepsTheDecodedColours) {
    const Bytes unusable = testing::unusable_rgb_profile();
    auto color = prepare_animation_color(rgb_with_profile(unusable.size()), unusable, {});
    ASSERT_TRUE(color) << color.error().message().en;
    EXPECT_FALSE(color->converter);
    EXPECT_EQ(color->record->state, ColorState::NotAppliedConversionFailed);
    ASSERT_TRUE(color->note);
    EXPECT_TRUE(starts_with(color->note->en, kFailedNote)) << color->note->en;
    EXPECT_TRUE(starts_with(color->note->zh, "ICC转换失败，保留解码颜色：")) << color->note->zh;
    ASSERT_TRUE(color->export_facts);
    ASSERT_TRUE(color->export_facts->icc);
    EXPECT_EQ(*color->export_facts->icc, unusable);
    for (const int shift : {0, 0x35}) {
        const auto frame = color_manage_animation_frames(*color, 3, 2, frame_pixels(static_cast<std::uint8_t>(shift)), {});
        ASSERT_TRUE(frame) << frame.error().message().en;
        EXPECT_EQ(frame->image.pixels, frame_pixels(static_cast<std::uint8_t>(shift)));
        EXPECT_EQ(frame->image.width, 3u);
        EXPECT_EQ(frame->image.height, 2u);
        EXPECT_EQ(frame->note, color->note);
        EXPECT_EQ(frame->record, color->record);
    }
}

// A frame that does not hold exactly 4 × width × height bytes, or has an impossible size, fails
// before any conversion or copy, converting or not; a cancellation fails with the colour step's
// own message.
TEST(AnimationColour, RefusesMisshapenFramesAndStopsWhenCancelled) {
    const std::string invalid = "Animation color frame is invalid or too large";
    for (const bool converting : {true, false}) {
        SCOPED_TRACE(converting);
        ImageSourceFacts facts = rgb_with_profile(testing::display_p3_profile().size());
        if (!converting) facts.icc_status = IccReadStatus::Absent;
        auto color = prepare_animation_color(facts, testing::display_p3_profile(), {});
        ASSERT_TRUE(color);
        EXPECT_EQ(color->converter.has_value(), converting);
        Bytes short_frame = frame_pixels(0);
        short_frame.pop_back();
        EXPECT_EQ(color_manage_animation_frames(*color, 3, 2, short_frame, {}).error().message().en, invalid);
        EXPECT_EQ(color_manage_animation_frames(*color, 0, 2, {}, {}).error().message().en, invalid);
        EXPECT_EQ(color_manage_animation_frames(*color, 65'536, 1, Bytes(4 * 65'536), {}).error().message().en,
                  invalid);
        core::CancelSource source;
        source.cancel_and_drop();
        const auto cancelled = color_manage_animation_frames(*color, 3, 2, frame_pixels(0), source);
        ASSERT_FALSE(cancelled);
        EXPECT_EQ(cancelled.error().kind(), core::ErrorKind::cancelled);
        EXPECT_EQ(cancelled.error().message().en, "Image color processing canceled");
        // Neither the refusals nor the cancellation gave the conversion up.
        EXPECT_EQ(color->converter.has_value(), converting);
    }
    core::CancelSource source;
    source.cancel_and_drop();
    const auto cancelled = prepare_animation_color(rgb_with_profile(testing::display_p3_profile().size()), testing::display_p3_profile(), source);
    ASSERT_FALSE(cancelled);
    EXPECT_EQ(cancelled.error().message().en, "Image color processing canceled");
}

// The same refusal on a still image: the decoded colours stay and the state and note say why,
// at 8 and at 16 bits; a cancellation fails the call with the colour step's message.
TEST(ColorManagement, AFailedConversionKeepsTheDecodedColours) {
    const Bytes unusable = testing::unusable_rgb_profile();
    const Bytes pixels = frame_pixels(0x35);
    const auto managed = color_manage_decoded_image(BgraImage{pixels, 0, 3, 2}, rgb_with_profile(unusable.size()), unusable, {});
    ASSERT_TRUE(managed) << managed.error().message().en;
    EXPECT_EQ(managed->record.state, ColorState::NotAppliedConversionFailed);
    EXPECT_EQ(managed->image.pixels, pixels);
    ASSERT_TRUE(managed->note);
    EXPECT_TRUE(starts_with(managed->note->en, kFailedNote)) << managed->note->en;

    const std::vector<std::uint16_t> samples = {65'535, 0, 257, 0, 32'896, 65'535};
    const Rgb16Source wide{samples, 2, 1, 3, 12, 8};
    const auto managed16 = color_manage_rgb16_image(wide, rgb_with_profile(unusable.size()), unusable, {});
    ASSERT_TRUE(managed16) << managed16.error().message().en;
    EXPECT_EQ(managed16->record.state, ColorState::NotAppliedConversionFailed);
    EXPECT_EQ(managed16->image.pixels, (Bytes{1, 0, 255, 255, /**/ 255, 128, 0, 255}));
    ASSERT_TRUE(managed16->note);
    EXPECT_TRUE(starts_with(managed16->note->en, kFailedNote)) << managed16->note->en;

    core::CancelSource source;
    source.cancel_and_drop();
    for (const Bytes& profile : {unusable, testing::display_p3_profile()}) {
        const auto cancelled = color_manage_decoded_image(BgraImage{pixels, 0, 3, 2}, rgb_with_profile(profile.size()), profile, source);
        ASSERT_FALSE(cancelled);
        EXPECT_EQ(cancelled.error().kind(), core::ErrorKind::cancelled);
        EXPECT_EQ(cancelled.error().message().en, "Image color processing canceled");
        EXPECT_EQ(color_manage_rgb16_image(wide, rgb_with_profile(profile.size()), profile, source).error().message().en,
                  "Image color processing canceled");
    }
}

} // namespace
} // namespace brivanta::image
