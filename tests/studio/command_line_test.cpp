/*
 * Pins down how argument lists and number strings turn into modes, codes, pages and jobs, without
 * opening a window. The tests share no state: each passes literal arguments to the parsers and
 * compares the result. Some parsers look at the first argument alone and others search the whole
 * list, so several cases put an option in second place to tell the two apart.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "studio/command_line.hpp"

namespace brivanta::studio {
namespace {

using Args = std::vector<std::string>;

TEST(StudioCommandLine, FirstArgumentModesCountOnlyFirst) {
    // The result is empty when no mode matches, so `->` here relies on the match.
    EXPECT_EQ(first_argument_mode(Args{"--capture-standby", "1"})->mode, FirstArgumentMode::CaptureStandby);
    EXPECT_EQ(first_argument_mode(Args{"--tray-popup-bench"})->label, " 托盘弹层测速：");
    EXPECT_FALSE(first_argument_mode(Args{"--fullscreen", "--capture-standby"}));
    EXPECT_FALSE(first_argument_mode(Args{}));
}

TEST(StudioCommandLine, QuickActionCode) {
    struct Case {
        Args args;
        std::optional<std::uint32_t> code;
        const char* error;
    };
    // Leaving out `--quick` gives the same 0 as passing it explicitly. 4294967296 is 2^32, one
    // more than the 32-bit code can hold, and must be refused rather than wrap to 0.
    const std::vector<Case> cases = {
        {{}, 0u, nullptr},
        {{"--quick", "0"}, 0u, nullptr},
        {{"--quick", "0x0"}, 0u, nullptr},
        {{"--quick"}, std::nullopt, "--quick 缺少动作编码"},
        {{"--smoke", "--quick"}, std::nullopt, "--quick 缺少动作编码"},
        {{"--quick", "x"}, std::nullopt, "--quick 动作编码无效"},
        {{"--quick", "4294967296"}, std::nullopt, "--quick 动作编码无效"},
        {{"--quick", "12"}, std::nullopt, "--quick 动作编码无效"},  // no signature byte
    };
    for (const auto& c : cases) {
        const auto code = quick_action_code_argument(c.args);
        if (c.code) {
            // The assertion must come before `*code`, which may be read only when a value is
            // present.
            ASSERT_TRUE(code) << c.args.size();
            EXPECT_EQ(*code, *c.code);
        } else {
            ASSERT_FALSE(code);
            EXPECT_EQ(code.error().message().zh, c.error);
        }
    }
}

TEST(StudioCommandLine, MainWindowPage) {
    // `--page` is found behind another option, and the word after it picks the number.
    EXPECT_EQ(parse_main_window_page(Args{"--history", "--page", "help"}), 3);
    EXPECT_EQ(parse_main_window_page(Args{"--page", "tools"}), 1);
    EXPECT_EQ(parse_main_window_page(Args{"--page", "pins"}), 0);
    EXPECT_EQ(parse_main_window_page(Args{"--page", "Settings"}), 4);
    // A missing value is no error: it gives 4, the same page as "Settings".
    EXPECT_EQ(parse_main_window_page(Args{"--page"}), 4);
}

TEST(StudioCommandLine, BenchNumbers) {
    // The second argument is the fallback. A leading plus is accepted only with digits after it,
    // and 2^64 falls back to 10 while 2^64 - 1 still parses.
    EXPECT_EQ(parse_u64_or("+25", 10), 25u);
    EXPECT_EQ(parse_u64_or("+", 10), 10u);
    EXPECT_EQ(parse_u64_or("", 10), 10u);
    EXPECT_EQ(parse_u64_or("18446744073709551616", 10), 10u);
    EXPECT_EQ(parse_u64_or("18446744073709551615", 10), UINT64_MAX);
}

TEST(StudioCommandLine, TablePicksTheFirstMatchingRow) {
    EXPECT_EQ(pick_table_job(Args{}).capture_mode, capture::CaptureRunMode::Normal);
    EXPECT_EQ(pick_table_job(Args{"--pin-workspace", "--pin-restore"}).option, "--pin-workspace");
    EXPECT_EQ(pick_table_job(Args{"--pin-record", "a.json"}).value, "a.json");
    // A missing value comes back as an empty string, not as a failure.
    EXPECT_EQ(pick_table_job(Args{"--long-clip-preview"}).value, "");
    EXPECT_EQ(pick_table_job(Args{"--startup-probe"}).capture_mode, capture::CaptureRunMode::StartupProbe);
    // Table order decides, not argument order: `--vector-aa-smoke` wins although it is typed
    // second.
    EXPECT_EQ(pick_table_job(Args{"--rotation-smoke", "--vector-aa-smoke"}).option, "--vector-aa-smoke");
    EXPECT_TRUE(pick_table_job(Args{"--settings", "--history"}).main_window);
    EXPECT_EQ(pick_table_job(Args{"--fullscreen", "--capture-standby"}).capture_mode, capture::CaptureRunMode::Normal);
}

// What the resident, the console and the program's own tables pass is known; anything else that
// looks like an option is refused instead of falling through to a screen capture.
TEST(StudioCommandLine, UnknownOptionsAreFoundAndValuesAreNoOptions) {
    struct Case {
        Args args;
        std::optional<std::string> unknown;
    };
    const Case cases[] = {
        {{}, std::nullopt},
        {{"--region"}, std::nullopt},
        {{"--quick", "0xA5000010", "--all-screens"}, std::nullopt},
        {{"--settings", "--page", "help"}, std::nullopt},
        {{"--pin-record", "-a1"}, std::nullopt},  // a value, whatever it looks like
        {{"--fullscreen", "--capture-standby"}, std::nullopt},
        {{"--smoke", "--vector-aa-smoke", "--pin-session-restore"}, std::nullopt},
        {{"--fullscreen", "--bogus"}, "--bogus"},
        {{"-x"}, "-x"},
        {{"--Region"}, "--Region"},  // options compare case-sensitively
        {{"--quick"}, std::nullopt},  // missing its value: the quick-code check says so
        {{"--page", "help", "--help-me"}, "--help-me"},
        // The file options have their own parser and its messages.
        {{"--pin-file", "a.png", "--bogus"}, std::nullopt},
    };
    for (const auto& c : cases) {
        // The expectation below doesn't stop the loop, so the trace names the failing case by its
        // last argument.
        SCOPED_TRACE(c.args.empty() ? std::string("(none)") : c.args.back());
        EXPECT_EQ(first_unknown_option(c.args), c.unknown);
    }
    EXPECT_TRUE(asks_for_help(Args{"--fullscreen", "-h"}));
    EXPECT_TRUE(asks_for_help(Args{"--help"}));
    EXPECT_FALSE(asks_for_help(Args{"--HELP", "-help"}));
}

TEST(StudioCommandLine, SelfTestFlagHasItsThirtyEightOptions) {
    // Adding or removing a self-test option means changing this count too.
    EXPECT_EQ(self_test_options().size(), 38u);
    // The option counts even where `--quick` would take its value, unlike in the unknown-option
    // search, which skips values.
    EXPECT_TRUE(has_self_test_option(Args{"--quick", "--qr-smoke"}));
    EXPECT_FALSE(has_self_test_option(Args{"--fullscreen"}));
}

}  // namespace
}  // namespace brivanta::studio
