/*
 * Checks the recording codec benchmark's arithmetic, its verdict and its decode check. The
 * percentile and call time tests use hand-made series, and the validation test feeds a hand-made
 * report to the collector that turns it into a list of named failures. The last test encodes real
 * MP4 files from the synthetic source and decodes them again, once whole, once a frame short and
 * once with no file at all, to see which checks turn false.
 */
#include <gtest/gtest.h>

#include <vector>

#include <fmt/format.h>

#include "cli_heavy/codec_decode_check.hpp"
#include "cli_heavy/recording_codec_benchmark.hpp"
#include "recording/mp4_writer.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::cli_heavy {
namespace {

using Json = nlohmann::ordered_json;

// The index is p · (n − 1) in the sorted values, rounded to the nearest. The 90 values tell the
// rounding rules apart: 44.5 must go to 45, where rounding halves to even would give 44.
TEST(CodecBenchmarkPercentile, NearestRankRoundsHalvesAway) {
    std::vector<double> ninety;
    // 37 shares no factor with 90, so each remainder from 0 to 89 comes up exactly once and the
    // sorted value at index k is k + 0.5.
    for (int i = 0; i < 90; ++i) ninety.push_back(double((i * 37) % 90) + 0.5); // 0.5 … 89.5, out of order
    EXPECT_EQ(percentile_of(ninety, 0.5), 45.5);   // index 44.5 rounds to 45
    EXPECT_EQ(percentile_of(ninety, 0.95), 85.5);  // index 84.55 rounds to 85
    const std::vector<double> four = {9, 1, 4, 7};
    EXPECT_EQ(percentile_of(four, 0.5), 7.0);      // index 1.5 rounds away to 2: 1 4 [7] 9
    EXPECT_EQ(percentile_of(four, 0.0), 1.0);
    EXPECT_EQ(percentile_of(std::vector<double>{3}, 0.95), 3.0);
    // An empty series has no percentile; the call report below writes this as null.
    EXPECT_FALSE(percentile_of({}, 0.5));
}

// Builds one decoder result in the shape the collector reads. The pixel checks sit one level
// deeper than the others, and an error left out becomes null, which counts as none.
Json decode(const char* mode, Json checks, Json pixel_checks, Json error = {}) {
    return {{"mode", mode}, {"checks", std::move(checks)}, {"pixels", {{"checks", std::move(pixel_checks)}}}, {"error", std::move(error)}};
}

TEST(CodecBenchmarkPercentile, ACallSeriesIsReportedAsItsTimesTotalAndPercentiles) {
    nlohmann::ordered_json result{{"mode", "auto"}};
    // The times stay in call order and only the percentiles use the sorted series 1 2 3 5: index
    // 1.5 rounds to 2 for 3.0, and index 2.85 to 3 for 5.0.
    EXPECT_EQ(report_call_times(result, "write", std::vector<double>{5, 1, 3, 2}), 11.0);
    EXPECT_EQ(result.dump(), R"({"mode":"auto","write_call_ms":[5.0,1.0,3.0,2.0],"write_total_ms":11.0,)"
                             R"("write_p50_ms":3.0,"write_p95_ms":5.0})");
    nlohmann::ordered_json none;
    EXPECT_EQ(report_call_times(none, "next", {}), 0.0);
    EXPECT_EQ(none.dump(), R"({"next_call_ms":[],"next_total_ms":0.0,"next_p50_ms":null,"next_p95_ms":null})");
}

TEST(CodecBenchmarkValidation, EveryErrorMissingDecodeAndFalseCheckIsNamed) {
    const Json good = {{"frame_count_exact", true}, {"end_of_stream", true}};
    // The second case leaves out the mode and both error keys on purpose: a missing mode is
    // printed as ?, and a missing error is no failure.
    const Json report = {
        {"cases",
         {{{"case", {{"name", "1080p"}}},
           {"trials",
            {{{"mode", "legacy"}, {"trial", 0}, {"error", nullptr}, {"finish_error", nullptr},
              {"decoder_results", {decode("legacy", good, {{"sparse_color", true}}), decode("auto", {{"frame_count_exact", false}, {"end_of_stream", true}}, {{"sparse_color", 1}})}}},
             {{"mode", "auto"}, {"trial", 1}, {"error", "write failed"}, {"finish_error", "no moov"}, {"decoder_results", Json::array()}}}}},
          {{"case", {{"name", "odd"}}},
           {"trials", {{{"trial", 2}, {"decoder_results", {decode("auto", nullptr, nullptr, "cannot open")}}}}}}}},
    };
    // Within a trial its own errors come first, then the missing decode, then each decode result.
    // Only the boolean true passes, so sparse_color 1 is named. The final line appears twice
    // because the checks and the pixel checks are both null, and each is reported.
    EXPECT_EQ(collect_codec_validation_failures(report), (std::vector<std::string>{
                                                             "1080p / legacy / 0 / decode auto / frame_count_exact",
                                                             "1080p / legacy / 0 / decode auto / sparse_color",
                                                             "1080p / auto / 1 / error: write failed",
                                                             "1080p / auto / 1 / finish_error: no moov",
                                                             "1080p / auto / 1 / 未完成两种解码路径",
                                                             "odd / ? / 2 / 未完成两种解码路径",
                                                             "odd / ? / 2 / decode auto: cannot open",
                                                             "odd / ? / 2 / decode auto / 检查结果缺失",
                                                             "odd / ? / 2 / decode auto / 检查结果缺失",
                                                         }));
    EXPECT_TRUE(collect_codec_validation_failures({{"cases", Json::array()}}).empty());
}

// The odd-size case written frame by frame as the benchmark writes it, `frames` of its 15.
std::filesystem::path encode(const std::filesystem::path& folder, SyntheticCodecSource& source, std::uint32_t frames) {
    // The frame index is also what the writer gets as the frame's place in time. The row stride
    // comes from the source width, not the encoded one: 797 · 4 = 3188 bytes.
    const auto& c = source.codec_case();
    const auto file = folder / fmt::format("odd-{}.mp4", frames);
    auto writer = recording::Mp4Writer::open({.path = file, .width = c.encoded_width, .height = c.encoded_height, .fps = 30,
                                              .bitrate = c.average_bitrate, .audio = false});
    EXPECT_TRUE(writer);
    for (std::uint32_t i = 0; i < frames; ++i) EXPECT_TRUE((*writer)->write_video(source.render_frame(i), c.source_width * 4, i));
    // The caller decodes the file at once, so it has to be finished before its path is returned.
    EXPECT_TRUE((*writer)->finish());
    return file;
}

TEST(CodecDecodeCheck, AWholeFileTopDownPassesAndAMissingLastFrameIsNamed) {
    testing::TempDataDir folder;
    auto source = SyntheticCodecSource::build({"odd-source-non16", 796, 530, 797, 531, 15, 8'000'000});
    ASSERT_TRUE(source);
    const auto whole = verify_decoded_codec_file(encode(folder.path(), *source, 15), true, *source);
    EXPECT_EQ(whole["mode"], "auto");
    EXPECT_EQ(whole["frames"], 15);
    EXPECT_EQ(whole["dimensions"], Json::array({796, 530}));
    EXPECT_EQ(whole["timestamps_100ns"][0], 0);
    // 1/30 s is 333,333.3 units of 100 ns, cut to 333,333. Frame 3 stands at exactly 1,000,000, so
    // the times come from the frame index; adding up rounded steps would give 999,999.
    EXPECT_EQ(whole["timestamps_100ns"][1], 333'333);
    EXPECT_EQ(whole["timestamps_100ns"][3], 1'000'000);
    for (const auto& [key, value] : whole["checks"].items()) EXPECT_EQ(value, true) << key;
    for (const auto& [key, value] : whole["pixels"]["checks"].items()) EXPECT_EQ(value, true) << key;
    EXPECT_EQ(whole["pixels"]["sparse_channel_samples"], 15 * 24 * 20 * 3); // 530 div 20 = 26, (530 − 16) / 26 → 20 rows
    EXPECT_EQ(whole["next_call_ms"].size(), 16U); // the call that met the end is timed too
    EXPECT_TRUE(whole["error"].is_null());

    // The source still expects 15 frames. The 14 present have the right times and the stream ends
    // properly, so only the checks on the count, the last time and the duration fail.
    const auto short_file = verify_decoded_codec_file(encode(folder.path(), *source, 14), false, *source);
    EXPECT_EQ(short_file["mode"], "legacy");
    EXPECT_EQ(short_file["frames"], 14);
    const auto& checks = short_file["checks"];
    EXPECT_EQ(checks["frame_count_exact"], false);
    EXPECT_EQ(checks["last_timestamp"], false);
    EXPECT_EQ(checks["container_duration"], false);
    EXPECT_EQ(checks["all_timestamps"], true);
    EXPECT_EQ(checks["end_of_stream"], true);

    // A file that cannot be opened yields a report with an error text and no checks, not a failed
    // call.
    const auto missing = verify_decoded_codec_file(folder.path() / "none.mp4", true, *source);
    EXPECT_EQ(missing.size(), 3U); // mode, open_ms, error
    EXPECT_TRUE(missing["error"].is_string());
}

}  // namespace
}  // namespace brivanta::cli_heavy
