#include "studio/command_line.hpp"

#include <algorithm>
#include <array>

#include "settings/quick_action_recipe.hpp"

namespace brivanta::studio {

namespace {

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

constexpr std::array<std::string_view, 6> kPinOptions = {"--pin-restore", "--pin-file",   "--pin-clipboard",
                                                         "--pin-smoke",   "--pin-workspace", "--pin-session-restore"};

bool contains(std::span<const std::string> args, std::string_view option) {
    return std::find(args.begin(), args.end(), option) != args.end();
}

// The argument after the first `option`, or "" when it is the last.
std::string value_after(std::span<const std::string> args, std::string_view option) {
    const auto at = std::find(args.begin(), args.end(), option);
    if (at == args.end() || at + 1 == args.end()) return {};
    return *(at + 1);
}

core::Error quick_code_invalid() {
    return core::Error::bad_input({"--quick 动作编码无效", "--quick action code is invalid"});
}

}  // namespace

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

std::span<const std::string_view> self_test_options() { return kSelfTestOptions; }

core::Result<std::uint32_t> quick_action_code_argument(std::span<const std::string> args) {
    const auto at = std::find(args.begin(), args.end(), "--quick");
    if (at == args.end()) return 0u;
    if (at + 1 == args.end()) return core::Error::bad_input({"--quick 缺少动作编码", "--quick is missing its action code"});
    auto recipe = settings::parse_quick_action_code(*(at + 1));
    if (!recipe) return quick_code_invalid();
    if (!*recipe) return 0u;
    auto code = settings::encode_quick_action_code(**recipe);
    if (!code) return quick_code_invalid();
    return *code;
}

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

std::uint64_t parse_u64_or(std::string_view text, std::uint64_t fallback) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return fallback;
    std::uint64_t value = 0;
    for (char ch : text) {
        if (ch < '0' || ch > '9') return fallback;
        const auto digit = static_cast<std::uint64_t>(ch - '0');
        if (value > (UINT64_MAX - digit) / 10) return fallback;
        value = value * 10 + digit;
    }
    return value;
}

TableJob pick_table_job(std::span<const std::string> args) {
    if (contains(args, "--long-clip-preview")) {
        return {"--long-clip-preview", value_after(args, "--long-clip-preview"), {}, false};
    }
    if (contains(args, "--pin-record")) return {"--pin-record", value_after(args, "--pin-record"), {}, false};
    for (const auto& arg : args) {
        if (std::find(kPinOptions.begin(), kPinOptions.end(), arg) != kPinOptions.end()) return {arg, {}, {}, false};
    }
    for (const auto& row : kRows) {
        if (contains(args, row.option)) return {std::string(row.option), {}, row.mode, false};
    }
    if (contains(args, "--rotation-smoke")) return {"--rotation-smoke", {}, capture::CaptureRunMode::RotationSmoke, false};
    if (contains(args, "--settings")) return {"--settings", {}, {}, true};
    if (contains(args, "--history")) return {"--history", {}, {}, true};
    return {"", {}, capture::CaptureRunMode::Normal, false};
}

}  // namespace brivanta::studio
