/*
 * Checks the media playback self-test from its parts up to the whole run. The first tests pin the
 * synthetic media: the pixels of a frame, the start times and levels of both frame rates, and the
 * samples of the tone. The next ones cover the time limit at its edge and the command line rule
 * that the option stands alone with one folder. The last test generates the samples, plays them
 * back and reads the JSON report, whose expected numbers follow from those same media rules.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numbers>

#include "cli/cli.hpp"
#include "cli_heavy/media_playback_smoke.hpp"
#include "cli_heavy/media_test_media.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::cli_heavy {
namespace {

using Json = nlohmann::ordered_json;

// Fields stand in the byte order of a frame's pixel; alpha is checked apart, in at().
struct Bgra {
    int b, g, r;
    friend bool operator==(const Bgra&, const Bgra&) = default;
};

// Rows follow each other without padding, 4 bytes a pixel, so the offset is (y · width + x) · 4.
// Each pixel looked at must also be opaque.
Bgra at(const std::vector<std::uint8_t>& frame, std::uint32_t x, std::uint32_t y) {
    const std::size_t i = (std::size_t{y} * kMediaWidth + x) * 4;
    EXPECT_EQ(frame[i + 3], 255);
    return {frame[i], frame[i + 1], frame[i + 2]};
}

// Level 7: the patch is grey 54 and the bar starts at 7·288/89 = 22 (integer division).
TEST(MediaTestMedia, TheFramePutsPatchBarAndTilesWhereTheRulesSay) {
    const auto frame = render_media_test_frame(7);
    struct Case {
        std::uint32_t x, y;
        Bgra colour;
    };
    // The points sit on both sides of each edge: the patch ends at 79, the bar covers x 22 to 53
    // and y 100 to 179. The other five fit tiles of 40 pixels, with blue 32 + 8·(x div 40) and
    // green 24 + 8·(y div 40): (80, 79) gives 48 and 32.
    for (const Case c : {Case{0, 0, {54, 54, 54}}, Case{79, 79, {54, 54, 54}}, Case{80, 79, {48, 32, 18}},
                         Case{22, 100, {48, 180, 72}}, Case{53, 179, {48, 180, 72}}, Case{21, 100, {32, 40, 18}},
                         Case{54, 179, {40, 56, 18}}, Case{22, 180, {32, 56, 18}}, Case{319, 239, {88, 64, 18}}}) {
        SCOPED_TRACE(::testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(at(frame, c.x, c.y), c.colour);
    }
    // The measured value is the grey, not the level: 40 + 2·level gives 54 for level 7 and 218 for
    // level 89.
    EXPECT_EQ(measure_patch_level(frame), 54U);
    EXPECT_EQ(measure_patch_level(render_media_test_frame(89)), 218U);
}

TEST(MediaTestMedia, TimesLevelsAndTone) {
    // Nanoseconds, with the fraction of n/30 s cut off.
    EXPECT_EQ(constant_rate_start(1).count(), 33'333'333);
    EXPECT_EQ(constant_rate_start(89).count(), 2'966'666'666);
    const auto starts = variable_rate_starts();
    ASSERT_EQ(starts.size(), kMediaVariableFrames);
    EXPECT_EQ(starts[1], std::chrono::milliseconds(40));
    EXPECT_EQ(starts[2], std::chrono::milliseconds(120));
    EXPECT_EQ(starts[3], std::chrono::milliseconds(140));
    EXPECT_EQ(starts.back(), std::chrono::milliseconds(2940));
    // The levels fit i·89/73 rounded down: 72 gives 87.78, hence 87, and the last frame still
    // reaches 89, so level 88 is skipped.
    EXPECT_EQ(variable_rate_level(1), 1U);
    EXPECT_EQ(variable_rate_level(72), 87U);
    EXPECT_EQ(variable_rate_level(73), 89U);
    // Frame 1 begins 1/30 s in: 440 Hz stands at 14⅔ turns (sin 240° ≈ −0.866), 660 Hz at 22 whole turns.
    const auto tone = media_tone_block(1);
    // 1/30 s at 48 kHz is 1600 samples for each of two interleaved channels. 440 Hz is at even
    // indexes and 660 Hz at odd ones, so tone[2] below is the second 440 Hz sample.
    ASSERT_EQ(tone.size(), 3200U);
    EXPECT_EQ(tone[0], -5675);
    EXPECT_EQ(tone[1], 0);
    EXPECT_EQ(media_tone_block(0)[2], static_cast<std::int16_t>(std::sin(2 * std::numbers::pi * 440 / 48'000.0) * 0.2 * 32767.0));
}

TEST(MediaPlaybackSmoke, ExactlySixtySecondsStillPass) {
    const auto start = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
    EXPECT_TRUE(check_media_case_deadline(start, start + std::chrono::seconds(60)));
    const auto late = check_media_case_deadline(start, start + std::chrono::seconds(60) + std::chrono::nanoseconds(1));
    ASSERT_FALSE(late);
    EXPECT_EQ(late.error().message().zh, "媒体自检超出单样本处理时限");
}

// Stands in for the real handler and always fails, so the folder it received can be read from the
// error.
core::Result<void> ran(const std::string& folder) {
    return std::unexpected(core::Error::untranslated(core::ErrorKind::internal, "ran " + folder));
}

TEST(MediaPlaybackSmoke, TheOptionRunsAloneWithOneFolder) {
    static constexpr cli::HeavyCommands kHeavy{.file_launch = nullptr, .ocr = nullptr, .drawing_self_test = nullptr,
                                              .resolve_quick_action = nullptr, .convert_gif = nullptr, .record_self_test = nullptr,
                                              .record_codec_benchmark = nullptr, .media_playback_smoke = ran,
                                              .long_self_test = nullptr};
    // None of these may reach the handler; its "ran …" text would then replace the usage message.
    const std::vector<std::vector<std::string>> refused = {{"--media-playback-smoke"},
                                                           {"--media-playback-smoke", ""},
                                                           {"--media-playback-smoke", "--out"},
                                                           {"--media-playback-smoke", "out", "more"},
                                                           {"--help", "--media-playback-smoke", "out"},
                                                           {"out", "--media-playback-smoke"}};
    for (const auto& args : refused) {
        const auto result = cli::run_cli(args, {}, &kHeavy);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().message().zh, "用法：--media-playback-smoke <合成媒体输出目录>，请单独运行");
    }
    const auto result = cli::run_cli({"--media-playback-smoke", "out dir"}, {}, &kHeavy);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message().zh, "ran out dir");
}

// The whole round trip on generated samples; the first numbered name is taken, so the run uses
// the second.
TEST(MediaPlaybackSmoke, EveryCaseCompletesEveryStage) {
    testing::TempDataDir output;
    std::ofstream(output.path() / "media-playback-1") << "a file, not a folder: taken all the same";
    const auto report = run_media_playback_smoke(output.path());
    ASSERT_TRUE(report) << report.error().message().zh;
    const Json& r = *report;
    EXPECT_EQ(r["directory"], (output.path() / "media-playback-2").string());
    ASSERT_EQ(r["cases"].size(), 3U);
    for (const auto& c : r["cases"]) EXPECT_EQ(c["stage"], "complete") << c.dump();
    EXPECT_EQ(r["ok"], true);
    const auto& sound = r["cases"][0];
    EXPECT_EQ(sound["audio"]["present"], true);
    // A sine of amplitude 0.2 has an RMS of 0.2/√2, about 0.141.
    EXPECT_NEAR(sound["audio"]["rms"].get<double>(), 0.2 / std::sqrt(2.0), 0.01);
    EXPECT_NEAR(sound["video"]["first_patch_level"].get<double>(), 40, 2); // the grey of level 0, as decoded
    EXPECT_EQ(r["cases"][1]["audio"], (Json{{"present", false}}));
    EXPECT_EQ(r["cases"][2]["frame_count"], 74);
    EXPECT_EQ(sound["seek"][0]["target_seconds"], 1.5);
}

}  // namespace
}  // namespace brivanta::cli_heavy
