#include "cli/cli.hpp"

#include <algorithm>
#include <cstdio>

#include <fmt/format.h>

#include "cli/capture_commands.hpp"
#include "cli/capture_options.hpp"
#include "cli/console_output.hpp"
#include "cli/hotkey_registration_smoke.hpp"
#include "cli/qr_command.hpp"
#include "cli/sibling_options.hpp"
#include "platform/process.hpp"
#include "settings/file_launch_command.hpp"

namespace brivanta::cli {

using core::Error;

namespace {

// The console program's messages are Chinese only; both halves carry the same text.
Error message(std::string text) { return Error::untranslated(core::ErrorKind::bad_input, std::move(text)); }

// OCR loads the recognition runtime, Tesseract and Qt's text stack; resolving a quick action reads
// the settings store, which decrypts stored keys. The console program hands those commands to its
// sibling program in place of itself (same process, streams and exit status), so that a plain
// capture never loads those libraries.
core::Result<void> run_sibling_program(const std::vector<std::string>& args) {
    BRIVANTA_TRY(auto program, platform::sibling_program_path(kOcrProgramName));
    return platform::replace_process({std::move(program), args, {}});
}

// One variable the console gives the GUI program it starts, on top of its own environment.
struct ChildVariable {
    core::EnvironmentField field = nullptr;
    const char* value = nullptr;
};

// The single-option runners that start the GUI program with that same option and the variables
// they give it. The console never sets them on itself: it read its own environment at start.
struct ChildRunner {
    const char* option;
    ChildVariable first, second;
    const char* failure;
};
using Env = core::Environment;
constexpr ChildRunner kChildRunners[] = {
    {"--pin-smoke", {&Env::data_dir, "target/qa/pin/settings"}, {}, "贴图专项失败"},
    {"--fast-capture-smoke", {&Env::data_dir, "target/qa/fast-capture/settings"}, {}, "GDI 冻结色块专项失败"},
    {"--path-resource-smoke", {&Env::startup_trace, "1"}, {}, "路径资源首次绘制/重建专项失败"},
    {"--startup-surface-smoke", {&Env::no_resident_notify, "1"}, {}, "快速框选首屏专项失败"},
    {"--pin-workspace-smoke", {}, {}, "贴图工作区专项失败"},
    {"--save-smoke", {}, {}, "保存工作流专项失败"},
    {"--customization-smoke", {}, {}, "快捷键/工具栏自定义专项失败"},
    {"--selection-finish-smoke", {}, {}, "选区外观专项失败"},
    {"--startup-probe", {&Env::data_dir, "target/qa/startup/settings"}, {&Env::startup_trace, "1"},
     "截图启动专项失败"},
    {"--vector-aa-smoke", {&Env::data_dir, "target/qa/vector-aa/settings"}, {}, "矢量抗锯齿专项失败"},
    {"--rotation-smoke", {&Env::data_dir, "target/qa/rotation/settings"}, {}, "旋转把手专项失败"},
    {"--recording-ui-smoke", {}, {}, "录屏界面冒烟失败，详见标准错误输出"},
};

const ChildRunner* find_child_runner(const std::vector<std::string>& args) {
    if (args.size() != 1) return nullptr;
    for (const auto& runner : kChildRunners) {
        if (args[0] == runner.option) return &runner;
    }
    return nullptr;
}

core::Result<void> run_child_runner(const ChildRunner& runner) {
    std::vector<std::string> environment;
    for (const auto& variable : {runner.first, runner.second}) {
        if (variable.field == nullptr) continue;
        environment.push_back(core::environment_entry(variable.field, variable.value));
    }
    return run_gui_child({runner.option}, runner.failure, std::move(environment));
}

// `child_environment` goes to the GUI program a capture starts.
core::Result<void> run_capture_options(const CaptureOptions& options,
                                       std::vector<std::string> child_environment) {
    BRIVANTA_TRY_VOID(check_capture_options(options));
    if (options.capture || options.ui_smoke) {
        std::vector<std::string> child_args;
        if (options.quick_action_code) {
            child_args = {"--quick", fmt::format("0x{:08X}", *options.quick_action_code)};
        }
        child_args.emplace_back(options.ui_smoke ? "--smoke" : options.all_screens ? "--all-screens" : "--region");
        return run_gui_child(std::move(child_args), "截图工作进程失败，详见其标准错误输出",
                             std::move(child_environment));
    }
    if (options.self_test) return gpu_crop_self_test(write_stdout);
    if (options.all_screens) return run_all_screens_capture(*options.output, options.region, write_stdout);
    std::optional<std::filesystem::path> output;
    if (options.output) output = *options.output;
    return run_monitor_capture(output, options.region, options.benchmark, write_stdout);
}

}  // namespace

bool has_help_flag(std::span<const std::string> args) {
    for (const auto& arg : args) {
        if (arg == "--help" || arg == "-h") return true;
    }
    return false;
}

core::Result<std::uint32_t> parse_u32(std::string_view text) {
    if (text.empty()) return message("cannot parse integer from empty string");
    if (text.starts_with('+')) text.remove_prefix(1);
    // A lone sign has no digit to read.
    if (text.empty()) return message("invalid digit found in string");
    // Digit by digit, so the first fault in reading order decides the message.
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return message("invalid digit found in string");
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        if (value > 0xffffffffu) return message("number too large to fit in target type");
    }
    return static_cast<std::uint32_t>(value);
}

core::Result<image::PixelRect> parse_region_arg(std::string_view text) {
    std::vector<std::uint32_t> numbers;
    while (true) {
        const auto comma = text.find(',');
        BRIVANTA_TRY(auto number, parse_u32(text.substr(0, comma)));
        numbers.push_back(number);
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    if (numbers.size() != 4) return message("--region 格式应为 x,y,width,height，单位为显示器内的物理像素");
    return image::PixelRect{numbers[0], numbers[1], numbers[2], numbers[3]};
}

std::string usage_text() {
    // The usage lists only the commands this build runs. The names are the programs' fixed names.
    return "Lumetra 0.4.18\n"
           "\n"
           "  lumetra                         托盘待机，默认 Ctrl+1 截图 / Ctrl+2 剪贴板贴图（可在设置修改）\n"
           "  lumetra-cli --capture               交互截图一次\n"
           "  lumetra-cli --output shot.png       截取鼠标所在显示器\n"
           "    [--region x,y,width,height]        仅导出指定选区\n"
           "    [--all-screens]                    导出全部屏幕；坐标相对于虚拟桌面原点\n"
           "  lumetra-cli --pin-file image.png [--at x,y]  直接贴图；位置为屏幕物理像素\n"
           "  lumetra-cli --edit-file image.png   直接打开图片编辑器\n"
           "  lumetra-cli --pin-clipboard [--at x,y]  图片或纯文本剪贴板贴图\n"
           "  lumetra-cli --benchmark 5           测量 5 次冷启动截图和裁剪\n"
           "    [--output shot.png]                包含 PNG 编码与写盘测量\n"
           "  lumetra-cli --vector-self-test      合成曲线箭头与可编辑折线样图\n"
           "  lumetra-cli --pencil-self-test      合成铅笔矢量/导出图及算法耗时\n"
           "  lumetra-cli --ui-smoke              打开预览，验证双屏/标注/工具栏后自动退出\n"
           "  lumetra-cli --selection-finish-smoke 验证选区圆角/阴影/边框和导出后自动退出\n"
           "  lumetra-cli --startup-probe         验证首帧、原生取消和资源回收\n"
           "  lumetra-cli --hotkey-self-test      验证原生热键冲突、切换和清理\n"
           "  lumetra-cli --customization-smoke   验证快捷键录制及截图/贴图工具栏配置\n"
           "  lumetra-cli --self-test             验证真实 GPU 裁剪/旋转和 PNG 色彩\n"
           "  lumetra-cli --ocr-file image.png    文件 OCR，输出文字和原图视觉行／词框 JSON\n"
           "    [--ocr-provider ppocr|windows]     默认 ppocr；Windows 为显式独立提供者\n"
           "    [--ocr-profile tiny|small]         文件 OCR/文字检测选择模型，默认 tiny；仅 ppocr\n"
           "    [--ocr-layout original|auto]       追加复制排版及原文范围映射；默认保留原文\n"
           "  lumetra-cli --detect-text-file image.png  独立 PP-OCR 文字检测，只输出框 JSON\n"
           "  lumetra-cli --ocr-self-test-ppocr   进程内 PP-OCR 后台自测\n"
           "  lumetra-cli --ocr-self-test [--ocr-provider ppocr|windows]  指定提供者后台自测\n"
           "  lumetra-cli --record-codec-benchmark 合成画面编解码对比（不读取桌面）\n"
           "  lumetra-cli --convert-gif input.mp4 --output result.gif [--gif-fps 15]  转为GIF并输出阶段耗时\n"
           "  lumetra-cli --record-self-test      DXGI 录屏、暂停、MF 编码 MP4 与 GIF 转换\n"
           "  lumetra-cli --recording-ui-smoke    录屏工具栏→录制→框内预览→关闭（不抢焦点）\n"
           "  lumetra-cli --qr-self-test image.png 二维码识别\n"
           "\n"
           "  lumetra-cli --table-file image.png [--ocr-profile tiny|small]\n"
           "    按表格线与文字对齐重建表格（此平台无表格结构模型）；输出单元格、跨度、TSV、HTML 及原文 JSON\n"
           "    仅 ppocr；未检测到可信表格时保留文字和警告，不接受 --ocr-layout\n"
           "\n";
}

core::Result<bool> run_gui_worker(std::vector<std::string> args, std::vector<std::string> environment) {
    BRIVANTA_TRY(auto program, platform::sibling_program_path("lumetra-studio"));
    platform::SpawnOptions options;
    options.program = std::move(program);
    options.arguments = std::move(args);
    options.environment_overrides = std::move(environment);
    // The console waits for its child: the child's failure must come back as its standard-error
    // line and exit status, never as a box that waits for someone to close it.
    options.environment_overrides.push_back(core::environment_entry(&core::Environment::console_child, "1"));
    BRIVANTA_TRY(auto child, platform::Process::spawn(options));
    BRIVANTA_TRY(auto status, child.wait(std::nullopt));
    return status.value_or(1) == 0;
}

core::Result<void> run_gui_child(std::vector<std::string> args, const std::string& failure_message,
                                 std::vector<std::string> environment) {
    BRIVANTA_TRY(const bool succeeded, run_gui_worker(std::move(args), std::move(environment)));
    if (!succeeded) return message(failure_message);
    return core::ok();
}

core::Result<void> run_cli(const std::vector<std::string>& args, const core::Environment& environment,
                           const HeavyCommands* heavy) {
    // Per-monitor DPI awareness has no counterpart on X11: coordinates are always physical.
    //
    // The branches follow the dispatch order. Those whose commands have not landed yet (media
    // playback self-test and the other in-process single-option runners) are
    // absent, and their options fall through to the capture parser, which refuses them as unknown.
    // Without the heavy commands (in `lumetra-cli`) a list that needs one is handed to the sibling
    // program, which runs this same dispatch with them.
    // The media self-test runs alone with its folder, whatever else ("--help" too) is given.
    if (std::ranges::find(args, "--media-playback-smoke") != args.end()) {
        if (args.size() != 2 || args[0] != "--media-playback-smoke" || args[1].empty() || args[1].starts_with("--"))
            return message("用法：--media-playback-smoke <合成媒体输出目录>，请单独运行");
        return heavy != nullptr ? heavy->media_playback_smoke(args[1]) : run_sibling_program(args);
    }
    const bool help = has_help_flag(args);
    if (!help && settings::names_file_option(args)) {
        if (heavy == nullptr) return run_sibling_program(args);
        BRIVANTA_TRY(const FileLaunchOutcome outcome, heavy->file_launch(args));
        if (outcome == FileLaunchOutcome::handled) return core::ok();
    }
    // The GIF command takes its list whatever follows, "--help" included.
    if (!args.empty() && args[0] == "--convert-gif") {
        return heavy != nullptr ? heavy->convert_gif(args) : run_sibling_program(args);
    }
    if (!help) {
        const std::vector<std::string_view> views(args.begin(), args.end());
        if (has_ocr_option(views)) {
            return heavy != nullptr ? heavy->ocr(args, environment) : run_sibling_program(args);
        }
    }
    // The resident loop's probe and smoke run in the resident program, which carries the tray; the
    // smoke keeps its settings below the current folder, as the UI smoke does.
    if (args.size() == 1 && (args[0] == "--idle-probe" || args[0] == "--resident-smoke")) {
        BRIVANTA_TRY(auto resident, platform::sibling_program_path("lumetra"));
        std::vector<std::string> overrides;
        if (args[0] == "--resident-smoke") {
            const auto folder = std::filesystem::current_path() / "target/qa/settings";
            overrides.push_back(core::environment_entry(&core::Environment::data_dir, folder.string()));
        }
        return platform::replace_process({std::move(resident), args, std::move(overrides)});
    }
    // The UI smoke's GUI program keeps its settings below the current folder.
    std::vector<std::string> child_environment;
    if (args.size() == 1 && args[0] == "--ui-smoke") {
        const auto folder = std::filesystem::current_path() / "target/qa/settings";
        child_environment.push_back(core::environment_entry(&core::Environment::data_dir, folder.string()));
    }
    if (is_qr_self_test(args)) return run_qr_self_test(args[1]);
    if (args.size() == 1 && args[0] == "--hotkey-self-test") return run_hotkey_registration_smoke(write_stdout);
    if (args.size() == 1 && args[0] == "--record-self-test") {
        return heavy != nullptr ? heavy->record_self_test() : run_sibling_program(args);
    }
    if (args.size() == 1 && args[0] == "--long-self-test") {
        return heavy != nullptr ? heavy->long_self_test() : run_sibling_program(args);
    }
    if (args.size() == 1 && args[0] == "--record-codec-benchmark") {
        return heavy != nullptr ? heavy->record_codec_benchmark() : run_sibling_program(args);
    }
    if (is_drawing_self_test(args)) {
        return heavy != nullptr ? heavy->drawing_self_test(args[0]) : run_sibling_program(args);
    }
    if (const auto* runner = find_child_runner(args)) return run_child_runner(*runner);
    if (args.empty() || help) {
        write_stdout(usage_text());
        return core::ok();
    }
    // Resolving a quick action reads the settings store.
    if (heavy == nullptr && std::ranges::find(args, "--action") != args.end()) return run_sibling_program(args);
    BRIVANTA_TRY(auto options, parse_capture_options(args, environment, heavy));
    return run_capture_options(options, std::move(child_environment));
}

int cli_main(int argc, char** argv) {
    // The capture road prints Chinese only and never loads the settings, so it leaves the
    // interface language unresolved; the commands that print it run in the sibling program.
    const auto environment = core::Environment::from_process();
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    return exit_status_after(run_cli(args, environment));
}

}  // namespace brivanta::cli
