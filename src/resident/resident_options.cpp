#include "resident/resident_options.hpp"

#include "settings/quick_action.hpp"
#include "settings/quick_action_recipe.hpp"
#include "settings/quick_action_store.hpp"

namespace brivanta::resident {

core::Result<ResidentOptions> parse_resident_options(std::span<const std::string> args,
                                                     const std::filesystem::path& data_dir) {
    ResidentOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--region") options.region = true;
        if (args[i] == "--tray") options.tray = true;
        if (args[i] != "--action") continue;
        if (i + 1 >= args.size()) {
            return core::Error::bad_input(core::BilingualText::untranslated("--action 缺少动作 ID"));
        }
        const auto& id = args[++i];
        BRIVANTA_TRY(const auto recipe, settings::resolve_quick_action(settings::load_quick_actions(data_dir), id));
        BRIVANTA_TRY(options.quick_code, settings::encode_quick_action_code(recipe));
    }
    return options;
}

bool is_exit_command(std::span<const std::string> args) { return args.size() == 1 && args[0] == "--exit"; }

}  // namespace brivanta::resident
