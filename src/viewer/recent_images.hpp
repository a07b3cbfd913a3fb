#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <optional>

// The images a viewer window has shown, newest first, for its recent panel. The list lives with
// the window only: nothing is written anywhere, and clearing it never touches a file.
namespace brivanta::viewer {

inline constexpr std::size_t kRecentImagesLimit = 12;

// The absolute form of a path with "." dropped and ".." folded (a ".." at the root is dropped);
// nothing for an empty path or one that cannot be made absolute.
std::optional<std::filesystem::path> normalize_recent_path(const std::filesystem::path& path);

class RecentImages {
public:
    // Puts the file at the front (once), keeping the 12 newest; the selection goes to the top.
    void push(const std::filesystem::path& path);
    // Drops the file; the selection stays on a row that still exists.
    void remove(const std::filesystem::path& path);
    void replace(const std::filesystem::path& old_path, const std::filesystem::path& new_path);
    // The selection goes to the top whenever the panel opens.
    void toggle();
    void close() { open_ = false; }
    // Moves the selection, kept on the rows; saturates at either end.
    void move_selection(std::int64_t step);
    void select(std::size_t row);
    std::optional<std::filesystem::path> selected_path() const;
    void clear();

    bool is_open() const { return open_; }
    std::size_t selected() const { return selected_; }
    const std::deque<std::filesystem::path>& entries() const { return entries_; }

private:
    std::deque<std::filesystem::path> entries_;
    std::size_t selected_ = 0;
    bool open_ = false;
};

}  // namespace brivanta::viewer
