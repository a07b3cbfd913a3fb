/*
 * Writes short MP4 files from generated pictures and a tone, then reads them back to check the
 * contents, the timing and the writer's own report. The order is open, then write_video and
 * write_audio, then finish; report() may be asked for at different points and shows how far the
 * steps have come. Other tests cover a file copied before finish, the reuse of picture buffers
 * through EncoderPipe, the plain bitrate rule, and how requested encoder settings appear in the
 * report's parameter checks.
 */
#include "recording/mp4_writer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "recording/encoder_pipe.hpp"
#include "recording/encoding_trial.hpp"
#include "recording/video_reader.hpp"
#include "support/media_probe.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::recording {
namespace {

constexpr std::uint32_t kWidth = 96;
constexpr std::uint32_t kHeight = 64;
constexpr std::uint32_t kFps = 30;

// Every channel varies differently with x, y and the frame number.
std::vector<std::uint8_t> picture(int frame) {
    // Four bytes per pixel in rows without padding, which is why the callers pass kWidth * 4 as
    // the row length.
    std::vector<std::uint8_t> p(kWidth * kHeight * 4);
    for (std::uint32_t y = 0; y < kHeight; ++y)
        for (std::uint32_t x = 0; x < kWidth; ++x) {
            std::uint8_t* px = &p[(y * kWidth + x) * 4];
            // The cast wraps modulo 256: at x = 95 in frame 59 the sum is 190 + 177 = 367, stored
            // as 111. This channel is the only one that changes with the frame, so it is what
            // tells one picture from the next.
            px[0] = static_cast<std::uint8_t>(x * 2 + static_cast<std::uint32_t>(frame) * 3);
            px[1] = static_cast<std::uint8_t>(y * 4);
            px[2] = static_cast<std::uint8_t>(255 - x * 2);
            px[3] = 255;
        }
    return p;
}

// Interleaved stereo with the same samples in both channels. `first` is the position in the whole
// take, so chunks made one after another join without a jump in phase, which would blur the
// frequency measured later.
std::vector<float> tone(std::size_t first, std::size_t frames, double hz) {
    std::vector<float> out(frames * 2);
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(first + i) / kAudioSampleRate;
        out[i * 2] = out[i * 2 + 1] = static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * hz * t));
    }
    return out;
}

// Mean difference per colour byte; each fourth byte is skipped. The divisor is fixed at 96 × 64 ×
// 3 = 18432, so both pictures must have the test size.
double mean_abs_bgr_error(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    double sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (i % 4 != 3) sum += std::abs(int(a[i]) - int(b[i]));
    return sum / (static_cast<double>(kWidth) * kHeight * 3);
}

// Writes `seconds` of pictures and tone; calls `before_finish` with the unfinished file.
void write_take(Mp4Writer& writer, int frames) {
    // At 48000 Hz and 30 pictures a second this is 1600 samples with no remainder, so sound and
    // picture stay equally long.
    const std::size_t per_frame = kAudioSampleRate / kFps;
    for (int k = 0; k < frames; ++k) {
        const auto p = picture(k);
        // GoogleTest's ASSERT macros return from the function they stand in, so this helper has to
        // return void. Finishing the file is left to the caller.
        ASSERT_TRUE(writer.write_video(p, kWidth * 4, k).has_value());
        ASSERT_TRUE(writer.write_audio(tone(static_cast<std::size_t>(k) * per_frame, per_frame, 440)).has_value());
    }
}

TEST(Mp4Writer, WritesH264AndAacThatIndependentDecodersReadBack) {
    testing::TempDataDir dir;
    const auto path = dir.path() / "take.mp4";
    auto writer = Mp4Writer::open({.path = path, .width = kWidth, .height = kHeight, .fps = kFps,
                                   .bitrate = plain_bitrate(kFps, kWidth, kHeight, false), .audio = true});
    ASSERT_TRUE(writer.has_value()) << writer.error().message().en;
    write_take(**writer, 60);
    ASSERT_TRUE((*writer)->finish().has_value());

    const auto streams = testing::probe_streams(path);
    ASSERT_EQ(streams.size(), 2u);
    EXPECT_EQ(streams[0].codec_name, "h264");
    EXPECT_EQ(streams[0].width, 96);
    EXPECT_EQ(streams[0].height, 64);
    EXPECT_EQ(streams[0].frames, 60);
    EXPECT_EQ(streams[1].codec_name, "aac");
    EXPECT_EQ(streams[1].sample_rate, 48000);
    EXPECT_EQ(streams[1].channels, 2);
    const auto audio = testing::decode_mono_audio(path, 8000);
    // The slice below ends at sample 10000, so the decoded sound must be longer than that.
    ASSERT_GT(audio.size(), 12000u);
    // Skips the first quarter second and measures exactly one second, 8000 samples at 8000 Hz.
    EXPECT_NEAR(testing::dominant_frequency({audio.begin() + 2000, audio.begin() + 10000}, 8000, 100, 2000), 440, 2);

    auto reader = open_video_reader_with_fallback(path);
    ASSERT_TRUE(reader.has_value());
    int decoded = 0;
    double worst = 0;
    // A read error ends the loop through the condition, the end of the file through the empty
    // frame. Both look alike here, so the count after the loop is what reveals a file that broke
    // off early.
    while (auto frame = read_video_frame(**reader)) {
        if (!frame->has_value()) break;
        // Compared with the generated picture of the same index, so a dropped or swapped frame
        // shows up as an error in the moving channel.
        worst = std::max(worst, mean_abs_bgr_error((*frame)->pixels, picture(decoded)));
        // Times are in nanoseconds: frame 1 is due at 33,333,333 and may be off by one
        // microsecond.
        EXPECT_NEAR(static_cast<double>((*frame)->time.count()), decoded * 1e9 / kFps, 1000.0) << decoded;
        ++decoded;
    }
    EXPECT_EQ(decoded, 60);
    // Encoding loses detail, so the worst picture may differ by 6 levels out of 255 on average.
    EXPECT_LE(worst, 6.0);
}

TEST(Mp4Writer, AnUnfinishedFileKeepsTheFragmentsFlushedSoFar) {
    testing::TempDataDir dir;
    const auto path = dir.path() / "take.mp4";
    const auto killed = dir.path() / "killed.mp4";
    // The writer must still be open when the file is copied, so finish() is not called in this
    // test.
    auto writer = Mp4Writer::open({.path = path, .width = kWidth, .height = kHeight, .fps = kFps,
                                   .bitrate = 2'000'000, .audio = true});
    ASSERT_TRUE(writer.has_value());
    write_take(**writer, 60);
    // What a kill -9 after two seconds leaves on disk.
    std::filesystem::copy_file(path, killed);
    auto reader = open_video_reader_with_fallback(killed);
    ASSERT_TRUE(reader.has_value()) << reader.error().message().en;
    int decoded = 0;
    while (auto frame = read_video_frame(**reader)) {
        if (!frame->has_value()) break;
        ++decoded;
    }
    // Of the 60 pictures written, at most 15, half a second, may still be waiting for their
    // fragment.
    EXPECT_GE(decoded, 45);
}

TEST(Mp4Writer, PlainBitrate) {
    struct Case {
        std::uint32_t fps, width, height;
        bool compact;
        std::uint32_t bitrate;
    };
    // The odd size 1921 × 1081 counts as 1920 × 1080, as each side is rounded down to an even
    // number. The last case would come to about 1,274 million and is held at the ceiling of 80
    // million.
    for (const Case c : {Case{30, 1921, 1081, false, 9'953'280},  // 30 × 1920 × 1080 × 0.16
                         Case{30, 1280, 720, true, 1'935'360},    // × 0.07
                         Case{10, 1, 1, false, 1'000'000},        // raised to the floor
                         Case{240, 7680, 4320, false, 80'000'000}}) {
        EXPECT_EQ(plain_bitrate(c.fps, c.width, c.height, c.compact), c.bitrate) << c.width;
    }
}

TEST(EncoderPipe, HandsAWrittenPicturesBufferBackForTheNextOne) {
    testing::TempDataDir dir;
    auto writer = Mp4Writer::open({.path = dir.path() / "take.mp4", .width = kWidth, .height = kHeight, .fps = kFps,
                                   .bitrate = plain_bitrate(kFps, kWidth, kHeight, false)});
    ASSERT_TRUE(writer.has_value()) << writer.error().message().en;
    EncoderPipe pipe(**writer);
    EXPECT_TRUE(pipe.spare_picture().empty());  // nothing written yet
    auto first = picture(0);
    // Moving a vector hands over its memory without copying, so this address identifies the buffer
    // when it comes back.
    const std::uint8_t* storage = first.data();
    ASSERT_TRUE(pipe.video(std::move(first), kWidth * 4, 0).has_value());
    // Closing comes before asking for the spare, so the picture has been written and its buffer is
    // free by then.
    ASSERT_TRUE(pipe.close().has_value());
    const auto spare = pipe.spare_picture();
    EXPECT_EQ(spare.data(), storage);
    // The size is kept as well, so the next picture can be filled in without resizing.
    EXPECT_EQ(spare.size(), std::size_t{kWidth} * kHeight * 4);
    EXPECT_TRUE(pipe.spare_picture().empty());  // handed over once
    // Closing the pipe does not complete the file; the writer still needs its own finish().
    ASSERT_TRUE((*writer)->finish().has_value());
    EXPECT_EQ((*writer)->video_frames(), 1u);
}

TEST(Mp4WriterReport, ATakeReportsTheEncoderItOpenedAndWhatAnIndependentProbeReads) {
    testing::TempDataDir dir;
    const auto path = dir.path() / "take.mp4";
    const std::uint32_t bitrate = plain_bitrate(kFps, kWidth, kHeight, false);
    auto writer = Mp4Writer::open({.path = path, .width = kWidth, .height = kHeight, .fps = kFps, .bitrate = bitrate, .audio = true});
    ASSERT_TRUE(writer.has_value()) << writer.error().message().en;
    // The report can be read before anything is written, and the step then counts as not attempted
    // rather than failed.
    EXPECT_EQ(trial_step_state((*writer)->report(), "first_video_sample"), TrialStepState::not_attempted);
    write_take(**writer, 10);
    ASSERT_TRUE((*writer)->finish().has_value());
    const auto report = (*writer)->report();

    // The last two steps belong to finish(), so this report has to be taken after it.
    for (const char* step : {"media_types", "begin_writing", "first_video_sample", "first_audio_sample", "finalize", "reopen"})
        EXPECT_EQ(trial_step_state(report, step), TrialStepState::succeeded) << step;
    EXPECT_EQ(observed_video_codec(report), StreamCodec::h264);
    EXPECT_EQ(observed_encoder_kind(report), EncoderKind::software);
    EXPECT_EQ(observed_encoder_name(report), "libx264");
    EXPECT_EQ(encoding_input(report), VideoInput::cpu_rgb32);
    EXPECT_EQ(report["name"], "libx264");
    EXPECT_EQ(report["hardware"], false);
    // No plan was passed, and low latency is then on. The test with a plan further down shows it
    // switched off.
    EXPECT_EQ(report["low_latency"], true);

    // What ffprobe reads from the file is what the report says the encoder was opened with.
    const auto streams = testing::probe_streams(path);
    ASSERT_EQ(streams.size(), 2u);
    const auto type = initial_output_type(report);
    EXPECT_EQ(type.size, std::pair(std::uint32_t(streams[0].width), std::uint32_t(streams[0].height)));
    EXPECT_EQ(type.fps, std::pair(kFps, 1u));
    // ffprobe gives names and the report gives numbers, so each tag is checked in pairs, once on
    // either side.
    EXPECT_EQ(streams[0].color_range, "tv");
    EXPECT_EQ(type.nominal_range, 2u);  // 16-235
    EXPECT_EQ(streams[0].color_space, "smpte170m");
    EXPECT_EQ(type.transfer_matrix, 2u);  // BT.601
    EXPECT_EQ(streams[0].color_transfer, "iec61966-2-1");
    EXPECT_EQ(type.transfer_function, 7u);  // sRGB
    EXPECT_EQ(streams[0].color_primaries, "bt709");
    EXPECT_EQ(type.primaries, 2u);
    EXPECT_EQ(streams[0].chroma_location, "left");
    EXPECT_EQ(type.chroma_siting, 5u);  // MPEG-2
    const auto& output = report["encoding_trial"]["inspection"]["video"]["outputs"][0];
    EXPECT_EQ(streams[0].profile, "High");
    // 100 is the number the H.264 standard gives to the High profile.
    EXPECT_EQ(output["profile"], 100);
    EXPECT_EQ(output["level"], streams[0].level);
    const auto& audio = report["encoding_trial"]["inspection"]["audio"];
    EXPECT_EQ(audio["expected_codec"], "aac");
    EXPECT_EQ(audio["outputs"][0]["sample_rate_hz"], streams[1].sample_rate);
    EXPECT_EQ(audio["outputs"][0]["channels"], streams[1].channels);

    for (const auto& [key, match] : std::vector<std::pair<std::string, ValueMatch>>{
             {"mean_bitrate", ValueMatch::match}, {"gop_frames", ValueMatch::match},
             {"low_latency", ValueMatch::match}, {"b_frames", ValueMatch::match},
             // Left to the encoder: a check without a request value.
             {"max_bitrate", ValueMatch::unknown}, {"rate_control", ValueMatch::unknown}})
        EXPECT_EQ(parameter_value_match(report, key), match) << key;
    // Relies on the mean bitrate being the first check in the list.
    EXPECT_EQ(report["parameter_checks"][0]["request"]["value"], bitrate);
}

TEST(Mp4WriterReport, AFirstPictureThatCannotBeWrittenStaysTheFailedStep) {
    testing::TempDataDir dir;
    auto writer = Mp4Writer::open({.path = dir.path() / "take.mp4", .width = kWidth, .height = kHeight, .fps = kFps,
                                   .bitrate = plain_bitrate(kFps, kWidth, kHeight, false)});
    ASSERT_TRUE(writer.has_value()) << writer.error().message().en;
    // 16 bytes, where a picture of this size needs 96 × 64 × 4 = 24576.
    const std::vector<std::uint8_t> short_picture(16);
    const auto refused = (*writer)->write_video(short_picture, kWidth * 4, 0);
    ASSERT_FALSE(refused.has_value());
    const auto p = picture(1);
    // The refusal does not end the take: the next picture is accepted, yet the report goes on
    // showing the first failure together with its message.
    ASSERT_TRUE((*writer)->write_video(p, kWidth * 4, 1).has_value());
    const auto report = (*writer)->report();
    EXPECT_EQ(report["encoding_trial"]["first_video_sample"],
              (core::json::Tree{{"state", "failed"}, {"error", refused.error().message().en}}));
    EXPECT_EQ(trial_step_state(report, "finalize"), TrialStepState::not_attempted);
    EXPECT_EQ(trial_step_state(report, "first_audio_sample"), TrialStepState::not_attempted);
    // The writer was opened without audio, so there is nothing to inspect, and the audio step
    // above stays not attempted.
    EXPECT_TRUE(report["encoding_trial"]["inspection"]["audio"].is_null());
    ASSERT_TRUE((*writer)->finish().has_value());
    EXPECT_EQ(trial_step_state((*writer)->report(), "finalize"), TrialStepState::succeeded);
}

// The check of `key` in the writer report.
const core::json::Tree& check_of(const core::json::Tree& report, std::string_view key) {
    // Hands back a reference into `report`, which therefore has to outlive the result.
    for (const auto& check : report["parameter_checks"])
        if (check["request"]["key"] == key) return check;
    // Static, so that the reference returned for a missing key stays valid after the call.
    static const core::json::Tree none;
    return none;
}

TEST(Mp4WriterReport, APlanTellsAWithdrawnValueFromOneNeverAskedForAndItsSpeedAndLatencyChoices) {
    // Small file at this size: 1 Mbit/s, peak 2, a two-second buffer, no quality/speed value.
    const QualityRequest request{.quality_vs_speed = 0u, .peak_bitrate_bps = Clear{}, .gop_frames = Clear{},
                                 .rate_control = RateControl::encoder_default};
    // Merges the profile with the request. The writer gets the merged plan to work from and the
    // request beside it, which it needs to name the source of each value.
    const auto prepared = apply_quality_requests(kWidth, kHeight, kFps, QualityProfile::small_file, request);
    ASSERT_TRUE(prepared) << prepared.error().message().en;
    testing::TempDataDir dir;
    auto writer = Mp4Writer::open({.path = dir.path() / "take.mp4", .width = kWidth, .height = kHeight, .fps = kFps,
                                   .bitrate = plain_bitrate(kFps, kWidth, kHeight, false), .plan = prepared->plan,
                                   .requested = request});
    ASSERT_TRUE(writer.has_value()) << writer.error().message().en;
    const auto report = (*writer)->report();
    EXPECT_EQ(report["preset"], "ultrafast");
    EXPECT_EQ(report["low_latency"], false);  // the plan asks for look-ahead
    EXPECT_EQ(report["read_mean_bitrate"], 1'000'000);
    struct Expected {
        const char* key;
        const char* source;
        ValueMatch match;
    };
    // A withdrawn value has nothing to compare with, so its match is unknown while its source
    // still records the withdrawal. The values that remain in the plan name encoding_parameters as
    // their source.
    for (const auto& e : {Expected{"mean_bitrate", "encoding_parameters", ValueMatch::match},
                          Expected{"max_bitrate", "explicit_request_withdrawal", ValueMatch::unknown},
                          Expected{"gop_frames", "explicit_request_withdrawal", ValueMatch::unknown},
                          Expected{"buffer_bytes", "encoding_parameters", ValueMatch::match},
                          Expected{"low_latency", "encoding_parameters", ValueMatch::match},
                          Expected{"rate_control", "encoding_parameters", ValueMatch::match},
                          Expected{"quality_vs_speed", "encoding_parameters", ValueMatch::unknown}}) {
        EXPECT_EQ(check_of(report, e.key)["request"]["source"], e.source) << e.key;
        EXPECT_EQ(parameter_value_match(report, e.key), e.match) << e.key;
    }
    // Two seconds at 1,000,000 bits a second are 2,000,000 bits, or 250,000 bytes.
    EXPECT_EQ(check_of(report, "buffer_bytes")["request"]["value"], 250'000);
    EXPECT_EQ(check_of(report, "low_latency")["request"]["value"], 0);
    // No peak: the buffer alone puts no limit on the rate.
    EXPECT_EQ(check_of(report, "rate_control")["observed"], 0);
}

}  // namespace
}  // namespace brivanta::recording
