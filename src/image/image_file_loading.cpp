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

// Reads a regular file of at most `limit` bytes through the core's bounded read, looking at
// `cancel` between steps. A link at the path itself is refused like a folder or a device: the
// caller named the link, not what it points at. Folder links on the way are followed as the
// system resolves them, as every image program does: a home or data folder that is a link is an
// ordinary layout on Linux.
core::Result<std::vector<std::uint8_t>> read_image_file(const std::filesystem::path& path, std::uint64_t limit,
                                                        const core::CancelToken& cancel) {
    if (cancel.is_cancelled()) return image_reading_cancelled();
    const core::BilingualText reading{"读取图片文件", "reading the image file"};
    auto opened = core::open_regular_file_if_present(path, {"打开图片文件", "opening the image file"});
    if (!opened) return opened.error().kind() == core::ErrorKind::bad_input ? not_regular_file() : opened.error();
    if (!*opened) return Error::from_errno(ENOENT, reading);
    const core::RegularFile& file = **opened;
    if (static_cast<std::uint64_t>(file.status.st_size) > limit) return Error::budget(source_over_budget_text());
    auto bytes = core::read_to_end(file, {limit, reading, cancel});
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
