/*
 * Loads whole image files into memory under a byte budget. Both budgeted readers follow one path:
 * weigh what the caller already holds, open the file, take the size from the open handle, check
 * that size together with the caller's bytes, and only then read. Because the limits are decided
 * on that one size, `read_exact` turns down a file whose length no longer matches it. Cancellation
 * is checked between these steps and ends the read with an error.
 */
#include "image/decode/input.hpp"

#include <algorithm>
#include <cerrno>

#include "core/checked_math.hpp"
#include "core/file_io/bounded_read.hpp"
#include "image/codecs/decoder.hpp"
#include "image/decode/decoded_image.hpp"
#include "image/decode/image_collection.hpp"

namespace brivanta::image {

namespace {

using core::Error;

constexpr std::uint64_t kReadChunk = 65'536;
constexpr std::uint64_t kStreamCeiling = kWorkingCeiling - kReadChunk;

Error read_workspace_exceeded() {
    return Error::budget({"图片来源与读取工作区超过256MiB预算",
                          "Image source and read workspace exceed the 256 MiB budget"});
}

Error changed_while_reading() {
    return Error::io({"图片来源在读取时发生变化", "Image source changed while reading"});
}

Error not_regular_file() {
    return Error::bad_input({"图片来源不是普通文件", "Image source is not a regular file"});
}

// The local path check first (a link at the path itself, or anything but a file, is refused by
// name); the open refuses again what changed in between.
core::Result<core::RegularFile> open_image_file(const std::filesystem::path& path,
                                                const core::CancelToken& cancel) {
    BRIVANTA_TRY_VOID(check_local_file_path(path));
    BRIVANTA_TRY_VOID(check_image_read_cancelled(cancel));
    auto opened =
        core::open_regular_file_if_present(path, {"打开图片文件", "opening the image file"});
    // Only a bad_input failure is reported as "not a regular file"; permission and other system
    // errors keep their own text.
    if (!opened)
        return opened.error().kind() == core::ErrorKind::bad_input ? not_regular_file()
                                                                   : opened.error();
    // The open succeeded as a call but found no file, so the missing-file error is built here from
    // ENOENT.
    if (!*opened) return Error::from_errno(ENOENT, {"读取图片文件", "reading the image file"});
    BRIVANTA_TRY_VOID(check_image_read_cancelled(cancel));
    return std::move(**opened);
}

// Reads exactly the `size` bytes the open file reported. The core's read stops one byte past its
// budget, so a file that grew is refused there and one that shrank comes back short.
core::Result<std::vector<std::uint8_t>>
read_exact(const core::RegularFile& file, std::uint64_t size, const core::CancelToken& cancel) {
    auto bytes =
        core::read_to_end(file, {size, {"读取图片文件", "reading the image file"}, cancel});
    if (!bytes) {
        // The read's budget is the reported size itself, so running over it can only mean the file
        // has grown, not that a caller's limit was too small.
        if (bytes.error().kind() == core::ErrorKind::budget) return changed_while_reading();
        if (core::is_cancelled_error(bytes.error())) return image_reading_cancelled();
        return bytes.error();
    }
    if (bytes->size() != size) return changed_while_reading();
    BRIVANTA_TRY_VOID(check_image_read_cancelled(cancel));
    return bytes;
}

// The size comes from the status held with the open file, not from a new look at the path, so it
// describes the file that is then read. A negative st_size becomes 0 instead of a huge unsigned
// number.
std::uint64_t size_of(const core::RegularFile& file) {
    return static_cast<std::uint64_t>(std::max<off_t>(file.status.st_size, 0));
}

} // namespace

core::Result<std::vector<std::uint8_t>> read_image_file_within(const std::filesystem::path& path,
                                                               const core::CancelToken& cancel,
                                                               std::uint64_t workspace_bytes,
                                                               std::uint64_t limit_bytes) {
    BRIVANTA_TRY_VOID(check_image_read_cancelled(cancel));
    // A workspace that fills the budget alone is refused before the file is touched.
    if (workspace_bytes > kReadBudget) return read_workspace_exceeded();
    BRIVANTA_TRY(const auto file, open_image_file(path, cancel));
    const std::uint64_t size = size_of(file);
    if (size > std::min(limit_bytes, kDecodeCeiling)) {
        return Error::budget({"图片来源超过本次读取上限", "Image source exceeds this read limit"});
    }
    // This sum is the tighter check when the limit is 256 MiB: with no workspace, a file of
    // 268,435,456 bytes passes the limit above but exceeds `kReadBudget` by 65,536 and is refused
    // here.
    const auto total = core::checked_add(size, workspace_bytes);
    if (!total || *total > kReadBudget) return read_workspace_exceeded();
    return read_exact(file, size, cancel);
}

core::Result<std::vector<std::uint8_t>> read_image_file_bounded(const std::filesystem::path& path,
                                                                const core::CancelToken& cancel) {
    return read_image_file_within(path, cancel, 0, kDecodeCeiling);
}

core::Result<std::vector<std::uint8_t>> read_image_stream_shared(const std::filesystem::path& path,
                                                                 const core::CancelToken& cancel,
                                                                 std::uint64_t resident_bytes) {
    // Checked before the open, so a caller already over the ceiling gets the budget error even
    // when the path is bad.
    if (resident_bytes > kStreamCeiling) return shared_budget_error();
    BRIVANTA_TRY(const auto file, open_image_file(path, cancel));
    const std::uint64_t size = size_of(file);
    BRIVANTA_TRY_VOID(check_input_file_size(size));
    // The sum uses the file's full size because the whole file ends up in memory; it must come
    // before `read_exact`, which allocates for it.
    BRIVANTA_TRY_VOID(
        check_shared_budget_sum({resident_bytes, kResidentReserve, kReadChunk, size}));
    return read_exact(file, size, cancel);
}

} // namespace brivanta::image
