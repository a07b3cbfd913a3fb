#include "image/image_file_loading.hpp"

#include <fmt/format.h>

#include "image/image_decode.hpp"

namespace brivanta::image {

namespace {

core::Error naming_the_file(const std::filesystem::path& path, const core::Error& error) {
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
    auto bytes = read_image_file_bounded(path, never);
    if (!bytes) return naming_the_file(path, bytes.error());
    auto image = decode_image_source(std::move(*bytes), kImageFileBudgetBytes, never);
    if (!image) return naming_the_file(path, image.error());
    return image;
}

}  // namespace brivanta::image
