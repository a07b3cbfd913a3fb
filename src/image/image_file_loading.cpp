#include "image/image_file_loading.hpp"

#include <fmt/format.h>

#include "image/decode/entries.hpp"

namespace brivanta::image {

using core::Error;

namespace {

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

core::Result<BgraImage> load_image_file(const std::filesystem::path& path, const core::CancelToken& cancel) {
    auto decoded = read_and_decode_image_file(path, kDecodeCeiling, cancel);
    if (!decoded) return naming_the_file(path, decoded.error());
    return std::move(decoded->pixels);
}

}  // namespace brivanta::image
