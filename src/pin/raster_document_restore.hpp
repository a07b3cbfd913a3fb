#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "annotation/document.hpp"
#include "core/error.hpp"
#include "pin/object_restore.hpp"
#include "pin/raster_document.hpp"

// A stored raster document back into a live annotation document. Everything stored is outside
// data: every object passes the object rules, and one budget bounds what the whole restore may
// build (objects, points, text, regions, nested group references and commands), tested as it
// goes, so a hostile history is refused before large allocations pile up.
namespace brivanta::pin {

// Counters shared by everything one restore builds; every limit is inclusive.
struct PinHistoryBudget {
    std::uint64_t objects = 0;            // at most 8192
    std::uint64_t points = 0;             // at most 65536, crop masks included
    std::uint64_t text = 0;               // at most 262144 bytes
    std::uint64_t regions = 0;            // at most 65536 fill and effect regions
    std::uint64_t nested_references = 0;  // at most 32768
    std::uint64_t commands = 0;           // at most 8192, batch members included
};

core::Result<void> add_object_to_history_budget(PinHistoryBudget& budget, const WireObject& object);
core::Result<void> add_membership_to_history_budget(PinHistoryBudget& budget, const WireGroupMembership& membership);
// None for an absent mask; otherwise the outline rebuilt from finite points.
core::Result<std::optional<annotation::LassoMask>> restore_history_crop_mask(PinHistoryBudget& budget,
                                                                             const std::optional<WirePolygon>& mask);

// One stored command at batch depth `depth` (0 at the top; at most 8 below it).
core::Result<annotation::HistoryCommand> restore_history_command(const WireCommand& command, PinHistoryBudget& budget,
                                                                 std::size_t depth, const FontNameResolver& resolve_font);

// The largest compact JSON of a stored raster document a restore takes (512 KiB).
inline constexpr std::size_t kMaxRestoredDocumentBytes = 524'288;

// The live document of a stored one of at most 512 KiB of JSON. Without history the objects get
// ids 1, 2, 3 … and their groups are numbered by first appearance; with one, the stored ids,
// clocks and both stacks, the history's version matching its nested payload, one id per object and
// at most 128 steps. The result must then rebuild soundly (every step applies there and back).
core::Result<annotation::AnnotationDocument> restore_pin_raster_document(const WireRasterDocument& document,
                                                                         const FontNameResolver& resolve_font);

// The same, for a text pin's vector document: while the rebuild fails on its history budget, the
// first (farthest) step of the longer stack, undo on a tie, gives way and the rebuild is tried
// again, until both stacks are empty.
core::Result<annotation::AnnotationDocument> restore_pin_raster_document_giving_way(const WireRasterDocument& document,
                                                                                    const FontNameResolver& resolve_font);

// The rebuild of a restored state, dropping steps as above while it fails on its history budget.
core::Result<annotation::AnnotationDocument> rebuild_giving_way(annotation::DocumentHistoryState state);

// Whether a stored document restores at all; the restored document is dropped.
core::Result<void> check_restorable_raster_document(const WireRasterDocument& document);

}  // namespace brivanta::pin
