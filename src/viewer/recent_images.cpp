/*
 * Keeps a short list of image paths, newest at the front, with one selected row and an open flag.
 * push and remove first bring a path to its normal form, so the entries hold only normal forms and
 * plain equality finds duplicates. Each change to the list also resets or clamps the selection,
 * which keeps it on a valid row, or at 0 when the list is empty.
 */
#include "viewer/recent_images.hpp"

#include <algorithm>
#include <limits>
#include <system_error>

namespace brivanta::viewer {

namespace fs = std::filesystem;

std::optional<fs::path> normalize_recent_path(const fs::path& path) {
    if (path.empty()) return std::nullopt;
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error);
    if (error || absolute.empty()) return std::nullopt;
    // The folding works on the text alone, so symlinks are not resolved and the file need not
    // exist. From /work, "pics/./a/../b.png" becomes /work/pics/b.png.
    fs::path out = absolute.root_path();
    for (const fs::path& part : absolute.relative_path()) {
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (out.has_relative_path()) out = out.parent_path();
            continue;
        }
        out /= part;
    }
    return out;
}

// Paths name the same file when their normal forms are equal: the file systems here tell
// letter case apart, so "A.png" and "a.png" are two files.
void RecentImages::push(const fs::path& path) {
    const auto normal = normalize_recent_path(path);
    if (!normal) return;
    std::erase(entries_, *normal);
    entries_.push_front(*normal);
    if (entries_.size() > kRecentImagesLimit) entries_.resize(kRecentImagesLimit);
    selected_ = 0;
}

void RecentImages::remove(const fs::path& path) {
    const auto normal = normalize_recent_path(path);
    if (!normal) return;
    std::erase(entries_, *normal);
    // The index is kept, not the file: dropping a row above the selection makes it point to the
    // next older image.
    selected_ = entries_.empty() ? 0 : std::min(selected_, entries_.size() - 1);
}

void RecentImages::replace(const fs::path& old_path, const fs::path& new_path) {
    remove(old_path);
    push(new_path);
}

void RecentImages::toggle() {
    open_ = !open_;
    if (open_) selected_ = 0;
}

void RecentImages::move_selection(std::int64_t step) {
    if (entries_.empty()) {
        selected_ = 0;
        return;
    }
    std::size_t moved = selected_;
    if (step < 0) {
        // Negating the smallest int64 would overflow, so that step counts as the largest possible
        // move back.
        const auto back = step == std::numeric_limits<std::int64_t>::min() ? std::numeric_limits<std::size_t>::max()
                                                                         : static_cast<std::size_t>(-step);
        moved = back >= moved ? 0 : moved - back;
    } else {
        const auto ahead = static_cast<std::size_t>(step);
        moved = ahead > std::numeric_limits<std::size_t>::max() - moved ? std::numeric_limits<std::size_t>::max() : moved + ahead;
    }
    selected_ = std::min(entries_.size() - 1, moved);
}

void RecentImages::select(std::size_t row) {
    if (row < entries_.size()) selected_ = row;
}

std::optional<fs::path> RecentImages::selected_path() const {
    if (selected_ >= entries_.size()) return std::nullopt;
    return entries_[selected_];
}

void RecentImages::clear() {
    entries_.clear();
    selected_ = 0;
}

}  // namespace brivanta::viewer
