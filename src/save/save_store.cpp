/*
 * Loads and changes the save rules and recent folders kept in save.json. Loading turns the stored
 * record into normalized content and hands the rules out twice, as the editable copy and as the
 * baseline that later edits are compared with. Both writers, for edited rules and for a used
 * folder, pass a change function to one shared update step, which applies it to what the file
 * holds at that moment under the store's lock. A failed load marks its state so that storing from
 * it is refused.
 */
#include "save/save_store.hpp"

#include <algorithm>
#include <functional>
#include <utility>

#include "core/store/json_file_store.hpp"
#include "save/file_name.hpp"
#include "save/legacy_save_ini.hpp"
#include "settings/config_recovery.hpp"

namespace brivanta::save {
namespace {

using Spec = core::StoreFileSpec<settings::SaveFile>;

// The callbacks capture their defaults by value because the spec is returned and used after this
// function's arguments may be gone. The same defaults fill a new record and back the legacy
// import.
Spec save_store_spec(const std::filesystem::path& data_dir, const SaveRules& defaults) {
    const settings::SaveFile record_default = stored_save_file({defaults, {}});
    auto spec = core::described_store_spec<settings::SaveFile>(save_file_path(data_dir), kSaveFileMaxBytes,
                                                               record_default);
    spec.defaults = [record_default] { return record_default; };
    spec.import_legacy = [defaults](std::string_view text) { return import_legacy_save_ini(text, defaults); };
    spec.report_set_aside = settings::note_store_set_aside;
    return spec;
}

// The file's content and its stored tree, read while the lock is held.
struct LockedContent {
    SaveFileContent content;
    std::optional<core::Json> stored;
};

// The caller must already hold the store lock, hence the `_held` loader. The raw tree is kept
// beside the normalized content because the write lays the new record over it.
Result<LockedContent> read_save_file_locked(const Spec& spec, const SaveRules& defaults) {
    BRIVANTA_TRY(auto stored, core::load_store_value_held(spec.value_spec()));
    BRIVANTA_TRY(auto record, spec.record_of(stored));
    return LockedContent{normalize_save_file(record, defaults), std::move(stored)};
}

// Validates and writes under the caller's lock; keys of newer versions stay in the file.
Result<void> write_save_file(const Spec& spec, const SaveFileContent& content, const std::optional<core::Json>& stored) {
    // Checked before anything is encoded, so rules that fail leave the file as it was.
    BRIVANTA_TRY_VOID(validate_save_rules(content.rules));
    // Folders already in the file are checked too, so one that fails stops the whole write, not
    // just its own entry.
    for (const auto& folder : content.recent_folders) BRIVANTA_TRY_VOID(check_save_folder(folder));
    BRIVANTA_TRY(auto value, core::record_over_stored(spec, stored_save_file(content), stored));
    BRIVANTA_TRY(auto text, core::encode_store_value(spec.value_spec(), value));
    return core::write_store_text(spec.path, text);
}

// The one read-modify-write of save.json: lock, read again, change, write when different.
Result<void> update_save_file(const settings::SettingsPlaces& places,
                             const std::function<void(SaveFileContent&)>& change) {
    // The defaults read settings.json, which has a lock of its own: never while holding this one.
    const SaveRules defaults = default_save_rules(places);
    const Spec spec = save_store_spec(places.data_dir, defaults);
    // The lock is held by this local until the function returns, so the read, the change and the
    // write form one step for other processes that take it.
    BRIVANTA_TRY(auto lock, core::lock_store_file(spec.path));
    BRIVANTA_TRY(auto current, read_save_file_locked(spec, defaults));
    SaveFileContent merged = current.content;
    change(merged);
    // Both sides are normalized content, so a difference that normalization alone removes does not
    // cause a write.
    if (merged == current.content) return core::ok();
    return write_save_file(spec, merged, current.stored);
}

}  // namespace

std::filesystem::path save_file_path(const std::filesystem::path& data_dir) { return data_dir / "save.json"; }

// Three-way merge, field by field. With a baseline quality of 90 and 80 now in the file, an
// untouched 90 leaves the 80 alone, while an edit to 70 replaces it.
void merge_changed_rules(SaveRules& file, const SaveRules& mine, const SaveRules& baseline) {
    if (mine.directory != baseline.directory) file.directory = mine.directory;
    if (mine.filename_template != baseline.filename_template) file.filename_template = mine.filename_template;
    if (mine.date_format != baseline.date_format) file.date_format = mine.date_format;
    auto& encoding = file.encoding;
    if (mine.encoding.format != baseline.encoding.format) encoding.format = mine.encoding.format;
    if (mine.encoding.jpeg_quality != baseline.encoding.jpeg_quality) encoding.jpeg_quality = mine.encoding.jpeg_quality;
    if (mine.encoding.png_compression != baseline.encoding.png_compression)
        encoding.png_compression = mine.encoding.png_compression;
}

LoadedSaveFile load_save_file(const settings::SettingsPlaces& places) {
    const SaveRules defaults = default_save_rules(places);
    const Spec spec = save_store_spec(places.data_dir, defaults);
    auto loaded = core::load_store_file(spec);
    if (!loaded) {
        // The caller still gets usable rules; the notice and the flag carry the failure.
        settings::note_store_recovery(spec.path, loaded.error());
        return {defaults, {}, defaults, true};
    }
    auto content = normalize_save_file(*loaded, defaults);
    // Rules and baseline start out equal, so a store without edits has nothing to write.
    return {content.rules, std::move(content.recent_folders), content.rules, false};
}

Result<void> store_save_file(const settings::SettingsPlaces& places, LoadedSaveFile& state) {
    // Storing over a file that could not be read could replace its rules with edits made on top of
    // mere defaults.
    if (state.read_failed) {
        return core::Error::bad_input({"上次读取保存规则失败，为保护原配置，请重新打开设置后再保存",
                                       "Save rules could not be read; reopen settings before saving to protect the "
                                       "original"});
    }
    BRIVANTA_TRY_VOID(validate_save_rules(state.rules));
    if (state.rules == state.baseline) return core::ok();
    BRIVANTA_TRY_VOID(update_save_file(
        places, [&](SaveFileContent& content) { merge_changed_rules(content.rules, state.rules, state.baseline); }));
    // Moved only after the update succeeded: a failed write leaves the edits different from the
    // baseline, so the next call tries them again.
    state.baseline = state.rules;
    return core::ok();
}

Result<void> record_recent_folder(const settings::SettingsPlaces& places, const std::filesystem::path& folder,
                                  const std::optional<RememberedRules>& remembered) {
    // Folder and rules are checked before the lock is taken, so bad input returns without touching
    // the store.
    BRIVANTA_TRY_VOID(check_save_folder(folder));
    if (remembered) BRIVANTA_TRY_VOID(validate_save_rules(remembered->rules));
    return update_save_file(places, [&](SaveFileContent& content) {
        // Only what the panel changed replaces the file's rules: a field another process stored
        // since the panel loaded survives unless the panel changed it too.
        if (remembered) merge_changed_rules(content.rules, remembered->rules, remembered->baseline);
        auto& folders = content.recent_folders;
        // Removing earlier entries for the folder before inserting it moves a reused folder to the
        // front instead of listing it twice.
        std::erase_if(folders, [&](const auto& kept) { return same_folder(kept, folder); });
        folders.insert(folders.begin(), folder);
        // Trimming after the insert drops the oldest entry: a new folder on a full list of 12
        // makes 13, and the last one goes.
        if (folders.size() > kMaxRecentFolders) folders.resize(kMaxRecentFolders);
    });
}

}  // namespace brivanta::save
