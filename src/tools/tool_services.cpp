/*
 * Guards a save made by an image tool: the result must belong to the current preview generation,
 * the target path must be acceptable, and the outcome of the write becomes success, stopped or an
 * error. The target check tests the encoding, name and extension before it asks the file system
 * about folders and sources, and the first failure ends it. Cancellation is looked at between
 * these steps and is reported through one shared error, so a stopped job looks the same wherever
 * it stopped.
 */
#include "tools/tool_services.hpp"

#include <algorithm>
#include <string>
#include <string_view>

#include "core/ascii.hpp"
#include "core/display_text.hpp"
#include "core/file_io/path_identity.hpp"
#include "image/decode/image_collection.hpp"

namespace brivanta::tools {

namespace {

namespace fs = std::filesystem;
using core::Error;

// A file name longer than this cannot be created on the usual Linux file systems.
constexpr std::size_t kMaxNameBytes = 255;

Error invalid_name() { return Error::bad_input({"输出文件名无效", "Invalid output file name"}); }

// The extension is lowered first, so "Photo.JPEG" gives ".jpeg" and matches Jpeg. The switch has
// no default: a format without a case of its own reaches the final false and is refused.
bool extension_matches(const fs::path& output, image::ImageFormat format) {
    const std::string extension = core::ascii_lower(output.extension().string());
    switch (format) {
    case image::ImageFormat::Png:
        return extension == ".png";
    case image::ImageFormat::Jpeg:
        return extension == ".jpg" || extension == ".jpeg";
    case image::ImageFormat::Bmp:
        return extension == ".bmp";
    case image::ImageFormat::WebpLossless:
    case image::ImageFormat::WebpLossy:
        return extension == ".webp";
    }
    return false;
}

core::Result<void> check_output_name(const fs::path& output) {
    const std::string name = output.filename().string();
    // A name must be printable UTF-8 (no control bytes) with a stem before its extension: ".png"
    // alone is a hidden file without one.
    const bool only_extension = name.starts_with('.') && output.extension().empty();
    // The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative there and
    // count as below 0x20.
    const bool control = std::ranges::any_of(
        name, [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
    // The limit counts bytes, not characters: 84 three-byte characters plus ".png" make 256 bytes
    // and are refused. A path ending in a slash has an empty file name and fails here too.
    if (name.empty() || name == "." || name == ".." || name.size() > kMaxNameBytes ||
        core::display_text(name) != name || control || only_extension) {
        return invalid_name();
    }
    return {};
}

core::Result<void> check_output_parent(const fs::path& output) {
    const Error invalid = Error::bad_input({"输出目录无效", "Invalid output folder"});
    std::error_code error;
    const fs::path absolute = fs::absolute(output, error);
    // A bare "a.png" resolves against the working directory, which then is its parent. The root is
    // its own parent, which the last test catches.
    if (error || !absolute.has_parent_path() || absolute.parent_path() == absolute) return invalid;
    if (!fs::is_directory(absolute.parent_path(), error) || error) return invalid;
    return {};
}

} // namespace

Error image_processing_stopped() {
    return Error{core::ErrorKind::cancelled, {"图片处理已取消", "Image processing cancelled"}};
}

core::Result<void> check_cancel_flag(const core::CancelToken& cancel) {
    if (cancel.is_cancelled()) return image_processing_stopped();
    return {};
}

core::Result<void> check_preview_is_current(std::uint64_t result_generation,
                                            std::uint64_t current_generation) {
    if (result_generation != current_generation) {
        return Error::bad_input({"源图或参数已变化，请等待当前预览后再保存",
                            "The source or options changed; wait for the current preview before saving"});
    }
    return {};
}

core::Result<void> map_tool_write_result(const core::Result<bool>& written,
                                         const core::CancelToken& cancel) {
    // Written bytes count as success even if the job was cancelled afterwards; the flag is read
    // only once the write did not finish.
    if (written && *written) return {};
    if (written || cancel.is_cancelled()) return image_processing_stopped();
    return written.error();
}

core::Result<void> check_tool_output_target(const fs::path& output, const image::ImageEncoding& encoding,
                                    std::span<const fs::path> sources,
                                    const core::CancelToken& cancel) {
    BRIVANTA_TRY_VOID(check_cancel_flag(cancel));
    BRIVANTA_TRY_VOID(image::validate_image_encoding(encoding));
    BRIVANTA_TRY_VOID(check_output_name(output));
    if (!extension_matches(output, encoding.format)) {
        return Error::bad_input({"输出扩展名与保存格式不一致",
                                 "The output extension does not match the selected format"});
    }
    BRIVANTA_TRY_VOID(check_output_parent(output));
    for (const fs::path& source : sources) {
        // Read again for every source, so a long list can be stopped between two paths.
        BRIVANTA_TRY_VOID(check_cancel_flag(cancel));
        BRIVANTA_TRY_VOID(image::check_local_file_path(source));
        if (core::is_same_normalized_path(source, output)) {
            return Error::bad_input(
                {"请另存为新文件，保留原图", "Save to a new file to preserve the source"});
        }
    }
    return check_cancel_flag(cancel);
}

} // namespace brivanta::tools
