/*
 * Defines the stored undo and redo history of a text document and describes its JSON form. A
 * history holds two stacks of commands, and a command is a variant over the kinds of step, one of
 * which is a batch that holds further commands. The `describe` overloads give the key names,
 * presence and write rules for these types. Group and order commands, as well as the body helpers
 * shared by similar commands, come from the raster side.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "pin/raster_history.hpp"
#include "pin/text_object.hpp"

namespace brivanta::pin {

// A text object as a text history keeps it: identity and group membership beside the object,
// since text objects carry no membership of their own.
struct WireTextHistoryObject {
    std::uint64_t id = 0;
    // No value means that the object is in no group, which differs from being in group 0.
    std::optional<std::uint64_t> group;
    std::vector<std::uint64_t> nested_groups;
    WireTextObject annotation;
    friend bool operator==(const WireTextHistoryObject&, const WireTextHistoryObject&) = default;
};

// Declared early because a batch holds a vector of commands while the command's variant holds a
// batch. A vector member may name an incomplete type as long as the type is complete before the
// vector is used.
struct WireTextCommand;

struct WireTextInsertCommand {
    std::uint64_t index = 0;
    WireTextHistoryObject object;
    friend bool operator==(const WireTextInsertCommand&, const WireTextInsertCommand&) = default;
};
struct WireTextRemoveCommand {
    std::uint64_t index = 0;
    WireTextHistoryObject object;
    friend bool operator==(const WireTextRemoveCommand&, const WireTextRemoveCommand&) = default;
};
struct WireTextReplaceCommand {
    std::uint64_t index = 0;
    // Bare objects without id or group, unlike insert and remove, so a replace step records no
    // change of identity or membership.
    WireTextObject before, after;
    friend bool operator==(const WireTextReplaceCommand&, const WireTextReplaceCommand&) = default;
};
struct WireTextClearCommand {
    std::vector<WireTextHistoryObject> objects;
    friend bool operator==(const WireTextClearCommand&, const WireTextClearCommand&) = default;
};
struct WireTextBatchCommand {
    std::vector<WireTextCommand> commands;
    // Not defaulted here, since `WireTextCommand` is still incomplete; the definition sits in the
    // source file.
    friend bool operator==(const WireTextBatchCommand& a, const WireTextBatchCommand& b);
};

// One stored step of a text document; no crop mask, and the kinds in their own order.
struct WireTextCommand {
    // The alternatives stand in the order of `kTextCommandKinds`: index 4 is `batch` there and
    // `WireTextBatchCommand` here. Change both lists together, or names will pair with the wrong
    // type.
    std::variant<WireTextInsertCommand, WireTextRemoveCommand, WireTextReplaceCommand, WireTextClearCommand,
                 WireTextBatchCommand, WireGroupsCommand, WireNestedGroupsCommand, WireOrderCommand>
        kind;
    // Compares the held kind first and then its value, going down through nested batches.
    friend bool operator==(const WireTextCommand&, const WireTextCommand&) = default;
};

struct WireTextHistory {
    std::uint32_t version = 1;
    std::vector<std::uint64_t> ids;
    // An entry without a value stands for no group, so the list can keep a place for ungrouped
    // objects.
    std::vector<std::optional<std::uint64_t>> groups;
    std::vector<std::vector<std::uint64_t>> nested_groups;  // empty, or one path per object
    std::uint64_t next_id = 0;
    std::uint64_t next_group = 0;
    std::vector<WireTextCommand> undo;
    std::vector<WireTextCommand> redo;
    friend bool operator==(const WireTextHistory&, const WireTextHistory&) = default;
};

// These names are stored in files as the `kind` tag, and a command nested in a batch may give the
// position instead, so moving an entry changes what stored numbers mean.
constexpr std::string_view kTextCommandKinds[] = {"insert", "remove", "replace",      "clear",
                                                  "batch",  "groups", "nestedGroups", "order"};
constexpr auto describe(Type<WireTextCommand>) {
    return core::json::tagged("WireCommand", "kind", &WireTextCommand::kind, kTextCommandKinds);
}

constexpr auto describe(Type<WireTextHistoryObject>) {
    using O = WireTextHistoryObject;
    // An empty `nestedGroups` is left out when written and may be absent when read, while `id` and
    // `annotation` carry no such leniency.
    return record("WireHistoryObject", UnknownKeys::skip, field("id", &O::id),
                  field("group", &O::group, Presence::optional),
                  field("nestedGroups", &O::nested_groups, Presence::defaulted, Write::unless_empty),
                  field("annotation", &O::annotation));
}

constexpr auto describe(Type<WireTextInsertCommand>) {
    return index_object_body<WireTextInsertCommand>("WireCommand::Insert");
}
constexpr auto describe(Type<WireTextRemoveCommand>) {
    return index_object_body<WireTextRemoveCommand>("WireCommand::Remove");
}
constexpr auto describe(Type<WireTextReplaceCommand>) { return replace_body<WireTextReplaceCommand>(); }
constexpr auto describe(Type<WireTextClearCommand>) {
    return record("WireCommand::Clear", UnknownKeys::skip, field("objects", &WireTextClearCommand::objects));
}
constexpr auto describe(Type<WireTextBatchCommand>) {
    return record("WireCommand::Batch", UnknownKeys::skip, field("commands", &WireTextBatchCommand::commands));
}

constexpr auto describe(Type<WireTextHistory>) {
    using H = WireTextHistory;
    // Only `nestedGroups` may be left out. Both stacks go through `CommandStackCodec` rather than
    // the plain list form, as command lists have their own way of placing errors.
    return record("WireTextHistory", UnknownKeys::skip, field("version", &H::version), field("ids", &H::ids),
                  field("groups", &H::groups),
                  field("nestedGroups", &H::nested_groups, Presence::defaulted, Write::unless_empty),
                  field("nextId", &H::next_id), field("nextGroup", &H::next_group),
                  field<CommandStackCodec<WireTextCommand>>("undo", &H::undo),
                  field<CommandStackCodec<WireTextCommand>>("redo", &H::redo));
}

}  // namespace brivanta::pin
