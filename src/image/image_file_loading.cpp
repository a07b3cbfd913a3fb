#include "image/image_file_loading.hpp"

#include <cerrno>
#include <cstdint>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include "image/decoders/decoder_table.hpp"

namespace brivanta::image {

using core::Error;

namespace {

Error not_regular_file() {
    return Error::bad_input({"图片来源不是普通文件", "Image source is not a regular file"});
}

// FIXME: a bounded no-follow whole-file read of our own, the only one image files go through;
// core/file_io is getting the shared one, and until this function calls it the two can drift
// apart in their rules.
// Reads a plain local file (no link anywhere on the way, a regular file at the end) of at most
// `limit` bytes, looking at `cancel` between steps.
core::Result<std::vector<std::uint8_t>> read_image_file(const std::filesystem::path& path, std::uint64_t limit,
                                                        const core::CancelToken& cancel) {
    if (cancel.is_cancelled()) return image_reading_cancelled();
    std::error_code error;
    const auto absolute = std::filesystem::absolute(path, error).lexically_normal();
    if (error) return Error::from_errno(error.value(), {"解析图片路径", "resolving the image path"});
    // No link anywhere on the way: a link could point the read at something the caller never named.
    std::filesystem::path walked;
    for (const auto& part : absolute) {
        walked /= part;
        struct stat info {};
        if (::lstat(walked.c_str(), &info) != 0) return Error::from_errno(errno, {"读取图片文件", "reading the image file"});
        if (S_ISLNK(info.st_mode)) return not_regular_file();
    }
    const int fd = ::open(absolute.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno == ELOOP ? not_regular_file() : Error::from_errno(errno, {"打开图片文件", "opening the image file"});
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat info {};
    if (::fstat(fd, &info) != 0) return Error::from_errno(errno, {"读取图片文件", "reading the image file"});
    if (!S_ISREG(info.st_mode)) return not_regular_file();
    if (static_cast<std::uint64_t>(info.st_size) > limit) return Error::budget(source_over_budget_text());
    if (cancel.is_cancelled()) return image_reading_cancelled();
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(info.st_size));
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        const ssize_t got = ::read(fd, bytes.data() + filled, bytes.size() - filled);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return Error::from_errno(errno, {"读取图片文件", "reading the image file"});
        if (got == 0) break;  // the file shrank while we read it
        filled += static_cast<std::size_t>(got);
    }
    bytes.resize(filled);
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
