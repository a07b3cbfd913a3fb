#include "image/image_file_loading.hpp"

#include <cerrno>
#include <cstdint>
#include <vector>

#include <fmt/format.h>

#include "core/file_io/bounded_read.hpp"
#include "image/decoders/decoder_table.hpp"

namespace brivanta::image {

using core::Error;

namespace {

Error not_regular_file() {
    return Error::bad_input({"图片来源不是普通文件", "Image source is not a regular file"});
}

// Reads a plain local file (no link anywhere on the way, a regular file at the end) of at most
// `limit` bytes through the core's bounded read, looking at `cancel` between steps. The walk is
// the image loader's own, stricter rule: a link in a folder of the path could point the read at
// something the caller never named.
core::Result<std::vector<std::uint8_t>> read_image_file(const std::filesystem::path& path, std::uint64_t limit,
                                                        const core::CancelToken& cancel) {
    if (cancel.is_cancelled()) return image_reading_cancelled();
    std::error_code error;
    const auto absolute = std::filesystem::absolute(path, error).lexically_normal();
    if (error) return Error::from_errno(error.value(), {"解析图片路径", "resolving the image path"});
    std::filesystem::path walked;
    for (const auto& part : absolute) {
        walked /= part;
        if (std::filesystem::is_symlink(std::filesystem::symlink_status(walked, error))) return not_regular_file();
        if (error) return Error::from_errno(error.value(), {"读取图片文件", "reading the image file"});
    }
    auto file = core::open_regular_file(absolute, {"打开图片文件", "opening the image file"});
    if (!file) return file.error().kind() == core::ErrorKind::bad_input ? not_regular_file() : file.error();
    if (static_cast<std::uint64_t>(file->status.st_size) > limit) return Error::budget(source_over_budget_text());
    auto bytes = core::read_to_end(*file, {limit, {"读取图片文件", "reading the image file"}, cancel});
    if (!bytes) {
        if (bytes.error().kind() == core::ErrorKind::budget) return Error::budget(source_over_budget_text());
        if (core::is_cancelled_error(bytes.error())) return image_reading_cancelled();
        return bytes.error();
    }
    if (cancel.is_cancelled()) return image_reading_cancelled();
    return bytes;
}

Error naming_the_file(const std::filesystem::path& path, const Error& error) {
    // A path ending in ".." (or a root) has no last component: name the whole path instead.
    const auto file_name = path.filename();
    const bool ordinary = !file_name.empty() && file_name != "." && file_name != "..";
    const std::string name = ordinary ? file_name.string() : path.string();
    return {error.kind(),
            {fmt::format("无法打开图片 {}：{}", name, error.message().zh),
             fmt::format("Can't open image {}: {}", name, error.message().en)}};
}

}  // namespace

core::Result<BgraImage> load_image_file(const std::filesystem::path& path) {
    // The load cannot be cancelled: a token that never fires.
    const core::CancelToken never;
    const DecodeLimits limits;
    auto bytes = read_image_file(path, limits.source_bytes, never);
    if (!bytes) return naming_the_file(path, bytes.error());
    auto image = decode_image(*bytes, limits, never);
    if (!image) return naming_the_file(path, image.error());
    return image;
}

}  // namespace brivanta::image
