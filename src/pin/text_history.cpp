#include "pin/text_history.hpp"

#include "pin/tagged_command.hpp"

namespace brivanta::pin {

using core::json::read_list;
using core::json::store;

bool operator==(const WireTextBatchCommand& a, const WireTextBatchCommand& b) { return a.commands == b.commands; }

namespace {

constexpr std::string_view kKindNames[] = {"insert", "remove", "replace", "clear",
                                           "batch",  "groups", "nestedGroups", "order"};
constexpr std::string_view kBeforeAfter[] = {"before", "after"};
constexpr std::string_view kIndexObject[] = {"index", "object"};
constexpr std::string_view kReplaceFields[] = {"index", "before", "after"};
constexpr std::string_view kObjectsField[] = {"objects"};
constexpr std::string_view kCommandsField[] = {"commands"};

constexpr CommandVariant kVariants[] = {
    {kIndexObject, "struct variant WireCommand::Insert with 2 elements"},
    {kIndexObject, "struct variant WireCommand::Remove with 2 elements"},
    {kReplaceFields, "struct variant WireCommand::Replace with 3 elements"},
    {kObjectsField, "struct variant WireCommand::Clear with 1 element"},
    {kCommandsField, "struct variant WireCommand::Batch with 1 element"},
    {kBeforeAfter, "struct variant WireCommand::Groups with 2 elements"},
    {kBeforeAfter, "struct variant WireCommand::NestedGroups with 2 elements"},
    {kBeforeAfter, "struct variant WireCommand::Order with 2 elements"},
};
constexpr CommandFamily kFamily{kKindNames, kVariants};

constexpr Field kHistoryObjectFields[] = {
    {"id", Presence::required},
    {"group", Presence::optional},
    {"nestedGroups", Presence::defaulted},
    {"annotation", Presence::required},
};
constexpr RecordShape kHistoryObjectShape{"WireHistoryObject", kHistoryObjectFields};

constexpr Field kHistoryFields[] = {
    {"version", Presence::required}, {"ids", Presence::required},    {"groups", Presence::required},
    {"nestedGroups", Presence::defaulted}, {"nextId", Presence::required}, {"nextGroup", Presence::required},
    {"undo", Presence::required},    {"redo", Presence::required},
};
constexpr RecordShape kHistoryShape{"WireTextHistory", kHistoryFields};

WireReadResult<WireTextCommand> read_command(Reader& reader, TagSource source);

WireReadResult<WireTextHistoryObject> read_history_object(Reader& reader) {
    WireTextHistoryObject o;
    BRIVANTA_TRY_VOID(core::json::read_record(reader, kHistoryObjectShape, [&](Reader& r, std::size_t i) -> WireReadResult<void> {
        switch (i) {
        case 0: return store(o.id, r.read_u64());
        case 1: return store(o.group, read_optional_u64(r));
        case 2: return store(o.nested_groups, read_u64_list(r));
        default: return store(o.annotation, read_wire_text_object(r));
        }
    }));
    return o;
}

WireTextCommand empty_command(std::size_t variant) {
    switch (variant) {
    case 0: return {WireTextInsertCommand{}};
    case 1: return {WireTextRemoveCommand{}};
    case 2: return {WireTextReplaceCommand{}};
    case 3: return {WireTextClearCommand{}};
    case 4: return {WireTextBatchCommand{}};
    case 5: return {WireGroupsCommand{}};
    case 6: return {WireNestedGroupsCommand{}};
    default: return {WireOrderCommand{}};
    }
}

WireReadResult<void> read_command_field(Reader& r, WireTextCommand& command, std::size_t field) {
    return std::visit(
        [&](auto& body) -> WireReadResult<void> {
            using Body = std::decay_t<decltype(body)>;
            if constexpr (std::is_same_v<Body, WireTextInsertCommand> || std::is_same_v<Body, WireTextRemoveCommand>) {
                if (field == 0) return store(body.index, r.read_index());
                return store(body.object, read_history_object(r));
            } else if constexpr (std::is_same_v<Body, WireTextReplaceCommand>) {
                if (field == 0) return store(body.index, r.read_index());
                return store(field == 1 ? body.before : body.after, read_wire_text_object(r));
            } else if constexpr (std::is_same_v<Body, WireTextClearCommand>) {
                return store(body.objects, read_list<WireTextHistoryObject>(r, read_history_object));
            } else if constexpr (std::is_same_v<Body, WireTextBatchCommand>) {
                return store(body.commands,
                             read_list<WireTextCommand>(r, [](Reader& v) { return read_command(v, TagSource::gathered); }));
            } else {
                return read_shared_command_field(r, body, field);
            }
        },
        command.kind);
}

WireReadResult<WireTextCommand> read_command(Reader& r, TagSource source) {
    return read_family_command<WireTextCommand>(r, source, kFamily, empty_command, read_command_field);
}

void write_optional_group(Writer& w, const std::optional<std::uint64_t>& group) {
    write_or_null(w, group, [](Writer& out, std::uint64_t id) { out.integer(id); });
}

void write_history_object(Writer& w, const WireTextHistoryObject& o) {
    w.begin_object().key("id").integer(o.id).key("group");
    write_optional_group(w, o.group);
    if (!o.nested_groups.empty()) {
        w.key("nestedGroups");
        write_u64_list(w, o.nested_groups);
    }
    w.key("annotation");
    write_wire_text_object(w, o.annotation);
    w.end_object();
}

void write_command(Writer& w, const WireTextCommand& command) {
    w.begin_object().key("kind").string(kKindNames[command.kind.index()]);
    std::visit(
        [&](const auto& body) {
            using Body = std::decay_t<decltype(body)>;
            if constexpr (std::is_same_v<Body, WireTextInsertCommand> || std::is_same_v<Body, WireTextRemoveCommand>) {
                w.key("index").integer(body.index).key("object");
                write_history_object(w, body.object);
            } else if constexpr (std::is_same_v<Body, WireTextReplaceCommand>) {
                w.key("index").integer(body.index).key("before");
                write_wire_text_object(w, body.before);
                w.key("after");
                write_wire_text_object(w, body.after);
            } else if constexpr (std::is_same_v<Body, WireTextClearCommand>) {
                w.key("objects");
                write_list(w, body.objects, write_history_object);
            } else if constexpr (std::is_same_v<Body, WireTextBatchCommand>) {
                w.key("commands");
                write_list(w, body.commands, write_command);
            } else {
                write_shared_command_body(w, body);
            }
        },
        command.kind);
    w.end_object();
}

}  // namespace

WireReadResult<WireTextHistory> read_wire_text_history(Reader& reader) {
    WireTextHistory h;
    BRIVANTA_TRY_VOID(core::json::read_record(reader, kHistoryShape, [&](Reader& r, std::size_t i) -> WireReadResult<void> {
        switch (i) {
        case 0: return store(h.version, r.read_u32());
        case 1: return store(h.ids, read_u64_list(r));
        case 2: return store(h.groups, read_list<std::optional<std::uint64_t>>(r, read_optional_u64));
        case 3: return store(h.nested_groups, read_list<std::vector<std::uint64_t>>(r, read_u64_list));
        case 4: return store(h.next_id, r.read_u64());
        case 5: return store(h.next_group, r.read_u64());
        case 6: return store(h.undo, read_command_stack<WireTextCommand>(r, read_command));
        default: return store(h.redo, read_command_stack<WireTextCommand>(r, read_command));
        }
    }));
    return h;
}

void write_wire_text_history(Writer& w, const WireTextHistory& h) {
    w.begin_object().key("version").integer(h.version).key("ids");
    write_u64_list(w, h.ids);
    w.key("groups");
    write_list(w, h.groups, write_optional_group);
    if (!h.nested_groups.empty()) {
        w.key("nestedGroups");
        write_list(w, h.nested_groups, write_u64_list);
    }
    w.key("nextId").integer(h.next_id).key("nextGroup").integer(h.next_group).key("undo");
    write_list(w, h.undo, write_command);
    w.key("redo");
    write_list(w, h.redo, write_command);
    w.end_object();
}

}  // namespace brivanta::pin
