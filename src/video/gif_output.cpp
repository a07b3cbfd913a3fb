/*
 * Takes an export from a requested path to a finished GIF. The range export checks both paths,
 * reserves a staging file, runs the conversion and hands back a result that owns that file;
 * publishing it is a separate later call. The whole-recording conversion does staging, export and
 * publishing in one go. Cancel flag and progress travel through atomics, so another thread can set
 * one and read the other. Any early return destroys the staging object, and its file with it.
 */
#include "video/gif_output.hpp"

#include <cmath>

#include "core/ascii.hpp"
#include "core/file_io/path_identity.hpp"
#include "image/decode/image_collection.hpp"

namespace brivanta::video {
namespace {

core::Error cannot_overwrite_source() {
    return core::Error::bad_input({"不能覆盖原视频文件", "The original video cannot be overwritten"});
}

// Turns the user's choice into an absolute path in a resolved folder. "clip" and "clip." become
// "clip.gif", "clip.GIF" stays as it is, and "clip.mp4" is refused.
core::Result<std::filesystem::path> checked_target(std::filesystem::path target) {
    const std::string extension = target.extension().string();
    if (extension.size() > 1) {
        if (!core::equals_ignoring_ascii_case(extension, ".gif")) return core::Error::bad_input({"请保存为 GIF 文件", "Save as a GIF file"});
    } else {
        target.replace_extension("gif");
    }
    target = std::filesystem::absolute(target);
    if (!target.has_parent_path() || target.parent_path() == target)
        return core::Error::bad_input({"GIF 保存目标没有父目录", "The GIF target has no parent folder"});
    std::error_code error;
    // Only the folder is resolved, since canonical fails on a path that doesn't exist and the GIF
    // itself must not exist yet. A missing folder is therefore an error here.
    const std::filesystem::path parent = std::filesystem::canonical(target.parent_path(), error);
    if (error) return core::Error::io(core::BilingualText::untranslated(error.message()));
    const std::string name = target.filename().string();
    if (name.empty() || name.find('\0') != std::string::npos || name.find(':') != std::string::npos)
        return core::Error::bad_input({"GIF 保存文件名无效", "The GIF file name is invalid"});
    return parent / name;
}

}  // namespace

core::Result<void> gif_cancelled_error(const GifExportShared& shared) {
    if (shared.cancelled.load()) return gif_cancelled_pair();
    return core::ok();
}

core::Result<void> reject_gif_target_same_as_source(const std::filesystem::path& source, const std::filesystem::path& target) {
    if (core::is_same_normalized_path(source, target)) return cannot_overwrite_source();
    return core::ok();
}

core::Result<void> ensure_gif_target_absent(const std::filesystem::path& target) {
    std::error_code error;
    const auto status = std::filesystem::symlink_status(target, error);
    // A missing file may be reported through the error code, and that is the answer wanted. Other
    // errors leave it open whether something is there, so they stop the export.
    if (error && error != std::errc::no_such_file_or_directory)
        return core::Error::io(core::BilingualText::untranslated(error.message()));
    // A link counts as present, dangling or not: nothing at the target is ever replaced.
    if (std::filesystem::exists(status))
        return core::Error::busy({"目标文件已存在，请选择新文件名", "The file already exists; choose a new name"});
    return core::ok();
}

// All checks come before the staging file is created, so a refused request leaves nothing in the
// target's folder.
core::Result<FinishedGifExport> export_video_range_to_gif(const std::filesystem::path& source,
                                                          const std::filesystem::path& target,
                                                          const GifExportOptions& options, GifExportShared& shared) {
    BRIVANTA_TRY_VOID(validate_gif_export_options(options));
    BRIVANTA_TRY_VOID(gif_cancelled_error(shared));
    // A shared object used for an earlier export would otherwise still show that one's progress.
    shared.progress.store(0);
    BRIVANTA_TRY_VOID(gif_cancelled_error(shared));
    BRIVANTA_TRY_VOID(image::check_local_file_path(source));
    const std::filesystem::path absolute_source = std::filesystem::absolute(source);
    std::error_code error;
    const std::filesystem::path canonical_source = std::filesystem::canonical(absolute_source, error);
    if (error) return core::Error::io(core::BilingualText::untranslated(error.message()));
    BRIVANTA_TRY(const std::filesystem::path final_target, checked_target(target));
    // Compares resolved paths, so a source reached through a link or a relative path is still
    // recognised.
    BRIVANTA_TRY_VOID(reject_gif_target_same_as_source(canonical_source, final_target));
    // An early answer before the long work. A file that appears during the export is still
    // protected, because the final move refuses to replace one.
    BRIVANTA_TRY_VOID(ensure_gif_target_absent(final_target));
    BRIVANTA_TRY(GifStagingFile staging, create_gif_staging_file(final_target));
    // Returns false once the export is cancelled, leaving the last progress value in place.
    const GifExportProgress progress = [&shared](float x) {
        if (shared.cancelled.load()) return false;
        // NaN passes through clamp unchanged and lround has no defined result for it, so such a
        // value is skipped. 0.25 is stored as 2500, and 1.2 is cut to 10000.
        if (std::isfinite(x)) shared.progress.store(static_cast<std::uint32_t>(std::lround(std::clamp(x, 0.0f, 1.0f) * 10000)));
        return true;
    };
    BRIVANTA_TRY(GifConversionStats report, run_gif_export(absolute_source, staging, options.fps, progress, options));
    return FinishedGifExport{canonical_source, final_target, std::move(staging), std::move(report)};
}

// Takes the result by value, so a refusal or cancel here also deletes the staging file when the
// parameter goes.
core::Result<std::filesystem::path> publish_video_gif_export(FinishedGifExport finished, const GifExportShared& shared) {
    BRIVANTA_TRY_VOID(gif_cancelled_error(shared));
    // Ignores letter case, because on a case-insensitive volume two such names are the same file.
    if (core::paths_equal_ignore_case(finished.source.string(), finished.target.string())) return cannot_overwrite_source();
    BRIVANTA_TRY_VOID(gif_cancelled_error(shared));
    if (!finished.staging) return core::Error::internal("GIF 导出已发布");
    GifStagingFile staging = std::move(*finished.staging);
    // Moving out of an optional leaves it engaged with an emptied object; the reset makes it read
    // as holding no file.
    finished.staging.reset();
    return publish_gif_staging_as(std::move(staging), finished.target);
}

// The staging file lies in the target's folder, as publish_gif_staging_file demands. If the export
// fails, it is deleted on return and the target name is never touched.
core::Result<GifConversionStats> convert_recording_to_gif_file(const std::filesystem::path& source,
                                                            const std::filesystem::path& target, std::uint32_t fps,
                                                            const GifExportProgress& progress) {
    BRIVANTA_TRY(GifStagingFile staging, create_gif_staging_file(target));
    BRIVANTA_TRY(GifConversionStats report, run_gif_export(source, staging, fps, progress, std::nullopt));
    BRIVANTA_TRY_VOID(publish_gif_staging_file(std::move(staging), target));
    return report;
}

core::Result<GifConversionStats> convert_video_file_to_gif(const std::filesystem::path& source,
                                                           const std::filesystem::path& target, std::uint32_t fps) {
    const auto start = std::chrono::steady_clock::now();
    // The callback accepts every progress value and so never asks for a stop.
    BRIVANTA_TRY(GifConversionStats stats, convert_recording_to_gif_file(source, target, fps, [](float) { return true; }));
    // The clock started before the staging file was created, so the total includes the final move
    // as well as the conversion.
    add_elapsed_ms(start, stats.wall_ms);
    return stats;
}

}  // namespace brivanta::video
