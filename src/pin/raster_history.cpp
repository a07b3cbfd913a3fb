#include "pin/raster_history.hpp"

#include "pin/command_body.hpp"

namespace brivanta::pin {

using core::json::read_list;
using core::json::read_optional;
using core::json::store;

bool operator==(const WireBatchCommand& a, const WireBatchCommand& b) { return a.commands == b.commands; }

namespace {

constexpr std::string_view kKindNames[] = {"cropMask", "insert", "replace", "remove", "clear",
                                           "batch",    "groups", "nestedGroups", "order"};

constexpr CommandVariant kVariants[] = {
    command_variants::kCropMask, command_variants::kInsert, command_variants::kReplace,
    command_variants::kRemove,   command_variants::kClear,  command_variants::kBatch,
    command_variants::kGroups,   command_variants::kNestedGroups, command_variants::kOrder,
};
static_assert(std::size(kVariants) == std::size(kKindNames));
constexpr CommandFamily kFamily{kKindNames, kVariants};

constexpr Field kHistoryObjectFields[] = {{"id", Presence::required}, {"annotation", Presence::required}};
constexpr RecordShape kHistoryObjectShape{"WireHistoryObject", kHistoryObjectFields};

constexpr Field kHistoryFields[] = {
    {"version", Presence::required}, {"ids", Presence::required},  {"nextId", Presence::required},
    {"nextGroup", Presence::required}, {"undo", Presence::required}, {"redo", Presence::required},
};
constexpr RecordShape kHistoryShape{"WireHistory", kHistoryFields};

// The raster records of the command bodies raster and text histories share.
struct RasterForm {
    using Command = WireCommand;
    using HistoryObject = WireHistoryObject;
    using Insert = WireInsertCommand;
    using Remove = WireRemoveCommand;
    using Replace = WireReplaceCommand;
    using Clear = WireClearCommand;
    using Batch = WireBatchCommand;

    static WireReadResult<WireCommand> read_command(Reader& r, TagSource source);
    static WireReadResult<WireHistoryObject> read_history_object(Reader& reader) {
        WireHistoryObject object;
        BRIVANTA_TRY_VOID(core::json::read_record(reader, kHistoryObjectShape, [&](Reader& r, std::size_t i) -> WireReadResult<void> {
            if (i == 0) return store(object.id, r.read_u64());
            return store(object.annotation, read_wire_object(r));
        }));
        return object;
    }
    static WireReadResult<WireObject> read_object(Reader& r) { return read_wire_object(r); }
    static void write_command(Writer& w, const WireCommand& command) { write_wire_command(w, command); }
    static void write_history_object(Writer& w, const WireHistoryObject& object) {
        w.begin_object().key("id").integer(object.id).key("annotation");
        write_wire_object(w, object.annotation);
        w.end_object();
    }
    static void write_object(Writer& w, const WireObject& object) { write_wire_object(w, object); }
};

WireReadResult<std::vector<WireGroupPair>> read_group_pairs(Reader& r) {
    return read_list<WireGroupPair>(r, [](Reader& v) { return read_id_pair<std::optional<std::uint64_t>>(v, read_optional_u64); });
}

WireReadResult<std::vector<WireMembershipPair>> read_membership_pairs(Reader& r) {
    return read_list<WireMembershipPair>(r, [](Reader& v) { return read_id_pair<WireGroupMembership>(v, read_wire_group_membership); });
}

// Reads field `field` of the command's variant from `r`.
WireReadResult<void> read_command_field(Reader& r, WireCommand& command, std::size_t field) {
    return std::visit(
        [&](auto& body) -> WireReadResult<void> {
            if constexpr (std::is_same_v<std::decay_t<decltype(body)>, WireCropMaskCommand>) {
                auto& target = field == 0 ? body.before : body.after;
                return store(target, read_optional<WirePolygon>(r, read_point_list));
            } else {
                return read_command_body_field<RasterForm>(r, body, field);
            }
        },
        command.kind);
}

WireReadResult<WireCommand> RasterForm::read_command(Reader& r, TagSource source) {
    return read_family_command<WireCommand>(r, source, kFamily, empty_command<WireCommand>, read_command_field);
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
        case 4: return store(h.undo, read_command_stack<WireCommand>(r, RasterForm::read_command));
        default: return store(h.redo, read_command_stack<WireCommand>(r, RasterForm::read_command));
        }
    }));
    return h;
}

void write_wire_command(Writer& w, const WireCommand& command) {
    write_tagged_command(w, kKindNames, command, [](Writer& out, const auto& body) {
        if constexpr (std::is_same_v<std::decay_t<decltype(body)>, WireCropMaskCommand>) {
            out.key("before");
            write_optional_polygon(out, body.before);
            out.key("after");
            write_optional_polygon(out, body.after);
        } else {
            write_command_body<RasterForm>(out, body);
        }
    });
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
