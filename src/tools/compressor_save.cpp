/*
 * Writes already encoded image bytes to an output file. The save runs its checks in order, from
 * the preview's generation through the target to the folder above it, and only then hands the
 * bytes to the host's writer. The cancellable writer defined here is one a host can lend for that
 * step.
 */
#include "tools/compressor_save.hpp"

#include "core/file_io/atomic_write.hpp"
#include "image/decode/image_collection.hpp"
#include "tools/tool_services.hpp"

namespace brivanta::tools {

namespace fs = std::filesystem;

core::Result<bool> write_output_file_cancellable(std::span<const std::uint8_t> bytes,
                                                 const fs::path& target,
                                                 core::ReplaceExisting replace,
                                                 const core::CancelToken& cancel) {
    // A cancel is answered with false, not an error, and no write is started.
    if (cancel.is_cancelled()) return false;
    return core::write_file_atomically(bytes, target, {.replace = replace}, cancel);
}

core::Result<CompressedImageSaved> save_compressed_image(const CompressionResult& result,
                                                         CompressorSaveHost& host,
                                                         const fs::path& output,
                                                         std::span<const fs::path> sources,
                                                         const core::CancelToken& cancel) {
    BRIVANTA_TRY_VOID(check_preview_is_current(result.generation, host.current_preview_generation()));
    BRIVANTA_TRY_VOID(check_tool_output_target(output, result.encoding, sources, cancel));
    BRIVANTA_TRY_VOID(check_cancel_flag(cancel));
    std::error_code error;
    const fs::path absolute = fs::absolute(output, error);
    if (error) return core::Error::from_errno(error.value(), {"解析输出路径", "resolving the output path"});
    // A validated output path always has a folder above it.
    BRIVANTA_TRY_VOID(image::check_local_folder_path(absolute.parent_path()));
    // Forbid makes the write itself refuse a file that appeared after the target was checked.
    BRIVANTA_TRY_VOID(map_tool_write_result(
        host.write_output_file(result.bytes, absolute, core::ReplaceExisting::Forbid, cancel),
        cancel));
    // The path is reported as the caller gave it, not in its absolute form.
    return CompressedImageSaved{output, result.width, result.height};
}

} // namespace brivanta::tools
