/*
 * Checks the GIF conversion command at two levels: its argument parser called directly, and the
 * whole command run through the console program on a generated video. The parser cases pin the
 * exact Chinese message of each refusal. The run then checks the JSON line with its statistics,
 * and the second run in the same folder depends on the GIF the first one left there.
 */
#include "cli/gif_file_command.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cli/console_process.hpp"
#include "support/temp_data_dir.hpp"
#include "support/test_video_frames.hpp"

namespace brivanta::cli {
namespace {

TEST(GifFileCommand, ReadsItsPairsOrRefusesWithTheRightMessage) {
    struct Case {
        std::vector<std::string> args;
        const char* error;  // nullptr: accepted
    };
    // A word that looks like an option is not taken as a value: --help is no video and --gif-fps
    // is no output path. A rate outside 1 to 15 and a repeated rate share one message, while text
    // that is no number gets a different, English one. A leading plus is accepted, so +7 reads as
    // 7.
    const Case cases[] = {
        {{"--convert-gif"}, "--convert-gif 缺少视频文件"},
        {{"--convert-gif", "--help"}, "--convert-gif 缺少视频文件"},
        {{"--convert-gif", "v.mp4"}, "--convert-gif 请同时指定 --output <文件.gif>"},
        {{"--convert-gif", "v.mp4", "--gif-fps", "5"}, "--convert-gif 请同时指定 --output <文件.gif>"},
        {{"--convert-gif", "v.mp4", "--output"}, "GIF参数缺少值"},
        {{"--convert-gif", "v.mp4", "--output", "--gif-fps"}, "GIF输出路径无效或重复"},
        {{"--convert-gif", "v.mp4", "--output", "a.gif", "--output", "b.gif"}, "GIF输出路径无效或重复"},
        {{"--convert-gif", "v.mp4", "--output", "a.gif", "--gif-fps", "0"}, "--gif-fps 必须为1至15且不能重复"},
        {{"--convert-gif", "v.mp4", "--output", "a.gif", "--gif-fps", "16"}, "--gif-fps 必须为1至15且不能重复"},
        {{"--convert-gif", "v.mp4", "--output", "a.gif", "--gif-fps", "5", "--gif-fps", "5"},
         "--gif-fps 必须为1至15且不能重复"},
        {{"--convert-gif", "v.mp4", "--output", "a.gif", "--gif-fps", "x"}, "invalid digit found in string"},
        {{"--convert-gif", "v.mp4", "--size", "3", "--output", "a.gif"}, "未知GIF参数：--size"},
        {{"--convert-gif", "v.mp4", "--output", "a.gif", "--gif-fps", "+7"}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        const auto parsed = parse_gif_file_command(c.args);
        // The assertion in each branch stops the test before the wrong side of the result is read:
        // it holds either a command or an error.
        if (c.error == nullptr) {
            ASSERT_TRUE(parsed.has_value());
            EXPECT_EQ(parsed->source, "v.mp4");
            EXPECT_EQ(parsed->output, "a.gif");
            EXPECT_EQ(parsed->fps, 7u);
        } else {
            ASSERT_FALSE(parsed.has_value());
            EXPECT_EQ(parsed.error().message().zh, c.error);
        }
    }
    // Without --gif-fps the rate is 15, which is also the highest one accepted.
    const std::vector<std::string> plain{"--convert-gif", "v.mp4", "--output", "a.gif"};
    EXPECT_EQ(parse_gif_file_command(plain)->fps, 15u);
}

// As a user runs it: the console hands the command to its sibling, which writes the GIF and one
// JSON line with the statistics in their order.
TEST(GifFileCommand, ConvertsAVideoAndReportsItsStages) {
    testing::TempDataDir dir;
    // 20 frames at 10 a second last 2 s, so sampling at 5 a second gives the 10 sampled frames
    // expected below.
    testing::write_test_video(dir.path() / "clip.mkv", 64, 48, 10, testing::moving_square_frames(64, 48, 20));
    const auto outcome = testing::run_console(dir.path(), "--convert-gif clip.mkv --output clip.gif --gif-fps 5");
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    ASSERT_TRUE(outcome.out.ends_with("}\n"));
    // The ordered type keeps the keys as they stand in the text; the default JSON type would sort
    // them and hide a changed order.
    const auto line = nlohmann::ordered_json::parse(outcome.out);
    EXPECT_EQ(line["backend"], "mf-adaptive-global-palette");
    EXPECT_EQ(line["source"], "clip.mkv");
    EXPECT_EQ(line["output"], "clip.gif");
    EXPECT_EQ(line["fps"], 5);
    const auto& stats = line["stats"];
    std::vector<std::string> keys;
    for (const auto& [key, value] : stats.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"strategy", "decode_passes", "width", "height", "sampled_frames",
                                              "decoder_open_ms", "decode_ms", "seek_ms", "histogram_sample_ms",
                                              "prepare_keys_ms", "cache_write_ms", "palette_ms", "cache_read_ms",
                                              "index_ms", "difference_ms", "submit_ms", "finish_ms", "wall_ms",
                                              "key_memory_peak_bytes", "key_spilled_bytes"}));
    EXPECT_EQ(stats["strategy"], "cached-keys");
    EXPECT_EQ(stats["decode_passes"], 1);
    EXPECT_EQ(stats["width"], 64);
    EXPECT_EQ(stats["sampled_frames"], 10);
    EXPECT_GT(stats["wall_ms"].get<double>(), 0.0);
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "clip.gif"));

    // A second run refuses to replace the GIF it made and leaves nothing else behind.
    const auto again = testing::run_console(dir.path(), "--convert-gif clip.mkv --output clip.gif");
    EXPECT_EQ(again.status, 1);
    // stderr.txt is left out of the count. What remains is clip.mkv and clip.gif, so a partial
    // file left by the refused run would make it 3.
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        files += entry.path().filename() != "stderr.txt" ? 1u : 0u;
    EXPECT_EQ(files, 2u);
}

}  // namespace
}  // namespace brivanta::cli
