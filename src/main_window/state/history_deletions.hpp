#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "library/library_item.hpp"

namespace brivanta::main_window {

// How long a deletion waits for Undo before its files go.
inline constexpr std::int64_t kDeleteUndoSeconds = 10;

// The History page's deletions that Undo can still take back. A Delete moves items here and starts
// a wait; only a wait whose generation is still current carries them out. Each Delete and each
// Undo makes a new generation, so a second Delete within the wait commits both together once its
// own wait ends. Deletions still pending when the window closes are dropped with their files
// untouched: a file nobody confirmed the loss of is kept.
class HistoryDeletions {
public:
    const std::vector<library::LibraryItem>& pending() const { return pending_; }
    bool is_pending(std::string_view key) const;
    std::uint64_t generation() const { return generation_; }

    // Adds the items and returns the generation the wait must still find.
    std::uint64_t add(std::vector<library::LibraryItem> items);
    // Brings every pending item back; the key of the one deleted last, to select.
    std::optional<std::string> undo();
    // The items whose wait ran out, when `generation` is still current; nothing otherwise.
    std::vector<library::LibraryItem> take_if_current(std::uint64_t generation);

private:
    std::vector<library::LibraryItem> pending_;
    std::uint64_t generation_ = 0;
};

}  // namespace brivanta::main_window
