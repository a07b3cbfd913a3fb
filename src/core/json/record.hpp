#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/json/reader.hpp"

namespace brivanta::core::json {

// How a record treats one of its keys when it is absent (object form) or left out (array form).
enum class Presence : std::uint8_t {
    required,   // must be present in both forms
    optional,   // object form: absent = none; array form: the element must stand (null allowed)
    omissible,  // absent = none; in array form may be left out with everything after it
    defaulted,  // absent = the record's default; in array form as omissible
};

struct Field {
    std::string_view name;
    Presence presence = Presence::required;
    std::string_view alias = {};  // a second spelling that reads into the same key
};

enum class UnknownKeys : std::uint8_t { skip, refuse };

// The shape of one record type: its name for messages ("struct <type_name>") and its keys in
// table order, which is also the element order of the array form.
struct RecordShape {
    std::string_view type_name;
    std::span<const Field> fields;
    UnknownKeys unknown_keys = UnknownKeys::skip;
};

// "`a`", "`a` or `b`", "one of `a`, `b`, `c`": how messages list the names that were expected.
std::string format_name_list(std::span<const std::string_view> names);

// Reads the value of field `index` into the record under construction.
using ReadFieldFn = ReadResult<void> (*)(void* context, Reader& reader, std::size_t index);

// The record reading procedure: either form, keys matched exactly (or by alias), a repeated key
// refused before its value is read, unknown keys skipped or refused, absent keys checked against
// their presence. Keys that are absent keep whatever the record held before the call, so callers
// initialise defaulted and optional fields first.
ReadResult<void> read_record(Reader& reader, const RecordShape& shape, ReadFieldFn read_field,
                             void* context);

template <class F>
ReadResult<void> read_record(Reader& reader, const RecordShape& shape, F&& read_field) {
    return read_record(
        reader, shape,
        [](void* context, Reader& r, std::size_t index) -> ReadResult<void> {
            return (*static_cast<std::remove_reference_t<F>*>(context))(r, index);
        },
        &read_field);
}

}  // namespace brivanta::core::json
