/*
 * Answers questions about the stored workspace without changing it. Functions that return records
 * load the workspace afresh and copy what they need out of it, so a result is a snapshot that
 * another process may already have outdated. Whether a pin is open comes from is_pin_in_use rather
 * than from the record, and asset checks look at the files themselves.
 */
#include "pin/workspace/workspace_queries.hpp"

#include <algorithm>
#include <cerrno>

#include <sys/stat.h>

#include "pin/workspace/asset_names.hpp"
#include "pin/workspace/ids.hpp"
#include "pin/workspace/pin_lease.hpp"
#include "pin/workspace/workspace_store.hpp"
#include "settings/ui_language.hpp"

namespace brivanta::pin {

std::uint64_t pin_workspace_scope_hash(const std::filesystem::path& data_directory) {
    std::error_code error;
    // An empty directory stays empty instead of being resolved against the working directory; if
    // resolving fails, the path is hashed as given.
    std::filesystem::path absolute = data_directory.empty() ? data_directory : std::filesystem::absolute(data_directory, error);
    if (error) absolute = data_directory;
    std::string text = absolute.string();
    // The order matters: separators are unified first so that the two steps below need to know
    // only "\". For example "/home/a/data/" becomes "\home\a\data", the same text as without the
    // final slash.
    std::ranges::replace(text, '/', '\\');
    while (text.ends_with('\\')) text.pop_back();
    if (text.starts_with("\\\\?\\")) text.erase(0, 4);
    return fnv1a_hash_nonzero(text);
}

core::Result<void> check_pin_asset_file(const std::filesystem::path& root, std::string_view name) {
    BRIVANTA_TRY(const auto path, workspace_asset_path(root, name));
    struct stat status {};
    // lstat describes a link itself; stat would follow it and the link test below could not match.
    if (::lstat(path.c_str(), &status) != 0)
        return std::unexpected(core::Error::from_errno(errno, {"读取贴图资源", "reading the pin asset"}));
    if (S_ISDIR(status.st_mode) || S_ISLNK(status.st_mode))
        return std::unexpected(workspace_fault("贴图资源必须是工作区内的普通文件"));
    return {};
}

bool pin_assets_present(const std::filesystem::path& root, const std::optional<std::string>& image_file,
                        const std::optional<std::string>& second_file) {
    if (!image_file || !check_pin_asset_file(root, *image_file)) return false;
    // A missing second name counts as present, while a missing image name has already failed
    // above.
    return !second_file || check_pin_asset_file(root, *second_file).has_value();
}

core::Result<std::vector<PinRecord>> list_restorable_closed_pins(const std::filesystem::path& root) {
    BRIVANTA_TRY(const auto workspace, open_and_load_pin_workspace(root));
    std::vector<PinRecord> pins;
    // Walks backwards because the result lists the pins at the end of the workspace first.
    for (auto it = workspace.pins.rbegin(); it != workspace.pins.rend(); ++it) {
        if (it->closed() && it->group_id == workspace.current_group && it->image_file && !is_pin_in_use(root, it->id))
            pins.push_back(*it);
    }
    return pins;
}

core::Result<std::vector<PinRecord>> list_startup_restore_pins(const std::filesystem::path& root) {
    BRIVANTA_TRY(const auto workspace, open_and_load_pin_workspace(root));
    std::vector<PinRecord> pins;
    if (!workspace.restore_on_startup) return pins;
    for (const auto& pin : workspace.pins) {
        // Unlike the restorable list, this one takes pins from any group, not just the current
        // one.
        if (!pin.closed() && pin.image_file && !is_pin_in_use(root, pin.id)) pins.push_back(pin);
    }
    return pins;
}

std::set<std::string> list_openable_pins(const std::filesystem::path& root, std::span<const PinFileRow> rows) {
    std::set<std::string> openable;
    for (const auto& row : rows) {
        if (!is_pin_in_use(root, row.id) && pin_assets_present(root, row.image_file, row.original_file))
            openable.insert(row.id);
    }
    return openable;
}

core::Result<PinRecord> load_workspace_pin_record(const std::filesystem::path& root, std::string_view id) {
    BRIVANTA_TRY(const auto workspace, open_and_load_pin_workspace(root));
    const PinRecord* record = find_pin_record(workspace, id);
    if (!record) return std::unexpected(workspace_fault("静置专项工作区记录丢失"));
    // Returned by value, since `record` points into the local `workspace`.
    return *record;
}

core::Result<std::filesystem::path> load_workspace_pin_snapshot_path(const std::filesystem::path& root,
                                                                     std::string_view id) {
    BRIVANTA_TRY(const auto record, load_workspace_pin_record(root, id));
    if (!record.image_file) return std::unexpected(workspace_fault("静置专项快照未提交"));
    return workspace_asset_path(root, *record.image_file);
}

std::string pin_group_display_name(const WireGroup& group) {
    // Both id and stored name must match, so a default group the user renamed keeps that name in
    // either language.
    if (group.id == "0" && group.name == "默认") return std::string(settings::pick_ui_text("默认", "Default"));
    return group.name;
}

std::string pin_display_title(std::string_view title) {
    if (title.empty()) return std::string(settings::pick_ui_text("未命名贴图", "Untitled pin"));
    if (title == "贴图") return std::string(settings::pick_ui_text("贴图", "Pin"));
    return std::string(title);
}

}  // namespace brivanta::pin
