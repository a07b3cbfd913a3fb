/*
 * Takes image files into the library in two stages and words the outcome. Picking only looks at
 * extensions and file types, so it reads no picture data. Loading then examines each path afresh,
 * decodes it and pairs a library item with a reduced picture, turning an error into an entry of
 * the result list so that one bad file does not stop the rest. The summary is built from counts
 * and failures that its caller passes in; nothing is kept between calls.
 */
#include "library/external_images.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <string_view>

#include <fmt/format.h>

#include "core/display_text.hpp"
#include "core/ascii.hpp"
#include "image/decode/image_collection.hpp"
#include "image/image_file_loading.hpp"
#include "image/resize.hpp"
#include "library/history_store.hpp"

namespace brivanta::library {
namespace {

// A regular file itself: a link to one is refused too, as the gallery keeps the path it was given.
bool is_plain_file(const std::filesystem::path& path, struct stat& info) {
    return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

bool is_video_path(const std::filesystem::path& path) {
    const std::string extension = path.extension().string();
    // The extension includes its dot, so a lone "." is too short. One that display_text would
    // alter is refused, not matched in its altered form.
    if (extension.size() < 2 || core::display_text(extension) != extension) return false;
    static constexpr std::array<std::string_view, 7> kVideo = {"mp4", "m4v", "mov", "mkv", "webm", "avi", "wmv"};
    const std::string lower = core::ascii_lower(std::string_view(extension).substr(1));
    return std::ranges::find(kVideo, std::string_view(lower)) != kVideo.end();
}

ExternalImagePick pick_external_images(std::span<const std::filesystem::path> paths) {
    ExternalImagePick pick;
    for (const auto& path : paths) {
        struct stat info {};
        // The extension is tested first, so a path with an unsupported one costs no lstat.
        if (!image::is_supported_image_extension(path) || !is_plain_file(path, info)) continue;
        // Set only by a 201st eligible file: exactly 200 images and some text files leave it
        // false.
        if (pick.taken.size() == kExternalImageLimit) {
            pick.over_limit = true;
            continue;
        }
        pick.taken.push_back(path);
    }
    // Counts both unsuitable paths and those past the limit: 205 images and 3 text files give 208
    // - 200 = 8.
    pick.skipped = paths.size() - pick.taken.size();
    return pick;
}

core::Result<ExternalImageAdded> load_external_library_item(const std::filesystem::path& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return std::unexpected(core::Error::from_errno(errno, {"读取文件信息", "reading the file's details"}));
    if (!S_ISREG(info.st_mode)) return core::Error::bad_input({"不是文件", "Not a file"});
    BRIVANTA_TRY(const auto picture, image::load_image_file(path));
    // The item keeps the decoded picture's own dimensions; only the thumbnail has the scaled ones.
    auto scaled = image::downscale_to_fit_box(picture.width, picture.height, picture.pixels, kHistoryThumbnailWidth,
                                              kHistoryThumbnailHeight);
    const auto modified = std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::seconds(info.st_mtim.tv_sec) +
                                                                       std::chrono::nanoseconds(info.st_mtim.tv_nsec)));
    return ExternalImageAdded{external_image_to_item(path, static_cast<std::uint64_t>(info.st_size), modified,
                                                     {picture.width, picture.height}),
                              image::BgraImage{std::move(scaled.pixels), 0, scaled.width, scaled.height}};
}

std::vector<ExternalImageResult> load_external_images(std::span<const std::filesystem::path> paths) {
    std::vector<ExternalImageResult> results;
    for (const auto& path : paths) {
        // `loaded` is still in scope in the else branch, which takes the message from its error.
        if (auto loaded = load_external_library_item(path)) results.emplace_back(std::move(*loaded));
        else results.emplace_back(ExternalImageFailed{path, loaded.error().message()});
    }
    return results;
}

core::BilingualText external_images_summary(std::size_t added, std::span<const ExternalImageFailed> failed,
                                            std::size_t skipped, bool over_limit) {
    core::BilingualText text;
    // Puts a separator before each part but the first, so callers need not know which parts came
    // before.
    const auto join = [&](std::string zh, std::string en) {
        text.zh += (text.zh.empty() ? "" : "；") + zh;
        text.en += (text.en.empty() ? "" : "; ") + en;
    };
    if (added > 0) join(fmt::format("已加入 {} 张外部图片（仅本次显示）", added), fmt::format("Added {} external images (this session only)", added));
    if (!failed.empty()) {
        // Linux file names can hold bytes that are not valid text, so the name goes through
        // display_text before it is shown.
        const auto name = core::display_text(failed.front().path.filename().native());
        join(fmt::format("{} 张无法读取（{}：{}）", failed.size(), name, failed.front().message.zh),
             fmt::format("{} could not be read ({}: {})", failed.size(), name, failed.front().message.en));
    }
    if (skipped > 0) {
        // The 200 is written out in both languages and must change together with
        // kExternalImageLimit.
        if (over_limit) join(fmt::format("一次最多加入 200 张，其余 {} 个未加入", skipped), fmt::format("At most 200 at a time; {} more not added", skipped));
        else join(fmt::format("跳过 {} 个非图片文件", skipped), fmt::format("Skipped {} non-image files", skipped));
    }
    return text;
}

}  // namespace brivanta::library
