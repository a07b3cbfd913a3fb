// fuzz-links: lumetra_settings lumetra_toolbar
// Feeds arbitrary bytes to the settings stores as the file each one reads: the first byte picks the
// file (a store's JSON document or the legacy INI file it imports), the rest is its content. The
// store is loaded the way the programs load it, through its data directory, so the capped read,
// the repair over the defaults, the record readers, the legacy import and setting a damaged file
// aside all run. Every load must end in a record or the defaults, never a crash or a hang.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "toolbar/tool_presets_store.hpp"
#include "toolbar/toolbar_store.hpp"
#include "core/environment.hpp"
#include "settings/config_recovery.hpp"
#include "settings/preferences.hpp"
#include "settings/quick_action_store.hpp"
#include "settings/selection_style_store.hpp"
#include "scratch_directory.hpp"

namespace {

namespace fs = std::filesystem;
using namespace brivanta;

void load_settings_store(const fs::path& dir) {
    const auto places = settings::settings_places(dir, core::Environment{});
    (void)settings::load_settings(places);
}
void load_quick_actions_store(const fs::path& dir) { (void)settings::load_quick_actions(dir); }
void load_selection_style_store(const fs::path& dir) {
    (void)settings::load_selection_style(dir, settings::PresetTable{});
}
void load_toolbar_store(const fs::path& dir) { (void)toolbar::load_toolbar_config(dir); }
void load_tool_presets_store(const fs::path& dir) {
    (void)toolbar::load_tool_presets(dir, [](toolbar::Tool) { return toolbar::PresetFields{}; });
}

struct StoreFile {
    const char* name;
    void (*load)(const fs::path& dir);
};

// Each store's JSON file and the legacy file it imports when the JSON file is absent.
constexpr StoreFile kFiles[] = {
    {"settings.json", load_settings_store},
    {"settings.ini", load_settings_store},
    {"quick_actions.json", load_quick_actions_store},
    {"quick_actions.ini", load_quick_actions_store},
    {"selection-style.json", load_selection_style_store},
    {"selection-style.ini", load_selection_style_store},
    {"toolbar.json", load_toolbar_store},
    {"toolbar.ini", load_toolbar_store},
    {"tool-presets.json", load_tool_presets_store},
    {"tool-presets.ini", load_tool_presets_store},
};

// The data directory is emptied after every input: an import renames the legacy file and a
// damaged file is set aside beside it.
void empty_directory(const fs::path& dir) {
    for (const auto& entry : fs::directory_iterator(dir)) fs::remove_all(entry.path());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const StoreFile& file = kFiles[data[0] % std::size(kFiles)];
    const fs::path& dir = fuzz_scratch_directory();
    {
        std::ofstream out(dir / file.name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    }
    file.load(dir);
    (void)settings::take_store_recovery_notices();
    empty_directory(dir);
    return 0;
}
