#include "pin/text_history.hpp"

#include "pin/command_body.hpp"

namespace brivanta::pin {

using core::json::read_list;
using core::json::store;

bool operator==(const WireTextBatchCommand& a, const WireTextBatchCommand& b) { return a.commands == b.commands; }

namespace {

constexpr std::string_view kKindNames[] = {"insert", "remove", "replace", "clear",
                                           "batch",  "groups", "nestedGroups", "order"};

constexpr CommandVariant kVariants[] = {
    command_variants::kInsert, command_variants::kRemove, command_variants::kReplace,
    command_variants::kClear,  command_variants::kBatch,  command_variants::kGroups,
    command_variants::kNestedGroups, command_variants::kOrder,
};
static_assert(std::size(kVariants) == std::size(kKindNames));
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

void write_optional_group(Writer& w, const std::optional<std::uint64_t>& group) {
    write_or_null(w, group, [](Writer& out, std::uint64_t id) { out.integer(id); });
}

// The text records of the command bodies raster and text histories share.
struct TextForm {
    using Command = WireTextCommand;
    using HistoryObject = WireTextHistoryObject;
    using Insert = WireTextInsertCommand;
    using Remove = WireTextRemoveCommand;
    using Replace = WireTextReplaceCommand;
    using Clear = WireTextClearCommand;
    using Batch = WireTextBatchCommand;

    static WireReadResult<WireTextCommand> read_command(Reader& r, TagSource source);
    static WireReadResult<WireTextHistoryObject> read_history_object(Reader& reader) {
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
    static WireReadResult<WireTextObject> read_object(Reader& r) { return read_wire_text_object(r); }
    static void write_command(Writer& w, const WireTextCommand& command) {
        write_tagged_command(w, kKindNames, command,
                             [](Writer& out, const auto& body) { write_command_body<TextForm>(out, body); });
    }
    static void write_history_object(Writer& w, const WireTextHistoryObject& o) {
        w.begin_object().key("id").integer(o.id).key("group");
        write_optional_group(w, o.group);
        write_list_unless_empty(w, "nestedGroups", o.nested_groups, write_integer);
        w.key("annotation");
        write_wire_text_object(w, o.annotation);
        w.end_object();
    }
    static void write_object(Writer& w, const WireTextObject& object) { write_wire_text_object(w, object); }
};

WireReadResult<void> read_command_field(Reader& r, WireTextCommand& command, std::size_t field) {
    return std::visit([&](auto& body) { return read_command_body_field<TextForm>(r, body, field); }, command.kind);
}

WireReadResult<WireTextCommand> TextForm::read_command(Reader& r, TagSource source) {
    return read_family_command<WireTextCommand>(r, source, kFamily, empty_command<WireTextCommand>, read_command_field);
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
        case 6: return store(h.undo, read_command_stack<WireTextCommand>(r, TextForm::read_command));
        default: return store(h.redo, read_command_stack<WireTextCommand>(r, TextForm::read_command));
        }
    }));
    return h;
}

void write_wire_text_history(Writer& w, const WireTextHistory& h) {
    w.begin_object().key("version").integer(h.version).key("ids");
    write_u64_list(w, h.ids);
    w.key("groups");
    write_list(w, h.groups, write_optional_group);
    write_list_unless_empty(w, "nestedGroups", h.nested_groups, write_u64_list);
    w.key("nextId").integer(h.next_id).key("nextGroup").integer(h.next_group).key("undo");
    write_list(w, h.undo, TextForm::write_command);
    w.key("redo");
    write_list(w, h.redo, TextForm::write_command);
    w.end_object();
}

}  // namespace brivanta::pin
