/*
 * Carries one workspace change from memory to disk. The work is done on a copy, which is trimmed,
 * numbered and size-checked before its text goes to the store; the caller's object takes over the
 * copy only after the save succeeded. Logging, the user's notice and the file sweep come after
 * that point and cannot fail the commit.
 */
#include "pin/workspace/workspace_commit.hpp"

#include <limits>

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include "core/file_io/unique_fd.hpp"
#include "pin/workspace/asset_relocation.hpp"
#include "pin/workspace/file_sweep.hpp"
#include "pin/workspace/ids.hpp"
#include "pin/workspace/workspace_lock.hpp"
#include "pin/workspace/workspace_store.hpp"

namespace brivanta::pin {
namespace {

// One line per trimmed record, appended; a failure to log never undoes the committed save.
void log_space_trim(const std::filesystem::path& root, const std::vector<TrimmedPin>& trimmed) {
    const auto folder = ensure_runtime_folder(root);
    if (!folder) return;
    // O_APPEND keeps earlier entries, and O_NOFOLLOW makes the open fail if the log's name is a
    // symbolic link.
    core::UniqueFd log(::open((*folder / "space-trim.log").c_str(),
                              O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!log) return;
    std::string lines;
    for (const auto& pin : trimmed) {
        lines += fmt::format("{}\t{}\t{}\t{}\n", now_unix_ms(), pin.id, pin.closed ? "closed" : "active", pin.title);
    }
    (void)!::write(log.get(), lines.data(), lines.size());
}

core::BilingualText space_notice(std::size_t count) {
    return {fmt::format("贴图工作区超过 256 MiB，已移除 {} 张未打开的贴图", count),
            fmt::format("The pin workspace exceeded 256 MiB; {} pins that were not open were removed", count)};
}

}  // namespace

core::Result<void> advance_revision(PinWorkspace& workspace) {
    // Tested before adding, because an unsigned counter at its maximum would wrap to 0 without an
    // error.
    if (workspace.revision == std::numeric_limits<std::uint64_t>::max())
        return std::unexpected(workspace_fault("工作区版本计数溢出"));
    ++workspace.revision;
    return {};
}

core::Result<CommitReport> commit_pin_workspace(const std::filesystem::path& root, PinWorkspace& workspace,
                                                const CommitOptions& options) {
    PinWorkspace next = workspace;
    // Records are removed only once the assets of former product folders are known to be here:
    // until then a record whose image is still over there would lose it for good.
    TrimOptions trim = options.trim;
    // The && skips the relocation when the caller already forbids deletion. The combined answer
    // also governs the sweep below.
    trim.deletion_allowed = trim.deletion_allowed && relocate_pin_assets_or_report(root);
    BRIVANTA_TRY(auto trimmed, trim_closed_pins(root, next, trim));
    BRIVANTA_TRY_VOID(advance_revision(next));
    BRIVANTA_TRY(const std::string text, check_pin_document_size(next));
    // Kept directly before the save, so no later check can refuse the commit once the hook has
    // acted.
    if (options.before_save) BRIVANTA_TRY_VOID(options.before_save());
    BRIVANTA_TRY_VOID(save_pin_workspace_transaction(root, text));
    workspace = std::move(next);
    CommitReport report;
    if (!trimmed.empty()) {
        log_space_trim(root, trimmed);
        report.notice = space_notice(trimmed.size());
        report.trimmed_for_space = std::move(trimmed);
    }
    // The view borrows the string inside `options`, which outlives the sweep.
    const std::optional<std::string_view> excluded =
        options.sweep_excluded_pin ? std::optional<std::string_view>(*options.sweep_excluded_pin) : std::nullopt;
    sweep_pin_workspace_files(root, workspace,
                              {.excluded_pin = excluded, .deletion_allowed = trim.deletion_allowed});
    return report;
}

}  // namespace brivanta::pin
