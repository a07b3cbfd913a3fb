#include "pin/raster_history.hpp"

#include "pin/tagged_command.hpp"

#include <algorithm>
#include <span>
#include <string>

#include <fmt/format.h>

namespace brivanta::pin {

using core::json::read_list;
using core::json::read_optional;
using core::json::store;

bool operator==(const WireBatchCommand& a, const WireBatchCommand& b) { return a.commands == b.commands; }

namespace {

constexpr std::string_view kTagKey = "kind";
constexpr std::string_view kKindNames[] = {"cropMask", "insert", "replace", "remove", "clear",
                                           "batch",    "groups", "nestedGroups", "order"};
constexpr std::size_t kKindCount = std::size(kKindNames);

constexpr std::string_view kBeforeAfter[] = {"before", "after"};
constexpr std::string_view kIndexObject[] = {"index", "object"};
constexpr std::string_view kReplaceFields[] = {"index", "before", "after"};
constexpr std::string_view kObjectsField[] = {"objects"};
constexpr std::string_view kCommandsField[] = {"commands"};

constexpr CommandVariant kVariants[kKindCount] = {
    {kBeforeAfter, "struct variant WireCommand::CropMask with 2 elements", true},
    {kIndexObject, "struct variant WireCommand::Insert with 2 elements"},
    {kReplaceFields, "struct variant WireCommand::Replace with 3 elements"},
    {kIndexObject, "struct variant WireCommand::Remove with 2 elements"},
    {kObjectsField, "struct variant WireCommand::Clear with 1 element"},
    {kCommandsField, "struct variant WireCommand::Batch with 1 element"},
    {kBeforeAfter, "struct variant WireCommand::Groups with 2 elements"},
    {kBeforeAfter, "struct variant WireCommand::NestedGroups with 2 elements"},
    {kBeforeAfter, "struct variant WireCommand::Order with 2 elements"},
};
constexpr CommandFamily kFamily{kKindNames, kVariants};

constexpr Field kHistoryObjectFields[] = {{"id", Presence::required}, {"annotation", Presence::required}};
constexpr RecordShape kHistoryObjectShape{"WireHistoryObject", kHistoryObjectFields};

constexpr Field kHistoryFields[] = {
    {"version", Presence::required}, {"ids", Presence::required},  {"nextId", Presence::required},
    {"nextGroup", Presence::required}, {"undo", Presence::required}, {"redo", Presence::required},
};
constexpr RecordShape kHistoryShape{"WireHistory", kHistoryFields};

WireReadResult<WireCommand> read_command(Reader& reader, TagSource source);

WireReadResult<WireHistoryObject> read_history_object(Reader& reader) {
    WireHistoryObject object;
    BRIVANTA_TRY_VOID(core::json::read_record(reader, kHistoryObjectShape, [&](Reader& r, std::size_t i) -> WireReadResult<void> {
        if (i == 0) return store(object.id, r.read_u64());
        return store(object.annotation, read_wire_object(r));
    }));
    return object;
}

WireReadResult<std::vector<WireGroupPair>> read_group_pairs(Reader& r) {
    return read_list<WireGroupPair>(r, [](Reader& v) { return read_id_pair<std::optional<std::uint64_t>>(v, read_optional_u64); });
}

WireReadResult<std::vector<WireMembershipPair>> read_membership_pairs(Reader& r) {
    return read_list<WireMembershipPair>(r, [](Reader& v) { return read_id_pair<WireGroupMembership>(v, read_wire_group_membership); });
}

WireCommand empty_command(std::size_t variant) {
    switch (variant) {
    case 0: return {WireCropMaskCommand{}};
    case 1: return {WireInsertCommand{}};
    case 2: return {WireReplaceCommand{}};
    case 3: return {WireRemoveCommand{}};
    case 4: return {WireClearCommand{}};
    case 5: return {WireBatchCommand{}};
    case 6: return {WireGroupsCommand{}};
    case 7: return {WireNestedGroupsCommand{}};
    default: return {WireOrderCommand{}};
    }
}

// Reads field `field` of the command's variant from `r`.
WireReadResult<void> read_command_field(Reader& r, WireCommand& command, std::size_t field) {
    return std::visit(
        [&](auto& body) -> WireReadResult<void> {
            using Body = std::decay_t<decltype(body)>;
            if constexpr (std::is_same_v<Body, WireCropMaskCommand>) {
                auto& target = field == 0 ? body.before : body.after;
                return store(target, read_optional<WirePolygon>(r, read_point_list));
            } else if constexpr (std::is_same_v<Body, WireInsertCommand> || std::is_same_v<Body, WireRemoveCommand>) {
                if (field == 0) return store(body.index, r.read_index());
                return store(body.object, read_history_object(r));
            } else if constexpr (std::is_same_v<Body, WireReplaceCommand>) {
                if (field == 0) return store(body.index, r.read_index());
                return store(field == 1 ? body.before : body.after, read_wire_object(r));
            } else if constexpr (std::is_same_v<Body, WireClearCommand>) {
                return store(body.objects, read_list<WireHistoryObject>(r, read_history_object));
            } else if constexpr (std::is_same_v<Body, WireBatchCommand>) {
                return store(body.commands, read_list<WireCommand>(r, [](Reader& v) { return read_command(v, TagSource::gathered); }));
            } else {
                return read_shared_command_field(r, body, field);
            }
        },
        command.kind);
}

WireReadResult<WireCommand> read_command(Reader& r, TagSource source) {
    return read_family_command<WireCommand>(r, source, kFamily, empty_command, read_command_field);
}

void write_history_object(Writer& w, const WireHistoryObject& object) {
    w.begin_object().key("id").integer(object.id).key("annotation");
    write_wire_object(w, object.annotation);
    w.end_object();
}

void write_optional_polygon(Writer& w, const std::optional<WirePolygon>& polygon) {
    write_or_null(w, polygon, write_point_list);
}

void write_group_pair(Writer& w, const WireGroupPair& pair) {
    w.begin_array().integer(pair.first);
    write_or_null(w, pair.second, [](Writer& out, std::uint64_t group) { out.integer(group); });
    w.end_array();
}

void write_membership_pair(Writer& w, const WireMembershipPair& pair) {
    w.begin_array().integer(pair.first);
    write_wire_group_membership(w, pair.second);
    w.end_array();
}

}  // namespace

WireReadResult<void> read_shared_command_field(Reader& r, WireGroupsCommand& body, std::size_t field) {
    return store(field == 0 ? body.before : body.after, read_group_pairs(r));
}

WireReadResult<void> read_shared_command_field(Reader& r, WireNestedGroupsCommand& body, std::size_t field) {
    return store(field == 0 ? body.before : body.after, read_membership_pairs(r));
}

WireReadResult<void> read_shared_command_field(Reader& r, WireOrderCommand& body, std::size_t field) {
    return store(field == 0 ? body.before : body.after, read_u64_list(r));
}

void write_shared_command_body(Writer& w, const WireGroupsCommand& body) {
    w.key("before");
    write_list(w, body.before, write_group_pair);
    w.key("after");
    write_list(w, body.after, write_group_pair);
}

void write_shared_command_body(Writer& w, const WireNestedGroupsCommand& body) {
    w.key("before");
    write_list(w, body.before, write_membership_pair);
    w.key("after");
    write_list(w, body.after, write_membership_pair);
}

void write_shared_command_body(Writer& w, const WireOrderCommand& body) {
    w.key("before");
    write_u64_list(w, body.before);
    w.key("after");
    write_u64_list(w, body.after);
}

WireReadResult<WireHistory> read_wire_history(Reader& reader) {
    WireHistory h;
    BRIVANTA_TRY_VOID(core::json::read_record(reader, kHistoryShape, [&](Reader& r, std::size_t i) -> WireReadResult<void> {
        switch (i) {
        case 0: return store(h.version, r.read_u32());
        case 1: return store(h.ids, read_u64_list(r));
        case 2: return store(h.next_id, r.read_u64());
        case 3: return store(h.next_group, r.read_u64());
        case 4: return store(h.undo, read_command_stack<WireCommand>(r, read_command));
        default: return store(h.redo, read_command_stack<WireCommand>(r, read_command));
        }
    }));
    return h;
}

void write_wire_command(Writer& w, const WireCommand& command) {
    w.begin_object().key(kTagKey).string(kKindNames[command.kind.index()]);
    std::visit(
        [&](const auto& body) {
            using Body = std::decay_t<decltype(body)>;
            if constexpr (std::is_same_v<Body, WireCropMaskCommand>) {
                w.key("before");
                write_optional_polygon(w, body.before);
                w.key("after");
                write_optional_polygon(w, body.after);
            } else if constexpr (std::is_same_v<Body, WireInsertCommand> || std::is_same_v<Body, WireRemoveCommand>) {
                w.key("index").integer(body.index).key("object");
                write_history_object(w, body.object);
            } else if constexpr (std::is_same_v<Body, WireReplaceCommand>) {
                w.key("index").integer(body.index).key("before");
                write_wire_object(w, body.before);
                w.key("after");
                write_wire_object(w, body.after);
            } else if constexpr (std::is_same_v<Body, WireClearCommand>) {
                w.key("objects");
                write_list(w, body.objects, write_history_object);
            } else if constexpr (std::is_same_v<Body, WireBatchCommand>) {
                w.key("commands");
                write_list(w, body.commands, write_wire_command);
            } else {
                write_shared_command_body(w, body);
            }
        },
        command.kind);
    w.end_object();
}

void write_wire_history(Writer& w, const WireHistory& h) {
    w.begin_object().key("version").integer(h.version).key("ids");
    write_u64_list(w, h.ids);
    w.key("nextId").integer(h.next_id).key("nextGroup").integer(h.next_group).key("undo");
    write_list(w, h.undo, write_wire_command);
    w.key("redo");
    write_list(w, h.redo, write_wire_command);
    w.end_object();
}

}  // namespace brivanta::pin
