/*
 * Checks how an encoder policy becomes an ordered list of attempts, and how that list is walked
 * until an encoder opens and is of the kind its step requires. run_encoder_attempts calls an
 * opener with each step and its attempt number, and keeps the failures that came before the chosen
 * step. Most cases use a fake opener with scripted outcomes; the last one goes through the system
 * opener.
 */
#include "recording/encoder_policy.hpp"

#include <gtest/gtest.h>

#include "support/temp_data_dir.hpp"

namespace brivanta::recording {
namespace {

using enum VideoInput;
using R = EncoderRequirement;

// The order of the steps is the order of fallback. The automatic policy accepts either kind at
// each input, while hardware_preferred asks for hardware on both inputs before it allows software.
TEST(EncoderPolicy, StepsOfEachPolicy) {
    EXPECT_EQ(encoder_steps_for_policy(EncoderPolicy::automatic), (std::vector<EncoderStep>{{gpu_nv12, R::any}, {cpu_rgb32, R::any}}));
    EXPECT_EQ(encoder_steps_for_policy(EncoderPolicy::hardware_preferred),
              (std::vector<EncoderStep>{{gpu_nv12, R::hardware}, {cpu_rgb32, R::hardware}, {cpu_rgb32, R::software}}));
    EXPECT_EQ(encoder_steps_for_policy(EncoderPolicy::hardware_only),
              (std::vector<EncoderStep>{{gpu_nv12, R::hardware}, {cpu_rgb32, R::hardware}}));
    EXPECT_EQ(encoder_steps_for_policy(EncoderPolicy::software_only), (std::vector<EncoderStep>{{cpu_rgb32, R::software}}));
    EXPECT_STREQ(encoder_policy_text(EncoderPolicy::automatic), "auto");
    EXPECT_STREQ(encoder_policy_text(EncoderPolicy::hardware_preferred), "hardware_preferred");
}

// A fake encoder per step: absent (fails to open) or opening with a given kind.
struct FakeOutcome {
    bool opens;
    // Read only when `opens` is true; a step that fails to open has no encoder to judge.
    EncoderKind kind;
};

TEST(EncoderPolicy, WalksTheStepsUntilAnEncoderMeetsItsRequirement) {
    struct Case {
        EncoderPolicy policy;
        std::vector<FakeOutcome> outcomes;  // per attempt
        int chosen;                         // attempt index, -1: none
    };
    const Case cases[] = {
        // No hardware device: the GPU step fails, the software encoder takes over.
        {EncoderPolicy::automatic, {{false, EncoderKind::hardware}, {true, EncoderKind::software}}, 1},
        {EncoderPolicy::automatic, {{true, EncoderKind::hardware}}, 0},
        // A software encoder where hardware is asked for is dropped, as is an unverifiable one.
        {EncoderPolicy::hardware_preferred,
         {{true, EncoderKind::software}, {true, EncoderKind::unknown}, {true, EncoderKind::software}}, 2},
        {EncoderPolicy::hardware_only, {{false, EncoderKind::hardware}, {true, EncoderKind::software}}, -1},
        {EncoderPolicy::software_only, {{true, EncoderKind::hardware}}, -1},
    };
    for (const Case& c : cases) {
        std::vector<std::uint32_t> tried;
        const auto opener = [&](const EncoderStep&, std::uint32_t attempt) -> core::Result<OpenedEncoder> {
            tried.push_back(attempt);
            // The attempt number indexes the scripted outcomes, and at() throws past their end.
            // The automatic case with a single outcome therefore also proves that the walk stops
            // at the first match.
            const FakeOutcome outcome = c.outcomes.at(attempt);
            if (!outcome.opens) return std::unexpected(core::Error::unavailable({"VAAPI 不可用", "VAAPI unavailable"}));
            return OpenedEncoder{nullptr, outcome.kind};
        };
        auto choice = run_encoder_attempts(c.policy, opener);
        const auto steps = encoder_steps_for_policy(c.policy);
        if (c.chosen < 0) {
            ASSERT_FALSE(choice.has_value()) << encoder_policy_text(c.policy);
            // Giving up is right only after each step of the policy has been tried.
            EXPECT_EQ(tried.size(), steps.size());
            EXPECT_TRUE(choice.error().message().en.starts_with("No video encoder could be used; "));
            continue;
        }
        ASSERT_TRUE(choice.has_value()) << encoder_policy_text(c.policy);
        EXPECT_EQ(choice->step, steps[static_cast<std::size_t>(c.chosen)]);
        // An encoder that opened but was of the wrong kind counts as a failure too: choosing
        // attempt 2 leaves failures 0 and 1, in that order.
        ASSERT_EQ(choice->failures.size(), static_cast<std::size_t>(c.chosen));
        for (std::size_t i = 0; i < choice->failures.size(); ++i) EXPECT_EQ(choice->failures[i].attempt, i);
    }
}

TEST(EncoderPolicy, WithoutARenderNodeVaapiIsReportedUnavailable) {
    // With a render node present the GPU step might open, and the single failure expected below
    // would not occur.
    if (std::filesystem::exists("/dev/dri")) GTEST_SKIP() << "this machine has a render node";
    testing::TempDataDir dir;
    const auto path = dir.path() / "policy.mp4";
    auto choice = run_encoder_attempts(EncoderPolicy::automatic,
                                       system_encoder_opener({.path = path, .width = 64, .height = 48, .fps = 10, .bitrate = 1'000'000}));
    ASSERT_TRUE(choice.has_value()) << choice.error().message().en;
    EXPECT_EQ(choice->encoder.kind, EncoderKind::software);
    // Only the GPU step failed; the software encoder came from the second step.
    ASSERT_EQ(choice->failures.size(), 1u);
    EXPECT_EQ(choice->failures[0].cause.message().en, "VAAPI unavailable");
    EXPECT_EQ(choice->failures[0].cause.kind(), core::ErrorKind::unavailable);
}

}  // namespace
}  // namespace brivanta::recording
