/*
 * Tests the command line for opening, editing and pinning files. Parsing has three outcomes: an
 * error, success with a request, or success with no request when the arguments are not a file
 * command. A parsed request is rendered back to arguments and parsed again, which must give an
 * equal request. The remaining tests cover the limit on videos and the check of an input file on
 * disk.
 */
#include <gtest/gtest.h>

#include "settings/file_launch_command.hpp"
#include "settings/ui_language.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::settings {
namespace {

using Args = std::vector<std::string>;

TEST(FileLaunchCommand, ParsesTheOptionGrammar) {
    settings::resolve_ui_language(settings::UiLanguage::english);
    // A case sets either want or error; a null error means the arguments must parse.
    struct Case { const char* name; Args args; std::optional<FileLaunchRequest> want; const char* error; };
    // The cases keep pointers into this string, so it has to stay alive and unchanged while the
    // table is used.
    const std::string first = "File viewing, editing or pinning must be the first argument and can't be combined";
    // Coordinates are signed 32-bit: 2147483648 is one above the largest and -2147483649 one below
    // the smallest, and each gets its own message. A plus sign is accepted and "-0" reads as 0. A
    // word starting with dashes is not taken as a path, so "--pin-file --x" lacks its file. Tool
    // names are case-sensitive.
    const Case cases[] = {
        {"pin with position", {"--pin-file", "a.png", "--at", "100,-20"}, PinFile{"a.png", ScreenPosition{100, -20}}, nullptr},
        {"signed coordinates", {"--pin-clipboard", "--at", "+5,+6"}, PinClipboard{ScreenPosition{5, 6}}, nullptr},
        {"minus zero", {"--pin-clipboard", "--at", "-0,7"}, PinClipboard{ScreenPosition{0, 7}}, nullptr},
        {"view image alone", {"--view-image"}, ViewImage{}, nullptr},
        {"view video alone", {"--view-video"}, ViewVideo{}, nullptr},
        {"clipboard alone", {"--pin-clipboard"}, PinClipboard{}, nullptr},
        {"tool", {"--open-tool", "compare", "x.png"}, OpenTool{ToolKind::compare, {"x.png"}}, nullptr},
        {"other mode first", {"--fullscreen", "--pin-file", "a.png"}, std::nullopt, first.c_str()},
        {"--at first", {"--at", "1,2"}, std::nullopt, first.c_str()},
        {"tool without file", {"--open-tool", "compare"}, std::nullopt, "Use valid file paths without other commands or options"},
        {"tool view", {"--open-tool", "view", "x"}, std::nullopt, "--open-tool needs a tool: compare, collage, pdf, batch, split, measure or barcode"},
        {"tool COMPARE", {"--open-tool", "COMPARE", "x"}, std::nullopt, "--open-tool needs a tool: compare, collage, pdf, batch, split, measure or barcode"},
        {"second --at", {"--pin-file", "a", "--at", "1,2", "--at", "3,4"}, std::nullopt, "文件入口不支持或重复指定参数：--at"},
        {"--at after edit", {"--pin-edit-file", "a", "--at", "1,2"}, std::nullopt, "文件入口不支持或重复指定参数：--at"},
        {"second path", {"--edit-file", "a", "b"}, std::nullopt, "文件入口不支持或重复指定参数：b"},
        {"missing path", {"--edit-file"}, std::nullopt, "--edit-file needs a valid file path"},
        {"option as path", {"--pin-file", "--x"}, std::nullopt, "--pin-file needs a valid file path"},
        {"--at without value", {"--pin-file", "a", "--at"}, std::nullopt, "--at 缺少 x,y 位置"},
        {"empty y", {"--pin-file", "a", "--at", "5,"}, std::nullopt, "--at：cannot parse integer from empty string"},
        {"empty x", {"--pin-file", "a", "--at", ",6"}, std::nullopt, "--at：cannot parse integer from empty string"},
        {"third part", {"--pin-file", "a", "--at", "5,6,7"}, std::nullopt, "--at：invalid digit found in string"},
        {"blank", {"--pin-file", "a", "--at", "1 2,3"}, std::nullopt, "--at：invalid digit found in string"},
        {"too large", {"--pin-file", "a", "--at", "2147483648,0"}, std::nullopt, "--at：number too large to fit in target type"},
        {"too small", {"--pin-file", "a", "--at", "0,-2147483649"}, std::nullopt, "--at：number too small to fit in target type"},
        {"no comma", {"--pin-file", "a", "--at", "5;6"}, std::nullopt, "--at 格式应为 x,y，使用屏幕物理像素"},
        {"video option", {"--view-video", "a.mp4", "--fullscreen"}, std::nullopt, "Use valid video paths without other commands or options"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto parsed = parse_file_launch_command(c.args);
        if (c.error) {
            ASSERT_FALSE(parsed);
            EXPECT_EQ(parsed.error().message().en, c.error);
            // A refused command has no request, so there is nothing to compare or render.
            continue;
        }
        // Two levels are checked: the parse succeeded, and it holds a request. The message is read
        // only when the parse failed.
        ASSERT_TRUE(parsed && *parsed) << (parsed ? "" : parsed.error().message().en);
        EXPECT_EQ(**parsed, *c.want);
        // Compares requests and not argument texts, since the spelling may change: "+5,+6" is held
        // as the numbers 5 and 6, so the plus signs are not kept.
        auto again = parse_file_launch_command(render_file_launch_args(**parsed));
        ASSERT_TRUE(again && *again);
        EXPECT_EQ(**again, **parsed);
    }
    // On its own, another mode's option is no error here: the result is empty, leaving the
    // arguments to other handling. It is refused only when a file option follows it, as in "other
    // mode first".
    auto other = parse_file_launch_command({"--fullscreen"});
    ASSERT_TRUE(other);
    EXPECT_FALSE(*other);
    EXPECT_FALSE(*parse_file_launch_command({}));
}

TEST(FileLaunchCommand, LimitsVideosTo128) {
    Args args{"--view-video"};
    // Fills the list to exactly 128 paths, the option itself not counted; the next one added is
    // the first to be refused.
    for (int i = 0; i < 128; ++i) args.push_back("v" + std::to_string(i) + ".mp4");
    EXPECT_TRUE(parse_file_launch_command(args));
    args.push_back("extra.mp4");
    auto refused = parse_file_launch_command(args);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message().en, "Open up to 128 video files at a time");
}

TEST(FileLaunchCommand, ChecksInputFiles) {
    testing::TempDataDir dir;
    // The folder exists, so this is refused for its kind with a message of its own, whereas the
    // missing file below is reported as an io error.
    auto folder = check_launch_input_file(dir.path());
    ASSERT_FALSE(folder);
    EXPECT_EQ(folder.error().message().en, "The input path must be a file");
    auto missing = check_launch_input_file(dir.path() / "missing.png");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind(), core::ErrorKind::io);
}

}  // namespace
}  // namespace brivanta::settings
