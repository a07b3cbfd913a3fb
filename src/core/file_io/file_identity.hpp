#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

#include "core/error.hpp"

namespace brivanta::core {

// Which file a path names: device, inode and birth time. A path can be given a new file at any
// moment; comparing identities taken before and after tells whether it still names the same one,
// even when the inode number was reused.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t birth_seconds = 0; // 0 where the file system keeps no birth time
    std::uint32_t birth_nanoseconds = 0;

    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// Read without following links: nullopt when nothing is at the path; an error for folders,
// links and other non-regular entries.
Result<std::optional<FileIdentity>> read_path_identity(const std::filesystem::path& path);

// The identity of the file an open descriptor (an O_PATH one included) refers to, wherever its
// name has gone since; an error for anything but a regular file.
Result<FileIdentity> read_descriptor_identity(int fd);

}  // namespace brivanta::core
