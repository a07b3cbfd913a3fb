#include "pin/raster_history.hpp"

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

struct Variant {
    std::span<const std::string_view> fields;
    std::string_view short_form;  // the expectation when a positional body is too short
};

constexpr Variant kVariants[kKindCount] = {
    {kBeforeAfter, "struct variant WireCommand::CropMask with 2 elements"},
    {kIndexObject, "struct variant WireCommand::Insert with 2 elements"},
    {kReplaceFields, "struct variant WireCommand::Replace with 3 elements"},
    {kIndexObject, "struct variant WireCommand::Remove with 2 elements"},
    {kObjectsField, "struct variant WireCommand::Clear with 1 element"},
    {kCommandsField, "struct variant WireCommand::Batch with 1 element"},
    {kBeforeAfter, "struct variant WireCommand::Groups with 2 elements"},
    {kBeforeAfter, "struct variant WireCommand::NestedGroups with 2 elements"},
    {kBeforeAfter, "struct variant WireCommand::Order with 2 elements"},
};
constexpr std::size_t kCropMask = 0;

constexpr Field kHistoryObjectFields[] = {{"id", Presence::required}, {"annotation", Presence::required}};
constexpr RecordShape kHistoryObjectShape{"WireHistoryObject", kHistoryObjectFields};

constexpr Field kHistoryFields[] = {
    {"version", Presence::required}, {"ids", Presence::required},  {"nextId", Presence::required},
    {"nextGroup", Presence::required}, {"undo", Presence::required}, {"redo", Presence::required},
};
constexpr RecordShape kHistoryShape{"WireHistory", kHistoryFields};

// Where the tag may be a variant's position as well as its name: commands nested in a batch are
// read from gathered values, top-level ones straight from the text.
enum class TagSource : std::uint8_t { text, gathered };

// A value gathered during the tag step, to be read once the variant is known.
struct Gathered {
    std::string key;  // empty for the elements of the positional form
    std::size_t position = 0;
};

WireReadResult<WireCommand> read_command(Reader& reader, TagSource source);

WireReadResult<WireHistoryObject> read_history_object(Reader& reader) {
    WireHistoryObject object;
    BRIVANTA_TRY_VOID(core::json::read_record(reader, kHistoryObjectShape, [&](Reader& r, std::size_t i) -> WireReadResult<void> {
        if (i == 0) return store(object.id, r.read_u64());
        return store(object.annotation, read_wire_object(r));
    }));
    return object;
}

// A two-element array of an id and a second value ("a tuple of size 2").
template <class T, class F>
WireReadResult<std::pair<std::uint64_t, T>> read_id_pair(Reader& r, F&& read_second) {
    constexpr std::string_view kExpectation = "a tuple of size 2";
    BRIVANTA_TRY(auto sequence, r.begin_sequence(kExpectation));
    std::pair<std::uint64_t, T> pair;
    BRIVANTA_TRY(const bool has_first, r.next_element(sequence));
    if (!has_first) return r.invalid_length(0, kExpectation);
    BRIVANTA_TRY(pair.first, r.read_u64());
    BRIVANTA_TRY(const bool has_second, r.next_element(sequence));
    if (!has_second) return r.invalid_length(1, kExpectation);
    BRIVANTA_TRY(pair.second, read_second(r));
    BRIVANTA_TRY_VOID(r.end_fixed_sequence());
    return pair;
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
WireReadResult<void> read_field(Reader& r, WireCommand& command, std::size_t field) {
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
            } else if constexpr (std::is_same_v<Body, WireGroupsCommand>) {
                return store(field == 0 ? body.before : body.after, read_group_pairs(r));
            } else if constexpr (std::is_same_v<Body, WireNestedGroupsCommand>) {
                return store(field == 0 ? body.before : body.after, read_membership_pairs(r));
            } else {
                return store(field == 0 ? body.before : body.after, read_u64_list(r));
            }
        },
        command.kind);
}

WireReadResult<std::size_t> read_tag(Reader& r, TagSource source) {
    const int c = r.peek();
    if (source == TagSource::gathered && c >= '0' && c <= '9') {
        BRIVANTA_TRY(const std::uint64_t index, r.read_u64());
        if (index >= kKindCount) {
            return r.error_here(fmt::format("invalid value: integer `{}`, expected variant index 0 <= i < {}", index, kKindCount));
        }
        return static_cast<std::size_t>(index);
    }
    BRIVANTA_TRY(const std::string name, r.read_string_as("variant identifier"));
    for (std::size_t i = 0; i < kKindCount; ++i) {
        if (kKindNames[i] == name) return i;
    }
    return r.error_here(fmt::format("unknown variant `{}`, expected {}", name, core::json::format_name_list(kKindNames)));
}

WireReadResult<WireCommand> read_body_from_pairs(const Reader& reader, std::size_t variant, const std::vector<Gathered>& rest) {
    WireCommand command = empty_command(variant);
    const auto fields = kVariants[variant].fields;
    std::array<bool, 3> seen{};
    for (const Gathered& pair : rest) {
        const auto it = std::find(fields.begin(), fields.end(), pair.key);
        if (it == fields.end()) continue;  // unknown keys beside the fields are skipped unread
        const auto field = static_cast<std::size_t>(it - fields.begin());
        if (seen[field]) return reader.error_here(fmt::format("duplicate field `{}`", fields[field]));
        seen[field] = true;
        Reader value = reader.reread_at(pair.position, 1);
        BRIVANTA_TRY_VOID(read_field(value, command, field));
    }
    for (std::size_t field = 0; field < fields.size(); ++field) {
        if (!seen[field] && variant != kCropMask) return reader.error_here(fmt::format("missing field `{}`", fields[field]));
    }
    return command;
}

WireReadResult<WireCommand> read_body_from_elements(const Reader& reader, std::size_t variant,
                                                    const std::vector<Gathered>& rest) {
    const Variant& v = kVariants[variant];
    if (rest.size() < v.fields.size()) return reader.invalid_length(rest.size(), v.short_form);
    if (rest.size() > v.fields.size()) {
        return reader.error_here(fmt::format("invalid length {}, expected {} element{} in sequence", rest.size(),
                                             v.fields.size(), v.fields.size() == 1 ? "" : "s"));
    }
    WireCommand command = empty_command(variant);
    for (std::size_t field = 0; field < rest.size(); ++field) {
        Reader value = reader.reread_at(rest[field].position, 1);
        BRIVANTA_TRY_VOID(read_field(value, command, field));
    }
    return command;
}

// The tag step on the text, then the body from the gathered rest. Errors of the body carry no
// position (line 0): the enclosing list gives them one.
WireReadResult<WireCommand> read_command(Reader& r, TagSource source) {
    BRIVANTA_TRY(const auto form, r.begin_record("WireCommand", "internally tagged enum "));
    std::optional<std::size_t> variant;
    std::vector<Gathered> rest;
    Reader::Container container;
    if (form == Reader::RecordForm::object) {
        for (;;) {
            BRIVANTA_TRY(const auto key, r.next_key(container));
            if (!key) break;
            if (*key == kTagKey) {
                if (variant) return r.error_here(fmt::format("duplicate field `{}`", kTagKey));
                BRIVANTA_TRY_VOID(r.read_colon());
                BRIVANTA_TRY(variant, read_tag(r, source));
                continue;
            }
            Gathered gathered{std::string(*key), 0};
            BRIVANTA_TRY_VOID(r.read_colon());
            gathered.position = r.position();
            BRIVANTA_TRY_VOID(r.skip_value(Reader::Budget::count));
            rest.push_back(std::move(gathered));
        }
    } else {
        BRIVANTA_TRY(const bool has_tag, r.next_element(container));
        if (has_tag) {
            BRIVANTA_TRY(variant, read_tag(r, source));
            for (;;) {
                BRIVANTA_TRY(const bool more, r.next_element(container));
                if (!more) break;
                rest.push_back({{}, r.position()});
                BRIVANTA_TRY_VOID(r.skip_value(Reader::Budget::count));
            }
        }
    }
    if (!variant) return r.error_here(fmt::format("missing field `{}`", kTagKey));
    auto command = form == Reader::RecordForm::object ? read_body_from_pairs(r, *variant, rest)
                                                       : read_body_from_elements(r, *variant, rest);
    if (!command) {
        WireReadError error = std::move(command).error();
        error.line = 0;
        error.column = 0;
        return error;
    }
    return command;
}

WireReadResult<std::vector<WireCommand>> read_command_stack(Reader& r) {
    BRIVANTA_TRY(auto sequence, r.begin_sequence("a sequence"));
    std::vector<WireCommand> commands;
    for (;;) {
        BRIVANTA_TRY(const bool more, r.next_element(sequence));
        if (!more) return commands;
        auto command = read_command(r, TagSource::text);
        if (!command) {
            if (command.error().line != 0) return std::unexpected(std::move(command).error());
            return r.error_after_element(std::move(command).error().message);
        }
        commands.push_back(std::move(*command));
    }
}

void write_history_object(Writer& w, const WireHistoryObject& object) {
    w.begin_object().key("id").integer(object.id).key("annotation");
    write_wire_object(w, object.annotation);
    w.end_object();
}

void write_optional_polygon(Writer& w, const std::optional<WirePolygon>& polygon) {
    write_or_null(w, polygon, write_point_list);
}

template <class T, class F>
void write_list(Writer& w, const std::vector<T>& list, F&& write_element) {
    w.begin_array();
    for (const T& element : list) write_element(w, element);
    w.end_array();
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

WireReadResult<WireHistory> read_wire_history(Reader& reader) {
    WireHistory h;
    BRIVANTA_TRY_VOID(core::json::read_record(reader, kHistoryShape, [&](Reader& r, std::size_t i) -> WireReadResult<void> {
        switch (i) {
        case 0: return store(h.version, r.read_u32());
        case 1: return store(h.ids, read_u64_list(r));
        case 2: return store(h.next_id, r.read_u64());
        case 3: return store(h.next_group, r.read_u64());
        case 4: return store(h.undo, read_command_stack(r));
        default: return store(h.redo, read_command_stack(r));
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
            } else if constexpr (std::is_same_v<Body, WireGroupsCommand>) {
                w.key("before");
                write_list(w, body.before, write_group_pair);
                w.key("after");
                write_list(w, body.after, write_group_pair);
            } else if constexpr (std::is_same_v<Body, WireNestedGroupsCommand>) {
                w.key("before");
                write_list(w, body.before, write_membership_pair);
                w.key("after");
                write_list(w, body.after, write_membership_pair);
            } else {
                w.key("before");
                write_u64_list(w, body.before);
                w.key("after");
                write_u64_list(w, body.after);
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
