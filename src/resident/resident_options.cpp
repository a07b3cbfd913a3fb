/*
 * Reads the resident's command line and builds its usage text. Parsing walks the arguments once,
 * sets the plain flags and turns a quick action's id into its code on the spot, so a bad id fails
 * before the resident starts anything. The exit and help tests are separate and look only at the
 * arguments.
 */
#include "resident/resident_options.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "core/product.hpp"
#include "settings/quick_action.hpp"
#include "settings/quick_action_recipe.hpp"
#include "settings/quick_action_store.hpp"
#include "settings/ui_language.hpp"

namespace brivanta::resident {

core::Result<ResidentOptions> parse_resident_options(std::span<const std::string> args,
                                                     const std::filesystem::path& data_dir) {
    ResidentOptions options;
    // Repeated options are allowed and the last `--action` wins, but each id is resolved when it
    // is met, so an earlier bad one still fails the whole parse.
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--region") options.region = true;
        if (args[i] == "--tray") options.tray = true;
        if (args[i] != "--action") continue;
        if (i + 1 >= args.size()) {
            return core::Error::bad_input(core::BilingualText::untranslated("--action 缺少动作 ID"));
        }
        // The increment consumes the id, so the word after `--action` is not read as an option: in
        // `--action --tray`, `--tray` is the id and the tray flag stays off.
        const auto& id = args[++i];
        BRIVANTA_TRY(const auto recipe, settings::resolve_quick_action(settings::load_quick_actions(data_dir), id));
        BRIVANTA_TRY(options.quick_code, settings::encode_quick_action_code(recipe));
    }
    return options;
}

bool is_exit_command(std::span<const std::string> args) { return args.size() == 1 && args[0] == "--exit"; }

bool asks_for_help(std::span<const std::string> args) {
    return std::ranges::any_of(args, [](const std::string& arg) { return arg == "--help" || arg == "-h"; });
}

std::string resident_usage_text() {
    const bool english = settings::ui_language_is_english();
    const auto line = [english](std::string_view usage, std::string_view zh, std::string_view en) {
        // Pads the option to 16 columns so that the descriptions line up: `--action <id>` has 13
        // characters and gets 3 spaces. A longer option would not be cut and would touch its
        // description.
        return fmt::format("  lumetra {:<16}{}\n", usage, english ? en : zh);
    };
    return fmt::format("{} {}\n\n", core::kProductName, core::kProgramVersion) +
           line("", "托盘待机，默认 Ctrl+1 截图 / Ctrl+2 剪贴板贴图（可在设置修改）",
                "stay in the tray: Ctrl+1 captures, Ctrl+2 pins the clipboard (changeable in the settings)") +
           line("--region", "启动后立即区域截图（已在运行时交给运行中的 Lumetra）",
                "capture a region right after the start (handed to Lumetra when it runs already)") +
           line("--action <id>", "启动后执行这个快捷动作", "run this quick action right after the start") +
           line("--tray", "开机启动的形式：不显示欢迎提示；已在运行时直接结束",
                "the autostart form: no welcome balloon; ends at once when Lumetra runs already") +
           line("--exit", "关闭运行中的 Lumetra", "close the running Lumetra") +
           (english ? "\nConsole commands (files, OCR, self-tests): lumetra-cli --help\n"
                    : "\n控制台命令（文件、OCR、自测）：lumetra-cli --help\n");
}

}  // namespace brivanta::resident
