#pragma once

#include <cstdint>
#include <vector>

#include "core/error.hpp"
#include "long_clip/long_document.hpp"

namespace brivanta::long_clip {

// A finished long image under edit: the stitched original, the state shown, and the states before
// and after it. Every state is a strip list over the original's shared frames, so an earlier state
// costs only its strips.
struct LongEditDocument {
    LongDocument original;
    LongDocument current;
    std::vector<LongDocument> undo;  // newest last
    std::vector<LongDocument> redo;  // most recently undone last
};

inline constexpr std::size_t kLongHistoryStates = 128;
inline constexpr std::uint64_t kLongHistoryBytes = 16u * 1024 * 1024;

LongEditDocument new_long_edit_document(LongDocument original);

// The same size, axis and strips (the same frame objects, the same rectangles); the viewport
// does not count.
bool same_long_state(const LongDocument& a, const LongDocument& b);
// What the history's bookkeeping costs in bytes (saturating).
std::uint64_t long_history_cost(const LongEditDocument& edit);

// Records `state` as the current one: false when it equals the current state (nothing changes,
// the redo list survives).
bool push_long_document_history(LongEditDocument& edit, LongDocument state);
bool undo_long_document_edit(LongEditDocument& edit);
bool redo_long_document_edit(LongEditDocument& edit);
// Records a copy of the original (undoable).
bool restore_original_long_document(LongEditDocument& edit);
// Keeps only the rectangle of the current state.
core::Result<bool> crop_long_document(LongEditDocument& edit, const image::PixelRect& rect);
// Removes the lines [start, end) along the scroll axis.
core::Result<bool> delete_long_document_range(LongEditDocument& edit, std::uint32_t start, std::uint32_t end);
// Drops the oldest states until at most 128 are held and the bookkeeping fits 16 MiB.
void trim_long_document_history(LongEditDocument& edit);

}  // namespace brivanta::long_clip
