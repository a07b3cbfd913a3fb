/*
 * Checks how a recording area, frame rate and profile become an encoder plan, and how a user's
 * requests change it. The base plan makes the sides even and derives a bitrate held between 1 and
 * 80 Mbps; requests are then laid over it, and the result is either accepted as asked or refused
 * with a text. Nothing requested is silently corrected, so the tests compare the exact texts and
 * values on both sides of each limit. Resolving the GOP request to a number of pictures is a
 * separate step.
 */
#include "recording/quality_plan.hpp"

#include <gtest/gtest.h>

namespace brivanta::recording {
namespace {

using P = QualityProfile;

TEST(QualityPlan, TheBaseFormulaFollowsAreaRateAndProfile) {
    struct Case {
        std::uint32_t w, h, fps;
        P profile;
        std::uint32_t width, height, bitrate;
        std::optional<std::uint32_t> peak, speed, buffer;
        std::optional<bool> low_latency;
        RateControl rate;
        bool experimental;
    };
    const auto no = std::nullopt;
    // The bitrate is frame rate × area × a factor of the profile: 30 × 1920 × 1080 × 0.16 =
    // 9'953'280 for high quality, and × 0.07 = 4'354'560 for compact. The 1921×1081 case gives the
    // same bitrate as 1920×1080, so the area is taken after the sides are made even. Where a peak
    // is set, it is twice the average, which takes the motion case exactly to 160 Mbps.
    const Case cases[] = {
        {1920, 1080, 30, P::current_high_quality, 1920, 1080, 9'953'280, no, no, no, no, RateControl::encoder_default, false},
        {1920, 1080, 30, P::current_compact, 1920, 1080, 4'354'560, no, no, no, no, RateControl::encoder_default, false},
        {1921, 1081, 30, P::current_gif_intermediate, 1920, 1080, 9'953'280, no, no, no, no, RateControl::encoder_default, false},
        // 60 × 3840 × 2160 × 0.2 = 99,532,800 is above the ceiling.
        {3840, 2160, 60, P::motion, 3840, 2160, 80'000'000, 160'000'000, no, no, no, RateControl::peak_constrained_vbr, true},
        {1920, 1080, 30, P::text_detail, 1920, 1080, 9'953'280, 19'906'560, 100, 19'906'560, false, RateControl::peak_constrained_vbr, true},
        // 24 × 1280 × 720 × 0.12 = 2,654,208.
        {1280, 720, 24, P::scrolling, 1280, 720, 2'654'208, 5'308'416, no, 5'308'416, false, RateControl::peak_constrained_vbr, true},
        // 16 × 1001 × 777 × 0.07 = 870,240 is below the floor; the buffer is 8 × ceil(average / 4).
        {1001, 777, 16, P::small_file, 1000, 776, 1'000'000, 2'000'000, no, 2'000'000, false, RateControl::peak_constrained_vbr, true},
        {100, 100, 5, P::small_file, 100, 100, 1'000'000, 2'000'000, no, 2'000'000, false, RateControl::peak_constrained_vbr, true},
        {3, 3, 60, P::current_high_quality, 2, 2, 1'000'000, no, no, no, no, RateControl::encoder_default, false},
    };
    for (const Case& c : cases) {
        const auto plan = check_recording_frame_rate(c.w, c.h, c.fps, c.profile);
        ASSERT_TRUE(plan) << c.w << "×" << c.h;
        EXPECT_EQ(plan->width, c.width);
        EXPECT_EQ(plan->height, c.height);
        EXPECT_EQ(plan->bitrate_bps, c.bitrate) << c.w << "×" << c.h;
        EXPECT_EQ(plan->parameters.max_bitrate_bps, c.peak);
        EXPECT_EQ(plan->parameters.quality_vs_speed, c.speed);
        EXPECT_EQ(plan->parameters.buffer_bits, c.buffer);
        EXPECT_EQ(plan->parameters.low_latency, c.low_latency);
        EXPECT_EQ(plan->parameters.rate_control, c.rate);
        // No profile chooses a GOP length itself; the request stays open until it is resolved.
        EXPECT_EQ(plan->parameters.gop, GopRequest{GopProductDefault{}});
        EXPECT_EQ(plan->experimental, c.experimental);
        // A plan made here must also pass the check that guards resolved plans.
        EXPECT_TRUE(validate_quality_plan(*plan)) << c.w << "×" << c.h;
    }
}

TEST(QualityPlan, AreasAndRatesOutsideTheOfferAreRefused) {
    // Each case breaks one rule only. 7681 is one pixel too wide although its height is small, so
    // the limit is on the sides and not just on the area; 25 is an ordinary frame rate that is not
    // offered.
    const std::pair<std::array<std::uint32_t, 3>, const char*> cases[] = {
        {{1, 1, 30}, "The recording area is too small; select at least 2×2 pixels"},
        {{7681, 100, 30}, "Recording supports areas up to 7680×4320; select a smaller area"},
        {{1920, 1080, 25}, "Choose a supported recording frame rate"},
        {{1920, 1080, 0}, "Choose a supported recording frame rate"},
    };
    for (const auto& [args, en] : cases) {
        const auto plan = check_recording_frame_rate(args[0], args[1], args[2], P::current_high_quality);
        ASSERT_FALSE(plan);
        EXPECT_EQ(plan.error().message().en, en);
    }
}

TEST(QualityPlan, RequestsAreLaidOverTheBaseAndCheckedWithoutAdjustment) {
    struct Case {
        const char* name;
        // A field left out inherits the base value, Clear removes it, and a number replaces it.
        // The designated initialisers must follow the order in which the fields are declared.
        QualityRequest request;
        const char* refusal;  // nullptr: accepted
    };
    // The base is 1920×1080 at 30 fps for text detail: an average of 9'953'280, a peak of
    // 19'906'560 and peak-constrained VBR. Clearing the peak therefore leaves a mode that needs
    // one, unless the mode is changed in the same request. Limits are tested at the last accepted
    // value and the first refused one: 160'000'008 is a multiple of 8, so only its size is wrong,
    // and 1'800 frames at 30 fps are exactly 60 s.
    const Case cases[] = {
        {"peak cleared, mode kept", {.peak_bitrate_bps = Clear{}}, "Peak-constrained VBR requires an explicit or inherited peak bitrate; change the mode when clearing the peak"},
        {"peak cleared, mode withdrawn", {.peak_bitrate_bps = Clear{}, .rate_control = RateControl::encoder_default}, nullptr},
        {"peak equal to the mean", {.mean_bitrate_bps = 5'000'000u, .peak_bitrate_bps = 5'000'000u}, nullptr},
        {"peak below the mean", {.mean_bitrate_bps = 5'000'000u, .peak_bitrate_bps = 4'999'999u}, "Peak bitrate must be at least the average and at most 160 Mbps; it was not adjusted"},
        {"peak above 160 Mbps", {.peak_bitrate_bps = 160'000'001u}, "Peak bitrate must be at least the average and at most 160 Mbps; it was not adjusted"},
        {"mean below 1 Mbps", {.mean_bitrate_bps = 999'999u}, "The average bitrate request must be within 1–80 Mbps; it was not adjusted"},
        {"mean above 80 Mbps", {.mean_bitrate_bps = 80'000'001u}, "The average bitrate request must be within 1–80 Mbps; it was not adjusted"},
        {"buffer of 12 bits", {.buffer_bits = 12u}, "The buffer request must be within 8–160000000 bits and a multiple of 8; use Clear to remove it; it was not adjusted"},
        {"buffer of 8 bits", {.buffer_bits = 8u}, nullptr},
        {"buffer of 160,000,000 bits", {.buffer_bits = 160'000'000u}, nullptr},
        {"buffer of 160,000,008 bits", {.buffer_bits = 160'000'008u}, "The buffer request must be within 8–160000000 bits and a multiple of 8; use Clear to remove it; it was not adjusted"},
        {"speed 100", {.quality_vs_speed = 100u}, nullptr},
        {"speed 101", {.quality_vs_speed = 101u}, "The quality versus speed request must be within 0–100; it was not adjusted"},
        {"GOP 1800 at 30 fps", {.gop_frames = 1'800u}, nullptr},
        {"GOP 1801 at 30 fps", {.gop_frames = 1'801u}, "The maximum GOP frame count must be positive and within the 60-second experiment budget; it was not adjusted"},
        {"GOP 0", {.gop_frames = 0u}, "The maximum GOP frame count must be positive and within the 60-second experiment budget; it was not adjusted"},
    };
    for (const Case& c : cases) {
        const auto prepared = apply_quality_requests(1920, 1080, 30, P::text_detail, c.request);
        if (c.refusal == nullptr) {
            // The error is read only when the check has failed, since the message is not evaluated
            // otherwise.
            EXPECT_TRUE(prepared) << c.name << ": " << prepared.error().message().en;
        } else {
            ASSERT_FALSE(prepared) << c.name;
            EXPECT_EQ(prepared.error().message().en, c.refusal) << c.name;
        }
    }
}

TEST(QualityPlan, APreparedRequestKeepsWhatWasAskedAndHowItResolved) {
    const QualityRequest request{.mean_bitrate_bps = 6'000'000u, .peak_bitrate_bps = Clear{}, .buffer_bits = 4'000'000u,
                                 .gop_frames = Clear{}, .rate_control = RateControl::encoder_default};
    // The odd sides become 1280×720. The base average would be 60 × 1280 × 720 × 0.12 = 6'635'520,
    // so the 6'000'000 seen below can only come from the request.
    const auto prepared = apply_quality_requests(1281, 721, 60, P::scrolling, request);
    ASSERT_TRUE(prepared) << prepared.error().message().en;
    EXPECT_EQ(prepared->plan.width, 1280u);
    EXPECT_EQ(prepared->plan.bitrate_bps, 6'000'000u);
    EXPECT_FALSE(prepared->plan.parameters.max_bitrate_bps);
    EXPECT_EQ(prepared->plan.parameters.buffer_bits, 4'000'000u);
    // Clearing the GOP hands the choice to the encoder; it does not go back to the product
    // default, which is what leaving the field out would keep.
    EXPECT_EQ(prepared->plan.parameters.gop, GopRequest{GopEncoderDefault{}});
    EXPECT_EQ(prepared->plan.parameters.rate_control, RateControl::encoder_default);
    // Low latency and the experimental mark come from the base plan.
    EXPECT_EQ(prepared->plan.parameters.low_latency, false);
    EXPECT_TRUE(prepared->plan.experimental);
    EXPECT_TRUE(prepared->any_request);
    // The request is kept as it was given, with Clear still distinct from absent, beside the plan
    // in which both may look like an empty value.
    EXPECT_EQ(prepared->request, request);
    EXPECT_EQ(prepared->profile, P::scrolling);
    EXPECT_TRUE(prepared->contract.starts_with("session request model only;"));
    EXPECT_TRUE(prepared->contract.ends_with("base profile, experimental marker and low-latency requests are retained"));
    // Preparing again with the same inputs gives the same request; an inherited one is told apart.
    EXPECT_EQ(*apply_quality_requests(1281, 721, 60, P::scrolling, request), *prepared);
    const auto inherited = apply_quality_requests(1281, 721, 60, P::scrolling, {});
    EXPECT_FALSE(inherited->any_request);
    EXPECT_NE(*inherited, *prepared);
}

TEST(QualityPlan, AResolvedPlanWithOddSidesIsRefusedNotCropped) {
    auto plan = *check_recording_frame_rate(1920, 1080, 30, P::current_high_quality);
    // Odd sides are made even only when a plan is first worked out. Here the finished plan is
    // changed afterwards, and checking it must report the side, not repair it.
    plan.width = 1919;
    const auto refused = validate_quality_plan(plan);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message().en, "The resolved quality plan must have validated even dimensions; it was not cropped");
}

TEST(QualityPlan, TheGopRequestResolvesToAPictureCount) {
    // 120 pictures at 30 fps are 4 s. An empty value in the next two lines is a valid result that
    // sets no count, which is why the result is dereferenced before it is compared.
    EXPECT_EQ(*resolve_gop_frames(GopProductDefault{}, 30, true), 120u);
    EXPECT_EQ(*resolve_gop_frames(GopProductDefault{}, 30, false), std::nullopt);
    EXPECT_EQ(*resolve_gop_frames(GopEncoderDefault{}, 30, true), std::nullopt);
    // 3'600 pictures at 60 fps are just within the 60 s budget.
    EXPECT_EQ(*resolve_gop_frames(GopFrames{3'600}, 60, true), 3'600u);
    // At a rate of 0 the default would come to 0 pictures.
    EXPECT_EQ(resolve_gop_frames(GopProductDefault{}, 0, true).error().message().en,
              "The default GOP frame count is outside the valid range");
    // The budget is 60 × the frame rate, and 60 × 71'582'789 = 4'294'967'340 is just above the
    // largest 32-bit value, 4'294'967'295. The request is refused although a single picture would
    // fit any budget, because a wrapped product could not be compared with.
    EXPECT_EQ(resolve_gop_frames(GopFrames{1}, 71'582'789, true).error().message().en,
              "The GOP experiment budget exceeds the numeric range");
}

}  // namespace
}  // namespace brivanta::recording
