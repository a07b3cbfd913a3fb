/*
 * Checks the two steps between the stereo float mix and the sound device: choosing a sample kind
 * the device can be written in, and turning frames into that kind's bytes. The first test tries
 * device formats on both sides of the limits. The second sends a few frames through a helper that
 * reads the bytes back as numbers, so scaling, clipping and channel layout can be compared
 * exactly.
 */
#include "recording/preview_audio_output.hpp"

#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

namespace brivanta::recording {
namespace {

TEST(PreviewAudioOutput, OnlyFormatsTheDeviceCanBeWrittenInAreAccepted) {
    struct Case {
        DeviceSampleFormat device;
        std::optional<PreviewSampleKind> kind;
    };
    // The limits are tried from both sides: 32 channels pass and 33 fail, 384,000 Hz passes and
    // 384,001 fails, and zero fails for either. Integer samples pass at 16 and 32 bits but not at
    // 24, floating ones at 32 but not at 64.
    const Case cases[] = {
        {{false, 16, 48'000, 2}, PreviewSampleKind::int16}, {{false, 32, 44'100, 6}, PreviewSampleKind::int32},
        {{true, 32, 384'000, 32}, PreviewSampleKind::float32}, {{false, 24, 48'000, 2}, std::nullopt},
        {{true, 64, 48'000, 2}, std::nullopt},                 {{true, 32, 48'000, 33}, std::nullopt},
        {{true, 32, 0, 2}, std::nullopt},                      {{true, 32, 384'001, 2}, std::nullopt},
        {{true, 32, 48'000, 0}, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto format = preview_output_format(c.device);
        if (c.kind) {
            ASSERT_TRUE(format) << c.device.bits << " " << c.device.channels;
            EXPECT_EQ(format->kind, *c.kind);
        } else {
            ASSERT_FALSE(format) << c.device.bits << " " << c.device.channels << " " << c.device.rate;
            EXPECT_EQ(format.error().message().en, "Unsupported audio output format");
        }
    }
}

// T must be the type that belongs to `kind`, because it sets both the size of the byte buffer and
// how the bytes are read back.
template <class T>
std::vector<T> converted(const std::vector<StereoFrame>& frames, PreviewSampleKind kind, std::uint32_t channels, float volume, bool muted) {
    std::vector<std::byte> bytes(frames.size() * channels * sizeof(T));
    convert_preview_frames(frames, {kind, 48'000, channels}, volume, muted, bytes);
    std::vector<T> out(frames.size() * channels);
    std::memcpy(out.data(), bytes.data(), bytes.size());
    return out;
}

// The 16-bit values show that the fraction is cut off: 0.5 × 0.8 × 32,767 is 13,106.8 and gives
// 13,106, while -0.25 × 0.8 × 32,767 is -6,553.4 and gives -6,553, not the next lower number.
TEST(PreviewAudioOutput, FramesAreScaledByTheVolumeAndLaidOutForTheDevicesChannels) {
    const std::vector<StereoFrame> frames{{0.5f, -0.25f}, {1.5f, std::nanf("")}, {-0.9f, 0.3f}};
    // Stereo float at 0.8: each side scaled, clipped to ±1, not a number silent.
    EXPECT_EQ(converted<float>(frames, PreviewSampleKind::float32, 2, 0.8f, false),
              (std::vector<float>{0.4f, -0.2f, 1.0f, 0.0f, -0.9f * 0.8f, 0.3f * 0.8f}));
    // A mono device hears the average of both sides.
    EXPECT_EQ(converted<float>(frames, PreviewSampleKind::float32, 1, 1.0f, false)[2], (-0.9f + 0.3f) * 0.5f);
    // Six channels: only the first two carry sound.
    EXPECT_EQ(converted<float>({{0.5f, -0.25f}}, PreviewSampleKind::float32, 6, 1.0f, false),
              (std::vector<float>{0.5f, -0.25f, 0, 0, 0, 0}));
    // 16-bit: × 32,767 truncated toward zero; muted is silence.
    EXPECT_EQ(converted<std::int16_t>(frames, PreviewSampleKind::int16, 2, 0.8f, false),
              (std::vector<std::int16_t>{13106, -6553, 32767, 0, static_cast<std::int16_t>(-0.9f * 0.8f * 32767.0), 7864}));
    // Muting wins over a volume of 0.8, and the buffer is still filled: 3 frames × 2 channels are
    // six zeros.
    EXPECT_EQ(converted<std::int16_t>(frames, PreviewSampleKind::int16, 2, 0.8f, true), std::vector<std::int16_t>(6, 0));
    // 32-bit: × 2^31, full scale held at the largest value.
    EXPECT_EQ(converted<std::int32_t>({{1.0f, -1.0f}}, PreviewSampleKind::int32, 2, 1.0f, false),
              (std::vector<std::int32_t>{2147483647, -2147483647 - 1}));
    // 0.5 × 0.5 × 2^31 is 536,870,912 and -0.25 × 0.5 × 2^31 is -268,435,456. Powers of two keep
    // both exact in float.
    EXPECT_EQ(converted<std::int32_t>({{0.5f, -0.25f}}, PreviewSampleKind::int32, 2, 0.5f, false),
              (std::vector<std::int32_t>{536870912, -268435456}));
}

}  // namespace
}  // namespace brivanta::recording
