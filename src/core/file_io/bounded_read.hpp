#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include <sys/stat.h>

#include "core/bilingual_text.hpp"
#include "core/cancel_token.hpp"
#include "core/error.hpp"
#include "core/file_io/unique_fd.hpp"

namespace brivanta::core {

// What a bounded read may take and how its messages name the file.
struct BoundedRead {
    // The largest file accepted, in bytes: a file of exactly this size is read, one byte more is
    // refused with a `budget` error.
    std::uint64_t budget_bytes = 0;
    // The step, as the messages of failed system calls put it ("读取配置" / "reading the
    // settings").
    BilingualText what{"读取文件", "reading the file"};
    // Looked at between reads; a cancelled read returns the token's cancelled error.
    CancelToken cancel{};
};

// A regular file opened for reading, and what fstat told about it on the open descriptor (owner,
// mode and size for callers with rules of their own).
struct RegularFile {
    UniqueFd fd;
    struct stat status {};
};

// Opens a plain file for reading. A link at the path, a folder, a FIFO, a socket or a device is
// refused with a `bad_input` error of its own (checked before the open, so a FIFO cannot hang it
// and a device is never opened, and again on the open descriptor, so a swap in between is caught).
Result<RegularFile> open_regular_file(const std::filesystem::path& path, const BilingualText& what);

// The same for a file that may be missing: nothing at the path, or a folder on the way missing,
// is none rather than an error, also when the file went away between the check and the open.
Result<std::optional<RegularFile>> open_regular_file_if_present(const std::filesystem::path& path,
                                                                const BilingualText& what);

// Reads from the current position to the end within `read.budget_bytes`. The size fstat gives is
// only a hint: files under /proc report 0, and a file may grow while it is read.
Result<std::vector<std::uint8_t>> read_to_end(const RegularFile& file, const BoundedRead& read);

// Both steps: the whole regular file at `path`, refused when it is anything else or too large.
//   BRIVANTA_TRY(auto bytes, read_file_bounded(path, {.budget_bytes = 65'536}));
Result<std::vector<std::uint8_t>> read_file_bounded(const std::filesystem::path& path,
                                                    const BoundedRead& read);

}  // namespace brivanta::core
