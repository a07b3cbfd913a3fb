#include "recording/audio_mix.hpp"

#include <gtest/gtest.h>

namespace brivanta::recording {
namespace {

TEST(AudioMix, ScalesSumsClipsAndPadsWithSilence) {
    const std::vector<float> system = {0.5f, -0.25f, 0.9f, -0.9f, 0.125f, 0.0625f};
    const std::vector<float> microphone = {0.1f, 0.2f, 0.3f, -0.4f};  // one pair shorter
    const auto mixed = mix_audio(system, microphone, 4, {.system_percent = 50, .microphone_percent = 200});
    ASSERT_EQ(mixed.size(), 8u);
    // 0.45 + 0.6 and -0.45 - 0.8 clip; the last pair has no microphone sample; the fourth pair
    // has neither source.
    const float expected[] = {0.25f + 0.2f, -0.125f + 0.4f, 1.0f, -1.0f, 0.0625f, 0.03125f, 0.0f, 0.0f};
    for (std::size_t i = 0; i < mixed.size(); ++i) EXPECT_FLOAT_EQ(mixed[i], expected[i]) << i;
}

}  // namespace
}  // namespace brivanta::recording
