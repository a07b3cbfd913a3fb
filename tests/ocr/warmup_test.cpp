/*
 * Checks the timing log of the OCR engine and the warm-up that writes to it. A call's timings are
 * first judged worth a line, then formatted as one JSON object and appended to a file that keeps a
 * limited number of lines. The warm-up test runs against the real engine environment and needs its
 * model files prepared first.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "fixtures.hpp"
#include "ocr/ppocr/assets.hpp"
#include "ocr/ppocr/warmup.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::ocr::ppocr {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives no lines, which the callers notice by their count checks.
std::vector<std::string> read_lines(const fs::path& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST(OcrTimingLog, WritesOnlyFirstSlowOrContendedCalls) {
    OcrTiming steady;
    steady.run_ms = 400;
    steady.lock_wait_ms = 99.9;
    // Just below both limits: 1499 of 1500 ms in total and 99.9 of 100 ms waiting for the lock.
    // Each later check crosses one condition alone.
    EXPECT_FALSE(timing_line_due(steady, "recognize", 1499));
    EXPECT_TRUE(timing_line_due(steady, "recognize", 1500));
    EXPECT_TRUE(timing_line_due(steady, "warmup", 10));
    steady.lock_wait_ms = 100;
    EXPECT_TRUE(timing_line_due(steady, "recognize", 10));
    OcrTiming first;
    // A runtime time is only set when this call had to load the runtime, so even a 10 ms call is
    // logged.
    first.runtime_ms = 1;
    EXPECT_TRUE(timing_line_due(first, "detect", 10));
}

TEST(OcrTimingLog, LineKeepsKeyOrderAndRounding) {
    OcrTiming timing;
    timing.lock_wait_ms = 12.345;
    timing.run_ms = 0.05;
    // The braces hold the clock time, process id, unknown process age and total time. Unset values
    // are written as null instead of being left out, and times are rounded to one decimal: 12.345
    // gives 12.3 and 0.05 gives 0.1.
    const std::string line = timing_log_line(timing, "recognize", OcrProfile::Small,
                                             {1700000000000, 42, std::nullopt, 1500});
    EXPECT_EQ(
        line,
        "{\"unix_ms\":1700000000000,\"pid\":42,\"kind\":\"recognize\",\"profile\":\"small\","
        "\"process_age_ms\":null,"
        "\"lock_wait_ms\":12.3,\"assets_ms\":null,\"runtime_ms\":null,\"environment_ms\":null,"
        "\"environment_cpu_ms\":null,\"detection_ms\":null,\"recognition_ms\":null,\"run_ms\":0.1,"
        "\"total_ms\":1500,\"device_scan_skipped\":false}");
}

TEST(OcrTimingLog, KeepsTheNewest200Lines) {
    testing::TempDataDir dir;
    for (int i = 0; i < 201; ++i)
        append_capped_line(dir.path(), "line " + std::to_string(i));
    const auto lines = read_lines(dir.path() / "ocr-timing.jsonl");
    ASSERT_EQ(lines.size(), 200u);
    EXPECT_EQ(lines.front(), "line 1");
    EXPECT_EQ(lines.back(), "line 200");
}

TEST(OcrTimingLog, ConcurrentWritersLoseNoLine) {
    testing::TempDataDir dir;
    std::vector<std::thread> writers;
    // 4 · 25 = 100 lines stay below the cap of 200, so a missing line can only come from writers
    // overwriting each other.
    for (int w = 0; w < 4; ++w) {
        writers.emplace_back([&dir, w] {
            for (int i = 0; i < 25; ++i)
                append_capped_line(dir.path(), std::to_string(w) + ":" + std::to_string(i));
        });
    }
    for (auto& writer : writers)
        writer.join();
    EXPECT_EQ(read_lines(dir.path() / "ocr-timing.jsonl").size(), 100u);
}

TEST(OcrWarmup, NeedsCachedModelsAndLogsAWarmup) {
    {
        testing::TempDataDir empty;
        // A copy, so that pointing it at an empty folder leaves the shared environment alone.
        auto environment = test_fixtures::engine_environment();
        environment.data_dir = empty.path().string();
        core::CancelSource token;
        const auto warmed = run_ocr_warmup(OcrProfile::Tiny, environment, token);
        ASSERT_TRUE(warmed);
        // Missing models are no error: the warm-up reports false, and neither logs anything nor
        // creates the model folder.
        EXPECT_FALSE(*warmed);
        EXPECT_FALSE(fs::exists(empty.path() / "diagnostics" / "ocr-timing.jsonl"));
        EXPECT_FALSE(fs::exists(empty.path() / "ocr"));
    }
    const auto& environment = test_fixtures::engine_environment();
    const fs::path data = *environment.data_dir;
    core::CancelSource token;
    const auto locations = default_asset_locations(environment);
    ASSERT_TRUE(locations);
    // Puts the models in place, since the warm-up does not fetch them itself.
    ASSERT_TRUE(prepare_ocr_assets(OcrProfile::Tiny, *locations, token));
    const auto warmed = run_ocr_warmup(OcrProfile::Tiny, environment, token);
    ASSERT_TRUE(warmed) << warmed.error().message().zh;
    EXPECT_TRUE(*warmed);
    const auto lines = read_lines(data / "diagnostics" / "ocr-timing.jsonl");
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("\"kind\":\"warmup\""), std::string::npos);
    // A warm-up prepares the engine without a recognition run, so that time stays null.
    EXPECT_NE(lines.back().find("\"run_ms\":null"), std::string::npos);
    // A warm-up that built the sessions (this process's first) also measured the thread's CPU
    // time spent creating the environment.
    if (lines.back().find("\"detection_ms\":null") == std::string::npos) {
        EXPECT_EQ(lines.back().find("\"environment_cpu_ms\":null"), std::string::npos)
            << lines.back();
    }

    core::CancelSource cancelled;
    // Cancelled before the start: the result is an error, not the false that stands for missing
    // models.
    cancelled.cancel_and_drop();
    const auto stopped = run_ocr_warmup(OcrProfile::Tiny, environment, cancelled);
    ASSERT_FALSE(stopped);
    EXPECT_TRUE(core::is_cancelled_error(stopped.error()));
}

} // namespace
} // namespace brivanta::ocr::ppocr
