/*
 * Defines the stored undo and redo history of a raster document, with one struct for each kind of
 * step and a variant that holds any of them. A batch holds further commands, so the types are
 * recursive, and this dictates the forward declaration and the order of the definitions. The
 * describe overloads give each type its JSON keys. WireHistory brings together both stacks, the
 * ids of the document's objects and the two counters needed to continue numbering.
 */
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "pin/wire_object.hpp"

namespace brivanta::pin {

using WirePolygon = std::vector<std::array<float, 2>>;

// An object as a command remembers it, with its identity.
struct WireHistoryObject {
    std::uint64_t id = 0;
    WireObject annotation;
    friend bool operator==(const WireHistoryObject&, const WireHistoryObject&) = default;
};

// Declared early because WireBatchCommand keeps a vector of it. A vector may name an incomplete
// element type as long as the type is complete before the vector's members are used.
struct WireCommand;

// An empty side means that there was no mask at that point, so setting a first mask has an empty
// before.
struct WireCropMaskCommand {
    std::optional<WirePolygon> before, after;
    friend bool operator==(const WireCropMaskCommand&, const WireCropMaskCommand&) = default;
};
// Carries the object with its id, so that a restored step refers to the same identity as the
// document.
struct WireInsertCommand {
    std::uint64_t index = 0;
    WireHistoryObject object;
    friend bool operator==(const WireInsertCommand&, const WireInsertCommand&) = default;
};
// The sides have no id, and the object is addressed by index alone. A restore refuses the step if
// either side has a group or nested groups.
struct WireReplaceCommand {
    std::uint64_t index = 0;
    WireObject before, after;
    friend bool operator==(const WireReplaceCommand&, const WireReplaceCommand&) = default;
};
// Has the same fields as an insertion; only the kind name in the JSON tells the two apart.
struct WireRemoveCommand {
    std::uint64_t index = 0;
    WireHistoryObject object;
    friend bool operator==(const WireRemoveCommand&, const WireRemoveCommand&) = default;
};
// Keeps the removed objects in full with their ids, in list order and without separate indices.
struct WireClearCommand {
    std::vector<WireHistoryObject> objects;
    friend bool operator==(const WireClearCommand&, const WireClearCommand&) = default;
};
struct WireBatchCommand {
    std::vector<WireCommand> commands;
    // Only declared here, since comparing the vectors needs a complete WireCommand; the definition
    // is in the source file.
    friend bool operator==(const WireBatchCommand& a, const WireBatchCommand& b);
};
using WireGroupPair = std::pair<std::uint64_t, std::optional<std::uint64_t>>;
// Each pair is an id and its group, where an empty group means that the id belongs to none.
struct WireGroupsCommand {
    std::vector<WireGroupPair> before, after;
    friend bool operator==(const WireGroupsCommand&, const WireGroupsCommand&) = default;
};
using WireMembershipPair = std::pair<std::uint64_t, WireGroupMembership>;
// Like WireGroupsCommand, but each id comes with a whole membership, including its nested groups,
// which count against the restore budget.
struct WireNestedGroupsCommand {
    std::vector<WireMembershipPair> before, after;
    friend bool operator==(const WireNestedGroupsCommand&, const WireNestedGroupsCommand&) = default;
};
// Two lists of ids, the sequence before the step and the one after it.
struct WireOrderCommand {
    std::vector<std::uint64_t> before, after;
    friend bool operator==(const WireOrderCommand&, const WireOrderCommand&) = default;
};

// One stored history step of a raster document; the alternatives are in the order of the kind
// names, which is also the order of names in messages.
struct WireCommand {
    std::variant<WireCropMaskCommand, WireInsertCommand, WireReplaceCommand, WireRemoveCommand, WireClearCommand,
                 WireBatchCommand, WireGroupsCommand, WireNestedGroupsCommand, WireOrderCommand>
        kind;
    friend bool operator==(const WireCommand&, const WireCommand&) = default;
};

struct WireHistory {
    // A restore compares this with the version it works out from the content and refuses a
    // mismatch, so it has to be updated when nested groups come or go.
    std::uint32_t version = 1;
    // Runs parallel to the document's objects, one id for each at the same position; a different
    // length is refused on restore.
    std::vector<std::uint64_t> ids;
    // Goes unchanged into the live id clock. In a document restored without history that clock
    // equals the last id given, 3 for three objects.
    std::uint64_t next_id = 0;
    // The same for the group clock.
    std::uint64_t next_group = 0;
    // The first entry is the step farthest from the current state, and the first to go when a
    // rebuild has to drop steps.
    std::vector<WireCommand> undo;
    std::vector<WireCommand> redo;
    friend bool operator==(const WireHistory&, const WireHistory&) = default;
};

// Descriptions come after those of the records they hold; a union's description needs none of its
// alternatives', so it stands before the bodies that hold lists of it.
constexpr std::string_view kCommandKinds[] = {"cropMask", "insert",       "replace", "remove", "clear",
                                              "batch",    "groups", "nestedGroups", "order"};
// Kind names and variant alternatives are paired by position: "batch" is entry 5 in both lists. A
// new kind has to go into the same place in both, or steps would be read as the wrong type.
constexpr auto describe(Type<WireCommand>) {
    return core::json::tagged("WireCommand", "kind", &WireCommand::kind, kCommandKinds);
}

constexpr auto describe(Type<WireHistoryObject>) {
    return record("WireHistoryObject", UnknownKeys::skip, field("id", &WireHistoryObject::id),
                  field("annotation", &WireHistoryObject::annotation));
}

// The command bodies raster and text histories share, over each family's own records. Their type
// names are the same in both families.
template <class Body>
constexpr auto index_object_body(std::string_view type_name) {
    // Works for any Body with members named index and object; the type name is passed in because
    // insertions and removals share this layout.
    return record(type_name, UnknownKeys::skip, field<core::json::IndexCodec>("index", &Body::index),
                  field("object", &Body::object));
}

template <class Body>
constexpr auto replace_body() {
    // The type name is fixed here, as replacement is the only kind with this set of keys.
    return record("WireCommand::Replace", UnknownKeys::skip, field<core::json::IndexCodec>("index", &Body::index),
                  field("before", &Body::before), field("after", &Body::after));
}

template <class Body>
constexpr auto before_after_body(std::string_view type_name) {
    // Both sides are listed without a presence rule, unlike the crop mask step, which has its own
    // description because its sides may be missing.
    return record(type_name, UnknownKeys::skip, field("before", &Body::before), field("after", &Body::after));
}

// A crop mask step may leave out either side: missing is none.
constexpr auto describe(Type<WireCropMaskCommand>) {
    using C = WireCropMaskCommand;
    return record("WireCommand::CropMask", UnknownKeys::skip, field("before", &C::before, Presence::defaulted),
                  field("after", &C::after, Presence::defaulted));
}
constexpr auto describe(Type<WireInsertCommand>) { return index_object_body<WireInsertCommand>("WireCommand::Insert"); }
constexpr auto describe(Type<WireReplaceCommand>) { return replace_body<WireReplaceCommand>(); }
constexpr auto describe(Type<WireRemoveCommand>) { return index_object_body<WireRemoveCommand>("WireCommand::Remove"); }
constexpr auto describe(Type<WireClearCommand>) {
    return record("WireCommand::Clear", UnknownKeys::skip, field("objects", &WireClearCommand::objects));
}
constexpr auto describe(Type<WireBatchCommand>) {
    return record("WireCommand::Batch", UnknownKeys::skip, field("commands", &WireBatchCommand::commands));
}
constexpr auto describe(Type<WireGroupsCommand>) { return before_after_body<WireGroupsCommand>("WireCommand::Groups"); }
constexpr auto describe(Type<WireNestedGroupsCommand>) {
    return before_after_body<WireNestedGroupsCommand>("WireCommand::NestedGroups");
}
constexpr auto describe(Type<WireOrderCommand>) { return before_after_body<WireOrderCommand>("WireCommand::Order"); }

// An undo or redo stack of commands.
template <class Command>
using CommandStackCodec = core::json::TaggedList<core::json::Codec<Command>>;

constexpr auto describe(Type<WireHistory>) {
    using H = WireHistory;
    // The stacks name their codec explicitly, while the commands inside a batch use the default
    // for their type.
    return record("WireHistory", UnknownKeys::skip, field("version", &H::version), field("ids", &H::ids),
                  field("nextId", &H::next_id), field("nextGroup", &H::next_group),
                  field<CommandStackCodec<WireCommand>>("undo", &H::undo),
                  field<CommandStackCodec<WireCommand>>("redo", &H::redo));
}

}  // namespace brivanta::pin
