/*
 * Recognises a produced file by its identity, size and modification time, and deletes it only if a
 * fresh reading still equals the stored one. Taking a file stores these facts, and later checks
 * read them again through the same function. After a save over the file they must be refreshed, or
 * the window's own write would look like an outside change.
 */
#include "recording_window/owned_output_file.hpp"

#include <sys/stat.h>

#include <cerrno>

namespace brivanta::recording_window {

core::Result<std::optional<OutputFileFacts>> read_output_facts(const std::filesystem::path& path) {
    BRIVANTA_TRY(const auto identity, core::read_path_identity(path));
    if (!identity) return std::optional<OutputFileFacts>{};
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        // The file can vanish after its identity was read; that counts as absent, not as an error.
        if (errno == ENOENT) return std::optional<OutputFileFacts>{};
        return core::Error::from_errno(errno, {"无法读取成品文件信息", "Cannot read the output file's facts"});
    }
    OutputFileFacts facts;
    facts.identity = *identity;
    facts.size = static_cast<std::uint64_t>(st.st_size);
    // Seconds and nanoseconds in one number: 5 s and 20 ns give 5000000020. The cast comes first
    // so that the product is computed in 64 bits.
    facts.modified_ns = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    return std::optional(facts);
}

core::Result<OwnedOutputFile> take_published_file(const std::filesystem::path& path) {
    if (!path.is_absolute())
        return core::Error::bad_input({"本会话发布路径必须为绝对路径", "The session's published path must be absolute"});
    BRIVANTA_TRY(const auto facts, read_output_facts(path));
    if (!facts) return core::Error::not_found({"本会话发布文件已经不存在", "The session's published file no longer exists"});
    if (facts->size == 0)
        return core::Error::bad_input({"本会话发布文件为空，未取得所有权", "The session's published file is empty; it was not taken"});
    return OwnedOutputFile{path, *facts};
}

core::Result<bool> owned_output_unchanged(const OwnedOutputFile& file) {
    BRIVANTA_TRY(const auto facts, read_output_facts(file.path));
    return facts && *facts == file.facts;
}

core::Result<void> discard_owned_output(const OwnedOutputFile& file) {
    BRIVANTA_TRY(const bool unchanged, owned_output_unchanged(file));
    // A changed or missing file still ends in success, so the caller cannot tell it from a
    // deletion.
    if (!unchanged) return core::ok();
    std::error_code error;
    std::filesystem::remove(file.path, error);
    if (error) return core::Error::from_errno(error.value(), {"无法删除成品文件", "Cannot delete the output file"});
    return core::ok();
}

core::Result<bool> refresh_owned_output_after_save(OwnedOutputFile& file, const std::optional<OutputFileFacts>& before,
                                                   const std::filesystem::path& saved) {
    // On false the stored facts stay untouched, so a file that had already changed before the save
    // is not adopted.
    if (saved.compare(file.path) != 0 || !before || *before != file.facts) return false;
    BRIVANTA_TRY(const auto facts, read_output_facts(saved));
    if (!facts) return core::Error::not_found({"刚保存的成品已不存在", "The file just saved no longer exists"});
    file.facts = *facts;
    return true;
}

}  // namespace brivanta::recording_window
