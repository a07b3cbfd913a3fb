#pragma once
// A GIF export never writes to the file the user asked for: it writes a staging file of its own
// beside the target and moves it onto the target name only when the export has succeeded,
// refusing to replace anything. The staging file keeps the descriptor it was created with, so the
// export writes the very file it created and never reopens a name someone else may have put there.
#include <filesystem>

#include "core/error.hpp"
#include "core/file_io/unique_fd.hpp"

namespace brivanta::video {

class GifStagingFile {
public:
    GifStagingFile(GifStagingFile&& other) noexcept;
    GifStagingFile& operator=(GifStagingFile&& other) noexcept;
    GifStagingFile(const GifStagingFile&) = delete;
    GifStagingFile& operator=(const GifStagingFile&) = delete;
    // Deletes the file unless it was published.
    ~GifStagingFile();

    const std::filesystem::path& path() const { return path_; }
    int descriptor() const { return fd_.get(); }

private:
    friend core::Result<GifStagingFile> create_gif_staging_file(const std::filesystem::path& target);
    friend core::Result<void> publish_gif_staging_file(GifStagingFile staging, const std::filesystem::path& target);
    friend core::Result<std::filesystem::path> publish_gif_staging_as(GifStagingFile staging,
                                                                      const std::filesystem::path& final_path);
    GifStagingFile(std::filesystem::path path, core::UniqueFd fd) : path_(std::move(path)), fd_(std::move(fd)) {}
    void release() { path_.clear(); }
    void drop();

    std::filesystem::path path_;  // empty once published or moved from
    core::UniqueFd fd_;
};

// ".brivanta-gif-<pid>-<counter>.part" in the target's folder, created exclusively.
core::Result<GifStagingFile> create_gif_staging_file(const std::filesystem::path& target);
// Moves the staging file onto `target` in its own folder without replacing anything.
core::Result<void> publish_gif_staging_file(GifStagingFile staging, const std::filesystem::path& target);
// The final move of an export whose target was checked already (written through to disk).
core::Result<std::filesystem::path> publish_gif_staging_as(GifStagingFile staging, const std::filesystem::path& final_path);
void discard_gif_staging_file(GifStagingFile staging);

}  // namespace brivanta::video
