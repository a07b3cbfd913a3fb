#pragma once

#include <optional>
#include <string_view>

#include "annotation/document.hpp"
#include "core/error.hpp"
#include "pin/raster_document.hpp"

namespace brivanta::pin {

// Live documents in their stored raster form. Every live value has a stored one except the
// long-image clip edit, which no stored form carries.

// The name a stored object gives its tool; every tool has one, though only object tools read back.
std::string_view tool_wire_name(annotation::Tool tool);

WireStyle wire_style_from_annotation_style(const annotation::AnnotationStyle& style);

// The outline points of a crop or lasso mask, in order.
WirePolygon lasso_mask_to_wire(const annotation::LassoMask& mask);

// The object with its group membership (outermost group, then the inner path).
WireObject wire_object_from_annotation(const annotation::AnnotationObject& object, std::optional<annotation::GroupId> group,
                                            const annotation::GroupPath& nested_groups);
WireObject document_entry_to_wire_object(const annotation::DocumentEntry& entry);

// One live command in stored form; a long-image clip edit is refused.
core::Result<WireCommand> raster_command_to_wire(const annotation::HistoryCommand& command);

// Whether a long-image clip edit stands anywhere in the command, batches searched at any depth.
bool command_holds_long_clip(const annotation::HistoryCommand& command);

// The stored history of a state: current ids in object order, both clocks, both stacks in order,
// version 2 when nested group data appears anywhere (current objects, nested-groups commands or
// objects the commands keep), else 1. A history with a long-image clip edit is refused.
core::Result<WireHistory> history_state_to_wire(const annotation::DocumentHistoryState& state);

// Whether a stored command carries nested group data: a nested-groups change, or a kept object
// with an inner group path, batches searched at any depth.
bool wire_command_has_nested_groups(const WireCommand& command);
// 2 when a current object has an inner group path or a command carries nested group data, else 1.
std::uint32_t wire_history_version(bool current_objects_nested, const WireHistory& history);

}  // namespace brivanta::pin
