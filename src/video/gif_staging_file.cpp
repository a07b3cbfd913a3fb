/*
 * Creates, owns and publishes the temporary file an export writes to. A non-empty path_ means the
 * object still has to delete its file: moving hands that duty on, and a successful publish ends it
 * through release. The publishing functions take the object by value, so each failure on their way
 * deletes the file.
 */
#include "video/gif_staging_file.hpp"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "core/file_io/file_move.hpp"
#include "core/file_io/path_identity.hpp"

namespace brivanta::video {
namespace {

// Shared by all exports in the process; being atomic, it gives two threads different names.
std::atomic<std::uint64_t> staging_counter{0};

core::Error invalid(const char* zh) { return core::Error::untranslated(core::ErrorKind::bad_input, zh); }

}  // namespace

// exchange empties the other path for certain, where a plain move leaves its value unspecified.
// Otherwise both destructors could remove the same file.
GifStagingFile::GifStagingFile(GifStagingFile&& other) noexcept
    : path_(std::exchange(other.path_, {})), fd_(std::move(other.fd_)) {}

GifStagingFile& GifStagingFile::operator=(GifStagingFile&& other) noexcept {
    // Without this test, a self-assignment would delete the object's own file.
    if (this != &other) {
        drop();
        path_ = std::exchange(other.path_, {});
        fd_ = std::move(other.fd_);
    }
    return *this;
}

GifStagingFile::~GifStagingFile() { drop(); }

// Closes first, then removes. Errors are ignored because destructors call this and have nobody to
// report to.
void GifStagingFile::drop() {
    fd_.reset();
    if (path_.empty()) return;
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
    path_.clear();
}

core::Result<GifStagingFile> create_gif_staging_file(const std::filesystem::path& target) {
    const std::filesystem::path folder = core::folder_of(target);
    for (int attempt = 0; attempt < 128; ++attempt) {
        const std::filesystem::path candidate = folder / (".brivanta-gif-" + std::to_string(::getpid()) + "-" +
                                                          std::to_string(staging_counter.fetch_add(1)) + ".part");
        // O_EXCL makes the open fail if the name exists, even as a link, so the descriptor belongs
        // to a new file. O_CLOEXEC keeps it out of programs started meanwhile.
        core::UniqueFd fd(::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644));
        if (fd) return GifStagingFile(candidate, std::move(fd));
        // A name left by an earlier process with the same id just leads to the next counter value;
        // other errors would only repeat.
        if (errno != EEXIST) return core::Error::from_errno(errno, {"创建 GIF 临时文件", "creating the GIF staging file"});
    }
    return core::Error::untranslated(core::ErrorKind::busy, "无法创建独占 GIF 临时文件");
}

core::Result<void> publish_gif_staging_file(GifStagingFile staging, const std::filesystem::path& target) {
    std::error_code error;
    // Both folders are resolved before they are compared, so a link or a relative path to the same
    // folder doesn't count as a different one.
    const std::filesystem::path staged = std::filesystem::canonical(staging.path(), error);
    if (error) return core::Error::io(core::BilingualText::untranslated(error.message()));
    const std::filesystem::path folder = std::filesystem::canonical(core::folder_of(target), error);
    if (error) return core::Error::io(core::BilingualText::untranslated(error.message()));
    if (staged.parent_path() != folder) return invalid("GIF 发布必须位于临时文件同目录");
    if (!target.has_filename()) return invalid("GIF 目标缺少文件名");
    const std::filesystem::path final_path = folder / target.filename();
    // System calls end a path at the first zero character and would act on a shortened name.
    if (final_path.native().find('\0') != std::string::npos || staged.native().find('\0') != std::string::npos)
        return invalid("GIF 路径含零字符");
    BRIVANTA_TRY_VOID(core::move_file(staged, final_path, core::ReplaceExisting::Forbid, {"发布 GIF", "publishing the GIF"}));
    // Only after the move has succeeded: released earlier, a file whose move failed would stay
    // behind.
    staging.release();
    return core::ok();
}

core::Result<std::filesystem::path> publish_gif_staging_as(GifStagingFile staging, const std::filesystem::path& final_path) {
    // Write-through: the data reaches the disk before the name does.
    if (::fsync(staging.descriptor()) != 0) return core::Error::from_errno(errno, {"刷新 GIF 文件", "flushing the GIF file"});
    BRIVANTA_TRY_VOID(core::move_file(staging.path(), final_path, core::ReplaceExisting::Forbid,
                                      {"保存 GIF", "saving the GIF"}));
    staging.release();
    return final_path;
}

// The by-value parameter does the work: its destructor closes and deletes the file.
void discard_gif_staging_file(GifStagingFile staging) { (void)staging; }

}  // namespace brivanta::video
