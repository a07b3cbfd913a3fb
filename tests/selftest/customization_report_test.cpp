#include "selftest/customization_report.hpp"

#include <gtest/gtest.h>

#include <chrono>

#include "support/file_text.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::selftest {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

TEST(CustomizationReport, EscapesOnlyBackslashQuoteAndLineBreaks) {
    const struct {
        const char* text;
        const char* escaped;
    } cases[] = {
        {R"(a\b)", R"(a\\b)"},
        {R"(say "x")", R"(say \"x\")"},
        // The backslash goes first, so an escaped quote's own backslash is not doubled.
        {"\\\"", R"(\\\")"},
        {"one\ntwo\r", R"(one\ntwo\r)"},
        {"tab\tand 中文/", "tab\tand 中文/"},
    };
    for (const auto& c : cases) EXPECT_EQ(escape_json_text(c.text), c.escaped) << c.text;
    EXPECT_EQ(customization_failure_line("bad \"x\"\n"),
              R"({"test":"native_customization_failed","error":"bad \"x\"\n","ok":false})");
}

TEST(CustomizationReport, LinesCountFromTheOpeningAndStopAtSixtySeconds) {
    testing::TempDataDir dir;
    const auto path = customization_report_path(dir.path() / "qa" / "customization", 4321);
    EXPECT_EQ(path.filename(), "ui-4321.jsonl");
    const auto start = Clock::now();
    auto report = CustomizationReport::open(path, start);
    ASSERT_TRUE(report) << report.error().message().en;
    const struct {
        Clock::duration after;
        const char* line;  // none: refused
    } cases[] = {
        {0ns, R"({"test":"phase","elapsed_ms":0.0,"ok":true})"},
        {1234567us, R"({"test":"phase","elapsed_ms":1234.6,"ok":true})"},
        {59999ms, R"({"test":"phase","elapsed_ms":59999.0,"ok":true})"},
        {60s, nullptr},
        {61s, nullptr},
    };
    for (const auto& c : cases) {
        const auto line = report->step_line("phase", start + c.after);
        if (c.line) {
            ASSERT_TRUE(line) << c.line;
            EXPECT_EQ(*line, c.line);
        } else {
            ASSERT_FALSE(line);
            EXPECT_EQ(line.error().message().zh, "自定义设置专项超时");
        }
    }
}

TEST(CustomizationReport, TheFileHoldsThePassedPhasesThenTheFailure) {
    testing::TempDataDir dir;
    const auto path = customization_report_path(dir.path() / "nested" / "folder", 7);
    testing::write_file(path, "an older run\n");
    const auto start = Clock::now();
    auto report = CustomizationReport::open(path, start);
    ASSERT_TRUE(report);
    EXPECT_EQ(testing::read_file(path), "");  // an old report is emptied
    ASSERT_TRUE(report->write_step("first", start + 2ms));
    ASSERT_TRUE(report->write_step("second", start + 5ms));
    EXPECT_FALSE(report->write_step("late", start + 60s));
    report->close();
    write_customization_failure(path, "x\\y");
    EXPECT_EQ(testing::read_file(path), R"({"test":"first","elapsed_ms":2.0,"ok":true})" "\n"
                               R"({"test":"second","elapsed_ms":5.0,"ok":true})" "\n"
                               R"({"test":"native_customization_failed","error":"x\\y","ok":false})" "\n");
}

TEST(CustomizationReport, AFailureWithoutAReportCreatesIt) {
    testing::TempDataDir dir;
    const auto path = dir.path() / "ui-1.jsonl";
    write_customization_failure(path, "专项配置目录或托盘通知隔离未启用");
    EXPECT_EQ(testing::read_file(path),
              R"({"test":"native_customization_failed","error":"专项配置目录或托盘通知隔离未启用","ok":false})" "\n");
}

}  // namespace
}  // namespace brivanta::selftest
