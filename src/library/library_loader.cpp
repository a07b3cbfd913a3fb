/*
 * Gathers captures, pins and recordings in turn, sorts them, and hands the list to the catalogue,
 * whose returned list replaces it. A capture or pin source that cannot be read adds a warning in
 * both languages and leaves its flag in `scanned` unset. Those flags travel with the items because
 * an unread source and an empty one look the same in the list.
 */
#include "library/library_loader.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "library/history_store.hpp"
#include "library/library_catalog.hpp"
#include "pin/workspace/asset_names.hpp"
#include "recording/recording_library_model.hpp"

namespace brivanta::library {
namespace {

core::BilingualText warning(std::string_view zh, std::string_view en, const core::Error& error) {
    return {fmt::format("{}{}", zh, error.message().zh), fmt::format("{}{}", en, error.message().en)};
}

}  // namespace

LoadedLibrary load_library(const std::filesystem::path& data_dir, const core::CancelToken& cancel) {
    LoadedLibrary loaded;
    // Cancelled before the start: an empty library, with the catalogue not yet opened.
    if (cancel.is_cancelled()) return loaded;
    auto catalogue = create_catalog_schema(data_dir);
    // Not fatal: the scans below do not need the catalogue, so the items are still listed without
    // it.
    if (!catalogue) loaded.warnings.push_back(warning("历史索引打开失败：", "History index failed to open: ", catalogue.error()));

    ScannedKinds scanned;
    if (auto shots = scan_history_for_library(data_dir, cancel)) {
        scanned.captures = true;
        for (const auto& shot : *shots) loaded.items.push_back(history_shot_to_item(shot));
    } else {
        loaded.warnings.push_back(warning("截图历史读取失败：", "Capture history failed to load: ", shots.error()));
    }
    const auto root = pin::pin_workspace_root(data_dir);
    if (auto summary = pin::open_and_load_pin_summaries(root)) {
        scanned.pins = true;
        for (const auto& pin : summary->pins) loaded.items.push_back(pin_summary_to_item(pin, summary->groups, root));
    } else {
        loaded.warnings.push_back(warning("贴图工作区读取失败：", "Pin workspace failed to load: ", summary.error()));
    }
    if (auto recordings = recording::build_recordings_list(recording::recording_history_folders(data_dir),
                                                           [&] { return cancel.is_cancelled(); })) {
        scanned.recordings = true;
        make_recording_entries(recordings->items, loaded.items);
        // The count in the message is the number of recordings kept, not the number found.
        if (recordings->truncated) {
            const auto n = recordings->items.size();
            loaded.warnings.push_back({fmt::format("录屏目录文件较多，只显示最近 {} 个成片", n),
                                       fmt::format("The recording folder is large; only the latest {} videos are shown", n)});
        }
        for (auto& line : recordings->warnings) loaded.warnings.push_back(std::move(line));
    } else {
        // Drops the captures, pins and warnings gathered so far, so no partial list is returned
        // from here.
        return {}; // cancelled during the scan
    }
    // Must come before the returns below: without a catalogue, or when syncing fails, this order
    // is the final one.
    std::ranges::sort(loaded.items, compare_library_items);
    if (!catalogue) return loaded;
    auto synced = sync_catalog(*catalogue, data_dir, loaded.items, scanned, cancel);
    // A failed sync leaves the sorted items in place; the failure is reported only when it was not
    // caused by cancelling.
    if (synced) loaded.items = std::move(*synced);
    else if (!cancel.is_cancelled())
        loaded.warnings.push_back(warning("历史索引更新失败：", "History index failed to update: ", synced.error()));
    return loaded;
}

}  // namespace brivanta::library
