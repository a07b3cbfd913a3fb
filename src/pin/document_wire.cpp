/*
 * Converts live annotation values into their stored counterparts, in that direction only; inputs
 * are taken by const reference and the functions share no mutable state. A history conversion goes
 * from the whole state down through each command to the entries it keeps, and every kept object
 * passes through the same object conversion as a current one. A long-clip edit is the one case
 * refused here, and that refusal travels up through enclosing batches to the caller. The version
 * number comes last because it is computed from the finished stored stacks.
 */
#include "pin/document_wire.hpp"

#include <algorithm>
#include <array>
#include <ranges>

#include "annotation/model_error.hpp"
#include "pin/rich_text_conversion.hpp"

namespace brivanta::pin {

namespace {

// Keeps "no regions" apart from "an empty list": a null pointer gives nullopt, while a list with
// zero rectangles gives an engaged, empty vector. Callers rely on this when they test has_value().
std::optional<std::vector<std::array<float, 4>>> wire_regions(const annotation::SharedRegions& regions) {
    if (!regions) return std::nullopt;
    std::vector<std::array<float, 4>> wire;
    wire.reserve(regions->size());
    for (const annotation::RegionRect& r : *regions) wire.push_back({r.x, r.y, r.width, r.height});
    return wire;
}

// An absent mask stays nullopt, but a mask whose point pointer is null becomes an engaged, empty
// polygon, so the two states remain distinguishable.
std::optional<WirePolygon> wire_optional_polygon(const std::optional<annotation::LassoMask>& mask) {
    if (!mask) return std::nullopt;
    return lasso_mask_to_wire(*mask);
}

// The object conversion writes no id, so the entry's id is carried beside it; inserts, removes and
// clears all go through here.
WireHistoryObject wire_history_object(const annotation::DocumentEntry& entry) {
    return {entry.id, document_entry_to_wire_object(entry)};
}

WireGroupMembership wire_membership(const annotation::GroupMembership& membership) {
    return {membership.group, membership.nested_groups};
}

}  // namespace

WirePolygon lasso_mask_to_wire(const annotation::LassoMask& mask) {
    WirePolygon polygon;
    if (mask.points) {
        polygon.reserve(mask.points->size());
        for (const annotation::Point& p : *mask.points) polygon.push_back({p.x, p.y});
    }
    return polygon;
}

std::string_view tool_wire_name(annotation::Tool tool) {
    switch (tool) {
    case annotation::Tool::Crop: return "crop";
    case annotation::Tool::Edit: return "edit";
    case annotation::Tool::SmartMosaic: return "smartMosaic";
    // Tools not named above are looked up by their numeric value. One without a stored id falls
    // back to "crop", which cannot be told apart from the real crop tool afterwards.
    default: return annotation::tool_stored_id(static_cast<std::uint8_t>(tool)).value_or("crop");
    }
}

WireStyle wire_style_from_annotation_style(const annotation::AnnotationStyle& style) {
    WireStyle wire;
    store_pin_style(style, wire, kWireStyleKeys);
    return wire;
}

WireObject wire_object_from_annotation(const annotation::AnnotationObject& object, std::optional<annotation::GroupId> group,
                                            const annotation::GroupPath& nested_groups) {
    WireObject wire;
    wire.group = group;
    wire.nested_groups = nested_groups;
    wire.tool = std::string(tool_wire_name(object.tool));
    wire.points.reserve(object.points.size());
    for (const annotation::Point& p : object.points) wire.points.push_back({p.x, p.y});
    wire.style = wire_style_from_annotation_style(object.style);
    wire.text = object.text;
    wire.rotation = object.rotation;
    wire.fill_regions = wire_regions(object.fill_geometry.regions);
    // Without effect regions both stored effect fields keep their initial values.
    if (object.effect_regions) {
        wire.effect_regions = wire_regions(object.effect_regions->regions);
        // The managed flag is stored as true only beside an actual region list. For example,
        // managed = true with a null region pointer gives nullopt regions and a false flag.
        wire.effect_managed = object.effect_regions->managed && wire.effect_regions.has_value();
    }
    if (object.rich) wire.rich = rich_text_to_wire(*object.rich);
    return wire;
}

WireObject document_entry_to_wire_object(const annotation::DocumentEntry& entry) {
    return wire_object_from_annotation(entry.object, entry.group, entry.nested_groups);
}

bool command_holds_long_clip(const annotation::HistoryCommand& command) {
    if (std::holds_alternative<annotation::LongClipCommand>(command.kind)) return true;
    const auto* batch = std::get_if<annotation::BatchCommand>(&command.kind);
    // Recurses through nested batches and stops at the first long clip found; an empty batch holds
    // none.
    return batch != nullptr && std::ranges::any_of(batch->commands, command_holds_long_clip);
}

// The visitor has no catch-all, so a new live command kind fails to compile until it gets a stored
// form or a refusal here.
core::Result<WireCommand> raster_command_to_wire(const annotation::HistoryCommand& command) {
    return std::visit(
        annotation::Overloaded{
            [](const annotation::LongClipCommand&) -> core::Result<WireCommand> { return annotation::model_refusal("贴图历史不能包含长图剪辑"); },
            [](const annotation::CropMaskCommand& c) -> core::Result<WireCommand> {
                // Either side may be absent: setting a first mask stores nullopt before and a
                // polygon after.
                return WireCommand{WireCropMaskCommand{wire_optional_polygon(c.before), wire_optional_polygon(c.after)}};
            },
            [](const annotation::InsertCommand& c) -> core::Result<WireCommand> {
                return WireCommand{WireInsertCommand{c.index, wire_history_object(c.entry)}};
            },
            [](const annotation::RemoveCommand& c) -> core::Result<WireCommand> {
                return WireCommand{WireRemoveCommand{c.index, wire_history_object(c.entry)}};
            },
            [](const annotation::ReplaceCommand& c) -> core::Result<WireCommand> {
                // A replace changes the object alone; its membership stays where it is.
                return WireCommand{WireReplaceCommand{c.index, wire_object_from_annotation(c.before, std::nullopt, {}),
                                                                wire_object_from_annotation(c.after, std::nullopt, {})}};
            },
            [](const annotation::ClearCommand& c) -> core::Result<WireCommand> {
                WireClearCommand clear;
                clear.objects.reserve(c.entries.size());
                for (const annotation::DocumentEntry& entry : c.entries) clear.objects.push_back(wire_history_object(entry));
                return WireCommand{std::move(clear)};
            },
            [](const annotation::BatchCommand& c) -> core::Result<WireCommand> {
                WireBatchCommand batch;
                batch.commands.reserve(c.commands.size());
                for (const annotation::HistoryCommand& member : c.commands) {
                    // A member that cannot be converted ends the whole batch with its error, so a
                    // partly converted batch is never returned. Members keep their order, which
                    // replay depends on.
                    BRIVANTA_TRY(WireCommand wire, raster_command_to_wire(member));
                    batch.commands.push_back(std::move(wire));
                }
                return WireCommand{std::move(batch)};
            },
            [](const annotation::GroupsCommand& c) -> core::Result<WireCommand> {
                WireGroupsCommand groups;
                for (const auto& a : c.before) groups.before.emplace_back(a.id, a.group);
                for (const auto& a : c.after) groups.after.emplace_back(a.id, a.group);
                return WireCommand{std::move(groups)};
            },
            [](const annotation::NestedGroupsCommand& c) -> core::Result<WireCommand> {
                WireNestedGroupsCommand nested;
                for (const auto& a : c.before) nested.before.emplace_back(a.id, wire_membership(a.membership));
                for (const auto& a : c.after) nested.after.emplace_back(a.id, wire_membership(a.membership));
                return WireCommand{std::move(nested)};
            },
            [](const annotation::OrderCommand& c) -> core::Result<WireCommand> {
                return WireCommand{WireOrderCommand{c.before, c.after}};
            },
        },
        command.kind);
}

core::Result<WireHistory> history_state_to_wire(const annotation::DocumentHistoryState& state) {
    const auto stacks = {&state.undo_stack, &state.redo_stack};
    for (const auto* stack : stacks) {
        // Both stacks are searched before anything is built, so a history with a long clip is
        // refused with this message rather than the one from raster_command_to_wire. As that
        // function refuses nothing else, the conversions below are not expected to fail after this
        // check.
        if (std::ranges::any_of(*stack, command_holds_long_clip)) return annotation::model_refusal("当前持久化格式尚不支持长图剪辑历史");
    }
    WireHistory history;
    history.ids.reserve(state.entries.size());
    // Only the ids are taken, in entry order; the contents of the current objects do not enter the
    // result.
    for (const annotation::DocumentEntry& entry : state.entries) history.ids.push_back(entry.id);
    history.next_id = state.id_clock;
    history.next_group = state.group_clock;
    // Pairs each live stack with its stored one, so undo and redo are converted alike and each
    // step keeps its position.
    for (const auto& [stack, wire] : {std::pair{&state.undo_stack, &history.undo}, std::pair{&state.redo_stack, &history.redo}}) {
        wire->reserve(stack->size());
        for (const annotation::HistoryCommand& command : *stack) {
            BRIVANTA_TRY(WireCommand converted, raster_command_to_wire(command));
            wire->push_back(std::move(converted));
        }
    }
    // Must be read from the live entries: the stored history holds just their ids, so their inner
    // group paths cannot be seen from it.
    const bool nested = std::ranges::any_of(state.entries, [](const annotation::DocumentEntry& e) { return !e.nested_groups.empty(); });
    // Has to follow the filling of both stacks, since it scans them. With empty stacks, a single
    // entry with an inner path still gives 2.
    history.version = wire_history_version(nested, history);
    return history;
}

bool wire_command_has_nested_groups(const WireCommand& command) {
    const auto nested = [](const WireHistoryObject& o) { return !o.annotation.nested_groups.empty(); };
    return std::visit(annotation::Overloaded{
                          [](const WireNestedGroupsCommand&) { return true; },
                          [&](const WireInsertCommand& c) { return nested(c.object); },
                          [&](const WireRemoveCommand& c) { return nested(c.object); },
                          [](const WireReplaceCommand& c) {
                              // Replaces converted in this code have empty paths on both sides, so
                              // this matters only for stored commands built elsewhere.
                              return !c.before.nested_groups.empty() || !c.after.nested_groups.empty();
                          },
                          [&](const WireClearCommand& c) { return std::ranges::any_of(c.objects, nested); },
                          [](const WireBatchCommand& c) { return std::ranges::any_of(c.commands, wire_command_has_nested_groups); },
                          [](const auto&) { return false; },
                      },
                      command.kind);
}

std::uint32_t wire_history_version(bool current_objects_nested, const WireHistory& history) {
    // One nested command is enough: an undo stack whose only step is a batch inserting an object
    // with an inner path gives 2. Removing that step can bring the result back to 1, so recompute
    // it whenever a stack changes.
    const bool nested = current_objects_nested || std::ranges::any_of(history.undo, wire_command_has_nested_groups) ||
                        std::ranges::any_of(history.redo, wire_command_has_nested_groups);
    return nested ? 2 : 1;
}

}  // namespace brivanta::pin
