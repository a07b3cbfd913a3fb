#include "cli/capture_options.hpp"

#include <algorithm>
#include <string_view>

#include <fmt/format.h>

namespace brivanta::cli {

using core::Error;

namespace {

// The console program's messages are Chinese only; both halves carry the same text.
Error message(std::string text) { return Error::untranslated(core::ErrorKind::bad_input, std::move(text)); }

// A value's own parser speaks of the number, not of the option it was given to ("invalid digit
// found in string"): the message names the option first, unless it does already.
Error naming_option(std::string_view option, const Error& error) {
    const std::string& text = error.message().zh;
    return text.starts_with(option) ? error : message(fmt::format("{}：{}", option, text));
}

}  // namespace

core::Result<CaptureOptions> parse_capture_options(const std::vector<std::string>& args,
                                                   const core::Environment& environment,
                                                   const HeavyCommands* heavy) {
    CaptureOptions options;
    // Each option counts once: a second `--output` or `--region` would silently replace the first,
    // and the user could not tell which one was meant.
    std::vector<std::string_view> seen;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (std::ranges::find(seen, arg) != seen.end()) {
            return Error::bad_input({arg + " 不能重复指定", arg + " can't be given more than once"});
        }
        seen.push_back(arg);
        if (arg == "--output" || arg == "--region" || arg == "--benchmark") {
            if (i + 1 >= args.size()) return message(arg + " 参数缺少值");
            const std::string& value = args[++i];
            if (arg == "--output") {
                options.output = value;
            } else if (arg == "--region") {
                auto region = parse_region_arg(value);
                if (!region) return naming_option(arg, region.error());
                options.region = *region;
            } else {
                auto count = parse_u32(value);
                if (!count) return naming_option(arg, count.error());
                if (*count < 1 || *count > 100) return message("--benchmark 次数须为 1..100");
                options.benchmark = *count;
            }
        } else if (arg == "--action") {
            if (i + 1 >= args.size()) return message("--action 缺少动作 ID");
            // `run_cli` hands lists with "--action" to the sibling before parsing them here.
            if (heavy == nullptr) return Error::internal("快捷动作解析不在此进程");
            BRIVANTA_TRY(options.quick_action_code, heavy->resolve_quick_action(args[++i], environment));
        } else if (arg == "--capture") {
            options.capture = true;
        } else if (arg == "--ui-smoke") {
            options.ui_smoke = true;
        } else if (arg == "--self-test") {
            options.self_test = true;
        } else if (arg == "--all-screens") {
            options.all_screens = true;
        } else {
            return message("未知参数：" + arg);
        }
    }
    return options;
}

core::Result<void> check_capture_options(const CaptureOptions& options) {
    if (options.quick_action_code &&
        (!options.capture || options.ui_smoke || options.self_test || options.all_screens)) {
        return message("--action 仅与 --capture 一起使用；采集来源由动作决定");
    }
    const int exclusive = int{options.capture} + int{options.ui_smoke} + int{options.self_test};
    const bool has_capture_values = options.output || options.region || options.benchmark;
    if (exclusive > 1 || (exclusive == 1 && has_capture_values)) {
        return message("--capture、--ui-smoke、--self-test 请单独运行");
    }
    if (exclusive == 1) return core::ok();
    if (options.all_screens) {
        if (!options.output) return message("--all-screens 请同时指定 --output 或 --capture");
        if (options.benchmark) return message("多屏导出暂不支持 --benchmark");
        return core::ok();
    }
    if (options.output || options.benchmark) return core::ok();
    return message("请指定 --output 或 --benchmark");
}

}  // namespace brivanta::cli
