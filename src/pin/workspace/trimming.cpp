/*
 * Decides which pin records give way when a workspace outgrows its count and byte limits, erasing
 * them from the `PinWorkspace` in memory and leaving their files alone. `trim_closed_pins` applies
 * the count rules first, then measures the rest and removes one record at a time until the total
 * fits. Both stages ask `removable` before a record goes, and each fails if its limits can't be
 * met. A failure doesn't bring back the records erased before it.
 */
#include "pin/workspace/trimming.hpp"

#include <algorithm>
#include <set>

#include <sys/stat.h>

#include "pin/workspace/asset_names.hpp"
#include "pin/workspace/ids.hpp"
#include "pin/workspace/pin_lease.hpp"
#include "pin/workspace/validation.hpp"
#include "pin/workspace/workspace_store.hpp"

namespace brivanta::pin {
namespace {

// An empty `kept_pin` equals no id, so it protects no record. The use check stands last and is
// skipped whenever the options already forbid the removal.
bool removable(const std::filesystem::path& root, const PinRecord& record, const TrimOptions& options) {
    return options.deletion_allowed && options.kept_pin != record.id && !is_pin_in_use(root, record.id);
}

// Stored bytes: the workspace text and every distinct asset name, a pending size where given,
// else the size on disk (a missing file counts 0).
core::Result<std::uint64_t> stored_bytes(const std::filesystem::path& root, const PinWorkspace& workspace,
                                         const TrimOptions& options) {
    BRIVANTA_TRY(const std::string text, check_pin_document_size(workspace));
    std::uint64_t total = text.size();
    // Views into the records' own strings, valid only while `workspace.pins` stays unchanged.
    std::set<std::string_view> names;
    for (const auto& record : workspace.pins) {
        if (record.image_file) names.insert(*record.image_file);
        if (record.original_file) names.insert(*record.original_file);
    }
    for (const auto name : names) {
        std::uint64_t size = 0;
        // Pending sizes are looked up first: a file not yet in place would count 0 on disk and let
        // the commit exceed the budget.
        const auto pending = std::ranges::find(options.pending, name, &PendingAsset::name);
        if (pending != options.pending.end()) {
            size = pending->bytes;
        } else {
            BRIVANTA_TRY(const auto path, workspace_asset_path(root, name));
            struct stat status {};
            // `lstat` measures a symbolic link itself, not its target.
            if (::lstat(path.c_str(), &status) == 0) {
                size = static_cast<std::uint64_t>(status.st_size);
            } else if (errno != ENOENT) {
                return std::unexpected(core::Error::from_errno(errno, {"统计贴图资源大小", "measuring a pin asset"}));
            }
        }
        if (__builtin_add_overflow(total, size, &total)) return std::unexpected(workspace_fault("工作区容量统计溢出"));
    }
    return total;
}

// The first removable record by: closed before active, oldest `updatedMs`, nearest the start.
std::optional<std::size_t> next_to_trim(const std::filesystem::path& root, const PinWorkspace& workspace,
                                        const TrimOptions& options) {
    std::optional<std::size_t> best;
    for (std::size_t i = 0; i < workspace.pins.size(); ++i) {
        const auto& record = workspace.pins[i];
        // With an active record at 100 and closed ones at 900 and 400, the closed one at 400 wins.
        // An equal time isn't earlier, so the record nearer the start stays chosen.
        if (best) {
            const auto& chosen = workspace.pins[*best];
            const bool earlier = record.closed() != chosen.closed() ? record.closed()
                                                                     : record.updated_ms < chosen.updated_ms;
            if (!earlier) continue;
        }
        // Asked only of a record that would replace the choice; one that can't go never becomes
        // `best` and so never hides a later candidate.
        if (removable(root, record, options)) best = i;
    }
    return best;
}

}  // namespace

core::Result<void> enforce_active_pin_limit(const std::filesystem::path& root, PinWorkspace& workspace,
                                            const TrimOptions& options) {
    const std::uint64_t now = now_unix_ms();
    std::erase_if(workspace.pins, [&](const PinRecord& record) {
        // A time stamp ahead of the clock gives age 0; the unsigned subtraction would otherwise
        // wrap to a huge age and make a closed record stale at once.
        const std::uint64_t age = now > record.updated_ms ? now - record.updated_ms : 0;
        // A missing image makes an active record stale too. An age of exactly 604,800,000 ms still
        // stays.
        const bool stale = !record.image_file || (record.closed() && age > kClosedPinMaxAgeMs);
        return stale && removable(root, record, options);
    });
    const auto closed_count = [&] { return static_cast<std::size_t>(std::ranges::count_if(workspace.pins, &PinRecord::closed)); };
    if (workspace.pins.size() - closed_count() > kMaxActivePins)
        return std::unexpected(core::Error::budget({"最多同时保存 50 张活动贴图", "At most 50 active pins can be kept"}));
    // Each pass erases one record, so 23 closed records take three passes.
    while (closed_count() > kMaxClosedPins) {
        std::optional<std::size_t> oldest;
        for (std::size_t i = 0; i < workspace.pins.size(); ++i) {
            const auto& record = workspace.pins[i];
            if (!record.closed() || (oldest && record.updated_ms >= workspace.pins[*oldest].updated_ms)) continue;
            if (removable(root, record, options)) oldest = i;
        }
        if (!oldest) return std::unexpected(workspace_fault("关闭贴图记录均正在使用，暂时无法修剪"));
        workspace.pins.erase(workspace.pins.begin() + static_cast<std::ptrdiff_t>(*oldest));
    }
    return {};
}

core::Result<std::vector<TrimmedPin>> trim_closed_pins(const std::filesystem::path& root, PinWorkspace& workspace,
                                                       const TrimOptions& options) {
    BRIVANTA_TRY_VOID(enforce_active_pin_limit(root, workspace, options));
    std::vector<TrimmedPin> trimmed;
    while (true) {
        // Measured anew after each removal, because the text shrinks as well as the set of files.
        BRIVANTA_TRY(const std::uint64_t bytes, stored_bytes(root, workspace, options));
        if (bytes <= kMaxWorkspaceBytes) return trimmed;
        const auto victim = next_to_trim(root, workspace, options);
        if (!victim) {
            return std::unexpected(core::Error::budget({"贴图工作区超过 256 MiB，当前使用中的贴图不能修剪",
                                                        "The pin workspace exceeds 256 MiB and pins in use can't be trimmed"}));
        }
        // `record` refers into `pins`, so id and title are copied out before the erase invalidates
        // it.
        const auto& record = workspace.pins[*victim];
        trimmed.push_back({.id = record.id, .title = record.title, .closed = record.closed()});
        workspace.pins.erase(workspace.pins.begin() + static_cast<std::ptrdiff_t>(*victim));
    }
}

}  // namespace brivanta::pin
