/*
 * Each test hands a RecordingControl its own session starter, edits the quality draft through the
 * control, and only then presses record, so the draft is complete when the request is made. The
 * first two tests encode synthetic pictures instead of the screen, then compare the take's packets
 * and the control's encoding report with the draft's numbers. The last test uses a starter that
 * keeps the request and fails, so nothing is recorded.
 */
#include <gtest/gtest.h>

#include <random>
#include <thread>

#include "recording/encoding_trial.hpp"
#include "recording_window/recording_control.hpp"
#include "support/media_probe.hpp"
#include "support/temp_data_dir.hpp"

// Takes recorded through the window with an advanced draft, read back with ffprobe: the encoder
// was asked for what the draft says, and the writer report records it.
namespace brivanta::recording_window {
namespace {

using namespace std::chrono_literals;

// A bright bar gliding 2 px a frame over a fixed gradient: each picture is close to the one
// before, so the encoder sees no scene cut and key frames come only where it is told.
class GlidingBar final : public recording::FrameSource {
public:
    GlidingBar(std::uint32_t w, std::uint32_t h) : w_(w), h_(h) {}
    core::Result<void> read(std::vector<std::uint8_t>& bgra) override {
        bgra.resize(static_cast<std::size_t>(w_) * h_ * 4);
        // The left edge wraps at the picture width: with 320 columns, the read numbered 160 from
        // zero starts at the left again. Near the right edge the 16-pixel bar is cut off, not
        // carried over.
        const std::uint32_t bar = (frame_++ * 2) % w_;
        for (std::uint32_t y = 0; y < h_; ++y)
            for (std::uint32_t x = 0; x < w_; ++x) {
                std::uint8_t* p = &bgra[(static_cast<std::size_t>(y) * w_ + x) * 4];
                const bool on = x >= bar && x < bar + 16;
                p[0] = on ? 240 : static_cast<std::uint8_t>(x / 2);
                p[1] = on ? 220 : static_cast<std::uint8_t>(y / 2);
                p[2] = on ? 30 : static_cast<std::uint8_t>(90 + x / 4);
                p[3] = 255;
            }
        return {};
    }

private:
    std::uint32_t w_, h_, frame_ = 0;
};

// Fresh noise in every picture: it takes every bit the rate control gives it.
class Noise final : public recording::FrameSource {
public:
    Noise(std::uint32_t w, std::uint32_t h) : bytes_(static_cast<std::size_t>(w) * h * 4) {}
    core::Result<void> read(std::vector<std::uint8_t>& bgra) override {
        bgra.resize(bytes_);
        // Every fourth byte is alpha and stays opaque. The generator keeps its state between
        // reads, so pictures differ, while its fixed seed gives the same sequence on each run.
        for (std::size_t i = 0; i < bgra.size(); ++i) bgra[i] = i % 4 == 3 ? 255 : static_cast<std::uint8_t>(random_());
        return {};
    }

private:
    std::size_t bytes_;
    std::minstd_rand random_{7};
};

template <class Source>
SessionStarter engine() {
    // The desktop region is ignored and Source is built at the size the session asks for, so the
    // encoder sees known pictures whatever is on the screen.
    return [](recording::RecordingRequest request) {
        return recording::create_recording_session(
            std::move(request),
            [](const core::DesktopRect&, std::uint32_t w, std::uint32_t h) -> core::Result<std::unique_ptr<recording::FrameSource>> {
                return std::make_unique<Source>(w, h);
            });
    };
}

// Both sides are odd, so the resize test also covers the step down to an even 320x240.
constexpr core::DesktopRect kRegion{0, 0, 321, 241};

std::string& text(RecordingQualityDraft& draft, QualityRow row) { return draft.texts[static_cast<std::size_t>(row)]; }

// Records about `length` with the draft and returns the finished take.
std::filesystem::path record(RecordingControl& control, std::chrono::milliseconds length) {
    control.press_record(ControlClock::now());
    // Recording must begin on the press itself, so this helper needs options without a start
    // delay. EXPECT is used because the ASSERT macros need a function that returns void.
    EXPECT_TRUE(std::holds_alternative<Recording>(control.mode()));
    std::this_thread::sleep_for(length);
    control.press_record(ControlClock::now());
    // The stop completes over later ticks, so the loop keeps ticking for at most 2000 rounds of 10
    // ms, about 20 s. Ready also ends the wait, and without a take the result is an empty path.
    for (int i = 0; i < 2000 && !std::holds_alternative<Finished>(control.mode()) &&
                    !std::holds_alternative<Ready>(control.mode());
         ++i) {
        control.tick(ControlClock::now());
        std::this_thread::sleep_for(10ms);
    }
    const auto file = control.take_file();
    return file ? *file : std::filesystem::path();
}

TEST(RecordingQualityTake, AResizeAndAGopLengthFromTheDraftReachTheVideo) {
    testing::TempDataDir dir;
    RecordingControl control({kRegion, dir.path(), engine<GlidingBar>(), {}, true});
    auto& draft = control.quality_editor().draft();
    draft.enabled = true;
    draft.size = SetMode::set;
    text(draft, QualityRow::width) = "160";
    text(draft, QualityRow::height) = "120";
    draft.gop = ClearableMode::set;
    text(draft, QualityRow::gop) = "7";
    const auto file = record(control, 1500ms);
    ASSERT_FALSE(file.empty());

    const auto streams = testing::probe_streams(file);
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_EQ(streams[0].width, 160);
    EXPECT_EQ(streams[0].height, 120);
    const auto packets = testing::probe_video_packets(file);
    // More than 21 packets means indexes 0, 7, 14 and 21 are all present, so the check below sees
    // the key frame interval repeat three times.
    ASSERT_GT(packets.size(), 21u);
    for (std::size_t i = 0; i < packets.size(); ++i) EXPECT_EQ(packets[i].key, i % 7 == 0) << "packet " << i;

    const auto& report = control.encoding_report();
    ASSERT_TRUE(report);
    ASSERT_TRUE(report->resize);
    // The three pairs are the region, its even size and the draft's size: 321x241 becomes 320x240,
    // then 160x120.
    EXPECT_EQ(*report->resize, (recording::ResizeRequest{321, 241, 320, 240, 160, 120}));
    EXPECT_EQ(recording::parameter_value_match(report->writer_report, "gop_frames"), recording::ValueMatch::match);
}

TEST(RecordingQualityTake, TheMeanAndPeakBitrateFromTheDraftReachTheEncoderAndItsReport) {
    testing::TempDataDir dir;
    RecordingControl control({kRegion, dir.path(), engine<Noise>(), {}, true});
    auto& draft = control.quality_editor().draft();
    draft.enabled = true;
    draft.mean = SetMode::set;
    text(draft, QualityRow::mean) = "3";  // three times the plain rate of this region
    draft.peak = ClearableMode::set;
    text(draft, QualityRow::peak) = "3.5";
    draft.buffer = ClearableMode::set;
    text(draft, QualityRow::buffer) = "1000";
    draft.rate = RateControl::peak_vbr;
    // Built from the same draft before recording, so the report's request can be compared as a
    // whole.
    const auto expected = build_quality_request_from_draft(draft, kRegion, control.options(), control.quality_candidate(), true);
    ASSERT_TRUE(expected && *expected);
    const auto file = record(control, 2000ms);
    ASSERT_FALSE(file.empty());

    const auto packets = testing::probe_video_packets(file);
    ASSERT_GT(packets.size(), 30u);
    double bits = 0;
    for (const auto& packet : packets) bits += static_cast<double>(packet.bytes) * 8;
    // Dividing by the packet count at 30 pictures a second keeps the exact length of the take out
    // of the result. For example, 60 packets of 750,000 bytes in total are 6,000,000 bits, which
    // gives 3,000,000 a second.
    const double measured = bits * 30 / static_cast<double>(packets.size());
    // The band is 20 percent either side of 3,000,000. The lower bound depends on the noise, since
    // pictures that compress well could stay far below the requested rate.
    EXPECT_GT(measured, 2'400'000) << measured;
    EXPECT_LT(measured, 3'600'000) << measured;

    const auto& report = control.encoding_report();
    ASSERT_TRUE(report);
    ASSERT_TRUE(report->quality_request);
    EXPECT_EQ(*report->quality_request, (*expected)->prepared);
    EXPECT_EQ(report->quality_request->plan.bitrate_bps, 3'000'000u);
    for (const auto* key : {"mean_bitrate", "max_bitrate", "buffer_bytes", "rate_control"})
        EXPECT_EQ(recording::parameter_value_match(report->writer_report, key), recording::ValueMatch::match) << key;
    EXPECT_EQ(report->writer_report["parameter_checks"][1]["request"]["value"], 3'500'000);
}

TEST(RecordingQualityTake, AChosenCandidateAndTheDraftReachTheSessionOnlyWithExperiments) {
    struct Case {
        bool experiments;
        Preset preset;
        std::optional<recording::QualityProfile> profile;
        bool advanced;
    };
    // Every case sets the same candidate and draft, so a missing profile or quality request comes
    // from the preset or the experiments flag. GIF gets neither, even with experiments on.
    for (const auto& c : {Case{true, Preset::compact_mp4, recording::QualityProfile::small_file, true},
                          Case{true, Preset::gif, std::nullopt, false}, Case{false, Preset::compact_mp4, std::nullopt, false}}) {
        testing::TempDataDir dir;
        std::optional<recording::RecordingRequest> asked;
        RecordingControl control({kRegion, dir.path(), [&](recording::RecordingRequest request)
                                      -> core::Result<std::unique_ptr<recording::RecordingSession>> {
                                      // The request is kept before the error is returned. The
                                      // lambda holds asked by reference, so asked is declared
                                      // before the control and outlives it.
                                      asked = std::move(request);
                                      return core::Error::unavailable({"不录", "Not recording"});
                                  },
                                  {}, c.experiments});
        control.choose_option(PresetChoice{c.preset});
        control.choose_quality_candidate(6);  // small file
        auto& draft = control.quality_editor().draft();
        draft.enabled = true;
        draft.mean = SetMode::set;
        text(draft, QualityRow::mean) = "2";
        control.press_record(ControlClock::now());
        ASSERT_TRUE(asked) << c.experiments;
        EXPECT_EQ(asked->profile, c.profile) << c.experiments;
        ASSERT_EQ(asked->quality.has_value(), c.advanced) << c.experiments;
        if (c.advanced) {
            EXPECT_EQ(asked->quality->profile, recording::QualityProfile::small_file);
            EXPECT_EQ(asked->quality->plan.bitrate_bps, 2'000'000u);
            // The draft's size was left alone, and a mean rate by itself must not bring a resize
            // along.
            EXPECT_FALSE(asked->resize);
        }
    }
}

}  // namespace
}  // namespace brivanta::recording_window
