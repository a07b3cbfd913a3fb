/*
 * Builds an ordered list of the images beside one opened file. scan_image_folder makes the path
 * absolute, checks the file and then its folder, collects the supported siblings, sorts them and
 * looks up where the opened file landed. A refused file ends the scan with an error, while a
 * folder that is refused, cannot be opened or is too large falls back to single_file with a
 * notice. Sorting and the public name comparison share compare_lowered, which expects names
 * already lower-cased.
 */
#include "image/decode/image_collection.hpp"

#include <algorithm>
#include <array>
#include <system_error>

#include <unicode/unistr.h>

#include "core/ascii.hpp"

namespace brivanta::image {

namespace {

namespace fs = std::filesystem;
using core::Error;

constexpr std::size_t kMaxFolderEntries = 20'000;
// Lower case and without the dot, because is_supported_image_extension strips the dot and lowers
// the text before the lookup.
constexpr std::array<std::string_view, 19> kImageExtensions = {
    "png", "jpg", "jpeg", "bmp",   "gif",  "webp",  "tif",  "tiff",  "svg", "psd",
    "ico", "cur", "avif", "avifs", "heic", "heics", "heif", "heifs", "hif",
};

Error skipped_link() {
    return Error::bad_input(
        {"跳过链接或尚未下载的文件/目录", "Skipped a link or a file/folder not downloaded"});
}
Error unexpected_type() { return Error::bad_input({"路径类型不正确", "Unexpected path type"}); }
Error scan_cancelled() {
    return Error{core::ErrorKind::cancelled, {"图片目录扫描已取消", "Image folder scan canceled"}};
}

core::Result<void> check_cancel(const core::CancelToken& cancel) {
    if (cancel.is_cancelled()) return scan_cancelled();
    return {};
}

// Makes the path absolute without resolving links. Resolving them here would hide a linked leaf
// from the symlink_status check that has to refuse it.
core::Result<fs::path> absolute_path(const fs::path& path) {
    if (path.empty()) return Error::from_errno(ENOENT, {"解析路径", "resolving the path"});
    std::error_code error;
    auto absolute = fs::absolute(path, error);
    if (error) return Error::from_errno(error.value(), {"解析路径", "resolving the path"});
    return absolute;
}

enum class Leaf { File, Folder };

// The leaf's own entry (a link is refused, not followed), then each folder above it, which may be
// reached through a link: a linked home or data folder is an ordinary layout on Linux. There are
// no offline or cloud-recall attributes here.
core::Result<void> check_local_path_of_kind(const fs::path& path, Leaf leaf) {
    BRIVANTA_TRY(const fs::path absolute, absolute_path(path));
    std::error_code error;
    // symlink_status describes the link itself; the status call used for the parent folders
    // follows links, which is why only the leaf is refused for being one.
    const fs::file_status own = fs::symlink_status(absolute, error);
    if (error) return Error::from_errno(error.value(), {"读取路径信息", "reading the path"});
    if (fs::is_symlink(own)) return skipped_link();
    const bool kind_ok = leaf == Leaf::File ? fs::is_regular_file(own) : fs::is_directory(own);
    if (!kind_ok) return unexpected_type();
    for (fs::path folder = absolute.parent_path(); !folder.empty(); folder = folder.parent_path()) {
        const fs::file_status status = fs::status(folder, error);
        if (error) return Error::from_errno(error.value(), {"读取路径信息", "reading the path"});
        if (!fs::is_directory(status)) return unexpected_type();
        // The parent of the root is the root itself, so without this break the loop would never
        // end. For /home/u/a.png it checks /home/u, /home and then /.
        if (folder == folder.root_path()) break;
    }
    return {};
}

// A folder whose name marks a synchronised cloud copy: files there may not be downloaded.
bool is_cloud_folder(const fs::path& folder) {
    // Looks at every component, so a folder deep below a synchronised one matches too. "OneDrive -
    // Work" matches by prefix, while "dropbox" must be the whole name.
    for (const auto& part : folder) {
        const std::string name = core::ascii_lower(part.string());
        if (name.starts_with("onedrive") || name == "dropbox" || name.starts_with("icloud"))
            return true;
    }
    return false;
}

// Lowers beyond ASCII through ICU. Malformed UTF-8 becomes replacement characters, so two
// different names can give the same lowered text.
std::string lower_unicode(std::string_view text) {
    std::string lower;
    icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())))
        .toLower()
        .toUTF8String(lower);
    return lower;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Natural order of two already lower-cased texts.
int compare_lowered(std::string_view a, std::string_view b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (is_digit(a[i]) && is_digit(b[j])) {
            std::size_t run_a = i, run_b = j;
            while (run_a < a.size() && is_digit(a[run_a]))
                ++run_a;
            while (run_b < b.size() && is_digit(b[run_b]))
                ++run_b;
            std::size_t start_a = i, start_b = j;
            // Skips leading zeros but keeps the last digit, so "000" still has the value "0".
            while (start_a + 1 < run_a && a[start_a] == '0')
                ++start_a;
            while (start_b + 1 < run_b && b[start_b] == '0')
                ++start_b;
            const std::string_view value_a = a.substr(start_a, run_a - start_a),
                                   value_b = b.substr(start_b, run_b - start_b);
            // Without leading zeros the longer run is the larger number, and runs of equal length
            // compare correctly as text. "img2" sorts before "img10" because 1 digit is fewer than
            // 2. Nothing is converted to an integer, so long runs cannot overflow.
            if (value_a.size() != value_b.size()) return value_a.size() < value_b.size() ? -1 : 1;
            if (const int order = value_a.compare(value_b); order != 0) return order;
            // Equal values: more leading zeros sort after fewer.
            if (run_a - i != run_b - j) return run_a - i < run_b - j ? -1 : 1;
            i = run_a, j = run_b;
            continue;
        }
        // Compared as unsigned, since char may be signed and UTF-8 bytes above 127 would then sort
        // before ASCII.
        if (a[i] != b[j])
            return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]) ? -1 : 1;
        ++i, ++j;
    }
    // One text has run out here; if both have, they are equal, otherwise the one with less left
    // sorts first, as "a" before "ab".
    const std::size_t left_a = a.size() - i, left_b = b.size() - j;
    if (left_a == left_b) return 0;
    return left_a < left_b ? -1 : 1;
}

ImageCollection single_file(const fs::path& path,
                            std::optional<core::BilingualText> notice = std::nullopt) {
    return ImageCollection{{path}, std::move(notice), 0};
}

struct SortKey {
    std::string lowered_name;
    fs::path path;
};

// Lowers each name once up front instead of in every comparison. The vector is emptied and
// refilled from the keys, so it holds the same paths in a new order.
void sort_naturally(std::vector<fs::path>& paths) {
    std::vector<SortKey> keys;
    keys.reserve(paths.size());
    for (auto& path : paths)
        keys.push_back({lower_unicode(path.filename().string()), std::move(path)});
    std::ranges::sort(keys, [](const SortKey& a, const SortKey& b) {
        if (const int order = compare_lowered(a.lowered_name, b.lowered_name); order != 0)
            return order < 0;
        // "A.png" and "a.png" can share a Linux folder and lower to the same text; the raw path
        // bytes decide then, so the order does not depend on how the folder was listed.
        return a.path.native() < b.path.native();
    });
    paths.clear();
    for (auto& key : keys)
        paths.push_back(std::move(key.path));
}

} // namespace

core::Result<void> check_local_file_path(const fs::path& path) {
    return check_local_path_of_kind(path, Leaf::File);
}
core::Result<void> check_local_folder_path(const fs::path& path) {
    return check_local_path_of_kind(path, Leaf::Folder);
}

bool is_supported_image_extension(const fs::path& path) {
    const std::string extension = path.extension().string();
    // The extension includes its dot, so "name." yields just "." and is refused along with names
    // that have none.
    if (extension.size() < 2) return false;
    const std::string lower = core::ascii_lower(std::string_view(extension).substr(1));
    return std::ranges::find(kImageExtensions, lower) != kImageExtensions.end();
}

bool is_image_file_path(const fs::path& path) {
    std::error_code error;
    return is_supported_image_extension(path) && fs::is_regular_file(fs::status(path, error)) &&
           !error;
}

// Returns 0 for names that differ only in case; sort_naturally adds its own tie-break for those.
int compare_file_names_natural(std::string_view a, std::string_view b) {
    return compare_lowered(lower_unicode(a), lower_unicode(b));
}

core::Result<ImageCollection> scan_image_folder(const fs::path& path,
                                                const core::CancelToken& cancel) {
    BRIVANTA_TRY_VOID(check_cancel(cancel));
    BRIVANTA_TRY(const fs::path opened, absolute_path(path));
    BRIVANTA_TRY_VOID(check_local_file_path(opened));
    BRIVANTA_TRY_VOID(check_cancel(cancel));
    const fs::path folder = opened.parent_path();
    if (folder.empty() || folder == opened) return single_file(opened);
    if (is_cloud_folder(folder))
        return single_file(opened, core::BilingualText{"云同步目录仅查看当前文件",
                                                       "Only this file in a cloud folder"});
    // Here the folder is itself the leaf, so a linked folder is refused and gives one file with a
    // notice, although the file check above followed that same link.
    if (auto refused = check_local_folder_path(folder); !refused)
        return single_file(opened, refused.error().message());
    BRIVANTA_TRY_VOID(check_cancel(cancel));
    std::error_code error;
    fs::directory_iterator entries(folder, error);
    if (error)
        return single_file(
            opened, Error::from_errno(error.value(), {"列出目录", "listing the folder"}).message());
    // The opened file goes in first, whatever its extension, and is skipped in the loop so that it
    // appears once.
    std::vector<fs::path> paths = {opened};
    std::size_t examined = 0;
    for (; entries != fs::directory_iterator(); entries.increment(error)) {
        if (error) break;
        // Counts every entry, not just images, which bounds the work: the 20,001st entry discards
        // what was collected.
        if (++examined > kMaxFolderEntries) {
            return single_file(opened, core::BilingualText{"目录过大，仅查看当前文件",
                                                           "Folder too large; showing this file"});
        }
        const fs::path& entry = entries->path();
        // Linux names are case-sensitive: only the opened file itself is skipped, not a sibling
        // whose name differs in case.
        if (is_supported_image_extension(entry) && entry.filename() != opened.filename() &&
            is_image_file_path(entry)) {
            paths.push_back(entry);
        }
        BRIVANTA_TRY_VOID(check_cancel(cancel));
    }
    sort_naturally(paths);
    // The index must be looked up after sorting, because the opened file has moved from the front.
    const auto found = std::ranges::find(paths, opened);
    const std::size_t current =
        found == paths.end() ? 0 : static_cast<std::size_t>(found - paths.begin());
    return ImageCollection{std::move(paths), std::nullopt, current};
}

// The index is not checked: paths must be non-empty, which holds for each collection that
// scan_image_folder returns but not for a default-constructed one.
const fs::path& current_collection_path(const ImageCollection& collection) {
    return collection.paths[collection.current];
}

} // namespace brivanta::image
