/*
 * Reads a whole regular file into memory within a byte budget. The path is checked with lstat
 * before the open and the descriptor with fstat after it, and the status from that fstat travels
 * with the descriptor to the reading step. There the reported size only picks the first buffer
 * size and allows an early refusal; the bytes actually read decide the outcome. Reading starts at
 * the descriptor's current position, so a second read of the same open file goes on where the
 * first stopped.
 */
#include "core/file_io/bounded_read.hpp"

#include <algorithm>
#include <cerrno>
#include <cstddef>

#include <fcntl.h>
#include <unistd.h>

#include <fmt/format.h>

namespace brivanta::core {

namespace {

// The first allocation when the size is unknown (files under /proc report 0).
constexpr std::uint64_t kFirstChunkBytes = 4096;

Error not_regular(const BilingualText& what) {
    return Error::bad_input(
        {fmt::format("{}被拒绝：不是普通文件（链接、文件夹或设备）", what.zh),
         fmt::format("{} refused: not a regular file (a link, folder or device)", what.en)});
}

Error over_budget(const BilingualText& what, std::uint64_t budget_bytes) {
    return Error::budget({fmt::format("{}被拒绝：文件超过 {} 字节的预算", what.zh, budget_bytes),
                          fmt::format("{} refused: the file exceeds the budget of {} bytes",
                                      what.en, budget_bytes)});
}

}  // namespace

Result<std::optional<RegularFile>> open_regular_file_if_present(const std::filesystem::path& path,
                                                                const BilingualText& what) {
    struct stat seen {};
    if (::lstat(path.c_str(), &seen) != 0) {
        if (errno == ENOENT) return std::optional<RegularFile>{};
        return Error::from_errno(errno, what);
    }
    if (!S_ISREG(seen.st_mode)) return not_regular(what);
    // O_NOFOLLOW refuses a link swapped in since the lstat (ELOOP), O_NONBLOCK keeps a FIFO
    // swapped in from hanging the open (and the fstat below refuses it).
    RegularFile file;
    file.fd = UniqueFd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!file.fd) {
        if (errno == ENOENT) return std::optional<RegularFile>{};
        // A socket swapped in after the lstat makes the open fail with ENXIO, so it gets the same
        // refusal as a link.
        if (errno == ELOOP || errno == ENXIO) return not_regular(what);
        return Error::from_errno(errno, what);
    }
    if (::fstat(file.fd.get(), &file.status) != 0) return Error::from_errno(errno, what);
    if (!S_ISREG(file.status.st_mode)) return not_regular(what);
    return std::optional<RegularFile>(std::move(file));
}

Result<RegularFile> open_regular_file(const std::filesystem::path& path,
                                      const BilingualText& what) {
    BRIVANTA_TRY(auto file, open_regular_file_if_present(path, what));
    // Absence becomes the error a failed open would give, so callers see one kind of failure for a
    // missing file.
    if (!file) return Error::from_errno(ENOENT, what);
    return std::move(*file);
}

Result<std::vector<std::uint8_t>> read_to_end(const RegularFile& file, const BoundedRead& read) {
    // A vector never holds more than this; a larger budget is no budget at all.
    const std::uint64_t budget =
        std::min<std::uint64_t>(read.budget_bytes, static_cast<std::uint64_t>(PTRDIFF_MAX) - 1);
    // A negative size would turn into a huge unsigned number and be refused as over budget, hence
    // the clamp to 0.
    const auto hint = static_cast<std::uint64_t>(std::max<off_t>(file.status.st_size, 0));
    // Refuses before anything is allocated or read. The message gives the caller's budget, not the
    // clamped one.
    if (hint > budget) return over_budget(read.what, read.budget_bytes);
    // One byte past the budget is room to notice a file that grew beyond it.
    std::vector<std::uint8_t> bytes(
        static_cast<std::size_t>((hint > 0 ? hint : std::min(budget, kFirstChunkBytes)) + 1));
    std::size_t filled = 0;
    while (true) {
        BRIVANTA_TRY_VOID(read.cancel.check());
        // A full buffer must grow before the next read, since a read into zero bytes returns 0 and
        // would pass for the end of the file. With a budget of 10000 and no size hint the buffer
        // goes 4097, 8195, 10001; filling the last one proves the file is too large.
        if (filled == bytes.size()) {
            if (filled > budget) return over_budget(read.what, read.budget_bytes);
            bytes.resize(static_cast<std::size_t>(
                std::min<std::uint64_t>(budget, 2 * std::uint64_t{filled}) + 1));
        }
        const ssize_t got = ::read(file.fd.get(), bytes.data() + filled, bytes.size() - filled);
        if (got < 0) {
            if (errno == EINTR) continue;
            return Error::from_errno(errno, read.what);
        }
        if (got == 0) break;
        filled += static_cast<std::size_t>(got);
    }
    if (filled > budget) return over_budget(read.what, read.budget_bytes);
    bytes.resize(filled);
    return bytes;
}

Result<std::vector<std::uint8_t>> read_file_bounded(const std::filesystem::path& path,
                                                    const BoundedRead& read) {
    // Checked before the open too, so a call cancelled beforehand never touches the file.
    BRIVANTA_TRY_VOID(read.cancel.check());
    BRIVANTA_TRY(const auto file, open_regular_file(path, read.what));
    return read_to_end(file, read);
}

}  // namespace brivanta::core
