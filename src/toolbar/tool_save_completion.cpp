/*
 * Decides what a finished save dialog leads to, and writes the file when a target results. Each
 * complete function first compares the answer with the window's present state, then lets
 * outcome_of turn a current answer into a status or a SaveTarget. The target carries its replace
 * permission on to write_save_target, which enforces it.
 */
#include "toolbar/tool_save_completion.hpp"

#include "core/file_io/atomic_write.hpp"

namespace brivanta::toolbar {
namespace {

const core::BilingualText kCancelled{"已取消保存", "Save cancelled"};

// The answer to a current save: cancelled, failed, or the file to write.
SaveOutcome outcome_of(const SaveAnswer& answer, bool add_extension) {
    if (std::holds_alternative<SaveCancelled>(answer.kind)) return {kCancelled, false, std::nullopt};
    if (const auto* failed = std::get_if<SaveFailed>(&answer.kind)) return {failed->message, true, std::nullopt};
    const auto& chosen = std::get<SaveChosen>(answer.kind).path;
    // Without an added extension the path is exactly the one chosen in the dialog, so replacing is
    // allowed.
    if (!add_extension) return {std::nullopt, false, SaveTarget{chosen, true}};
    return {std::nullopt, false, final_save_target(chosen, answer.options[3])};
}

}  // namespace

std::string_view output_extension(std::uint8_t format) {
    switch (format) {
        case 1: return "jpg";
        case 2: return "bmp";
        case 3: return "webp";
        // Format 0 and any unknown number give png.
        default: return "png";
    }
}

// "shot" with format 3 becomes "shot.webp" and may not replace a file, while "shot.txt" is kept as
// chosen, whatever the format.
SaveTarget final_save_target(const std::filesystem::path& chosen, std::uint8_t format) {
    if (chosen.has_extension()) return {chosen, true};
    auto path = chosen;
    path += ".";
    path += output_extension(format);
    return {path, false};
}

// The state is compared before the kind of answer, so a cancelled dialog also reports changed
// options if they moved meanwhile.
SaveOutcome complete_tool_save(const SaveAnswer& answer, const ToolViewSaveState& view) {
    if (answer.revision != view.revision || answer.options != view.options || !view.preview_current)
        return {core::BilingualText{"参数已变化，请等待当前预览后重新保存", "Options changed; wait for the current preview and save again"},
                false, std::nullopt};
    return outcome_of(answer, true);
}

SaveOutcome complete_collage_save(const CollageAnswer& c, const CollageSaveState& view) {
    if (c.cancel_flag) return {kCancelled, false, std::nullopt};
    // A changed source count, changed options, a running job or a preview made from another number
    // of sources each make the answer stale. With 3 sources now and a preview of 2, nothing is
    // written.
    const bool stale = c.source_count != view.source_count || c.answer.options != view.options || view.busy ||
                       !view.preview_ready || !view.preview_sources || *view.preview_sources != view.source_count;
    if (stale)
        return {core::BilingualText{"来源或参数已变化，请等新预览完成后再保存", "Sources or options changed; save after the new preview"},
                true, std::nullopt};
    return outcome_of(c.answer, true);
}

SaveOutcome complete_pdf_save(const SaveAnswer& answer, const PdfSaveState& view) {
    // The empty outcome carries no status and no target, so an outdated answer passes silently
    // here.
    if (view.busy || answer.revision != view.revision) return {};
    return outcome_of(answer, false);
}

core::Result<void> write_save_target(std::span<const std::uint8_t> bytes, const SaveTarget& target) {
    // The final name itself may be a link or a special file the dialog never showed as such.
    std::error_code error;
    // symlink_status examines the name itself; plain status would follow a link and describe the
    // file behind it.
    const auto status = std::filesystem::symlink_status(target.path, error);
    if (!error && std::filesystem::is_symlink(status))
        return core::Error::bad_input({"不能保存到链接：" + target.path.string(), "Can't save over a link: " + target.path.string()});
    if (!error && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
        return core::Error::bad_input({"目标不是普通文件：" + target.path.string(), "The target is not a regular file: " + target.path.string()});
    return core::write_file_atomically(
        bytes, target.path,
        {.replace = target.replace_allowed ? core::ReplaceExisting::Allow : core::ReplaceExisting::Forbid});
}

}  // namespace brivanta::toolbar
