#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/console_process.hpp"
#include "cli/sibling_options.hpp"
#include "image/png/save.hpp"
#include "selftest/qr_fixture.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::cli {
namespace {

using selftest::blank_image;
using selftest::draw_qr;
using selftest::kWhite;

using testing::built_console_program;
using testing::run_console;

TEST(IsQrSelfTest, TakesExactlyTheOptionAndAPathAfterOcr) {
    struct Case {
        std::vector<std::string> args;
        bool want;
    };
    const Case cases[] = {
        {{"--qr-self-test", "a.png"}, true},
        {{"--qr-self-test", "--help"}, true}, // the usage comes later in the dispatch order
        {{"--qr-self-test"}, false},
        {{"--qr-self-test", "a.png", "b.png"}, false},
        {{"a.png", "--qr-self-test"}, false},
        {{"--qr-self-test", "--ocr-file"}, false}, // OCR commands come first
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back());
        EXPECT_EQ(is_qr_self_test(c.args), c.want);
    }
}

TEST(QrSelfTestCli, PrintsTheDecodedTextOrTheError) {
    testing::TempDataDir dir;
    auto with_code = blank_image(200, 200, kWhite);
    draw_qr(with_code, "扫码 https://example.com", 40, 40, 4);
    ASSERT_TRUE(image::save_owned_image_to_path(std::move(with_code), dir.path() / "code.png"));
    // A code may carry terminal escapes; they reach the terminal inert.
    auto with_escape = blank_image(200, 200, kWhite);
    draw_qr(with_escape, "a\x1b[2Jb\nc", 40, 40, 4);
    ASSERT_TRUE(image::save_owned_image_to_path(std::move(with_escape), dir.path() / "escape.png"));
    ASSERT_TRUE(
        image::save_owned_image_to_path(blank_image(200, 200, kWhite), dir.path() / "blank.png"));
    // Two codes print as two texts with a real blank line between them; the line feed inside
    // the first stays escaped, so it never reads as the boundary.
    auto two = blank_image(420, 200, kWhite);
    draw_qr(two, "a\nb", 30, 40, 5);
    draw_qr(two, "right", 260, 40, 5);
    ASSERT_TRUE(image::save_owned_image_to_path(std::move(two), dir.path() / "two.png"));

    struct Case {
        const char* arguments;
        int want_status;
        const char* want_out;
        const char* want_err_start;
    };
    const Case cases[] = {
        {"--qr-self-test code.png", 0, "二维码识别：扫码 https://example.com\n", ""},
        {"--qr-self-test escape.png", 0, "二维码识别：a\\x1b[2Jb\\x0ac\n", ""},
        {"--qr-self-test blank.png", 1, "",
         "Lumetra：未识别到二维码，请扩大选区并保留二维码周围空白\n"},
        {"--qr-self-test missing.png", 1, "", "Lumetra：无法打开图片 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const auto outcome = run_console(dir.path(), c.arguments);
        EXPECT_EQ(outcome.status, c.want_status);
        EXPECT_EQ(outcome.out, c.want_out);
        EXPECT_TRUE(outcome.err.starts_with(c.want_err_start)) << outcome.err;
        if (c.want_status == 1) {
            EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1);
        }
    }
    const auto both = run_console(dir.path(), "--qr-self-test two.png");
    EXPECT_EQ(both.status, 0);
    EXPECT_TRUE(both.out == "二维码识别：a\\x0ab\n\nright\n" || both.out == "二维码识别：right\n\na\\x0ab\n")
        << both.out;

    // Where the code reader is missing beside the program, a code is never reported as absent:
    // the error says the reader is unavailable.
    const auto alone = dir.path() / "alone";
    std::filesystem::create_directory(alone);
    std::error_code linked;
    std::filesystem::create_hard_link(built_console_program(), alone / "lumetra-cli", linked);
    if (linked) std::filesystem::copy_file(built_console_program(), alone / "lumetra-cli");
    const auto without_reader = run_console(dir.path(), "--qr-self-test code.png", alone / "lumetra-cli");
    EXPECT_EQ(without_reader.status, 1);
    EXPECT_EQ(without_reader.out, "");
    EXPECT_TRUE(without_reader.err.starts_with("Lumetra：条码识别组件不可用：动态库加载失败：")) << without_reader.err;
}

} // namespace
} // namespace brivanta::cli
