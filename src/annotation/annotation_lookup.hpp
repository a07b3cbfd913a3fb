#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "annotation/document.hpp"

namespace brivanta::annotation {

// The object model's hit test: object, point, tolerance and whether the interior counts (edit).
using HitTest = std::function<bool(const AnnotationObject&, float x, float y, float tolerance, bool edit)>;

// Whether the entry's group path (group, then nested groups) begins with the scope path.
bool entry_in_scope(const DocumentEntry& entry, std::span<const std::uint64_t> scope);

// The topmost entry in scope that passes the tool filter (`Edit` passes every tool) and is hit.
const DocumentEntry* topmost_annotation_at(std::span<const DocumentEntry> entries, std::span<const std::uint64_t> scope,
                                           Tool filter, float x, float y, float tolerance, const HitTest& hit_test);

inline bool any_annotation_at(std::span<const DocumentEntry> entries, std::span<const std::uint64_t> scope, Tool current,
                              float x, float y, float tolerance, const HitTest& hit_test) {
    return topmost_annotation_at(entries, scope, current, x, y, tolerance, hit_test) != nullptr;
}

bool entry_selected_in_scope(const DocumentEntry& entry, std::span<const std::uint64_t> selected_ids,
                             std::span<const std::uint64_t> scope);

}  // namespace brivanta::annotation
