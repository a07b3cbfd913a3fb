#include "settings/tool_presets_save.hpp"

#include "core/store/json_file_store.hpp"
#include "settings/config_recovery.hpp"

namespace brivanta::settings {

core::Result<bool> save_tool_presets(const std::filesystem::path& data_dir, const ToolPresetChanges& changes) {
    if (changes.empty()) return false;
    auto spec = core::described_store_spec<PresetsFile>(data_dir / "tool-presets.json", kToolPresetsMaxBytes);
    spec.report_set_aside = note_store_set_aside;
    BRIVANTA_TRY(auto lock, core::lock_store_file(spec.path));
    BRIVANTA_TRY(auto stored, core::load_store_value_held(spec.value_spec()));
    BRIVANTA_TRY(auto file, spec.record_of(stored));
    const Json before = file && file->tools.is_object() ? file->tools : Json::object();
    PresetsFile merged{before};
    for (const auto& [name, entry] : changes) {
        if (entry) merged.tools[name] = *entry;
        else merged.tools.erase(name);
    }
    if (merged.tools == before) return false;
    BRIVANTA_TRY(auto tree, core::record_over_stored(spec, merged, stored));
    BRIVANTA_TRY(auto text, core::encode_store_value(spec.value_spec(), tree));
    BRIVANTA_TRY_VOID(core::write_store_text(spec.path, text));
    return true;
}

}  // namespace brivanta::settings
