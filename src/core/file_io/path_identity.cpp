/*
 * Decides whether two paths lead to one file by resolving each against the file system, then
 * comparing the results as text and, when the texts differ, by device and inode. The answer
 * describes the disk at the moment of the call, so a later rename or new link can change it.
 */
#include "core/file_io/path_identity.hpp"

#include <sys/stat.h>

#include <system_error>

#include "core/ascii.hpp"

namespace brivanta::core {

namespace {

std::optional<std::filesystem::path> canonical_or_none(const std::filesystem::path& path) {
    std::error_code error;
    auto resolved = std::filesystem::canonical(path, error);
    if (error) return std::nullopt;
    return resolved;
}

bool same_existing_file(const std::filesystem::path& a, const std::filesystem::path& b) {
    struct stat first {};
    struct stat second {};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

} // namespace

std::optional<std::filesystem::path> normalize_path(const std::filesystem::path& path) {
    if (path.empty()) return std::nullopt;
    if (auto resolved = canonical_or_none(path)) return resolved;
    const auto name = path.filename();
    const auto parent = path.parent_path();
    // Reached when the whole path did not resolve: "/tmp/new.png" goes on as "/tmp" and "new.png",
    // while a bare "new.png" stops here for want of a parent. Appending "..", in particular, would
    // leave an unresolved step in the result.
    if (name.empty() || name == "." || name == ".." || parent.empty()) return std::nullopt;
    auto folder = canonical_or_none(parent);
    if (!folder) return std::nullopt;
    return *folder / name;
}

bool is_same_normalized_path(const std::filesystem::path& a, const std::filesystem::path& b) {
    const auto first = normalize_path(a);
    const auto second = normalize_path(b);
    // Without a normal form nothing is compared, so even two identical spellings answer false.
    if (!first || !second) return false;
    return paths_equal_ignore_case(first->native(), second->native()) ||
           same_existing_file(*first, *second);
}

std::filesystem::path folder_of(const std::filesystem::path& file) {
    std::filesystem::path parent = file.parent_path();
    return parent.empty() ? std::filesystem::path(".") : parent;
}

bool paths_equal_ignore_case(std::string_view a, std::string_view b) {
    return equals_ignoring_ascii_case(a, b);
}

} // namespace brivanta::core
