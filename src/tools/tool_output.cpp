/*
 * Writes a tool's result image to a new file, with each step returning its error at once. The
 * generation and the target are checked first, then the image is encoded in memory, and the write
 * comes last.
 */
#include "tools/tool_output.hpp"

#include "image/decode/image_collection.hpp"
#include "tools/compressor_save.hpp"
#include "tools/tool_services.hpp"

namespace brivanta::tools {

namespace fs = std::filesystem;

core::Result<SavedToolOutput> save_tool_output(const ToolResultImage& result,
                                               std::uint64_t current_generation,
                                               const fs::path& output,
                                               const image::ImageEncoding& encoding,
                                               std::span<const fs::path> sources,
                                               const core::CancelToken& cancel) {
    BRIVANTA_TRY_VOID(check_preview_is_current(result.generation, current_generation));
    BRIVANTA_TRY_VOID(check_tool_output_target(output, encoding, sources, cancel));
    auto bytes = image::encode_image_by_format(result.image, encoding, cancel);
    // Checked before the encoder's own result, so a cancelled save reports the cancel and not
    // whatever error the interrupted encoder returned.
    BRIVANTA_TRY_VOID(check_cancel_flag(cancel));
    if (!bytes) return std::move(bytes).error();
    std::error_code error;
    // A bare file name has no parent path, so the folder check needs the absolute form.
    const fs::path absolute = fs::absolute(output, error);
    if (error) return core::Error::from_errno(error.value(), {"解析输出路径", "resolving the output path"});
    BRIVANTA_TRY_VOID(image::check_local_folder_path(absolute.parent_path()));
    BRIVANTA_TRY_VOID(map_tool_write_result(
        write_output_file_cancellable(*bytes, absolute, core::ReplaceExisting::Forbid, cancel), cancel));
    // The path is returned as the caller gave it, not in its absolute form.
    return SavedToolOutput{output, result.image.width, result.image.height};
}

}  // namespace brivanta::tools
