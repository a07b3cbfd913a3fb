/*
 * Reads the program's arguments and answers separate questions about them: which job to run, which
 * codes and pages were asked for, which option is unknown, what the help says. The functions share
 * the option tables but no state, and each scans the arguments anew. Most accept an option at any
 * position; when several are present, the order of the checks and of kRows decides. A new option
 * has to enter a table, or first_unknown_option reports it.
 */
#include "studio/command_line.hpp"

#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "core/decimal_text.hpp"
#include "core/product.hpp"
#include "settings/file_launch_command.hpp"
#include "settings/quick_action_recipe.hpp"
#include "settings/ui_language.hpp"

namespace brivanta::studio {

namespace {

// The count has to match the entries: one too small does not compile, one too large leaves empty
// views at the end that would match an empty argument. Being listed here makes an option a known
// self-test but does not give it a job: "--smoke" has no row in kRows.
constexpr std::array<std::string_view, 38> kSelfTestOptions = {
    "--smoke", "--vector-aa-smoke", "--spotlight-smoke", "--radius-handle-smoke", "--parameter-smoke",
    "--rotation-smoke", "--selection-finish-smoke", "--customization-smoke", "--save-smoke", "--pin-smoke",
    "--pin-workspace-overlap-smoke", "--pin-workspace-idle-smoke", "--pin-presentation-smoke", "--startup-probe",
    "--fast-capture-smoke", "--path-resource-smoke", "--startup-surface-smoke", "--long-capture-smoke",
    "--long-workflow-smoke", "--long-editor-smoke", "--long-memory-smoke", "--long-preview-stability-smoke",
    "--long-preview-background-smoke", "--long-runtime-memory-smoke", "--long-dxgi-memory-smoke",
    "--long-pipeline-smoke", "--long-auto-smoke", "--long-region-smoke", "--long-browser-smoke",
    "--long-browser-stress-smoke", "--long-browser-ui-auto-smoke", "--long-browser-nested-smoke",
    "--long-browser-native-stress-smoke", "--image-preview-smoke", "--qr-smoke", "--recording-ui-smoke",
    "--watermark-toolbar-smoke", "--watermark-long-memory-smoke"};

// The rows after the pin rows, in table order: an option and, for capture runs of this process,
// their mode.
struct Row {
    std::string_view option;
    std::optional<capture::CaptureRunMode> mode;
};
using M = capture::CaptureRunMode;
// The order is a precedence: the first row whose option occurs anywhere in the arguments wins.
// With "--save-smoke --parameter-smoke" the result is --parameter-smoke, whose row stands earlier.
// A row with an empty mode passes the empty mode on to the job.
constexpr std::array<Row, 35> kRows = {{
    {"--pin-workspace-overlap-smoke", {}}, {"--pin-workspace-idle-smoke", {}}, {"--pin-presentation-smoke", {}},
    {"--watermark-toolbar-smoke", {}}, {"--watermark-long-memory-smoke", {}},
    {"--spotlight-smoke", M::SpotlightSmoke}, {"--radius-handle-smoke", M::RadiusHandleSmoke},
    {"--parameter-smoke", M::ParameterSmoke}, {"--fast-capture-smoke", {}}, {"--long-capture-smoke", {}},
    {"--long-workflow-smoke", {}}, {"--long-editor-smoke", {}}, {"--long-memory-smoke", {}},
    {"--long-preview-stability-smoke", {}}, {"--long-preview-background-smoke", {}},
    {"--long-runtime-memory-smoke", {}}, {"--long-dxgi-memory-smoke", {}}, {"--long-pipeline-smoke", {}},
    {"--long-auto-smoke", {}}, {"--long-region-smoke", {}}, {"--long-browser-smoke", {}},
    {"--long-browser-stress-smoke", {}}, {"--long-browser-ui-auto-smoke", {}}, {"--long-browser-nested-smoke", {}},
    {"--long-browser-native-stress-smoke", {}}, {"--recording-ui-smoke", {}}, {"--image-preview-smoke", {}},
    {"--qr-smoke", {}}, {"--path-resource-smoke", {}}, {"--startup-surface-smoke", M::StartupSurfaceSmoke},
    {"--startup-probe", M::StartupProbe}, {"--customization-smoke", M::CustomizationSmoke}, {"--save-smoke", {}},
    {"--selection-finish-smoke", M::SelectionFinishSmoke}, {"--vector-aa-smoke", M::VectorAaSmoke},
}};

// "--pin-record" is kept apart from these because it carries a value, and pick_table_job checks it
// first.
constexpr std::array<std::string_view, 6> kPinOptions = {"--pin-restore", "--pin-file",   "--pin-clipboard",
                                                         "--pin-smoke",   "--pin-workspace", "--pin-session-restore"};

// The options that take the next argument as their value.
constexpr std::array<std::string_view, 5> kValueOptions = {"--quick", "--page", "--pin-record", "--long-clip-preview",
                                                           "--image-tools"};

// The options without a value besides the tables above. "--region" is the plain capture the
// resident and the console ask for by name.
constexpr std::array<std::string_view, 10> kPlainOptions = {
    "--region",           "--fullscreen",        "--all-screens",          "--settings", "--history",
    "--rotation-smoke",   "--capture-standby",   "--tray-popup-standby",   "--tray-popup-d3d-probe",
    "--tray-popup-bench"};

// Looks through all five tables and compares whole words, so "--page=help" is not known although
// "--page" is.
bool is_known_option(std::string_view arg) {
    const auto listed = [arg](const auto& table) { return std::ranges::find(table, arg) != table.end(); };
    return listed(kValueOptions) || listed(kPlainOptions) || listed(kSelfTestOptions) || listed(kPinOptions) ||
           std::ranges::any_of(kRows, [arg](const Row& row) { return row.option == arg; });
}

bool contains(std::span<const std::string> args, std::string_view option) {
    return std::find(args.begin(), args.end(), option) != args.end();
}

// The argument after the first `option`, or "" when it is the last.
std::string value_after(std::span<const std::string> args, std::string_view option) {
    // The next word is taken as it stands, even when it looks like an option: "--pin-record
    // --history" gives "--history". A missing option also gives "", so a caller that has to tell
    // the two apart checks contains first.
    const auto at = std::find(args.begin(), args.end(), option);
    if (at == args.end() || at + 1 == args.end()) return {};
    return *(at + 1);
}

core::Error quick_code_invalid() {
    return core::Error::bad_input({"--quick 动作编码无效", "--quick action code is invalid"});
}

}  // namespace

// Only the first position counts here. The same word further back selects no mode, yet it still
// passes as a known option in first_unknown_option.
std::optional<FirstArgumentJob> first_argument_mode(std::span<const std::string> args) {
    if (args.empty()) return std::nullopt;
    const std::string& first = args.front();
    if (first == "--capture-standby") return FirstArgumentJob{FirstArgumentMode::CaptureStandby, " 快速截图进程："};
    if (first == "--tray-popup-standby") return FirstArgumentJob{FirstArgumentMode::TrayPopupStandby, " 托盘弹层："};
    if (first == "--tray-popup-d3d-probe") return FirstArgumentJob{FirstArgumentMode::TrayPopupD3dProbe, " D3D 探测："};
    if (first == "--tray-popup-bench") return FirstArgumentJob{FirstArgumentMode::TrayPopupBench, " 托盘弹层测速："};
    return std::nullopt;
}

bool has_self_test_option(std::span<const std::string> args) {
    return std::any_of(args.begin(), args.end(), [](const std::string& arg) {
        return std::find(kSelfTestOptions.begin(), kSelfTestOptions.end(), arg) != kSelfTestOptions.end();
    });
}

// The view refers to a constant table with static storage, so it stays valid for the whole run.
std::span<const std::string_view> self_test_options() { return kSelfTestOptions; }

// Gives 0 both when the option is absent and when its code holds no recipe; a missing or invalid
// code is an error. Only the first --quick is read.
core::Result<std::uint32_t> quick_action_code_argument(std::span<const std::string> args) {
    const auto at = std::find(args.begin(), args.end(), "--quick");
    if (at == args.end()) return 0u;
    if (at + 1 == args.end()) return core::Error::bad_input({"--quick 缺少动作编码", "--quick is missing its action code"});
    auto recipe = settings::parse_quick_action_code(*(at + 1));
    if (!recipe) return quick_code_invalid();
    // The text was valid but describes no recipe, which is not an error.
    if (!*recipe) return 0u;
    // The number comes from the parsed recipe, not from the text, so decimal and hexadecimal
    // spellings of one code give the same result. A recipe that cannot be encoded is reported like
    // an invalid code.
    auto code = settings::encode_quick_action_code(**recipe);
    if (!code) return quick_code_invalid();
    return *code;
}

// Never fails: a missing option, a missing value and an unknown name all give 4. "history" and
// "tools" share page 1.
std::uint8_t parse_main_window_page(std::span<const std::string> args) {
    const auto at = std::find(args.begin(), args.end(), "--page");
    if (at == args.end() || at + 1 == args.end()) return 4;
    const std::string& page = *(at + 1);
    if (page == "pins") return 0;
    if (page == "history" || page == "tools") return 1;
    if (page == "settings") return 2;
    if (page == "help") return 3;
    return 4;
}

// The fallback stands in for whatever the decimal parser refuses.
std::uint64_t parse_u64_or(std::string_view text, std::uint64_t fallback) {
    return core::parse_unsigned_decimal(text).value_or(fallback);
}

// The checks run from the highest precedence to the lowest: the two options with a value, the pin
// options, the rows, the rotation test, the settings and history pages, and last the plain
// capture. Moving one changes which job wins when several options are given.
TableJob pick_table_job(std::span<const std::string> args) {
    if (contains(args, "--long-clip-preview")) {
        return {"--long-clip-preview", value_after(args, "--long-clip-preview"), {}, false};
    }
    if (contains(args, "--pin-record")) return {"--pin-record", value_after(args, "--pin-record"), {}, false};
    for (const auto& arg : args) {
        // Among the pin options the order of the arguments decides, not that of the table:
        // "--pin-restore --pin-clipboard" picks --pin-restore. The job carries no value, so a file
        // name has to be read from the arguments elsewhere.
        if (std::find(kPinOptions.begin(), kPinOptions.end(), arg) != kPinOptions.end()) return {arg, {}, {}, false};
    }
    for (const auto& row : kRows) {
        if (contains(args, row.option)) return {std::string(row.option), {}, row.mode, false};
    }
    if (contains(args, "--rotation-smoke")) return {"--rotation-smoke", {}, capture::CaptureRunMode::RotationSmoke, false};
    if (contains(args, "--settings")) return {"--settings", {}, {}, true};
    if (contains(args, "--history")) return {"--history", {}, {}, true};
    // Reached without arguments and also with options that have no job of their own here, such as
    // "--fullscreen"; the empty option name marks this case.
    return {"", {}, capture::CaptureRunMode::Normal, false};
}

// Neither spelling is in the option tables, so this has to be asked before first_unknown_option,
// which would report them as unknown.
bool asks_for_help(std::span<const std::string> args) {
    return std::ranges::any_of(args, [](const std::string& arg) { return arg == "--help" || arg == "-h"; });
}

std::optional<std::string> first_unknown_option(std::span<const std::string> args) {
    // With a file option present nothing is checked here. The tables above do not hold options
    // such as "--edit-file", which would otherwise be reported.
    if (settings::names_file_option({args.begin(), args.end()})) return std::nullopt;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (std::ranges::find(kValueOptions, arg) != kValueOptions.end()) {
            // Steps over the value, so one that starts with a dash is not reported: "--page -x
            // --bogus" gives "--bogus".
            ++i;
            continue;
        }
        // Words without a leading dash pass unchecked, since they may be file names or values. A
        // lone "-" is reported.
        if (arg.starts_with('-') && !is_known_option(arg)) return arg;
    }
    return std::nullopt;
}

std::string studio_usage_text() {
    // Read once for the whole text, so that all lines come out in the same language.
    const bool english = settings::ui_language_is_english();
    // The usage column is padded to 38 characters to line up the descriptions. No space follows
    // it, so a usage of 38 characters or more would run into its description.
    const auto line = [english](std::string_view usage, std::string_view zh, std::string_view en) {
        return fmt::format("  lumetra-studio {:<38}{}\n", usage, english ? en : zh);
    };
    return fmt::format("{} {}\n\n", core::kProductName, core::kProgramVersion) +
           line("", "区域截图一次（--region 相同）", "capture a region once (the same as --region)") +
           line("--fullscreen", "截取鼠标所在的屏幕", "capture the screen under the pointer") +
           line("--all-screens", "截取全部屏幕", "capture all screens") +
           line("--quick <code>", "按快捷动作编码截图（十进制或 0x 十六进制）",
                "capture with a quick-action code (decimal or 0x hexadecimal)") +
           line("--pin-file image.png [--at x,y]", "把图片贴到屏幕上；位置为屏幕物理像素",
                "pin an image file; the position in physical screen pixels") +
           line("--pin-edit-file image.png", "贴图并开始标注", "pin an image file and annotate it") +
           line("--pin-clipboard [--at x,y]", "剪贴板图片或纯文本贴图", "pin the clipboard's image or plain text") +
           line("--pin-restore", "恢复最近关闭的贴图", "restore the pin closed last") +
           line("--settings [--page help|hotkeys]", "打开设置窗口", "open the settings window") +
           line("--edit-file image.png", "在图片编辑器中标注，保存为旁边的副本", "annotate an image; saving writes a copy beside it") +
           line("--open-tool <tool> image…", "打开图片工具：compare collage pdf batch split measure barcode",
                "open an image tool: compare collage pdf batch split measure barcode") +
           line("--image-tools image", "在图片处理窗口中调整并另存", "adjust an image in the image tools window and save a copy") +
           line("--history", "打开主窗口的历史页", "open the main window's History page") +
           line("--pin-workspace", "打开主窗口的贴图页", "open the main window's Pins page") +
           line("--tray-popup-bench [--runs n]", "测量托盘弹层的打开时间",
                "measure how fast the tray popup opens") +
           (english ? "\nConsole commands (files, OCR, self-tests): lumetra-cli --help\n"
                    : "\n控制台命令（文件、OCR、自测）：lumetra-cli --help\n");
}

}  // namespace brivanta::studio
