#include <gtest/gtest.h>

#include "cli/cli.hpp"
#include "cli/console_process.hpp"
#include "cli_heavy/full_console.hpp"
#include "image/save_by_extension.hpp"
#include "image/image_file_loading.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::cli {
namespace {

TEST(ParseRegionArg, ReadsFourUnsignedNumbers) {
    const auto region = parse_region_arg("+1,2,300,4294967295");
    ASSERT_TRUE(region);
    EXPECT_EQ(*region, (image::PixelRect{1, 2, 300, 4294967295u}));
    struct Case { const char* text; const char* want; };
    const Case cases[] = {
        {"1,2,3", "--region 格式应为 x,y,width,height，单位为显示器内的物理像素"},
        {"1,2,3,4,5", "--region 格式应为 x,y,width,height，单位为显示器内的物理像素"},
        {"1,-2,3,4", "invalid digit found in string"},
        {"1, 2,3,4", "invalid digit found in string"},
        {"1,,3,4", "cannot parse integer from empty string"},
        {"1,2,3,4294967296", "number too large to fit in target type"},
        // As the standard parser: a lone sign is an invalid digit, and an overflow found while
        // reading the digits is reported before a later invalid digit.
        {"1,+,3,4", "invalid digit found in string"},
        {"1,2,3,42949672960x", "number too large to fit in target type"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto result = parse_region_arg(c.text);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().message().zh, c.want);
    }
}

// Every case is refused before any capture starts, so no display is needed.
TEST(RunCli, RefusesMalformedAndConflictingOptions) {
    struct Case { std::vector<std::string> args; const char* want; };
    const Case cases[] = {
        {{"--capture", "--output", "a.png"}, "--capture、--ui-smoke、--self-test 请单独运行"},
        {{"--ui-smoke", "--region", "0,0,1,1"}, "--capture、--ui-smoke、--self-test 请单独运行"},
        {{"--self-test", "--benchmark", "2"}, "--capture、--ui-smoke、--self-test 请单独运行"},
        {{"--capture", "--self-test"}, "--capture、--ui-smoke、--self-test 请单独运行"},
        {{"--benchmark", "0"}, "--benchmark 次数须为 1..100"},
        {{"--benchmark", "101"}, "--benchmark 次数须为 1..100"},
        // Every message names the option it is about, also where the value's parser does not.
        {{"--benchmark"}, "--benchmark 参数缺少值"},
        {{"--output"}, "--output 参数缺少值"},
        {{"--benchmark", "5x"}, "--benchmark：invalid digit found in string"},
        {{"--region", "1,,3,4", "--output", "a.png"}, "--region：cannot parse integer from empty string"},
        {{"--region", "1,2,3", "--output", "a.png"}, "--region 格式应为 x,y,width,height，单位为显示器内的物理像素"},
        {{"--all-screens"}, "--all-screens 请同时指定 --output 或 --capture"},
        {{"--all-screens", "--output", "a.png", "--benchmark", "2"}, "多屏导出暂不支持 --benchmark"},
        {{"--region", "0,0,1,1"}, "请指定 --output 或 --benchmark"},
        {{"--pin-smoke", "--output", "a.png"}, "未知参数：--pin-smoke"},
        {{"--output", "a.png", "--output", "b.png"}, "--output 不能重复指定"},
        {{"--region", "0,0,1,1", "--output", "a.png", "--region", "0,0,2,2"}, "--region 不能重复指定"},
        {{"--all-screens", "--output", "a.png", "--all-screens"}, "--all-screens 不能重复指定"},
        {{"--benchmark", "2", "--benchmark", "2"}, "--benchmark 不能重复指定"},
        {{"--capture", "--capture"}, "--capture 不能重复指定"},
        // A value is no option: the same text as a path and as an option name is no repeat.
        {{"--output", "--self-test", "--self-test"}, "--capture、--ui-smoke、--self-test 请单独运行"},
        // The QR reading takes exactly one image; any other list holding it reaches the capture
        // parser, which does not know the option.
        {{"--qr-self-test"}, "未知参数：--qr-self-test"},
        {{"--qr-self-test", "a.png", "b.png"}, "未知参数：--qr-self-test"},
        {{"--output", "a.png", "--qr-self-test"}, "未知参数：--qr-self-test"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.want);
        const auto result = run_cli(c.args, {});
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().message().zh, c.want);
    }
    const auto repeated = run_cli({"--all-screens", "--all-screens"}, {});
    ASSERT_FALSE(repeated);
    EXPECT_EQ(repeated.error().message().en, "--all-screens can't be given more than once");
}

// The image save rules refuse a link on the way to the output file (it could send the file where
// the user did not name) and a folder that does not exist: refused before anything is captured, so
// no display is needed, and nothing is written.
TEST(RunCli, OutputIntoALinkedOrMissingFolderIsRefusedBeforeTheCapture) {
    testing::TempDataDir dir;
    const auto real = dir.path() / "real";
    std::filesystem::create_directory(real);
    std::filesystem::create_directory_symlink(real, dir.path() / "linked");
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    const Case cases[] = {
        {{"--output", (dir.path() / "linked" / "shot.png").string()}, "不能是链接"},
        {{"--all-screens", "--output", (dir.path() / "linked" / "shot.png").string()}, "不能是链接"},
        {{"--benchmark", "2", "--output", (dir.path() / "linked" / "deeper" / "shot.png").string()}, "不能是链接"},
        {{"--output", (dir.path() / "missing" / "shot.png").string()}, "读取输出目录"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back());
        const auto result = run_cli(c.args, {});
        ASSERT_FALSE(result);
        EXPECT_NE(result.error().message().zh.find(c.says), std::string::npos) << result.error().message().zh;
    }
    EXPECT_TRUE(std::filesystem::is_empty(real));
}

// A quick action is resolved from the data folder before the options are checked together; every
// case here is refused before the capture worker would start. The console program hands these
// lists to its sibling, which runs them in process.
TEST(RunCli, QuickActionsGoOnlyWithCapture) {
    testing::TempDataDir dir;
    struct Case { std::vector<std::string> args; const char* want; };
    const Case cases[] = {
        {{"--capture", "--action"}, "--action 缺少动作 ID"},
        {{"--capture", "--action", "no-such-action"}, "未知快捷动作: no-such-action"},
        {{"--action", "copy", "--output", "a.png"}, "--action 仅与 --capture 一起使用；采集来源由动作决定"},
        {{"--action", "copy"}, "--action 仅与 --capture 一起使用；采集来源由动作决定"},
        {{"--capture", "--action", "pin", "--all-screens"}, "--action 仅与 --capture 一起使用；采集来源由动作决定"},
        {{"--capture", "--ui-smoke", "--action", "pin"}, "--action 仅与 --capture 一起使用；采集来源由动作决定"},
        {{"--capture", "--action", "copy", "--action", "pin"}, "--action 不能重复指定"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.want);
        const auto result = run_cli(c.args, {.data_dir = dir.path().string()}, &cli_heavy::full_console_commands());
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().message().zh, c.want);
    }
}

TEST(RunCli, HelpWinsAnywhereAndUsageHasItsLines) {
    EXPECT_TRUE(run_cli({"--pin-smoke", "--help"}, {}));
    EXPECT_TRUE(run_cli({"--action", "copy", "--help"}, {}));
    EXPECT_TRUE(run_cli({"-h"}, {}));
    EXPECT_TRUE(run_cli({}, {}));
    const auto usage = usage_text();
    EXPECT_TRUE(usage.starts_with("Lumetra 0.4.18\n\n"));
    EXPECT_TRUE(usage.ends_with("不接受 --ocr-layout\n\n"));
    EXPECT_EQ(std::count(usage.begin(), usage.end(), '\n'), 37);
}

core::Error stand_in_ran() { return core::Error::internal("stand-in ran"); }

// Every console command the usage names is one this build runs: given as the usage shows it (alone,
// or with the image it names), none is refused as unknown. The heavy commands are stand-ins, and the GUI program is not beside the test program,
// so nothing here recognises text or opens a window (unit tests run without a display).
TEST(RunCli, UsageNamesOnlyCommandsThisBuildRuns) {
    static constexpr HeavyCommands kStandIns{
        [](const std::vector<std::string>&) -> core::Result<FileLaunchOutcome> { return stand_in_ran(); },
        [](const std::vector<std::string>&, const core::Environment&) -> core::Result<void> { return stand_in_ran(); },
        [](const std::string&) -> core::Result<void> { return stand_in_ran(); },
        [](const std::string&, const core::Environment&) -> core::Result<std::uint32_t> { return stand_in_ran(); },
        [](const std::vector<std::string>&) -> core::Result<void> { return stand_in_ran(); },
        []() -> core::Result<void> { return stand_in_ran(); },
        []() -> core::Result<void> { return stand_in_ran(); },
        [](const std::string&) -> core::Result<void> { return stand_in_ran(); },
        []() -> core::Result<void> { return stand_in_ran(); },
    };
    const std::string usage = usage_text();
    std::size_t commands = 0;
    for (std::size_t at = usage.find("lumetra-cli "); at != std::string::npos;
         at = usage.find("lumetra-cli ", at + 1)) {
        const std::size_t start = at + std::string_view("lumetra-cli ").size();
        const std::string option = usage.substr(start, usage.find(' ', start) - start);
        SCOPED_TRACE(option);
        ++commands;
        std::vector<std::string> args{option};
        if (usage.compare(start + option.size(), 11, " image.png ") == 0) args.emplace_back("image.png");
        const auto result = run_cli(args, {}, &kStandIns);
        if (!result) {
            EXPECT_FALSE(result.error().message().zh.starts_with("未知参数")) << result.error().message().zh;
        }
    }
    EXPECT_EQ(commands, 24u);
}

// Success promises that the whole report reached standard output; a full device loses it.
TEST(ConsoleCli, FailsWhenStandardOutputCannotTakeTheReport) {
    testing::TempDataDir dir;
    for (const char* arguments : {"--help", "--mask-self-test"}) {
        SCOPED_TRACE(arguments);
        const auto outcome = testing::run_console(dir.path(), std::string(arguments) + " >/dev/full");
        EXPECT_EQ(outcome.status, 1);
        EXPECT_TRUE(outcome.err.ends_with("Lumetra：写入标准输出失败\n")) << outcome.err;
    }
}

TEST(SaveImageByExtension, PicksTheFormatOrRefuses) {
    testing::TempDataDir dir;
    const image::BgraImage image{{0, 0, 0, 0, 10, 20, 30, 255}, 0, 2, 1};
    struct Case { const char* name; bool saved; std::vector<std::uint8_t> want_first_pixel; };
    const Case cases[] = {
        {"a.PNG", true, {0, 0, 0, 0}},
        {"b.JPEG", true, {255, 255, 255, 255}},  // transparent becomes white
        {"c.bmp", true, {255, 255, 255, 255}},
        {"d.webp", true, {0, 0, 0, 0}},           // lossless keeps the alpha
        {"e.tif", false, {}},
        {"noextension", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = save_image_by_extension(image, dir.path() / c.name);
        ASSERT_EQ(bool(result), c.saved);
        if (!c.saved) {
            EXPECT_EQ(result.error().message().en, "Use a .png, .jpg/.jpeg, .bmp or lossless .webp extension");
            EXPECT_FALSE(std::filesystem::exists(dir.path() / c.name));
            continue;
        }
        const auto loaded = image::load_image_file(dir.path() / c.name);
        ASSERT_TRUE(loaded);
        for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(loaded->pixels[i], c.want_first_pixel[i], 8) << i;  // JPEG is lossy
    }
}

}  // namespace
}  // namespace brivanta::cli
