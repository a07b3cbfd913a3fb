/*
 * Builds, reads and writes the bodies of tagged history commands for more than one history form.
 * The Form argument supplies the record types and the readers and writers for nested values, and a
 * body that is none of its five types goes to the shared-command functions. Bodies are read one
 * numbered field at a time but written whole, so the name lists, the field numbers and the written
 * keys have to agree.
 */
#pragma once

#include <cstddef>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "pin/raster_history.hpp"
#include "pin/tagged_command.hpp"

namespace brivanta::pin {

// The command variants raster and text histories share; each history lists them in its own order.
namespace command_variants {
// The order of names matters in these lists: read_command_body_field takes field 0 of an insert,
// remove or replace as the index, and field 1 of a replace as before.
inline constexpr std::string_view kBeforeAfter[] = {"before", "after"};
inline constexpr std::string_view kIndexObject[] = {"index", "object"};
inline constexpr std::string_view kReplaceFields[] = {"index", "before", "after"};
inline constexpr std::string_view kObjectsField[] = {"objects"};
inline constexpr std::string_view kCommandsField[] = {"commands"};

inline constexpr CommandVariant kCropMask{kBeforeAfter, "struct variant WireCommand::CropMask with 2 elements", true};
inline constexpr CommandVariant kInsert{kIndexObject, "struct variant WireCommand::Insert with 2 elements"};
inline constexpr CommandVariant kReplace{kReplaceFields, "struct variant WireCommand::Replace with 3 elements"};
inline constexpr CommandVariant kRemove{kIndexObject, "struct variant WireCommand::Remove with 2 elements"};
inline constexpr CommandVariant kClear{kObjectsField, "struct variant WireCommand::Clear with 1 element"};
inline constexpr CommandVariant kBatch{kCommandsField, "struct variant WireCommand::Batch with 1 element"};
inline constexpr CommandVariant kGroups{kBeforeAfter, "struct variant WireCommand::Groups with 2 elements"};
inline constexpr CommandVariant kNestedGroups{kBeforeAfter, "struct variant WireCommand::NestedGroups with 2 elements"};
inline constexpr CommandVariant kOrder{kBeforeAfter, "struct variant WireCommand::Order with 2 elements"};
}  // namespace command_variants

// A command of `Command` holding a fresh body of the variant at `index` of its `kind`.
template <class Command>
Command empty_command(std::size_t index) {
    using Kind = decltype(Command::kind);
    // The index is known only at run time, while in_place_index needs a constant, so the pack
    // expands into one maker function per alternative and the index picks from that table. It must
    // be below the variant's size, as the lookup has no bounds check.
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
        // The unary plus turns each captureless lambda into a plain function pointer, which gives
        // all the table's elements one type.
        static constexpr Kind (*kMake[])() = {+[]() -> Kind { return Kind(std::in_place_index<I>); }...};
        return Command{kMake[index]()};
    }(std::make_index_sequence<std::variant_size_v<Kind>>{});
}

// The bodies of insert, remove, replace, clear and batch over one history form's own records.
// `Form` names the form's body types (Insert, Remove, Replace, Clear, Batch), its `Command` and
// `HistoryObject`, and its readers and writers of commands, history objects and objects.
template <class Form, class Body>
WireReadResult<void> read_command_body_field(Reader& r, Body& body, std::size_t field) {
    using core::json::store;
    // The body type is settled at compile time, so each instantiation keeps a single branch and
    // needs only the members that branch names.
    if constexpr (std::is_same_v<Body, typename Form::Insert> || std::is_same_v<Body, typename Form::Remove>) {
        if (field == 0) return store(body.index, r.read_index());
        return store(body.object, Form::read_history_object(r));
    } else if constexpr (std::is_same_v<Body, typename Form::Replace>) {
        if (field == 0) return store(body.index, r.read_index());
        // Field 0 has already returned, so 1 means before and any other number lands in after.
        return store(field == 1 ? body.before : body.after, Form::read_object(r));
    } else if constexpr (std::is_same_v<Body, typename Form::Clear>) {
        return store(body.objects, core::json::read_list<typename Form::HistoryObject>(r, Form::read_history_object));
    } else if constexpr (std::is_same_v<Body, typename Form::Batch>) {
        // A batch holds whole commands, so reading recurses through the form's own command reader,
        // here with tags taken as gathered.
        return store(body.commands, core::json::read_list<typename Form::Command>(
                                        r, [](Reader& v) { return Form::read_command(v, TagSource::gathered); }));
    } else {
        return read_shared_command_field(r, body, field);
    }
}

// Writes keys and values into an object the caller has already opened, and leaves closing it to
// the caller. The keys follow the order of the name lists above.
template <class Form, class Body>
void write_command_body(Writer& w, const Body& body) {
    if constexpr (std::is_same_v<Body, typename Form::Insert> || std::is_same_v<Body, typename Form::Remove>) {
        w.key("index").integer(body.index).key("object");
        Form::write_history_object(w, body.object);
    } else if constexpr (std::is_same_v<Body, typename Form::Replace>) {
        w.key("index").integer(body.index).key("before");
        Form::write_object(w, body.before);
        w.key("after");
        Form::write_object(w, body.after);
    } else if constexpr (std::is_same_v<Body, typename Form::Clear>) {
        w.key("objects");
        write_list(w, body.objects, Form::write_history_object);
    } else if constexpr (std::is_same_v<Body, typename Form::Batch>) {
        w.key("commands");
        write_list(w, body.commands, Form::write_command);
    } else {
        write_shared_command_body(w, body);
    }
}

// `{"kind":"<name>", ...body}` with the body written by `write_body(writer, body)`.
template <class Command, class WriteBody>
void write_tagged_command(Writer& w, std::span<const std::string_view> kinds, const Command& command,
                          WriteBody&& write_body) {
    // The variant's index selects the name, so kinds must list one name per alternative in the
    // variant's order; a reordered alternative would otherwise be written under another command's
    // name.
    w.begin_object().key("kind").string(kinds[command.kind.index()]);
    std::visit([&](const auto& body) { write_body(w, body); }, command.kind);
    w.end_object();
}

}  // namespace brivanta::pin
